// The menu engine's results in test expectations: the ways a menu closes
// as values to compare with, printed by name when a check fails.
#pragma once

#include <ostream>

#include "toolkit/menu_engine.h"

namespace vx {

inline void PrintTo(MenuResult result, std::ostream* os) {
  switch (result) {
    case MenuResult::chosen: *os << "chosen"; return;
    case MenuResult::cancelled: *os << "cancelled"; return;
    case MenuResult::clicked_out: *os << "clicked_out"; return;
    case MenuResult::close_all: *os << "close_all"; return;
    case MenuResult::step_left: *os << "step_left"; return;
    case MenuResult::step_right: *os << "step_right"; return;
  }
  *os << "MenuResult " << static_cast<int>(result);
}

inline void PrintTo(const MenuChoice& choice, std::ostream* os) {
  PrintTo(choice.result, os);
  if (choice.index != kNoEntry) *os << " entry " << choice.index;
}

}  // namespace vx

namespace vxtest {

inline vx::MenuChoice chosen(int16_t index) { return {vx::MenuResult::chosen, index}; }
inline const vx::MenuChoice cancelled{vx::MenuResult::cancelled};
inline const vx::MenuChoice clicked_out{vx::MenuResult::clicked_out};
inline const vx::MenuChoice close_all{vx::MenuResult::close_all};
inline const vx::MenuChoice step_left{vx::MenuResult::step_left};
inline const vx::MenuChoice step_right{vx::MenuResult::step_right};

}  // namespace vxtest
