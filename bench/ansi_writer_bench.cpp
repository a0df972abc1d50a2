// The ANSI writer: time and bytes per full-screen change, per one-cell
// change and per unchanged frame. Its bytes against an independent ideal
// writer and ncursesw, on the guard's own frames, are measured by
// bench/performance_report.cpp.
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

}  // namespace

BENCHMARK_MAIN();
