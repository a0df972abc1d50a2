// The ideal diff between two frames, the yardstick of the benchmarks that
// count terminal bytes: each changed cell once as UTF-8, an SGR sequence
// only where the style changes (only the parameters that change), one
// absolute cursor move to the first changed cell of each row and across
// each gap where that is shorter than drawing the gap; a shown cursor that
// moved, one absolute move. For a frame whose every cell changed this is
// one move to column 1 of each row.
#pragma once

#include <cstddef>
#include <string>

#include "pc/cp437.h"
#include "pc/term/ansi_writer.h"

namespace vxbench {

using pc::Frame;

struct Style {
  int fg = -1, bg = -1;
  bool blink = false;
};

inline void colour_param(bool truecolour, bool foreground, int colour, std::string& out) {
  static constexpr int kRgb[16][3] = {
      {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
      {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
  };
  static constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (truecolour) {
    out += foreground ? "38;2;" : "48;2;";
    out += std::to_string(kRgb[colour][0]) + ";" + std::to_string(kRgb[colour][1]) + ";" +
           std::to_string(kRgb[colour][2]);
  } else if (foreground) {
    out += std::to_string((colour & 8 ? 90 : 30) + kSwap[colour & 7]);
  } else {
    out += std::to_string(40 + kSwap[colour]);
  }
}

// Bytes of the ideal diff from `from` to `to`, starting with the terminal's
// style at `start` (the style of the last cell drawn before).
// An absolute cursor move; the column is left out for column 1.
inline std::string ideal_move(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + (column > 0 ? ";" + std::to_string(column + 1) : "") + "H";
}

inline size_t ideal_bytes(const Frame& from, const Frame& to, Style style, bool truecolour) {
  std::string out;
  for (int r = 0; r < pc::kRows; ++r) {
    int next = -1;  // the column after the last cell drawn on this row
    for (int c = 0; c < pc::kColumns; ++c) {
      const uint16_t cell = to.cells[r * pc::kColumns + c];
      if (cell == from.cells[r * pc::kColumns + c]) continue;
      if (next != c) {
        // A gap on the row costs a move or its cells drawn again, whichever
        // is shorter (the cells without their styles: a lower bound).
        const std::string move = ideal_move(r, c);
        std::string gap;
        for (int g = next; next >= 0 && g < c; ++g) gap += pc::cp437_utf8(static_cast<uint8_t>(to.cells[r * pc::kColumns + g] & 0xFF));
        out += next >= 0 && gap.size() < move.size() ? gap : move;
      }
      next = c + 1;
      const int attr = cell >> 8;
      const Style want{attr & 15, (attr >> 4) & 7, (attr & 0x80) != 0};
      std::string params;
      auto add = [&](auto&& fill) {
        if (!params.empty()) params += ';';
        fill();
      };
      if (want.blink != style.blink) add([&] { params += want.blink ? "5" : "25"; });
      if (want.fg != style.fg) add([&] { colour_param(truecolour, true, want.fg, params); });
      if (want.bg != style.bg) add([&] { colour_param(truecolour, false, want.bg, params); });
      if (!params.empty()) out += "\x1b[" + params + "m";
      style = want;
      out += pc::cp437_utf8(static_cast<uint8_t>(cell & 0xFF));
    }
  }
  // A shown cursor that moved is part of the change.
  if (to.cursor != pc::CursorKind::Hidden &&
      (to.cursor_row != from.cursor_row || to.cursor_column != from.cursor_column)) {
    out += ideal_move(to.cursor_row, to.cursor_column);
  }
  return out.size();
}

}  // namespace vxbench
