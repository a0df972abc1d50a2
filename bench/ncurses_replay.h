// ncursesw replaying frames for the benchmarks: each frame is put into
// stdscr cell by cell (the CP437 glyph, its 16-colour pair, blink) and
// refreshed; the bytes ncurses sends for each refresh are counted. The
// terminal is xterm-256color at 80x25 (or another entry: a terminal without
// bce is screen.xterm-256color, GNU screen's under an xterm), with ncurses'
// line insert and delete allowed, as an application using it would draw
// the same screens.
#pragma once

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "pc/cp437.h"
#include "pc/term/ansi_writer.h"

namespace vxbench {

class NcursesReplay {
 public:
  explicit NcursesReplay(const char* terminal = "xterm-256color") {
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "80", 1);
    out_ = ::tmpfile();
    in_ = ::fopen("/dev/null", "r");
    if (!out_ || !in_) throw std::runtime_error("ncurses replay: no files");
    screen_ = ::newterm(terminal, out_, in_);
    if (!screen_) throw std::runtime_error(std::string("ncurses replay: no terminfo entry ") + terminal);
    ::set_term(screen_);
    ::start_color();
    static constexpr short kCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                         COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const short f = static_cast<short>(kCurses[fg & 7] + (fg & 8 ? 8 : 0));
        ::init_pair(static_cast<short>(1 + fg * 8 + bg), f, kCurses[bg]);
      }
    }
    ::idlok(stdscr, TRUE);
    ::scrollok(stdscr, FALSE);
    ::leaveok(stdscr, TRUE);
    ::fflush(out_);
    mark_ = position();  // set-up before the first frame does not count
  }
  ~NcursesReplay() {
    ::endwin();
    ::delscreen(screen_);
    ::fclose(out_);
    ::fclose(in_);
  }
  NcursesReplay(const NcursesReplay&) = delete;
  NcursesReplay& operator=(const NcursesReplay&) = delete;

  // Bytes ncurses sent to show `frame`.
  size_t render(const pc::Frame& frame) {
    for (int i = 0; i < pc::kCells; ++i) {
      const int attr = frame.cells[i] >> 8;
      uint8_t ch = static_cast<uint8_t>(frame.cells[i] & 0xFF);
      wchar_t glyph[2] = {static_cast<wchar_t>(ch == 0 ? ' ' : decode(pc::cp437_utf8(ch))), 0};
      cchar_t cc;
      ::setcchar(&cc, glyph, attr & 0x80 ? A_BLINK : A_NORMAL,
                 static_cast<short>(1 + (attr & 15) * 8 + ((attr >> 4) & 7)), nullptr);
      // The bottom-right cell is inserted: adding it would move past the end.
      if (i == pc::kCells - 1) {
        ::mvwins_wch(stdscr, pc::kRows - 1, pc::kColumns - 1, &cc);
      } else {
        ::mvwadd_wch(stdscr, i / pc::kColumns, i % pc::kColumns, &cc);
      }
    }
    const bool shown = frame.cursor != pc::CursorKind::Hidden;
    ::leaveok(stdscr, shown ? FALSE : TRUE);
    ::curs_set(shown ? (frame.cursor == pc::CursorKind::Block ? 2 : 1) : 0);
    if (shown) ::wmove(stdscr, frame.cursor_row, frame.cursor_column);
    ::wrefresh(stdscr);
    ::fflush(out_);
    const long now = position();
    const size_t n = static_cast<size_t>(now - mark_);
    mark_ = now;
    return n;
  }

 private:
  long position() const { return ::lseek(::fileno(out_), 0, SEEK_END); }
  static uint32_t decode(const char* s) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    if (u[0] < 0x80) return u[0];
    if (u[0] < 0xE0) return (u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    return (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
  }

  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  long mark_ = 0;
};

}  // namespace vxbench
