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
constexpr int kRows = kPictureCells / 80;

bool inside(int row, int column) { return row >= 0 && row < kRows && column >= 0 && column < 80; }

uint8_t picture_char(CellOffset cell) {
  return cell >= 0 && cell < kPictureCells ? static_cast<uint8_t>(edit_screen.cells[cell] & 0xFF) : 0;
}

// Puts a character in the text colour; cells off the picture are dropped.
void put(Target target, int row, int column, uint8_t character) {
  if (!inside(row, column)) return;
  const int cell = row * 80 + column;
  const auto attribute = static_cast<uint8_t>(text_colour);
  if (target == Target::picture) {
    edit_screen.cells[cell] = static_cast<uint16_t>(attribute << 8 | character);
  } else {
    put_cell(cell, character, attribute);
  }
}

void put_box_piece(Target target, int type, int piece, int row, int column) {
  if (inside(row, column)) put(target, row, column, box_char(type, piece, static_cast<CellOffset>(row * 80 + column)));
}

// A top or bottom line: its two corners and the horizontal pieces between.
void box_edge(Target target, int type, int row, int left, int right, int left_piece, int right_piece) {
  put_box_piece(target, type, left_piece, row, left);
  for (int c = left + 1; c < right; ++c) put_box_piece(target, type, piece_horizontal, row, c);
  put_box_piece(target, type, right_piece, row, right);
}

}  // namespace

uint8_t box_char(int type, int piece, CellOffset cell) {
  if (type == kBoxErasePreview) return kErasePreview;
  if (type >= kBoxErase) return kBlank;
  return box_join(type, piece, picture_char(cell));
}

uint8_t line_char(int type, int direction, int piece, CellOffset cell) {
  if (type == kLineErasePreview) return kErasePreview;
  if (type >= kLineErase) return kBlank;
  return line_join(type, direction, piece, picture_char(cell));
}

void draw_box_shape(Target target, CellOffset a, CellOffset b, int type, bool fill) {
  show_picture();
  const int top = std::min(a / 80, b / 80), left = std::min(a % 80, b % 80);
  const int height = std::abs(a / 80 - b / 80);
  const int width = std::max(std::abs(a % 80 - b % 80), 1);
  const int right = left + width, bottom = top + std::max(height, 1);
  box_edge(target, type, top, left, right, piece_top_left, piece_top_right);
  for (int r = top + 1; r < bottom; ++r) {
    put_box_piece(target, type, piece_vertical, r, left);
    if (fill) {
      for (int c = left + 1; c < right; ++c) put(target, r, c, picture_char(static_cast<CellOffset>(r * 80 + c)));
    }
    put_box_piece(target, type, piece_vertical, r, right);
  }
  box_edge(target, type, bottom, left, right, piece_bottom_left, piece_bottom_right);
}

void draw_line_shape(Target target, CellOffset s, CellOffset c, int type) {
  show_picture();
  const int srow = s / 80, scol = s % 80;
  const bool vertical = std::abs(c / 80 - srow) >= std::abs(c % 80 - scol);
  const int direction = vertical ? direction_vertical : direction_horizontal;
  const int snapped = vertical ? c / 80 * 80 + scol : srow * 80 + c % 80;
  const int low = std::min<int>(s, snapped), high = std::max<int>(s, snapped);
  const int step = vertical ? 80 : 1;
  auto piece_at = [&](int piece, int cell) {
    put(target, cell / 80, cell % 80, line_char(type, direction, piece, static_cast<CellOffset>(cell)));
  };
  piece_at(piece_start, low);
  for (int cell = low + step; cell < high; cell += step) piece_at(piece_middle, cell);
  piece_at(piece_end, high);
}

}  // namespace vx::paint
