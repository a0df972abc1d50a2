// The shapes of the smart box and the smart line: their characters (joined
// to what the picture holds) and their drawing, into the picture or, as a
// preview, onto the screen over a fresh copy of the picture.
//
// Every cell a shape would put outside rows 0-23 or columns 0-79 is left
// out: a box whose corners share row 23 or column 79 loses its bottom line
// or its right side, and neither the picture's neighbours in memory nor
// the status line are ever touched.
#pragma once

#include <cstdint>

#include "editor/joins.h"
#include "toolkit/types.h"

namespace vx::paint {

// Box types 0-3 draw (single, double, double/single, single/double),
// 4 previews an erase (F9h), 5 erases (blanks). Line types 0-1 draw
// (single, double), 2 previews an erase, 3 erases.
constexpr int kBoxErasePreview = 4, kBoxErase = 5;
constexpr int kLineErasePreview = 2, kLineErase = 3;

enum class Target : uint8_t { screen, picture };

// The character of a piece at a cell: its join with the character the
// picture holds there (also while previewing, so the preview shows what
// Enter puts into the picture).
uint8_t box_char(int type, BoxPiece piece, CellOffset cell);
uint8_t line_char(int type, LineDirection direction, LinePiece piece, CellOffset cell);

// A box between two opposite corners given in any order; at least 2 rows
// by 2 columns (corners on one row or column take the next one). Fill
// gives the inside the text colour and keeps its characters.
void draw_box_shape(Target target, CellOffset a, CellOffset b, int type, bool fill);
// A line from s towards c: vertical when the row distance is at least the
// column distance, else horizontal; c is moved onto that line.
void draw_line_shape(Target target, CellOffset s, CellOffset c, int type);

}  // namespace vx::paint
