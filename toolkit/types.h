// Types shared by the toolkit and the three programs.
#pragma once

#include <cstdint>

namespace vx {

// Screen position: row * 80 + column (0-1999); -1 ends position lists and
// stands for "no field".
using CellOffset = int16_t;
// A key: the character code, or 1000 + scan code for keys without one;
// wait_input adds 0 (a click) and -1 (cancel).
using KeyCode = int16_t;

// Which program's copy of a toolkit routine runs: the guard, the editor
// and the installer differ in details (see profile.h).
enum class ProgramKind : uint8_t { Guard, Editor, Installer };

}  // namespace vx
