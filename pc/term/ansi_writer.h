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
  // The states point into the writer's own storage.
  AnsiWriter(const AnsiWriter&) = delete;
  AnsiWriter& operator=(const AnsiWriter&) = delete;
  // The terminal's size; a change forces a full redraw. A terminal smaller
  // than 80x25 shows the part that fits and a one-line notice.
  void set_size(int rows, int columns);
  // Forget what the terminal shows: the next frame is drawn whole.
  void invalidate();
  // Appends to `out` the bytes that turn the last frame into `frame`.
  void render(const Frame& frame, std::string& out);
  // The same, read straight from the machine's screen (no copy of it).
  void render(const ScreenView& view, std::string& out);

 private:
  // The terminal's drawing state (SGR): colours are DOS colour numbers
  // (foreground 0-15, background 0-7), -1 the terminal's default.
  // The four attributes share a byte whose every bit is a member with a
  // value, so that looks compare byte for byte.
  struct Pen {
    int8_t fg = -1, bg = -1;
    bool bold : 1 = false, underline : 1 = false, blink : 1 = false, reverse : 1 = false;
    uint8_t unused : 4 = 0;
    bool operator==(const Pen&) const = default;
  };
  // What one cell shows: the pen and the CP437 byte whose glyph is drawn
  // (00h, drawn as a blank, is kept as 20h).
  struct Look {
    Pen pen;
    uint8_t ch;
    // Byte-wise: a look is four bytes without padding, and the writer
    // compares whole rows of them many times a frame (a row of looks is
    // five cache lines).
    bool operator==(const Look& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
  };
  static_assert(sizeof(Pen) == 3 && sizeof(Look) == 4, "a look compares byte for byte");
  static bool same_looks(const Look* a, const Look* b, int n) {
    return std::memcmp(a, b, static_cast<size_t>(n) * sizeof(Look)) == 0;
  }
  // What the terminal's state is while a frame is worked out: the shadow,
  // the pen and the cursor.
  struct State {
    Look* shadow = nullptr;  // kCells looks, in storage of the writer's
    Pen pen;
    int cursor_row = -1, cursor_column = -1;  // -1 unknown
    int8_t graphics = -1;  // Narrow: G0 is DEC graphics 1, ASCII 0, unknown -1
    // The shadow is the state's it started from, only read, never written:
    // the plain cell difference reads no cell it has drawn (each move looks
    // only at cells that did not change), so it needs no copy of 14 kB, and
    // its shadow afterwards is the frame's picture.
    bool borrowed = false;
  };
  static constexpr uint32_t kAllRows = (1u << kRows) - 1;
  // One way of drawing a frame: its bytes, and the terminal's state after
  // them (the shadow equal to the frame).
  struct Candidate {
    std::string bytes;
    State state;
    Look cells[kCells];  // the shadow, when not borrowed
    // The rows of `cells` that hold the shadow: the others are not looked
    // at (they show the frame already, as in the state it started from).
    uint32_t rows = kAllRows;
    // The most bytes it may come to and still win: worked out no further
    // once past it (it has lost then, as the pool's comparison finds).
    int64_t limit = INT64_MAX;
    Candidate() { state.shadow = cells; }
    Candidate(const Candidate&) = delete;
    Candidate& operator=(const Candidate&) = delete;
    // Starts from a copy of `from`'s pen, cursor and shadow rows `copy_rows`.
    void copy(const State& from, uint32_t copy_rows) {
      state = from;
      state.shadow = cells;
      state.borrowed = false;
      rows = copy_rows;
      if (copy_rows == kAllRows) {
        std::memcpy(cells, from.shadow, sizeof cells);
        return;
      }
      for (int r = 0; r < kRows; ++r) {
        if (copy_rows >> r & 1u) {
          std::memcpy(cells + r * kColumns, from.shadow + r * kColumns, kColumns * sizeof(Look));
        }
      }
    }
    // Starts from `from` reading its shadow.
    void borrow(const State& from) {
      state = from;
      state.borrowed = true;
    }
  };
  // The candidates of a frame: the shortest so far and the slot the next
  // one is worked out in. The two slots are kept from frame to frame so
  // that their strings and states are not allocated again; a candidate that
  // wins changes places with the old best instead of being copied. Each
  // candidate has its rank: of candidates equally short the one of the
  // lower rank wins, in whatever order they are worked out, so the costly
  // ones can come last and stop as soon as they cannot win.
  class Candidates {
   public:
    // Forgets the candidates kept (their storage stays).
    void clear() { best_ = -1; }
    // Where the next candidate, of rank `rank`, is worked out.
    Candidate& next(int rank) {
      rank_ = rank;
      Candidate& c = slots_[best_ == 0 ? 1 : 0];
      if (best_ < 0) {
        c.limit = INT64_MAX;
      } else {
        const auto shortest = static_cast<int64_t>(slots_[best_].bytes.size());
        c.limit = rank < best_rank_ ? shortest : shortest - 1;
      }
      return c;
    }
    // Keeps the candidate in next() when it is the first, shorter than the
    // best so far, or as short and of a lower rank.
    void offer() {
      const int n = best_ == 0 ? 1 : 0;
      if (best_ < 0 || slots_[n].bytes.size() < slots_[best_].bytes.size() ||
          (slots_[n].bytes.size() == slots_[best_].bytes.size() && rank_ < best_rank_)) {
        best_ = n;
        best_rank_ = rank_;
      }
    }
    // The shortest candidate offered since clear(); null when none was.
    const Candidate* best() const { return best_ < 0 ? nullptr : &slots_[best_]; }

   private:
    Candidate slots_[2];
    int best_ = -1;
    int rank_ = 0, best_rank_ = 0;
  };
  // The ranks: the cell difference (erasing, then not), the scrolls in the
  // order they are tried, erasing the screen, the shifts.
  static constexpr int kRankErasing = 0, kRankPlain = 1, kRankScroll = 2, kRankEraseAll = 20,
                       kRankShift = 21;

  void render_blank(const ScreenView& frame, std::string& out);
  Look look(uint16_t cell) const;
  void layout();
  void full_redraw(std::string& out);
  // The shortest candidate of `pool` sent: its bytes appended to `out`, its
  // state made now_ (a borrowed one's shadow is target_ in the picture's
  // `rows`).
  void keep_shortest(const Candidates& pool, uint32_t rows, std::string& out);
  // The cell difference from `from`, with blank runs erased where that pays
  // and with every cell drawn, offered to `pool` in that order (erasing wins
  // a tie). Without erasing (no bce, colour) only the second. Only `rows`
  // (bit r for row r) can differ from `from`.
  void offer_differences(const Look* target, const State& from, uint32_t rows, Candidates& pool) const;
  // One of them: the difference from `from`, blank runs erased or not.
  void difference_candidate(const Look* target, const State& from, bool erase_runs, uint32_t rows,
                            Candidate& c) const;
  // Draws onto `s` the cells of `target` it does not show yet, looking only
  // at `rows`; stops once `out` is longer than `limit`.
  void draw_difference(const Look* target, bool erase_runs, uint32_t rows, int64_t limit, State& s,
                       std::string& out) const;
  // Blocks of rows that moved up or down, scrolled, then the difference.
  void offer_scrolls(const Look* target, const State& from, Candidates& pool) const;
  // One scrolling candidate: rows top..bottom moved by `shift` (IL/DL in a
  // scroll region), then the difference; false when this region cannot be
  // scrolled so.
  bool scroll_candidate(const Look* target, const State& from, int shift, int top, int bottom,
                        Candidate& c) const;
  // Rows whose changed part moved a column left or right, shifted with
  // DCH/ICH, then the difference.
  void offer_shifts(const Look* target, const State& from, Candidates& pool) const;
  // One shifting candidate: every such row shifted by `shift`; false when
  // no row is.
  bool shift_candidate(const Look* target, const State& from, int shift, Candidate& c) const;
  // The whole screen erased, then the difference (when little is left to
  // draw); false when that cannot pay.
  bool erase_all_candidate(const Look* target, const State& from, Candidate& c) const;
  // The cells of `target` that are not plain blanks.
  static int count_drawn(const Look* target);
  // The commonest plain blank of `target`; false when it has none.
  bool commonest_blank(const Look* target, Pen& pen) const;
  // Sets the pen for an erase (IL, DL, ICH, DCH) of cells that are to show
  // a blank of `pen`.
  void pen_for_erase(State& s, const Pen& pen, std::string& out) const;
  // What a cell erased while the pen draws `pen` shows.
  Look erased_look(const Pen& pen) const;
  // Whether a blank run of `l` may be erased (the erase shows exactly it).
  bool erases_to(const Look& l) const { return erased_look(l.pen) == l; }
  // Whether any blank of the frame can be erased: with bce, or in
  // monochrome, where every blank shows the default background.
  bool may_erase() const { return bce_ || mono_; }
  void erase_all(State& s, const Pen& pen, std::string& out) const;
  void put_look(State& s, int row, int column, const Look& l, std::string& out) const;
  void put_glyph(State& s, int row, int column, uint8_t ch, std::string& out) const;
  void append_glyph(State& s, uint8_t ch, std::string& out) const;
  bool needs_shift(const State& s, uint8_t ch) const;
  void erase_run(State& s, int row, int column, int count, const Look& l, std::string& out) const;
  void move_to(State& s, int row, int column, std::string& out) const;
  void set_pen(State& s, const Pen& pen, std::string& out) const;
  void append_colour(bool foreground, int colour, std::string& out) const;
  void place_cursor(const ScreenView& frame, std::string& out);

  ColourMode colour_;
  Charset charset_;
  bool bce_;
  int rows_ = kRows, columns_ = kColumns;  // the terminal
  int picture_rows_ = kRows, picture_columns_ = kColumns;  // the part of the picture shown
  bool small_ = false;      // the last terminal row holds the size notice
  bool valid_ = false;      // now_.shadow is what the terminal shows
  bool mono_ = false;       // the shadow was drawn with the monochrome rules
  State now_;               // what the terminal shows: shadow, pen, cursor
  // The rows whose cells changed since the frame before (while valid_, the
  // other rows of the picture show target_ already).
  uint32_t changed_rows_ = kAllRows;
  int drawn_ = 0;           // the cells of target_ that are not plain blanks
  bool looks_valid_ = false;
  bool looks_mono_ = false;
  int cursor_shown_ = -1;   // -1 unknown, 0 hidden, 1 shown
  int cursor_style_ = -1;   // DECSCUSR value last sent, -1 unknown
  uint16_t looks_of_[kCells] = {};  // the cells target_ was worked out from
  Look target_[kCells];     // the frame as looks
  Look shown_[kCells];      // now_'s shadow
  Candidates candidates_;   // the storage every frame's candidates are worked out in
};

}  // namespace pc
