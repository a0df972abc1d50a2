// What the editor draws: the picture with its field placeholders, the help
// line and the status line of row 24.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace vx::paint {

// Row 24 left of the status corner: the width of every help line.
constexpr int kHelpWidth = 68;
// The cells of the date and of the time field ("MM/DD/YY", "HH:MM pm").
constexpr int kFieldWidth = 8;

// Copies the picture to rows 0-23 and shows "HH:MM pm" at the time field
// and "MM/DD/YY" at the date field, on the screen only.
void show_picture();
// Row 24 from column 0: at most `width` characters of `text` in the bar
// colour, `<` and `>` in the hot-key attribute, blanks up to `width`.
void show_help_line(const char* text, int width);
// The help line of the edit loop when with_help is set; always the status
// corner (columns 68-79): insert flag, a sample of the text colour, and
// row:column of the cursor (counted from 1).
void draw_status_line(bool with_help, int row, int column);

}  // namespace vx::paint
