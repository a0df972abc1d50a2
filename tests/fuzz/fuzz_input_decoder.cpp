// Fuzzes the input decoder. The input is a family byte, then chunks: a
// control byte (length 0-7, whether time passes before the chunk, the gap
// to the previous chunk) and that many bytes. The chunks are fed at their
// times; the same bytes are fed again in the fewest pieces the time-outs
// allow, and once more one byte at a time. All three runs must give the
// same events, every event must be well formed, and the decoder must never
// ask to be woken in the past. Whatever came before, 100 ms of silence and
// then ESC give exactly the Esc key.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pc/pc.h"
#include "pc/term/input_decoder.h"

namespace {

using pc::InputDecoder;
using pc::InputEvent;

constexpr int64_t kT = InputDecoder::kEscTimeoutNs;
constexpr int64_t kPaste = InputDecoder::kPasteTimeoutNs;
constexpr int64_t kSilence = 100'000'000;
static_assert(kPaste <= kSilence);
// Gaps between chunks: around the time-out, and far from it.
constexpr int64_t kGaps[16] = {0, 0, 0, 1, 1'000'000, 10'000'000, kT / 2, kT - 1,
                               kT, kT + 1, 2 * kT, 100'000'000, 0, 0, 1, kT - 1};

struct Chunk {
  int64_t time;
  size_t offset, size;
  bool advance_before;
};

void check_deadline(const InputDecoder& d, int64_t now) {
  int64_t deadline = d.deadline_ns();
  if (deadline != INT64_MAX && deadline <= now) std::abort();
}

void check_events(const std::vector<InputEvent>& events) {
  uint16_t buttons = 0;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Key) {
      if (e.key == 0) std::abort();
      if (e.ctrl_c && e.key != 0x2E03) std::abort();
    } else {
      if (e.row < 0 || e.row >= pc::kRows || e.column < 0 || e.column >= pc::kColumns) std::abort();
      if (e.buttons > 3) std::abort();
      if (e.pressed != 0) {
        // A press holds its one button afterwards (also a press of a button
        // held already: its release was lost) and lets go of none.
        if ((e.pressed != 1 && e.pressed != 2) || !(e.buttons & e.pressed)) std::abort();
        if (buttons & ~e.buttons) std::abort();
      } else if (e.buttons == buttons || (e.buttons & ~buttons)) {
        std::abort();  // a release lets go of a held button and presses none
      }
      buttons = e.buttons;
    }
  }
}

// After `silence` without a byte, a lone ESC must be the Esc key and
// nothing else, whatever state the decoder was left in.
void check_esc_after_silence(InputDecoder d, int64_t last) {
  std::vector<InputEvent> ignored, after;
  d.advance(last + kSilence, ignored);
  const uint8_t esc = 0x1B;
  d.feed(&esc, 1, last + kSilence, after);
  d.advance(last + kSilence + kT, after);
  if (after.size() != 1 || after[0].kind != InputEvent::Key || after[0].key != 0x011B) std::abort();
}

bool same(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const InputEvent &x = a[i], &y = b[i];
    if (x.kind != y.kind || x.key != y.key || x.ctrl_c != y.ctrl_c || x.row != y.row ||
        x.column != y.column || x.buttons != y.buttons || x.pressed != y.pressed)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto family = static_cast<pc::TermFamily>(data[0] & 3);
  const bool esc_with_next = (data[0] & 4) != 0;  // as under GNU screen
  std::vector<uint8_t> bytes;
  std::vector<Chunk> chunks;
  int64_t t = 1'000'000'000;
  for (size_t i = 1; i < size;) {
    uint8_t c = data[i++];
    size_t n = std::min<size_t>(c & 7, size - i);
    t += kGaps[c >> 4];
    chunks.push_back({t, bytes.size(), n, (c & 8) != 0});
    bytes.insert(bytes.end(), data + i, data + i + n);
    i += n;
  }

  // The chunks at their times.
  std::vector<InputEvent> timed;
  {
    InputDecoder d(family, esc_with_next);
    int64_t previous = 0;
    for (const Chunk& ch : chunks) {
      if (ch.advance_before && ch.time > previous) {
        int64_t mid = previous + (ch.time - previous) / 2;
        d.advance(mid, timed);
        check_deadline(d, mid);
      }
      d.feed(bytes.data() + ch.offset, ch.size, ch.time, timed);
      check_deadline(d, ch.time);
      previous = ch.time;
    }
    check_esc_after_silence(d, previous);
    d.advance(INT64_MAX, timed);
    if (d.deadline_ns() != INT64_MAX && d.deadline_ns() <= INT64_MAX - kT) std::abort();
  }
  check_events(timed);

  // Runs of chunks with no time-out between them, each fed whole at the time
  // of its last chunk (then byte by byte): nothing may change. An empty
  // read brings no byte, so it neither starts nor ends a run.
  std::erase_if(chunks, [](const Chunk& ch) { return ch.size == 0; });
  // A run fed at the time of its last chunk moves its start later: when a
  // paste's silence between two runs would then cross the paste time-out
  // although it did not in the timed feed, the comparison does not hold.
  for (size_t k = 0; k + 1 < chunks.size(); ++k) {
    if (chunks[k + 1].time - chunks[k].time < kT) continue;
    size_t next_end = k + 1;
    while (next_end + 1 < chunks.size() && chunks[next_end + 1].time - chunks[next_end].time < kT)
      ++next_end;
    const int64_t timed_gap = chunks[k + 1].time - chunks[k].time;
    const int64_t fed_gap = chunks[next_end].time - chunks[k].time;
    if (timed_gap < kPaste && fed_gap >= kPaste) return 0;
  }
  for (bool one_at_a_time : {false, true}) {
    InputDecoder d(family, esc_with_next);
    std::vector<InputEvent> out;
    size_t first = 0;
    for (size_t k = 0; k < chunks.size(); ++k) {
      bool last = k + 1 == chunks.size() || chunks[k + 1].time - chunks[k].time >= kT;
      if (!last) continue;
      size_t begin = chunks[first].offset, end = chunks[k].offset + chunks[k].size;
      if (one_at_a_time) {
        for (size_t b = begin; b < end; ++b) d.feed(bytes.data() + b, 1, chunks[k].time, out);
      } else {
        d.feed(bytes.data() + begin, end - begin, chunks[k].time, out);
      }
      first = k + 1;
    }
    d.advance(INT64_MAX, out);
    if (!same(out, timed)) std::abort();
  }
  return 0;
}
