/*
 * Draws boxes and lines piece by piece, with the same code for preview and final shape. Each
 * drawing starts with show_picture, which wipes the previous preview, then passes every piece
 * through a join with the character in edit_screen. Previews go to the screen alone, so they never
 * affect later joins.
 */
#include "editor/shapes.h"

#include <algorithm>
#include <cstdlib>

#include "editor/joins.h"
#include "editor/picture.h"
#include "editor/state.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr uint8_t kErasePreview = 0xF9;
constexpr uint8_t kBlank = 0x20;
constexpr int kColumns = pc::kColumns;

bool inside(int row, int column) {
  return row >= 0 && row < kPictureRows && column >= 0 && column < kColumns;
}

uint8_t picture_char(CellOffset cell) {
  if (cell < 0 || cell >= kPictureCells) return 0;
  return static_cast<uint8_t>(editor_state.edit_screen.cells[cell] & 0xFF);
}

// Puts a character in the text colour; cells off the picture are dropped.
void put(Target target, int row, int column, uint8_t character) {
  if (!inside(row, column)) return;
  const int cell = at(row, column);
  const auto attribute = static_cast<uint8_t>(text_colour);
  if (target == Target::picture) {
    // The attribute is the high byte: colour 0x1E and character 0xC4 give 0x1EC4.
    editor_state.edit_screen.cells[cell] = static_cast<uint16_t>(attribute << 8 | character);
  } else {
    put_cell(cell, character, attribute);
  }
}

void put_box_piece(Target target, int type, BoxPiece piece, int row, int column) {
  // Checked before at() is used, because a column of 80 would name the next row's first cell:
  // at(5, 80) equals at(6, 0), and the join would read the wrong character.
  if (inside(row, column)) put(target, row, column, box_char(type, piece, at(row, column)));
}

// A top or bottom line: its two corners and the horizontal pieces between.
void box_edge(Target target, int type, int row, int left, int right, BoxPiece left_piece,
              BoxPiece right_piece) {
  put_box_piece(target, type, left_piece, row, left);
  for (int c = left + 1; c < right; ++c) put_box_piece(target, type, BoxPiece::horizontal, row, c);
  put_box_piece(target, type, right_piece, row, right);
}

}  // namespace

uint8_t box_char(int type, BoxPiece piece, CellOffset cell) {
  if (type == kBoxErasePreview) return kErasePreview;
  if (type >= kBoxErase) return kBlank;
  return box_join(type, table_index(piece), picture_char(cell));
}

uint8_t line_char(int type, LineDirection direction, LinePiece piece, CellOffset cell) {
  if (type == kLineErasePreview) return kErasePreview;
  if (type >= kLineErase) return kBlank;
  return line_join(type, table_index(direction), table_index(piece), picture_char(cell));
}

void draw_box_shape(Target target, CellOffset a, CellOffset b, int type, bool fill) {
  // Runs before any cell changes, so after drawing into the picture the caller has to show it
  // again, as run_drag_tool does.
  show_picture();
  const int top = std::min(a / kColumns, b / kColumns), left = std::min(a % kColumns, b % kColumns);
  const int height = std::abs(a / kColumns - b / kColumns);
  const int width = std::max(std::abs(a % kColumns - b % kColumns), 1);
  // Corners (5,10) and (2,14) give top 2, left 10, bottom 5, right 14. Two equal corners give a
  // height and width of 1, hence a box of 2 by 2 cells.
  const int right = left + width, bottom = top + std::max(height, 1);
  box_edge(target, type, top, left, right, BoxPiece::top_left, BoxPiece::top_right);
  for (int r = top + 1; r < bottom; ++r) {
    put_box_piece(target, type, BoxPiece::vertical, r, left);
    if (fill) {
      // Writes each character back unchanged, which gives it the text colour.
      for (int c = left + 1; c < right; ++c) put(target, r, c, picture_char(at(r, c)));
    }
    put_box_piece(target, type, BoxPiece::vertical, r, right);
  }
  box_edge(target, type, bottom, left, right, BoxPiece::bottom_left, BoxPiece::bottom_right);
}

void draw_line_shape(Target target, CellOffset s, CellOffset c, int type) {
  show_picture();
  const int srow = s / kColumns, scol = s % kColumns;
  // A tie counts as vertical. From (10,10) to (13,20) the distances are 3 and 10, so the line is
  // horizontal and its end snaps to (10,20).
  const bool vertical = std::abs(c / kColumns - srow) >= std::abs(c % kColumns - scol);
  const LineDirection direction = vertical ? LineDirection::vertical : LineDirection::horizontal;
  const int snapped = vertical ? at(c / kColumns, scol) : at(srow, c % kColumns);
  const int low = std::min<int>(s, snapped), high = std::max<int>(s, snapped);
  const int step = vertical ? kColumns : 1;
  auto piece_at = [&](LinePiece piece, int cell) {
    const uint8_t character = line_char(type, direction, piece, static_cast<CellOffset>(cell));
    put(target, cell / kColumns, cell % kColumns, character);
  };
  piece_at(LinePiece::start, low);
  for (int cell = low + step; cell < high; cell += step) piece_at(LinePiece::middle, cell);
  // When both ends share a cell, the middle loop does not run and this piece overwrites the start
  // piece.
  piece_at(LinePiece::end, high);
}

}  // namespace vx::paint
