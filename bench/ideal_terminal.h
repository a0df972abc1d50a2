// An ideal terminal writer for the benchmarks, written apart from
// pc::AnsiWriter so that the writer is measured against something other
// than its own strategy. It sends the bytes that bring an xterm-like
// terminal (deferred wrap, erase in the current background) from one
// 80x25 frame to the next, trying for each frame:
//   - the plain cell difference, where every gap between changed cells is
//     either rewritten or jumped over (whichever is shorter), blank runs are
//     erased (ECH, EL) when that is shorter, and every cursor move is the
//     shortest of CUP, CHA, CR, BS, LF, CUU/CUD/CUF/CUB and their
//     combinations;
//   - the whole screen erased first (ED 2) when that is shorter;
//   - every vertical shift of a block of full-width rows done with IL/DL
//     (in a scroll region when the block does not reach the bottom row),
//     followed by the difference;
//   - the changed part of each row moved a column right or left done with
//     ICH or DCH, followed by the difference;
// and keeps the shortest. Cells are compared as they look: a blank shows
// only its background. Colours are SGR 30-37/90-97 and 40-47, or 38;2 and
// 48;2 with the VGA palette; blink is SGR 5.
//
// For a terminal without bce (GNU screen by default) every erased cell,
// and every cell that IL, DL, ICH or DCH brings in, shows the default
// background: the same ways are tried, with what they leave counted as
// that, so a blank of a colour is always written.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "pc/cp437.h"
#include "pc/term/ansi_writer.h"

namespace vxbench {

class IdealTerminal {
 public:
  explicit IdealTerminal(bool truecolour, bool bce = true) : truecolour_(truecolour), bce_(bce) {}

  // Appends the bytes for `frame` to `out` and returns how many.
  size_t render(const pc::Frame& frame, std::string& out) {
    Target t;
    for (int i = 0; i < kCells; ++i) t[i] = cell_of(frame.cells[i]);
    std::string best;
    State best_state;
    bool have = false;
    auto consider = [&](const State& s, const std::string& bytes) {
      if (!have || bytes.size() < best.size()) {
        best = bytes;
        best_state = s;
        have = true;
      }
    };
    {
      State s = now_;
      std::string bytes;
      difference(s, t, bytes);
      consider(s, bytes);
    }
    {
      State s = now_;
      std::string bytes;
      erase_screen(s, most_common_blank(t), bytes);
      difference(s, t, bytes);
      consider(s, bytes);
    }
    if (now_.known) {
      for (int k = -(kRows - 1); k <= kRows - 1; ++k) {
        if (k == 0) continue;
        int top = 0, bottom = 0;
        if (!best_block(t, k, top, bottom)) continue;
        State s = now_;
        std::string bytes;
        scroll(s, t, k, top, bottom, bytes);
        difference(s, t, bytes);
        consider(s, bytes);
      }
    }
    if (now_.known) {
      for (int k : {1, -1}) {
        State s = now_;
        std::string bytes;
        if (!shift_rows(s, t, k, bytes)) continue;
        difference(s, t, bytes);
        consider(s, bytes);
      }
    }
    now_ = best_state;
    cursor(frame, best);
    out += best;
    return best.size();
  }

 private:
  static constexpr int kRows = pc::kRows, kColumns = pc::kColumns, kCells = pc::kCells;
  static constexpr int kUnknown = -2, kDefault = -1;

  struct Cell {
    uint8_t ch = 0;
    int8_t fg = kUnknown, bg = kUnknown;
    bool blink = false;
    bool blank() const { return ch == ' ' || ch == 0; }
  };
  using Target = std::array<Cell, kCells>;
  struct Pen {
    int fg = kUnknown, bg = kUnknown;
    int blink = kUnknown;  // 0, 1 or unknown
  };
  struct State {
    bool known = false;  // the screen's contents are known
    Target screen{};
    Pen pen;
    int row = -1, column = -1;  // column 80: after the last column (deferred wrap)
  };

  static Cell cell_of(uint16_t word) {
    const int attr = word >> 8;
    Cell c;
    c.ch = static_cast<uint8_t>(word & 0xFF);
    if (c.ch == 0) c.ch = ' ';
    c.fg = static_cast<int8_t>(attr & 15);
    c.bg = static_cast<int8_t>((attr >> 4) & 7);
    c.blink = (attr & 0x80) != 0;
    return c;
  }
  static bool looks_same(const State& s, int i, const Cell& want) {
    if (!s.known) return false;
    const Cell& have = s.screen[i];
    if (have.bg != want.bg) return false;
    if (have.blank() && want.blank()) return true;
    return have.ch == want.ch && have.fg == want.fg && have.blink == want.blink;
  }

  static int most_common_blank(const Target& t) {
    int count[8] = {};
    for (const Cell& c : t) {
      if (c.blank()) ++count[c.bg];
    }
    return static_cast<int>(std::max_element(count, count + 8) - count);
  }

  // ---- SGR
  void colour(bool foreground, int c, std::string& out) const {
    static constexpr int kRgb[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
        {170, 85, 0},  {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (truecolour_) {
      out += foreground ? "38;2;" : "48;2;";
      out += std::to_string(kRgb[c][0]) + ';' + std::to_string(kRgb[c][1]) + ';' + std::to_string(kRgb[c][2]);
    } else if (foreground) {
      out += std::to_string((c & 8 ? 90 : 30) + kAnsi[c & 7]);
    } else {
      out += std::to_string(40 + kAnsi[c & 7]);
    }
  }
  // Makes the pen draw `want`; a blank needs only its background.
  void pen_for(State& s, const Cell& want, std::string& out) const {
    const bool glyph = !want.blank();
    auto params = [&](bool reset) {
      std::string p;
      auto add = [&](auto&& f) {
        if (!p.empty()) p += ';';
        f();
      };
      const int blink = reset ? 0 : s.pen.blink;
      const int fg = reset ? kDefault : s.pen.fg, bg = reset ? kDefault : s.pen.bg;
      if (reset) p = "0";
      if (glyph && blink != (want.blink ? 1 : 0)) add([&] { p += want.blink ? "5" : "25"; });
      if (glyph && fg != want.fg) add([&] { colour(true, want.fg, p); });
      if (bg != want.bg) add([&] { colour(false, want.bg, p); });
      return p;
    };
    std::string delta = params(false), reset = params(true);
    if (delta.empty()) return;
    // A pen not known at all may have bold, underline or reverse on: it is reset.
    const bool use_reset = reset.size() < delta.size() || s.pen.bg == kUnknown;
    out += "\x1b[" + (use_reset ? reset : delta) + "m";
    if (use_reset) s.pen = Pen{kDefault, kDefault, 0};
    s.pen.bg = want.bg;
    if (glyph) {
      s.pen.fg = want.fg;
      s.pen.blink = want.blink ? 1 : 0;
    }
  }
  std::string pen_cost(const State& s, const Cell& want) const {
    State copy = s;
    std::string out;
    pen_for(copy, want, out);
    return out;
  }

  // ---- cursor moves
  static std::string csi(int n, char final) {
    return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
  }
  static std::string absolute(int row, int column) {
    if (row == 0 && column == 0) return "\x1b[H";
    std::string s = "\x1b[" + std::to_string(row + 1);
    if (column > 0) s += ';' + std::to_string(column + 1);
    return s + 'H';
  }
  // Along a row from `from` (0-79, or 80 after the last column) to `to`.
  static std::string along(int from, int to) {
    std::string best = "\x1b[" + std::to_string(to + 1) + "G";
    if (to == 0) best = "\r";
    auto keep = [&](std::string s) {
      if (s.size() < best.size()) best = std::move(s);
    };
    if (from == to) keep("");
    keep("\r" + (to > 0 ? csi(to, 'C') : std::string()));
    if (from < kColumns) {
      if (to > from) keep(csi(to - from, 'C'));
      if (to < from) {
        keep(csi(from - to, 'D'));
        if (from - to <= 3) keep(std::string(static_cast<size_t>(from - to), '\b'));
      }
    }
    return best;
  }
  // From (r0, c0) to (row, column): the column first (CR and CHA also end a
  // deferred wrap), then LF or CUD/CUU, which keep the column.
  static std::string move(int r0, int c0, int row, int column) {
    std::string best = absolute(row, column);
    if (r0 < 0) return best;
    if (r0 == row && c0 == column) return "";
    std::string vertical;
    const int dr = row - r0;
    if (dr > 0) vertical = dr <= 3 ? std::string(static_cast<size_t>(dr), '\n') : csi(dr, 'B');
    if (dr < 0) vertical = csi(-dr, 'A');
    std::string relative = along(c0, column) + vertical;
    return relative.size() < best.size() ? relative : best;
  }
  static void move_to(State& s, int row, int column, std::string& out) {
    if (s.row == row && s.column == column) return;
    out += move(s.row, s.column, row, column);
    s.row = row;
    s.column = column;
  }

  // ---- drawing
  void put(State& s, int i, const Cell& want, std::string& out) const {
    pen_for(s, want, out);
    out += want.blank() ? " " : pc::cp437_utf8(want.ch);
    s.screen[i] = want;
    if (want.blank()) s.screen[i].fg = static_cast<int8_t>(s.pen.fg);
    s.column += 1;
  }
  // What an erase leaves, for a blank of background `bg` in the pen.
  Cell erased(int bg) const {
    Cell blank;
    blank.ch = ' ';
    blank.bg = static_cast<int8_t>(bce_ ? bg : kDefault);
    return blank;
  }
  void erase_screen(State& s, int bg, std::string& out) const {
    Cell blank;
    blank.ch = ' ';
    blank.bg = static_cast<int8_t>(bg);
    if (bce_) pen_for(s, blank, out);
    out += "\x1b[2J";
    s.known = true;
    s.screen.fill(erased(bg));
  }
  // The plain difference, row by row.
  void difference(State& s, const Target& t, std::string& out) const {
    const bool was_known = s.known;
    if (!was_known) {
      s.known = true;  // every cell is written below
      s.screen.fill(Cell{});
    }
    for (int r = 0; r < kRows; ++r) {
      int c = 0;
      auto changed = [&](int col) { return !looks_same(s, r * kColumns + col, t[r * kColumns + col]); };
      while (c < kColumns && !changed(c)) ++c;
      if (c == kColumns) continue;
      move_to(s, r, c, out);
      while (c < kColumns) {
        const Cell& want = t[r * kColumns + c];
        // A blank run: erased to the end of the row (EL) or by a count (ECH,
        // the cursor stays) when that is shorter than writing it.
        if (want.blank() && bce_) {
          int end = c;
          while (end < kColumns && t[r * kColumns + end].blank() && t[r * kColumns + end].bg == want.bg) ++end;
          int next = end;
          while (next < kColumns && !changed(next)) ++next;
          const std::string pen = pen_cost(s, want);
          const std::string erase_code = end == kColumns ? std::string("\x1b[K") : csi(end - c, 'X');
          std::string write = pen + std::string(static_cast<size_t>(end - c), ' ');
          std::string erase = pen + erase_code;
          if (next < kColumns) {
            write += move(r, end, r, next);
            erase += move(r, c, r, next);
          }
          if (erase.size() < write.size()) {
            pen_for(s, want, out);
            out += erase_code;
            for (int k = c; k < end; ++k) s.screen[r * kColumns + k] = want;
            if (next == kColumns) break;
            move_to(s, r, next, out);
            c = next;
            continue;
          }
        }
        put(s, r * kColumns + c, want, out);
        ++c;
        // The next change: rewrite the gap or jump over it.
        int next = c;
        while (next < kColumns && !changed(next)) ++next;
        if (next == kColumns) break;
        if (next > c) {
          State trial = s;
          std::string rewrite;
          for (int k = c; k < next; ++k) put(trial, r * kColumns + k, t[r * kColumns + k], rewrite);
          std::string jump = move(s.row, s.column, r, next);
          if (rewrite.size() < jump.size()) {
            out += rewrite;
            s = trial;
          } else {
            move_to(s, r, next, out);
          }
          c = next;
        }
      }
    }
  }
  // The rows [top, bottom] of the screen shifted by k (down when k > 0):
  // the rows that keep their contents after the shift.
  bool best_block(const Target& t, int k, int& top, int& bottom) const {
    int best_len = 0;
    for (int r = 0; r < kRows;) {
      auto moved = [&](int row) {
        const int from = row - k;
        if (from < 0 || from >= kRows) return false;
        for (int c = 0; c < kColumns; ++c) {
          if (!looks_same(now_, from * kColumns + c, t[row * kColumns + c])) return false;
        }
        // A row that is already right gains nothing from the shift.
        for (int c = 0; c < kColumns; ++c) {
          if (!looks_same(now_, row * kColumns + c, t[row * kColumns + c])) return true;
        }
        return false;
      };
      if (!moved(r)) {
        ++r;
        continue;
      }
      int end = r;
      while (end + 1 < kRows && moved(end + 1)) ++end;
      if (end - r + 1 > best_len) {
        best_len = end - r + 1;
        top = k > 0 ? r - k : r;
        bottom = k > 0 ? end : end - k;
      }
      r = end + 1;
    }
    return best_len > 0;
  }
  void scroll(State& s, const Target& t, int k, int top, int bottom, std::string& out) const {
    Cell blank;
    blank.ch = ' ';
    blank.bg = static_cast<int8_t>(most_common_blank(t));
    if (bce_) pen_for(s, blank, out);
    blank = erased(blank.bg);
    const bool region = bottom != kRows - 1;
    if (region) {
      out += "\x1b[" + std::to_string(top + 1) + ';' + std::to_string(bottom + 1) + 'r';
      s.row = 0;
      s.column = 0;
    }
    move_to(s, top, 0, out);
    out += csi(k > 0 ? k : -k, k > 0 ? 'L' : 'M');
    if (region) {
      out += "\x1b[r";
      s.row = 0;
      s.column = 0;
    }
    Target next = s.screen;
    for (int r = top; r <= bottom; ++r) {
      const int from = r - k;
      for (int c = 0; c < kColumns; ++c) {
        next[r * kColumns + c] = from >= top && from <= bottom ? s.screen[from * kColumns + c] : blank;
      }
    }
    s.screen = next;
  }
  // Each row whose changes are its old cells one column over (k = 1 right,
  // -1 left) gets an ICH or DCH where they start.
  bool shift_rows(State& s, const Target& t, int k, std::string& out) const {
    bool any = false;
    for (int r = 0; r < kRows; ++r) {
      int first = -1, last = -1;
      for (int c = 0; c < kColumns; ++c) {
        if (looks_same(s, r * kColumns + c, t[r * kColumns + c])) continue;
        if (first < 0) first = c;
        last = c;
      }
      if (first < 0 || last - first < 2) continue;
      const Cell& in = t[r * kColumns + (k > 0 ? first : kColumns - 1)];
      if (!in.blank()) continue;
      bool moved = true;
      for (int c = first + (k > 0 ? 1 : 0); c <= last - (k < 0 ? 1 : 0) && moved; ++c) {
        moved = looks_same(s, r * kColumns + c - k, t[r * kColumns + c]);
      }
      if (!moved) continue;
      if (bce_) pen_for(s, in, out);
      move_to(s, r, first, out);
      out += k > 0 ? "\x1b[@" : "\x1b[P";
      const Cell blank = bce_ ? in : erased(in.bg);
      Cell* row = &s.screen[r * kColumns];
      if (k > 0) {
        for (int c = kColumns - 1; c > first; --c) row[c] = row[c - 1];
        row[first] = blank;
      } else {
        for (int c = first; c < kColumns - 1; ++c) row[c] = row[c + 1];
        row[kColumns - 1] = blank;
      }
      any = true;
    }
    return any;
  }
  void cursor(const pc::Frame& f, std::string& out) {
    const int shown = f.cursor == pc::CursorKind::Hidden ? 0 : 1;
    if (shown) {
      move_to(now_, f.cursor_row, f.cursor_column, out);
      const int style = f.cursor == pc::CursorKind::Block ? 2 : 4;
      if (style != cursor_style_) out += "\x1b[" + std::to_string(style) + " q";
      cursor_style_ = style;
    }
    if (shown != cursor_shown_) out += shown ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = shown;
  }

  bool truecolour_;
  bool bce_;  // erased cells take the current background
  State now_;
  int cursor_shown_ = -1, cursor_style_ = -1;
};

}  // namespace vxbench
