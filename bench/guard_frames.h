// The frame classes of the benchmarks: recorded sessions of the guard and
// of the editor's box preview on the headless PC, the frames of each class picked out, and the bytes each
// frame costs through pc::AnsiWriter, the independent ideal writer and
// ncursesw, all replaying the same frames in the same run. The writer's and
// the ideal's bytes are fed into libvterm and the screen compared with the
// frame, so a short stream that draws the wrong picture is caught.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editor_box_script.h"
#include "guard_session.h"
#include "ideal_terminal.h"
#include "ncurses_replay.h"
#include "support/vterm_screen.h"

namespace vxbench {

// One sample of a class: the frames whose bytes are added up.
struct Sample {
  std::string frame_class;
  std::vector<size_t> frames;
};

struct Session {
  std::vector<RecordedFrame> frames;
  std::vector<Sample> samples;
};

inline int changed_cells(const pc::Frame& a, const pc::Frame& b, int* rows = nullptr) {
  int n = 0, first = -1, last = -1;
  for (int i = 0; i < pc::kCells; ++i) {
    if (a.cells[i] == b.cells[i]) continue;
    ++n;
    if (first < 0) first = i / pc::kColumns;
    last = i / pc::kColumns;
  }
  if (rows) *rows = n ? last - first + 1 : 0;
  return n;
}

// LOCK with the given dissolve factor: the first frame, the "default
// screen" notice opening and going, the display screen dissolving in, the
// clock's seconds, the password dialog opening and closing, and the off
// period's saver box stepping down, up and sideways.
inline Session lock_session(const std::string& dist_dir, uint16_t factor) {
  vxtest::GuardPc g;
  prepare_guard_files(g, dist_dir, {factor, 4, 8});
  SessionRecorder rec(g.host);
  // The dialog opens in the on-time of the second cycle (the first cycle's
  // clock seconds and off period stay free of it).
  g.host.wait_ticks(520)
      .checkpoint([&] { rec.label("password dialog open"); })
      .key(pc::keys::kEsc)
      .wait_ticks(20)
      .checkpoint([&] { rec.label("password dialog closed"); })
      .key(pc::keys::kEsc)
      .wait_ticks(20)
      .checkpoint([&] { rec.label(""); });
  g.host.set_idle_limit(18 * 10);
  g.run_guard({"LOCK"});
  Session s;
  s.frames = rec.frames();
  const auto& f = s.frames;
  if (f.size() < 4) return s;
  const std::string suffix = " (factor " + std::to_string(factor) + ")";
  s.samples.push_back({"first frame", {0}});
  if (factor == 12) {
    s.samples.push_back({"notice box open", {1}});
    s.samples.push_back({"notice box removed", {2}});
  }
  // The display screen's dissolve: the frames of its F ticks.
  Sample dissolve{"dissolve in" + suffix, {}};
  for (size_t i = 3; i < f.size() && f[i].tick < f[3].tick + factor; ++i) dissolve.frames.push_back(i);
  s.samples.push_back(dissolve);
  if (factor != 12) return s;
  for (size_t i = 1; i < f.size(); ++i) {
    int rows = 0;
    const int n = changed_cells(f[i - 1].frame, f[i].frame, &rows);
    if (!f[i].label.empty()) {
      s.samples.push_back({f[i].label, {i}});
      continue;
    }
    if (f[i].off_counting && f[i - 1].off_counting && f[i].box_pos != f[i - 1].box_pos) {
      const int dr = f[i].box_pos / pc::kColumns - f[i - 1].box_pos / pc::kColumns;
      s.samples.push_back({dr != 0 ? "saver box, one row step" : "saver box, one column step", {i}});
      continue;
    }
    if (n > 0 && n <= 8 && rows == 1 && f[i].tick - f[i - 1].tick >= 15) {
      s.samples.push_back({"clock second", {i}});
    }
  }
  return s;
}

// The setup console: the owner's name, the password, then the main menu's
// bar moved and a menu opened and closed, a few times.
inline Session console_session(const std::string& dist_dir) {
  vxtest::GuardPc g;
  prepare_guard_files(g, dist_dir, {});
  SessionRecorder rec(g.host);
  g.host.type("Ada Lovelace\r").wait_ticks(5).type("y").wait_ticks(5).type("vigilox\r").wait_ticks(40);
  for (int i = 0; i < 3; ++i) {
    g.host.checkpoint([&] { rec.label("menu bar, one step"); }).key(pc::keys::kDown).wait_ticks(5);
    g.host.checkpoint([&] { rec.label("menu opened"); }).type("t").wait_ticks(5);
    g.host.checkpoint([&] { rec.label("menu closed"); }).type("x").wait_ticks(5);
    g.host.checkpoint([&] { rec.label(""); }).key(pc::keys::kUp).wait_ticks(5);
  }
  g.host.set_idle_limit(18);
  g.run_guard({});
  Session s;
  s.frames = rec.frames();
  for (size_t i = 1; i < s.frames.size(); ++i) {
    // The first frame after the key; a clock second on its own is left out.
    if (!s.frames[i].label.empty() && s.frames[i].label != s.frames[i - 1].label) {
      s.samples.push_back({s.frames[i].label, {i}});
    }
  }
  return s;
}

// The editor's smart box: its first corner at (2, 10) and a 60x20 preview
// that follows the arrow keys, one frame sample per key.
inline const std::string kEditorBoxClass = "editor box preview, one arrow key";

inline Session editor_box_session() {
  vxtest::EditorPc pc;
  SessionRecorder rec(pc.host);
  // A label of its own for each key ("#i"), so that the frames of two keys
  // never run together.
  run_box_preview(
      pc, 16, [&](int i) { rec.label(kEditorBoxClass + ("#" + std::to_string(i))); },
      [&](int) { rec.label(""); });
  Session s;
  s.frames = rec.frames();
  // A sample: every frame between a key and the checkpoint after it.
  for (size_t i = 1; i < s.frames.size(); ++i) {
    if (s.frames[i].label.empty() || s.frames[i].label == s.frames[i - 1].label) continue;
    Sample key{kEditorBoxClass, {}};
    for (size_t j = i; j < s.frames.size() && s.frames[j].label == s.frames[i].label; ++j) key.frames.push_back(j);
    s.samples.push_back(key);
  }
  return s;
}

// Bytes of every frame through each writer.
struct Replayed {
  std::vector<size_t> ours, ideal, curses;
  int ours_wrong = 0, ideal_wrong = 0;  // frames whose picture libvterm did not show
};

inline bool shows(vxtest::VtermScreen& term, const pc::Frame& f) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < pc::kCells; ++i) {
    const int attr = f.cells[i] >> 8;
    const uint8_t ch = static_cast<uint8_t>(f.cells[i] & 0xFF);
    const vxtest::CellStyle c = term.cell(i / pc::kColumns, i % pc::kColumns);
    if (c.bg_index != kAnsi[(attr >> 4) & 7]) return false;
    if (ch == 0 || ch == ' ') {
      if (c.ch != ' ') return false;
      continue;
    }
    const int fg = kAnsi[attr & 7] + (attr & 8);
    if (c.fg_index != fg || c.blink != ((attr & 0x80) != 0)) return false;
  }
  return true;
}

// `bce` false: for a terminal whose erased cells take the default colours
// (read back through a test terminal of that kind; ncursesw is given GNU
// screen's entry, which says so).
inline Replayed replay(const std::vector<RecordedFrame>& frames, bool truecolour, bool bce = true) {
  Replayed r;
  pc::AnsiWriter writer(truecolour ? pc::ColourMode::TrueColour : pc::ColourMode::Ansi16, pc::Charset::Utf8, bce);
  writer.set_size(pc::kRows, pc::kColumns);
  IdealTerminal ideal(truecolour, bce);
  vxtest::VtermScreen ours_screen(pc::kRows, pc::kColumns, true, bce), ideal_screen(pc::kRows, pc::kColumns, true, bce);
  std::unique_ptr<NcursesReplay> curses;
  if (!truecolour) curses = std::make_unique<NcursesReplay>(bce ? "xterm-256color" : "screen.xterm-256color");
  for (const RecordedFrame& f : frames) {
    std::string out;
    writer.render(f.frame, out);
    r.ours.push_back(out.size());
    ours_screen.feed(out);
    out.clear();
    r.ideal.push_back(ideal.render(f.frame, out));
    ideal_screen.feed(out);
    if (!truecolour) {
      r.ours_wrong += !shows(ours_screen, f.frame);
      r.ideal_wrong += !shows(ideal_screen, f.frame);
    }
    r.curses.push_back(curses ? curses->render(f.frame) : 0);
  }
  return r;
}

}  // namespace vxbench
