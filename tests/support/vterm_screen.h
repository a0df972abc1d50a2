// A terminal emulator for tests (libvterm): bytes in, the screen a user
// would see out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vxtest {

struct CellStyle {
  uint32_t ch = ' ';       // first code point of the cell (0 shows as ' ')
  bool fg_default = true, bg_default = true;
  int fg_index = -1, bg_index = -1;  // palette index 0-15 when indexed, -1 otherwise
  bool fg_rgb = false, bg_rgb = false;
  uint8_t fg_r = 0, fg_g = 0, fg_b = 0, bg_r = 0, bg_g = 0, bg_b = 0;
  bool bold = false, underline = false, blink = false, reverse = false;
};

class VtermScreen {
 public:
  // `alt_screen` false: a terminal without an alternate screen (the
  // switch to it is ignored, everything is drawn on the one screen).
  // `bce` false: a terminal whose erased cells (ED, EL, ECH, and the cells
  // IL, DL, ICH, DCH, SU and SD bring in) take the default colours instead
  // of the current background, as GNU screen's by default.
  VtermScreen(int rows = 25, int columns = 80, bool alt_screen = true, bool bce = true);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(const std::string& bytes);
  void resize(int rows, int columns);
  int rows() const;
  int columns() const;

  CellStyle cell(int row, int column) const;
  uint32_t char_at(int row, int column) const { return cell(row, column).ch; }
  // The row's characters as UTF-8, trailing blanks kept.
  std::string row_utf8(int row) const;
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const;
  int cursor_shape() const;  // 1 block, 2 underline, 3 bar (libvterm's VTERM_PROP_CURSORSHAPE)
  bool alt_screen() const;
  // Lines that the fed bytes scrolled off the top of the main screen.
  int scrolled_lines() const;
  // Bytes the terminal answers (device reports), taken out.
  std::string take_output();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vxtest
