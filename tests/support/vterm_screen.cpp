// The test terminal: libvterm's screen layer in UTF-8 mode, with the
// terminal properties (cursor, alternate screen) and scrolled-off lines
// recorded from its callbacks.
#include "vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace vxtest {

struct VtermScreen::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  VTermScreenCallbacks callbacks{};
  bool cursor_visible = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alt_screen = false;
  int scrolled = 0;
  bool bce = true;
  std::string pending;  // without bce: an escape sequence cut by the end of a feed

  // libvterm erases in the current pen. Without bce each erasing sequence
  // runs in the default pen instead: the pen and the cursor are saved
  // (DECSC), the pen reset (SGR 0), the sequence runs, and the pen and the
  // cursor come back (DECRC). The sequences that erase leave the cursor
  // where it was or count on no column afterwards.
  std::string without_bce(const std::string& bytes) {
    std::string in = pending + bytes, out;
    pending.clear();
    size_t i = 0;
    while (i < in.size()) {
      if (in[i] != '\x1b' || (i + 1 < in.size() && in[i + 1] != '[')) {
        out += in[i++];
        continue;
      }
      size_t end = i + 2;
      while (end < in.size() && !(in[end] >= 0x40 && in[end] <= 0x7E)) ++end;
      if (end >= in.size()) {
        pending = in.substr(i);
        break;
      }
      const std::string sequence = in.substr(i, end + 1 - i);
      if (std::strchr("JKXLM@PST", in[end]) != nullptr) {
        out += "\x1b" "7\x1b[0m" + sequence + "\x1b" "8";
      } else {
        out += sequence;
      }
      i = end + 1;
    }
    return out;
  }

  // libvterm's DEC special graphics set has no glyph for 5Fh, which that
  // set shows as a blank (VT100, xterm), and which GNU screen draws some
  // blank cells with: it is given the blank of the ASCII set instead.
  bool dec_g0 = false;  // G0 is the DEC special graphics set
  int escape = 0;       // 1 after ESC, 2 after ESC (
  void dec_blanks(std::string& bytes) {
    for (char& b : bytes) {
      if (escape == 2) {
        dec_g0 = b == '0';
        escape = 0;
      } else if (escape == 1) {
        if (b == 'c') dec_g0 = false;  // a reset
        escape = b == '(' ? 2 : 0;
      } else if (b == '\x1b') {
        escape = 1;
      } else if (dec_g0 && b == '_') {
        b = ' ';
      }
    }
  }

  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Impl*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: self->cursor_visible = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: self->cursor_shape = value->number; break;
      case VTERM_PROP_ALTSCREEN: self->alt_screen = value->boolean != 0; break;
      default: break;
    }
    return 1;
  }
  static int pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<Impl*>(user)->scrolled;
    return 1;
  }
};

VtermScreen::VtermScreen(int rows, int columns, bool alt_screen, bool bce) : impl_(std::make_unique<Impl>()) {
  impl_->bce = bce;
  impl_->vt = vterm_new(std::max(rows, 1), std::max(columns, 1));
  vterm_set_utf8(impl_->vt, 1);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  impl_->state = vterm_obtain_state(impl_->vt);
  impl_->callbacks.settermprop = &Impl::settermprop;
  impl_->callbacks.sb_pushline = &Impl::pushline;
  vterm_screen_set_callbacks(impl_->screen, &impl_->callbacks, impl_.get());
  vterm_screen_enable_altscreen(impl_->screen, alt_screen ? 1 : 0);
  vterm_screen_reset(impl_->screen, 1);
}

VtermScreen::~VtermScreen() { vterm_free(impl_->vt); }

void VtermScreen::feed(const std::string& given) {
  std::string bytes = impl_->bce ? given : impl_->without_bce(given);
  impl_->dec_blanks(bytes);
  if (bytes.empty()) return;
  vterm_input_write(impl_->vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(impl_->screen);
}

void VtermScreen::resize(int rows, int columns) {
  // A shrinking screen pushes lines off the top; that is not a scroll
  // the bytes caused, so it is not counted.
  const int scrolled = impl_->scrolled;
  vterm_set_size(impl_->vt, std::max(rows, 1), std::max(columns, 1));
  vterm_screen_flush_damage(impl_->screen);
  impl_->scrolled = scrolled;
}

int VtermScreen::rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(impl_->vt, &rows, &columns);
  return rows;
}

int VtermScreen::columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(impl_->vt, &rows, &columns);
  return columns;
}

CellStyle VtermScreen::cell(int row, int column) const {
  CellStyle s;
  if (row < 0 || column < 0 || row >= rows() || column >= columns()) return s;
  VTermScreenCell c{};
  VTermPos pos{row, column};
  if (!vterm_screen_get_cell(impl_->screen, pos, &c)) return s;
  s.ch = c.chars[0] == 0 ? ' ' : c.chars[0];
  s.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
  s.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  if (!s.fg_default) {
    if (VTERM_COLOR_IS_INDEXED(&c.fg)) {
      s.fg_index = c.fg.indexed.idx;
    } else {
      s.fg_rgb = true;
      s.fg_r = c.fg.rgb.red;
      s.fg_g = c.fg.rgb.green;
      s.fg_b = c.fg.rgb.blue;
    }
  }
  if (!s.bg_default) {
    if (VTERM_COLOR_IS_INDEXED(&c.bg)) {
      s.bg_index = c.bg.indexed.idx;
    } else {
      s.bg_rgb = true;
      s.bg_r = c.bg.rgb.red;
      s.bg_g = c.bg.rgb.green;
      s.bg_b = c.bg.rgb.blue;
    }
  }
  s.bold = c.attrs.bold;
  s.underline = c.attrs.underline != 0;
  s.blink = c.attrs.blink;
  s.reverse = c.attrs.reverse;
  return s;
}

namespace {
void append_utf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string VtermScreen::row_utf8(int row) const {
  std::string out;
  if (row < 0 || row >= rows()) return out;
  const int n = columns();
  for (int c = 0; c < n; ++c) {
    VTermScreenCell cell{};
    if (!vterm_screen_get_cell(impl_->screen, VTermPos{row, c}, &cell)) {
      out += ' ';
      continue;
    }
    if (cell.chars[0] == 0) {
      out += ' ';
    } else {
      for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
        append_utf8(cell.chars[k], out);
      }
    }
    if (cell.width > 1) c += cell.width - 1;  // the rest of a wide character
  }
  return out;
}

int VtermScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(impl_->state, &pos);
  return pos.row;
}

int VtermScreen::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(impl_->state, &pos);
  return pos.col;
}

bool VtermScreen::cursor_visible() const { return impl_->cursor_visible; }
int VtermScreen::cursor_shape() const { return impl_->cursor_shape; }
bool VtermScreen::alt_screen() const { return impl_->alt_screen; }
int VtermScreen::scrolled_lines() const { return impl_->scrolled; }

std::string VtermScreen::take_output() {
  std::string out;
  size_t n = vterm_output_get_buffer_current(impl_->vt);
  if (n == 0) return out;
  out.resize(n);
  out.resize(vterm_output_read(impl_->vt, out.data(), n));
  return out;
}

}  // namespace vxtest
