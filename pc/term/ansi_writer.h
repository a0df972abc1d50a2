// The ANSI writer: turns the 80x25 text screen into the bytes that bring a
// terminal from the last frame it was sent to this one. Only changed cells
// are sent, style codes only when they change, nothing when nothing changed;
// blank runs are erased (on a terminal that erases in the current
// background), the cursor moves the shortest way, and a picture that moved
// up or down as a block is scrolled.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "pc/machine.h"

namespace pc {

enum class ColourMode : uint8_t {
  Ansi16,     // SGR 30-37/90-97 and 40-47, bit 7 as blink
  TrueColour, // the exact VGA palette (COLORTERM=truecolor or 24bit)
  Mono,       // MDA rules: bright = bold, foreground 1 = underline, background 7 = reverse
};

// How glyphs are sent: UTF-8, or (a locale whose character set is not
// UTF-8) 7-bit with the DEC special graphics set for lines and shades.
enum class Charset : uint8_t { Utf8, Narrow };

struct Frame {
  uint16_t cells[kCells];
  uint8_t mode = 0x03;
  uint8_t cursor_row = 0, cursor_column = 0;
  CursorKind cursor = CursorKind::Underline;
  static Frame from(const ScreenView& view);
};

class AnsiWriter {
 public:
  // `bce`: the terminal fills erased cells (ED, EL, ECH, and the cells that
  // IL, DL, ICH and DCH bring in) with the current background (terminfo
  // bce). Without it they take the terminal's default colours, so a blank
  // is erased only where it shows the default background (monochrome), and
  // every other blank is written as a space in its colours.
  explicit AnsiWriter(ColourMode mode, Charset charset = Charset::Utf8, bool bce = true);
  // The terminal's size; a change forces a full redraw. A terminal smaller
  // than 80x25 shows the part that fits and a one-line notice.
  void set_size(int rows, int columns);
  // Forget what the terminal shows: the next frame is drawn whole.
  void invalidate();
  // Appends to `out` the bytes that turn the last frame into `frame`.
  void render(const Frame& frame, std::string& out);

 private:
  // The terminal's drawing state (SGR): colours are DOS colour numbers
  // (foreground 0-15, background 0-7), -1 the terminal's default.
  struct Pen {
    int8_t fg = -1, bg = -1;
    bool bold = false, underline = false, blink = false, reverse = false;
    bool operator==(const Pen&) const = default;
  };
  // What one cell shows: the pen and the CP437 byte whose glyph is drawn
  // (00h, drawn as a blank, is kept as 20h).
  struct Look {
    Pen pen;
    uint8_t ch;
    // Byte-wise: a look is seven one-byte fields without padding, and the
    // writer compares whole rows of them many times a frame.
    bool operator==(const Look& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
  };
  static_assert(sizeof(Look) == 7, "a look compares byte for byte");
  static bool same_looks(const Look* a, const Look* b, int n) {
    return std::memcmp(a, b, static_cast<size_t>(n) * sizeof(Look)) == 0;
  }
  // What the terminal's state is while a frame is worked out: the shadow,
  // the pen and the cursor. A candidate way of drawing a frame works on a
  // copy; the shortest candidate's state is kept.
  struct State {
    Look shadow[kCells];
    Pen pen;
    int cursor_row = -1, cursor_column = -1;  // -1 unknown
    int8_t graphics = -1;  // Narrow: G0 is DEC graphics 1, ASCII 0, unknown -1
  };
  Look look(uint16_t cell) const;
  void layout();
  void full_redraw(std::string& out);
  void draw_best(std::string& out);
  void draw_difference(const Look* target, State& s, std::string& out);
  bool try_scroll(const Look* target, std::string& out);
  // One scrolling candidate: rows top..bottom moved by `shift` (IL/DL in a
  // scroll region), then the difference.
  void scroll_region(const Look* target, int shift, int top, int bottom, std::string& out, bool& found);
  // A candidate (its first moves in trial_ and candidate_) finished with the
  // difference; kept in `out` and `keep` when the shortest so far.
  void keep_if_shorter(const Look* target, State& keep, std::string& out, bool& found);
  // Rows whose changed part moved a column left or right, shifted with
  // DCH/ICH, then the difference.
  bool try_shift_rows(const Look* target, std::string& out);
  // The commonest plain blank of the frame; false when it has none.
  bool commonest_blank(Pen& pen) const;
  // Sets the pen for an erase (IL, DL, ICH, DCH) of cells that are to show
  // a blank of `pen`.
  void pen_for_erase(State& s, const Pen& pen, std::string& out);
  // What a cell erased while the pen draws `pen` shows.
  Look erased_look(const Pen& pen) const;
  // Whether a blank run of `l` may be erased (the erase shows exactly it).
  bool erases_to(const Look& l) const { return erased_look(l.pen) == l; }
  // Whether any blank of the frame can be erased: with bce, or in
  // monochrome, where every blank shows the default background.
  bool may_erase() const { return bce_ || mono_; }
  void erase_all(State& s, const Pen& pen, std::string& out);
  // The whole screen erased, then the difference (when little is left to draw).
  bool try_erase_all(std::string& out);
  void put_look(State& s, int row, int column, const Look& l, std::string& out);
  void put_glyph(State& s, int row, int column, uint8_t ch, std::string& out);
  void append_glyph(State& s, uint8_t ch, std::string& out) const;
  bool needs_shift(const State& s, uint8_t ch) const;
  void erase_run(State& s, int row, int column, int count, const Look& l, std::string& out);
  void move_to(State& s, int row, int column, std::string& out);
  void set_pen(State& s, const Pen& pen, std::string& out) const;
  void append_colour(bool foreground, int colour, std::string& out) const;
  void place_cursor(const Frame& frame, std::string& out);

  ColourMode colour_;
  Charset charset_;
  bool bce_;
  int rows_ = kRows, columns_ = kColumns;  // the terminal
  int picture_rows_ = kRows, picture_columns_ = kColumns;  // the part of the picture shown
  bool small_ = false;      // the last terminal row holds the size notice
  bool valid_ = false;      // shadow_ is what the terminal shows
  bool mono_ = false;       // the shadow was drawn with the monochrome rules
  State now_;               // what the terminal shows: shadow, pen, cursor
  State trial_;             // a candidate's state while it is tried
  State scrolled_;          // the state after the best scrolling candidate
  State scrolled_keep_;     // the plain candidate's state while the other is tried
  State erased_;            // the state after erasing the whole screen and drawing
  State shifted_;           // the state after the best row-shifting candidate
  bool erase_runs_ = true;  // draw_difference erases blank runs
  Look target_[kCells];     // the frame as looks
  Look scroll_scratch_looks_[kCells];  // a region's rows while they are moved
  uint16_t looks_of_[kCells] = {};  // the cells target_ was worked out from
  bool looks_valid_ = false;
  bool looks_mono_ = false;
  int cursor_shown_ = -1;   // -1 unknown, 0 hidden, 1 shown
  int cursor_style_ = -1;   // DECSCUSR value last sent, -1 unknown
  std::string candidate_, plain_scratch_, erase_scratch_, scroll_scratch_, diff_scratch_;
  std::string erase_all_scratch_, shift_scratch_;
};

}  // namespace pc
