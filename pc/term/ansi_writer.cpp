// The ANSI writer. It keeps a shadow of what the terminal shows (the look
// of every cell: glyph and pen) and sends only the difference: changed
// cells, SGR codes when the pen changes, and the shortest cursor move to
// the next changed cell (absolute, or CR, LF, BS, CUU/CUD/CUF/CUB, CHA, or
// writing a short gap again). Runs of blanks are erased (ECH, EL, and ED
// for a first frame) in the pen whose background they show, on a terminal
// that erases in the current background (bce). On one that does not (GNU
// screen by default), an erased cell shows the terminal's default colours:
// only blanks of the default background (monochrome) are erased there, and
// the cells that a scroll or a shift brings in are drawn like any other
// change. A frame whose rows moved up or down as a block is scrolled with
// IL/DL inside a scroll region when the terminal is exactly 80 columns wide.
//
// Every frame is worked out more than one way (with and without erasing,
// with and without a scroll or a shift): each way is a candidate, its bytes
// and the terminal's state after them, worked out from a copy of what the
// terminal shows, and the candidate with the fewest bytes is sent; each way
// ends with the shadow equal to the frame.
//
// Terminal cells are never written so that the terminal scrolls: the cell
// at the terminal's bottom-right corner is written with autowrap switched
// off around it, and after any write into the last column the cursor
// position counts as unknown (pending wrap), so the next write starts with
// an absolute move. Nothing scrolls into the scrollback: a block scroll
// never starts at the top row.
#include "pc/term/ansi_writer.h"
#include "pc/cp437.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr char kSizeNotice[] = "Terminal too small: 80x25 needed";

// DOS colour bits are blue 1, green 2, red 4; ANSI has red 1, green 2, blue 4.
constexpr int ansi_colour(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

struct Rgb {
  uint8_t r, g, b;
};
// The VGA text palette.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void append_int(int value, std::string& out) {
  char digits[12];
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += digits[--n];
}

// One SGR parameter list under construction: "1;31;44".
class Params {
 public:
  explicit Params(std::string& s) : s_(s) {}
  void add(int value) {
    sep();
    append_int(value, s_);
  }
  std::string& raw() {
    sep();
    return s_;
  }

 private:
  void sep() {
    if (!first_) s_ += ';';
    first_ = false;
  }
  std::string& s_;
  bool first_ = true;
};

// "ESC [ n X" with the parameter left out when it is 1.
void append_csi(int n, char final, std::string& out) {
  out += "\x1b[";
  if (n != 1) append_int(n, out);
  out += final;
}

}  // namespace

Frame Frame::from(const ScreenView& view) {
  Frame f;
  if (view.cells != nullptr) {
    std::memcpy(f.cells, view.cells, sizeof f.cells);
  } else {
    std::fill(std::begin(f.cells), std::end(f.cells), static_cast<uint16_t>(0x0720));
  }
  f.mode = view.mode;
  f.cursor_row = view.cursor_row;
  f.cursor_column = view.cursor_column;
  f.cursor = view.cursor;
  return f;
}

AnsiWriter::AnsiWriter(ColourMode mode, Charset charset, bool bce)
    : colour_(mode), charset_(charset), bce_(bce) {
  now_.shadow = shown_;
  layout();
}

void AnsiWriter::set_size(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  layout();
  invalidate();
}

void AnsiWriter::invalidate() {
  valid_ = false;
  now_.cursor_row = now_.cursor_column = -1;
  now_.graphics = -1;
  cursor_shown_ = -1;
  cursor_style_ = -1;
}

void AnsiWriter::layout() {
  small_ = rows_ > 0 && columns_ > 0 && (rows_ < kRows || columns_ < kColumns);
  picture_rows_ = small_ ? std::min(rows_ - 1, kRows) : std::min(rows_, kRows);
  picture_columns_ = std::min(columns_, kColumns);
  if (rows_ == 0 || columns_ == 0) picture_rows_ = picture_columns_ = 0;
}

namespace {

// The foreground of a blank in colour: it shows only its background, so any
// foreground (and blink) will do; the pen's current one is kept.
constexpr int8_t kAnyColour = -2;

bool plain_blank(const auto& l) {
  return l.ch == ' ' && !l.pen.bold && !l.pen.underline && !l.pen.blink && !l.pen.reverse;
}

}  // namespace

AnsiWriter::Look AnsiWriter::look(uint16_t cell) const {
  auto ch = static_cast<uint8_t>(cell & 0xFF);
  if (ch == 0x00) ch = ' ';  // drawn as a blank
  const auto attr = static_cast<uint8_t>(cell >> 8);
  Look l{Pen{}, ch};
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  l.pen.blink = (attr & 0x80) != 0;
  if (!mono_) {
    l.pen.fg = ch == ' ' ? kAnyColour : static_cast<int8_t>(fg);
    l.pen.bg = static_cast<int8_t>(bg);
    if (ch == ' ') l.pen.blink = false;
    return l;
  }
  // The monochrome adapter's rules.
  const int low = fg & 0x07;
  if (low == 0 && bg == 0) return Look{Pen{}, ' '};  // not displayed
  l.pen.bold = (fg & 0x08) != 0;
  l.pen.underline = low == 1;
  l.pen.reverse = low == 0 && bg == 7;
  return l;
}

void AnsiWriter::pen_for_erase(State& s, const Pen& pen, std::string& out) const {
  // Without bce only the pen's attributes could come with the erased cells
  // (bold, underline, reverse: monochrome): they go; colours do not matter.
  if (bce_) {
    set_pen(s, pen, out);
  } else if (mono_) {
    set_pen(s, Pen{}, out);
  }
}

AnsiWriter::Look AnsiWriter::erased_look(const Pen& pen) const {
  // With bce the cell takes the pen's background (a blank shows no
  // foreground); without, the terminal's default colours, whatever the pen.
  if (bce_) return Look{Pen{.fg = pen.fg, .bg = pen.bg}, ' '};
  return Look{Pen{.fg = mono_ ? int8_t{-1} : kAnyColour, .bg = -1}, ' '};
}

void AnsiWriter::append_colour(bool foreground, int colour, std::string& out) const {
  if (colour < 0) {
    append_int(foreground ? 39 : 49, out);
  } else if (colour_ == ColourMode::TrueColour) {
    const Rgb& c = kVga[colour & 0x0F];
    out += foreground ? "38;2;" : "48;2;";
    append_int(c.r, out);
    out += ';';
    append_int(c.g, out);
    out += ';';
    append_int(c.b, out);
  } else if (foreground) {
    append_int((colour & 8 ? 90 : 30) + ansi_colour(colour & 7), out);
  } else {
    append_int(40 + ansi_colour(colour & 7), out);
  }
}

void AnsiWriter::set_pen(State& s, const Pen& wanted, std::string& out) const {
  Pen pen = wanted;
  if (pen.fg == kAnyColour) {
    pen.fg = s.pen.fg;
    pen.blink = s.pen.blink;
  }
  if (pen == s.pen) return;
  // Two ways there: change what differs, or reset and set what is on.
  // Both are appended; the longer one is taken out again (the change stays
  // on a tie).
  const size_t delta = out.size();
  out += "\x1b[";
  {
    Params p(out);
    if (pen.bold != s.pen.bold) p.add(pen.bold ? 1 : 22);
    if (pen.underline != s.pen.underline) p.add(pen.underline ? 4 : 24);
    if (pen.blink != s.pen.blink) p.add(pen.blink ? 5 : 25);
    if (pen.reverse != s.pen.reverse) p.add(pen.reverse ? 7 : 27);
    if (pen.fg != s.pen.fg) append_colour(true, pen.fg, p.raw());
    if (pen.bg != s.pen.bg) append_colour(false, pen.bg, p.raw());
  }
  out += 'm';
  const size_t reset = out.size();
  out += "\x1b[0";
  if (pen.bold) out += ";1";
  if (pen.underline) out += ";4";
  if (pen.blink) out += ";5";
  if (pen.reverse) out += ";7";
  if (pen.fg >= 0) {
    out += ';';
    append_colour(true, pen.fg, out);
  }
  if (pen.bg >= 0) {
    out += ';';
    append_colour(false, pen.bg, out);
  }
  out += 'm';
  if (reset - delta <= out.size() - reset) {
    out.resize(reset);
  } else {
    out.erase(delta, reset - delta);
  }
  s.pen = pen;
}

void AnsiWriter::move_to(State& s, int row, int column, std::string& out) const {
  if (s.cursor_row == row && s.cursor_column == column) return;
  // The absolute move: ESC [ row ; column H, defaults left out.
  std::string best = "\x1b[";
  if (row > 0 || column > 0) append_int(row + 1, best);
  if (column > 0) {
    best += ';';
    append_int(column + 1, best);
  }
  best += 'H';
  if (s.cursor_row >= 0 && s.cursor_column >= 0) {
    std::string rel;
    const int down = row - s.cursor_row;
    if (down > 0 && down <= 3) {
      rel.append(static_cast<size_t>(down), '\n');  // no output processing: LF keeps the column
    } else if (down > 0) {
      append_csi(down, 'B', rel);
    } else if (down < 0) {
      append_csi(-down, 'A', rel);
    }
    const int from = s.cursor_column, right = column - from;
    if (right != 0) {
      std::string h;
      if (column == 0) {
        h = "\r";
      } else {
        append_csi(column + 1, 'G', h);
        std::string step;
        append_csi(right > 0 ? right : -right, right > 0 ? 'C' : 'D', step);
        if (step.size() < h.size()) h = step;
        // A few columns back: as many backspaces.
        if (right < 0 && static_cast<size_t>(-right) < h.size()) h.assign(static_cast<size_t>(-right), '\b');
        // A short gap of cells already shown in the current pen is cheaper
        // to write again than to skip.
        if (right > 0 && right <= 4 && valid_ && row < picture_rows_) {
          std::string again;
          bool same_pen = true;
          for (int c = from; c < column && same_pen; ++c) {
            const Look& l = s.shadow[row * kColumns + c];
            // (in the character set G0 holds already, which stays)
            same_pen = (l.pen == s.pen || (l.pen.fg == kAnyColour && l.pen.bg == s.pen.bg)) &&
                       !needs_shift(s, l.ch);
            if (same_pen) append_glyph(s, l.ch, again);
          }
          if (same_pen && again.size() < h.size()) h = again;
        }
      }
      rel += h;
    }
    if (rel.size() < best.size()) best = rel;
  }
  out += best;
  s.cursor_row = row;
  s.cursor_column = column;
}

// Whether `ch` needs the other character set than the one G0 holds now.
bool AnsiWriter::needs_shift(const State& s, uint8_t ch) const {
  return charset_ == Charset::Narrow && cp437_narrow(ch).dec_graphics != (s.graphics == 1);
}

// Every glyph goes out here: as UTF-8, or as one 7-bit byte with G0 switched
// to the DEC graphics set or back to ASCII when it must be.
void AnsiWriter::append_glyph(State& s, uint8_t ch, std::string& out) const {
  if (charset_ == Charset::Utf8) {
    out += cp437_utf8(ch);
    return;
  }
  const NarrowGlyph g = cp437_narrow(ch);
  if (s.graphics != (g.dec_graphics ? 1 : 0)) {
    out += g.dec_graphics ? "\x1b(0" : "\x1b(B";
    s.graphics = g.dec_graphics ? 1 : 0;
  }
  out += g.ch;
}

void AnsiWriter::put_glyph(State& s, int row, int column, uint8_t ch, std::string& out) const {
  move_to(s, row, column, out);
  const bool corner = row == rows_ - 1 && column == columns_ - 1;
  if (corner) out += "\x1b[?7l";  // no autowrap: the corner cell cannot scroll
  append_glyph(s, ch, out);
  if (corner) out += "\x1b[?7h";
  if (column + 1 >= columns_) {
    s.cursor_row = s.cursor_column = -1;  // pending wrap or stuck at the margin
  } else {
    s.cursor_column = column + 1;
  }
}

void AnsiWriter::put_look(State& s, int row, int column, const Look& l, std::string& out) const {
  move_to(s, row, column, out);
  set_pen(s, l.pen, out);
  put_glyph(s, row, column, l.ch, out);
  if (!s.borrowed) s.shadow[row * kColumns + column] = l;
}

void AnsiWriter::erase_run(State& s, int row, int column, int count, const Look& l,
                           std::string& out) const {
  set_pen(s, l.pen, out);
  move_to(s, row, column, out);
  if (column + count >= columns_) {
    out += "\x1b[K";  // to the end of the line
  } else {
    append_csi(count, 'X', out);  // the cursor stays
  }
  if (s.borrowed) return;
  for (int c = column; c < column + count; ++c) s.shadow[row * kColumns + c] = l;
}

void AnsiWriter::offer_differences(const Look* target, const State& from, uint32_t rows,
                                   Candidates& pool) const {
  if (may_erase()) {
    difference_candidate(target, from, true, rows, pool.next(kRankErasing));
    pool.offer();
  }
  difference_candidate(target, from, false, rows, pool.next(kRankPlain));
  pool.offer();
}

void AnsiWriter::difference_candidate(const Look* target, const State& from, bool erase_runs, uint32_t rows,
                                      Candidate& c) const {
  c.borrow(from);
  c.bytes.clear();
  draw_difference(target, erase_runs, rows, c.limit, c.state, c.bytes);
}

void AnsiWriter::draw_difference(const Look* target, bool erase_runs, uint32_t rows, int64_t limit, State& s,
                                 std::string& out) const {
  // Erasing pays from a few cells on; the exact figure depends on the
  // move that follows, so the plain way is a candidate as well.
  constexpr int kEraseToEnd = 3, kEraseRun = 7;
  for (int r = 0; r < picture_rows_; ++r) {
    if (!(rows >> r & 1u)) continue;
    const Look* want = target + r * kColumns;
    const Look* have = s.shadow + r * kColumns;
    if (same_looks(want, have, picture_columns_)) continue;
    for (int c = 0; c < picture_columns_;) {
      if (want[c] == have[c]) {
        ++c;
        continue;
      }
      const Look& l = want[c];
      if (erase_runs && plain_blank(l) && erases_to(l)) {
        int n = 1;
        while (c + n < picture_columns_ && want[c + n] == l) ++n;
        const bool to_end = c + n >= columns_;
        if (!to_end) {
          while (n > 1 && have[c + n - 1] == l) --n;  // a tail already blank stays
        }
        if (n >= (to_end ? kEraseToEnd : kEraseRun)) {
          erase_run(s, r, c, n, l, out);
          if (static_cast<int64_t>(out.size()) > limit) return;  // lost already
          c += n;
          continue;
        }
      }
      put_look(s, r, c, l, out);
      if (static_cast<int64_t>(out.size()) > limit) return;  // lost already
      ++c;
    }
  }
}

void AnsiWriter::offer_scrolls(const Look* target, const State& from, Candidates& pool) const {
  if (columns_ != kColumns || small_) return;
  // The band of rows that changed.
  int top = -1, bottom = -1;
  for (int r = 0; r < picture_rows_; ++r) {
    if ((changed_rows_ >> r & 1u) && !same_looks(target + r * kColumns, from.shadow + r * kColumns, kColumns)) {
      if (top < 0) top = r;
      bottom = r;
    }
  }
  if (top < 0) return;
  auto moved_from = [&](int r, int shift) {
    const int source = r - shift;
    return source >= 0 && source < picture_rows_ &&
           same_looks(target + r * kColumns, from.shadow + source * kColumns, kColumns);
  };
  int rank = kRankScroll;
  for (int shift : {1, -1, 2, -2}) {
    // shift > 0: the rows moved down (insert lines at the top of the
    // region); shift < 0: they moved up (delete lines there). Two regions
    // are tried: the whole band, when at least half of it moved, and the
    // longest run of moved rows with the rows that come in (the rest of the
    // band, a status line below it say, is drawn as it is).
    int same = 0;
    for (int r = top; r <= bottom; ++r) {
      const int source = r - shift;
      if (source >= top && source <= bottom) same += moved_from(r, shift);
    }
    if (same * 2 >= bottom - top + 1 && scroll_candidate(target, from, shift, top, bottom, pool.next(rank++))) {
      pool.offer();
    }
    int run_start = -1, best_start = -1, best_length = 0;
    for (int r = top; r <= bottom + 1; ++r) {
      const bool moved = r <= bottom && moved_from(r, shift) &&
                         !same_looks(target + r * kColumns, from.shadow + r * kColumns, kColumns);
      if (moved && run_start < 0) run_start = r;
      if (!moved && run_start >= 0) {
        if (r - run_start > best_length) {
          best_length = r - run_start;
          best_start = run_start;
        }
        run_start = -1;
      }
    }
    if (best_length < 2) continue;
    const int region_top = shift > 0 ? best_start - shift : best_start;
    const int region_bottom = shift > 0 ? best_start + best_length - 1 : best_start + best_length - 1 - shift;
    if (region_bottom >= picture_rows_ || (region_top == top && region_bottom == bottom)) continue;
    if (scroll_candidate(target, from, shift, region_top, region_bottom, pool.next(rank++))) pool.offer();
  }
}

bool AnsiWriter::scroll_candidate(const Look* target, const State& from, int shift, int top, int bottom,
                                  Candidate& c) const {
  if (top <= 0 || bottom - top < 2) return false;  // never from the top row: no scrollback
  // With bce the lines that come in are erased in the pen of the region's
  // first plain blank. Without, they come in in the default colours
  // whatever the pen, and are drawn like any other change.
  const Look* blank = nullptr;
  for (int i = top * kColumns; i < (bottom + 1) * kColumns && !blank && bce_; ++i) {
    if (plain_blank(target[i])) blank = &target[i];
  }
  if (bce_ && !blank) return false;
  // Only the region's rows move; the rows that changed besides are drawn.
  const uint32_t rows = changed_rows_ | (((1u << (bottom - top + 1)) - 1) << top);
  c.copy(from, rows);
  State& s = c.state;
  std::string& out = c.bytes;
  out.clear();
  pen_for_erase(s, blank ? blank->pen : Pen{}, out);
  const bool region = bottom < rows_ - 1;
  if (region) {
    out += "\x1b[";
    append_int(top + 1, out);
    out += ';';
    append_int(bottom + 1, out);
    out += 'r';
    s.cursor_row = s.cursor_column = 0;  // setting the region homes the cursor
  }
  move_to(s, top, 0, out);
  append_csi(shift > 0 ? shift : -shift, shift > 0 ? 'L' : 'M', out);
  if (region) {
    out += "\x1b[r";
    s.cursor_row = s.cursor_column = 0;
  } else {
    s.cursor_row = s.cursor_column = -1;
  }
  // The region's rows move in the shadow too, each read before it is
  // written over: from the bottom up when they moved down, from the top
  // down when they moved up.
  const Look erased = erased_look(blank ? blank->pen : Pen{});
  const int step = shift > 0 ? -1 : 1;
  for (int r = shift > 0 ? bottom : top; r >= top && r <= bottom; r += step) {
    const int source = r - shift;
    Look* row = s.shadow + r * kColumns;
    if (source >= top && source <= bottom) {
      std::copy(s.shadow + source * kColumns, s.shadow + (source + 1) * kColumns, row);
    } else {
      std::fill(row, row + kColumns, erased);
    }
  }
  draw_difference(target, true, rows, c.limit, s, out);
  return true;
}

void AnsiWriter::offer_shifts(const Look* target, const State& from, Candidates& pool) const {
  if (columns_ != kColumns || small_) return;
  for (int shift : {1, -1}) {
    if (shift_candidate(target, from, shift, pool.next(shift > 0 ? kRankShift : kRankShift + 1))) pool.offer();
  }
}

bool AnsiWriter::shift_candidate(const Look* target, const State& from, int shift, Candidate& c) const {
  // shift > 0: the changed part of a row moved right (insert a blank at its
  // start, CSI @); shift < 0: it moved left (delete there, CSI P). Each row
  // is shifted at most once, so until the first shift the rows are read
  // from `from`, and the copy is made then.
  bool copied = false;
  c.bytes.clear();
  for (int r = 0; r < picture_rows_; ++r) {
    if (!(changed_rows_ >> r & 1u)) continue;  // a row not shifted yet shows the frame already
    const Look* want = target + r * kColumns;
    const Look* have = (copied ? c.state.shadow : from.shadow) + r * kColumns;
    if (same_looks(want, have, kColumns)) continue;
    int a = 0;
    while (want[a] == have[a]) ++a;
    int b = kColumns - 1;
    while (want[b] == have[b]) --b;
    if (b - a < 8) continue;  // too short to pay
    bool moved = true;
    for (int col = a; col <= b && moved; ++col) {
      if (shift > 0) moved = col == a || want[col] == have[col - 1];
      if (shift < 0) moved = col == b || want[col] == have[col + 1];
    }
    const Look& incoming = shift > 0 ? want[a] : want[kColumns - 1];
    if (!moved || (bce_ && !plain_blank(incoming))) continue;
    if (!copied) {
      c.copy(from, changed_rows_);  // only changed rows are shifted
      copied = true;
    }
    Look* row = c.state.shadow + r * kColumns;
    pen_for_erase(c.state, incoming.pen, c.bytes);
    move_to(c.state, r, a, c.bytes);
    c.bytes += shift > 0 ? "\x1b[@" : "\x1b[P";  // the cursor stays
    const Look erased = erased_look(incoming.pen);
    if (shift > 0) {
      std::copy_backward(row + a, row + kColumns - 1, row + kColumns);
      row[a] = erased;
    } else {
      std::copy(row + a + 1, row + kColumns, row + a);
      row[kColumns - 1] = erased;
    }
  }
  if (!copied) return false;
  draw_difference(target, true, changed_rows_, c.limit, c.state, c.bytes);
  return true;
}

int AnsiWriter::count_drawn(const Look* target) {
  int n = 0;
  for (int i = 0; i < kCells; ++i) n += !plain_blank(target[i]);
  return n;
}

bool AnsiWriter::commonest_blank(const Look* target, Pen& pen) const {
  int best = 0;
  for (int i = 0; i < kCells; ++i) {
    if (!plain_blank(target[i])) continue;
    int n = 0;
    for (int j = i; j < kCells && n <= kCells / 2; j += 7) n += target[j] == target[i];
    if (n > best) {
      best = n;
      pen = target[i].pen;
    }
    if (best > kCells / 14) break;  // clearly the background
  }
  return best > 0;
}

void AnsiWriter::erase_all(State& s, const Pen& pen, std::string& out) const {
  set_pen(s, pen, out);
  out += "\x1b[2J";
  std::fill(s.shadow, s.shadow + kCells, erased_look(pen));
}

bool AnsiWriter::erase_all_candidate(const Look* target, const State& from, Candidate& c) const {
  if (rows_ != kRows || columns_ != kColumns || small_ || !may_erase()) return false;
  // The erase is four bytes and every cell that is not a plain blank takes
  // a byte at least after it: past the limit already, it cannot win, and
  // the copy of the screen and its search are spared (a box on a blank
  // screen that moved a row, say, where a scroll is shorter).
  const int drawn = target == target_ ? drawn_ : count_drawn(target);
  if (4 + static_cast<int64_t>(drawn) > c.limit) return false;
  // Every cell that is not a plain blank is drawn again after an erase,
  // whatever the pen: when those alone are as many as the changed cells,
  // erasing cannot pay, and the search for the commonest blank is spared.
  // Only the changed rows can hold changed cells; the frame's cells to draw
  // are counted as its looks are worked out.
  int changed = 0;
  for (int r = 0; r < kRows; ++r) {
    if (!(changed_rows_ >> r & 1u)) continue;
    const Look* want = target + r * kColumns;
    const Look* have = from.shadow + r * kColumns;
    if (same_looks(want, have, kColumns)) continue;
    for (int col = 0; col < kColumns; ++col) changed += !(want[col] == have[col]);
  }
  if (drawn >= changed) return false;
  Pen pen;
  if (!commonest_blank(target, pen)) return false;
  // Worth a try only when less is left to draw on an erased screen than
  // has changed.
  const Look erased = erased_look(pen);
  int content = 0;
  for (int i = 0; i < kCells; ++i) content += !(target[i] == erased);
  if (content >= changed) return false;
  c.copy(from, kAllRows);
  c.bytes.clear();
  erase_all(c.state, pen, c.bytes);
  draw_difference(target, true, kAllRows, c.limit, c.state, c.bytes);
  return true;
}

void AnsiWriter::keep_shortest(const Candidates& pool, uint32_t rows, std::string& out) {
  const Candidate& best = *pool.best();
  out += best.bytes;
  const State& s = best.state;
  if (s.borrowed) {
    // Its shadow was now_'s, read only: what it drew is the frame's
    // picture in the rows it looked at.
    for (int r = 0; r < picture_rows_; ++r) {
      if (rows >> r & 1u) {
        std::memcpy(shown_ + r * kColumns, target_ + r * kColumns,
                    static_cast<size_t>(picture_columns_) * sizeof(Look));
      }
    }
  } else if (best.rows == kAllRows) {
    std::memcpy(shown_, s.shadow, sizeof shown_);
  } else {
    for (int r = 0; r < kRows; ++r) {
      if (best.rows >> r & 1u) std::memcpy(shown_ + r * kColumns, s.shadow + r * kColumns, kColumns * sizeof(Look));
    }
  }
  now_ = s;
  now_.shadow = shown_;
  now_.borrowed = false;
}

void AnsiWriter::full_redraw(std::string& out) {
  // The terminal's pen is not known: a pen unlike any other makes the first
  // SGR start from 0 (its reset form is the shorter).
  now_.pen = Pen{.bold = true, .underline = true, .reverse = true};
  // The whole terminal is erased: in the commonest blank of the picture
  // when the picture covers the terminal exactly and the terminal erases in
  // the current background, else in the default pen so that the margin
  // stays the terminal's own blank.
  Pen erase_pen{};
  if (bce_ && rows_ == kRows && columns_ == kColumns) commonest_blank(target_, erase_pen);
  erase_all(now_, erase_pen, out);
  valid_ = true;
  candidates_.clear();
  offer_differences(target_, now_, kAllRows, candidates_);
  keep_shortest(candidates_, kAllRows, out);
  if (small_) {
    const int row = rows_ - 1;
    const int length = std::min(columns_, static_cast<int>(sizeof kSizeNotice - 1));
    move_to(now_, row, 0, out);
    set_pen(now_, Pen{.reverse = true}, out);
    for (int c = 0; c < length; ++c) put_glyph(now_, row, c, static_cast<uint8_t>(kSizeNotice[c]), out);
    set_pen(now_, Pen{}, out);
    if (length < columns_) out += "\x1b[K";  // the rest of the row, blank
  }
}

void AnsiWriter::place_cursor(const ScreenView& frame, std::string& out) {
  const bool shown = frame.cursor != CursorKind::Hidden && frame.cursor_row < picture_rows_ &&
                     frame.cursor_column < picture_columns_;
  if (!shown) {
    if (cursor_shown_ != 0) out += "\x1b[?25l";
    cursor_shown_ = 0;
    return;
  }
  const int style = frame.cursor == CursorKind::Block ? 2 : 4;
  if (cursor_style_ != style) {
    out += "\x1b[";
    append_int(style, out);
    out += " q";
    cursor_style_ = style;
  }
  move_to(now_, frame.cursor_row, frame.cursor_column, out);
  if (cursor_shown_ != 1) out += "\x1b[?25h";
  cursor_shown_ = 1;
}

void AnsiWriter::render(const Frame& frame, std::string& out) {
  ScreenView view{frame.cells, frame.mode, frame.cursor_row, frame.cursor_column, frame.cursor};
  render(view, out);
}

// A screen of blanks, worked out apart: its frame of 4 kB is not on the
// stack of every render.
[[gnu::noinline]] void AnsiWriter::render_blank(const ScreenView& frame, std::string& out) {
  render(Frame::from(frame), out);
}

void AnsiWriter::render(const ScreenView& frame, std::string& out) {
  if (picture_rows_ == 0 && !small_) return;  // a terminal with no cells
  if (frame.cells == nullptr) [[unlikely]] {
    render_blank(frame, out);
    return;
  }
  const bool mono = colour_ == ColourMode::Mono || frame.mode == 0x07;
  if (mono != mono_) valid_ = false;
  mono_ = mono;
  // Looks are worked out again only for the cells that changed since the
  // last frame (all of them after a change of the monochrome rules).
  if (mono != looks_mono_ || !looks_valid_) {
    for (int i = 0; i < kCells; ++i) target_[i] = look(frame.cells[i]);
    drawn_ = count_drawn(target_);
    looks_mono_ = mono;
    looks_valid_ = true;
    changed_rows_ = kAllRows;
    std::memcpy(looks_of_, frame.cells, sizeof looks_of_);
  } else {
    changed_rows_ = 0;
    for (int r = 0; r < kRows; ++r) {
      const uint16_t* cells = frame.cells + r * kColumns;
      uint16_t* had = looks_of_ + r * kColumns;
      if (std::memcmp(cells, had, kColumns * sizeof *cells) == 0) continue;
      changed_rows_ |= 1u << r;
      for (int c = 0; c < kColumns; ++c) {
        if (cells[c] != had[c]) {
          Look& l = target_[r * kColumns + c];
          drawn_ -= !plain_blank(l);
          l = look(cells[c]);
          drawn_ += !plain_blank(l);
          had[c] = cells[c];
        }
      }
    }
  }
  // A cursor that goes away is hidden before the drawing, not after it.
  const bool hide = frame.cursor == CursorKind::Hidden || frame.cursor_row >= picture_rows_ ||
                    frame.cursor_column >= picture_columns_;
  if (hide && cursor_shown_ != 0) {
    out += "\x1b[?25l";
    cursor_shown_ = 0;
  }
  if (!valid_) {
    full_redraw(out);
  } else if (changed_rows_ == 0) {
    // Nothing to draw (the terminal shows the frame before, which this one
    // repeats): only the cursor may have moved.
  } else {
    // Every way of drawing the frame, each from what the terminal shows;
    // the shortest is sent. Of candidates equally short the one of the
    // lower rank wins: the cell difference, then a scroll, then erasing the
    // screen, then a shift, in whatever order they are worked out. The
    // cell difference comes after the scrolls and shifts: where one of
    // them wins (a box that moved), drawing every changed cell stops as
    // soon as it is longer. Erasing the screen comes last, when the
    // shortest so far tells whether it can win at all.
    Candidates& pool = candidates_;
    pool.clear();
    offer_scrolls(target_, now_, pool);
    offer_shifts(target_, now_, pool);
    offer_differences(target_, now_, changed_rows_, pool);
    if (erase_all_candidate(target_, now_, pool.next(kRankEraseAll))) pool.offer();
    keep_shortest(pool, changed_rows_, out);
  }
  place_cursor(frame, out);
}

}  // namespace pc
