// The ANSI writer: time per full-screen change and per one-cell change, and
// the bytes of a full-screen change against an ideal diff.
//
// The ideal diff sends each changed cell once as UTF-8, an SGR sequence only
// where the style changes (only the parameters that change), and one
// absolute cursor move at the start of each row; no other cursor moves.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "pc/cp437.h"
#include "pc/term/ansi_writer.h"

namespace {

using pc::AnsiWriter;
using pc::ColourMode;
using pc::Frame;

// A screen as programs draw them: runs of one attribute (boxes, menus,
// text, a status line) over text and box characters.
Frame realistic_frame(unsigned seed) {
  static constexpr uint8_t kAttrs[] = {0x1F, 0x17, 0x70, 0x4E, 0x0F, 0x30, 0x07, 0x9E};
  static constexpr uint8_t kChars[] = "ABCDEFabcdefgh 0123 \xC4\xCD\xB3\xBA\xC9\xBB\xDB\xB0";
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> run(1, 24), attr(0, 7), ch(0, sizeof kChars - 2);
  Frame f;
  f.cursor = pc::CursorKind::Hidden;
  int i = 0;
  while (i < pc::kCells) {
    const uint8_t a = kAttrs[attr(rng)];
    for (int n = run(rng); n > 0 && i < pc::kCells; --n) {
      f.cells[i++] = static_cast<uint16_t>(a << 8 | kChars[ch(rng)]);
    }
  }
  return f;
}

// Two frames that differ in every cell.
std::pair<Frame, Frame> frame_pair() {
  Frame a = realistic_frame(1), b = realistic_frame(2);
  for (int i = 0; i < pc::kCells; ++i) {
    if (a.cells[i] == b.cells[i]) b.cells[i] = static_cast<uint16_t>(b.cells[i] ^ 0x0001);
  }
  return {a, b};
}

struct Style {
  int fg = -1, bg = -1;
  bool blink = false;
};

void colour_param(bool truecolour, bool foreground, int colour, std::string& out) {
  static constexpr int kRgb[16][3] = {
      {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
      {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
  };
  static constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (truecolour) {
    out += foreground ? "38;2;" : "48;2;";
    out += std::to_string(kRgb[colour][0]) + ";" + std::to_string(kRgb[colour][1]) + ";" +
           std::to_string(kRgb[colour][2]);
  } else if (foreground) {
    out += std::to_string((colour & 8 ? 90 : 30) + kSwap[colour & 7]);
  } else {
    out += std::to_string(40 + kSwap[colour]);
  }
}

// Bytes of the ideal diff from `from` to `to`, starting with the terminal's
// style at `start` (the style of the last cell drawn before).
size_t ideal_bytes(const Frame& from, const Frame& to, Style style, bool truecolour) {
  std::string out;
  for (int r = 0; r < pc::kRows; ++r) {
    bool moved = false;
    for (int c = 0; c < pc::kColumns; ++c) {
      const uint16_t cell = to.cells[r * pc::kColumns + c];
      if (cell == from.cells[r * pc::kColumns + c]) continue;
      if (!moved) {
        out += "\x1b[" + std::to_string(r + 1) + "H";
        moved = true;
      }
      const int attr = cell >> 8;
      const Style want{attr & 15, (attr >> 4) & 7, (attr & 0x80) != 0};
      std::string params;
      auto add = [&](auto&& fill) {
        if (!params.empty()) params += ';';
        fill();
      };
      if (want.blink != style.blink) add([&] { params += want.blink ? "5" : "25"; });
      if (want.fg != style.fg) add([&] { colour_param(truecolour, true, want.fg, params); });
      if (want.bg != style.bg) add([&] { colour_param(truecolour, false, want.bg, params); });
      if (!params.empty()) out += "\x1b[" + params + "m";
      style = want;
      out += pc::cp437_utf8(static_cast<uint8_t>(cell & 0xFF));
    }
  }
  return out.size();
}

ColourMode mode_of(const benchmark::State& state) {
  return state.range(0) == 0 ? ColourMode::Ansi16 : ColourMode::TrueColour;
}

void BM_FullScreenChange(benchmark::State& state) {
  const auto [a, b] = frame_pair();
  AnsiWriter w(mode_of(state));
  std::string out;
  w.render(a, out);
  size_t bytes = 0, frames = 0;
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    w.render(flip ? a : b, out);
    flip = !flip;
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_FullScreenChange)->Arg(0)->Arg(1)->ArgName("truecolour");

void BM_OneCellChange(benchmark::State& state) {
  Frame f = realistic_frame(3);
  AnsiWriter w(mode_of(state));
  std::string out;
  w.render(f, out);
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    f.cells[1234] ^= 0x4F01;
    out.clear();
    w.render(f, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_OneCellChange)->Arg(0)->Arg(1)->ArgName("truecolour");

void BM_UnchangedFrame(benchmark::State& state) {
  const Frame f = realistic_frame(4);
  AnsiWriter w(ColourMode::Ansi16);
  std::string out;
  w.render(f, out);
  for (auto _ : state) {
    out.clear();
    w.render(f, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_UnchangedFrame);

// Bytes written for a full-screen change over the ideal diff's bytes.
void BM_FullChangeByteRatio(benchmark::State& state) {
  const auto [a, b] = frame_pair();
  const bool truecolour = state.range(0) != 0;
  const int last = a.cells[pc::kCells - 1] >> 8;
  const size_t ideal = ideal_bytes(a, b, Style{last & 15, (last >> 4) & 7, (last & 0x80) != 0}, truecolour);
  size_t written = 0;
  for (auto _ : state) {
    AnsiWriter w(mode_of(state));
    std::string out;
    w.render(a, out);
    out.clear();
    w.render(b, out);
    written = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["written"] = static_cast<double>(written);
  state.counters["ideal"] = static_cast<double>(ideal);
  state.counters["ratio"] = static_cast<double>(written) / static_cast<double>(ideal);
  if (written * 10 > ideal * 11) state.SkipWithError("more than 1.1 times the ideal diff");
}
BENCHMARK(BM_FullChangeByteRatio)->Arg(0)->Arg(1)->ArgName("truecolour");

}  // namespace

BENCHMARK_MAIN();
