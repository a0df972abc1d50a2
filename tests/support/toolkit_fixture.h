// Shared set-up of the toolkit's scenario tests: a headless PC, the
// program profile, and for the guard a tick handler that advances the
// toolkit's delay and timeout counters as the guard's own handler does
// (every tick, and once per 18-tick second).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "pc/pc.h"
#include "toolkit/input.h"
#include "support/programs.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

using vx::CellOffset;
using vx::KeyCode;

namespace vxtest {

inline int tick_in_second = 0;

inline void guard_tick() {
  if (vx::input_state.delay_counting == 1) ++vx::input_state.delay_tick_count;
  if (++tick_in_second >= 18) {
    tick_in_second = 0;
    if (vx::input_state.wait_timeout_seconds > 0 &&
        vx::input_state.wait_elapsed_seconds < vx::input_state.wait_timeout_seconds) {
      ++vx::input_state.wait_elapsed_seconds;
    }
  }
}

inline pc::HeadlessHost::Options options(uint8_t mode = 0x03, bool mouse = true) {
  pc::HeadlessHost::Options o;
  o.video_mode = mode;
  o.mouse = mouse;
  o.idle_limit = 18 * 120;
  return o;
}

// Starts the toolkit as `kind` would: profile, video, mouse, and for the
// guard the counting tick handler.
inline void start(vxtest::ProgramKind kind) {
  vxtest::toolkit_start(kind);
  vx::video_init();
  vx::mouse_detect();
  if (kind == vxtest::ProgramKind::Guard) {
    tick_in_second = 0;
    pc::dos_set_vector(pc::kVectorTimer, guard_tick);
  }
}

// A recognisable screen: every cell a different character/attribute.
inline void fill_pattern() {
  for (int i = 0; i < pc::kCells; ++i) {
    vx::put_cell(i, static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(i % 251));
  }
}

inline std::string screen_copy(pc::HeadlessHost& host) {
  std::string s;
  for (int i = 0; i < pc::kCells; ++i) {
    uint16_t c = host.cell(i);
    s += static_cast<char>(c & 0xFF);
    s += static_cast<char>(c >> 8);
  }
  return s;
}

// The first cell that differs between two screen copies, or -1.
inline int first_difference(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); i += 2) {
    if (a[i] != b[i] || a[i + 1] != b[i + 1]) return static_cast<int>(i / 2);
  }
  return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()) / 2);
}

inline const char* kind_name(vxtest::ProgramKind k) {
  switch (k) {
    case vxtest::ProgramKind::Guard: return "guard";
    case vxtest::ProgramKind::Editor: return "editor";
    case vxtest::ProgramKind::Installer: return "installer";
  }
  return "?";
}

}  // namespace vxtest
