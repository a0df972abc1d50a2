// The editor's box preview: terminal bytes per arrow key while a 60x20 box
// preview follows the cursor, next to the cells that changed and to the
// ideal diff of those cells (ideal_diff.h). The smart box runs on the
// headless PC; every frame the machine presents goes through the real ANSI
// writer, as the terminal host would send it. The preview redraws only
// what changed when the bytes stay within 1.1 times the ideal diff.
#include <benchmark/benchmark.h>

#include <string>

#include "editor_box_script.h"
#include "ideal_diff.h"
#include "pc/term/ansi_writer.h"

namespace {

using pc::AnsiWriter;
using pc::ColourMode;
using pc::Frame;

struct KeyCost {
  size_t keys = 0, bytes = 0, cells = 0, ideal = 0;
};

// The terminal's style after a diff: that of the last changed cell, or
// `pen` when nothing changed.
vxbench::Style style_after(const Frame& from, const Frame& to, vxbench::Style pen) {
  for (int i = pc::kCells - 1; i >= 0; --i) {
    if (from.cells[i] != to.cells[i]) {
      const int attr = to.cells[i] >> 8;
      return {attr & 15, (attr >> 4) & 7, (attr & 0x80) != 0};
    }
  }
  return pen;
}

KeyCost box_preview(ColourMode mode, int moves) {
  vxtest::EditorPc pc;
  AnsiWriter writer(mode);
  std::string out;
  size_t sent = 0;
  Frame shown{};
  pc.host.on_present([&](const pc::ScreenView& view) {
    shown = Frame::from(view);
    out.clear();
    writer.render(shown, out);
    sent += out.size();
  });
  KeyCost cost;
  Frame before{};
  size_t sent_before = 0;
  vxbench::Style pen;  // unknown at first: the first key's ideal pays a whole SGR
  const bool truecolour = mode == ColourMode::TrueColour;
  // The cost of a key is taken two ticks after it: a program that stopped
  // to look for input halfway through a frame would not move it there.
  vxbench::run_box_preview(
      pc, moves,
      [&](int i) {
        if (i > 0) return;
        before = shown;
        sent_before = sent;
      },
      [&](int) {
        ++cost.keys;
        cost.bytes += sent - sent_before;
        for (int c = 0; c < pc::kCells; ++c) cost.cells += before.cells[c] != shown.cells[c];
        cost.ideal += vxbench::ideal_bytes(before, shown, pen, truecolour);
        pen = style_after(before, shown, pen);
        before = shown;
        sent_before = sent;
      });
  return cost;
}

void BM_BoxPreviewPerArrowKey(benchmark::State& state) {
  const ColourMode mode = state.range(0) == 0 ? ColourMode::Ansi16 : ColourMode::TrueColour;
  KeyCost cost;
  for (auto _ : state) cost = box_preview(mode, 64);
  if (cost.keys == 0) {
    state.SkipWithError("the box tool took no arrow key");
    return;
  }
  const auto per_key = [&](size_t n) { return static_cast<double>(n) / static_cast<double>(cost.keys); };
  state.counters["bytes_per_key"] = per_key(cost.bytes);
  state.counters["cells_per_key"] = per_key(cost.cells);
  state.counters["ideal_per_key"] = per_key(cost.ideal);
  state.counters["bytes_per_cell"] = static_cast<double>(cost.bytes) / static_cast<double>(cost.cells);
  state.counters["ratio"] = static_cast<double>(cost.bytes) / static_cast<double>(cost.ideal);
  if (cost.bytes * 10 > cost.ideal * 11) state.SkipWithError("more than 1.1 times the ideal diff");
}
BENCHMARK(BM_BoxPreviewPerArrowKey)->Arg(0)->Arg(1)->ArgName("truecolour")->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
