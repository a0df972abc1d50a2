// The text a screen shows, for tests on either kind of screen: the headless
// host's video memory (HeadlessHost::row_text, one CP437 byte a cell) and
// the terminal libvterm keeps for a program in a pseudo-terminal
// (VtermScreen::row_utf8, UTF-8). Both are read row by row through their
// row-text accessor, so one search serves scenario and end-to-end tests.
#pragma once

#include <concepts>
#include <string>

#include "pc/pc.h"

namespace vxtest {

// A screen whose rows read as text: the terminal's (UTF-8, as many rows as
// the terminal has) or the PC's video memory (pc::kRows rows of CP437
// bytes).
template <class Screen>
concept TerminalRows = requires(const Screen& s, int row) {
  { s.row_utf8(row) } -> std::convertible_to<std::string>;
  { s.rows() } -> std::convertible_to<int>;
};
template <class Screen>
concept VideoRows = requires(const Screen& s, int row) {
  { s.row_text(row) } -> std::convertible_to<std::string>;
};
template <class Screen>
concept TextScreen = TerminalRows<Screen> || VideoRows<Screen>;

template <TextScreen Screen>
int rows_of(const Screen& screen) {
  if constexpr (TerminalRows<Screen>) {
    return screen.rows();
  } else {
    return pc::kRows;
  }
}

template <TextScreen Screen>
std::string text_of_row(const Screen& screen, int row) {
  if constexpr (TerminalRows<Screen>) {
    return screen.row_utf8(row);
  } else {
    return screen.row_text(row);
  }
}

// The first row from `first` up to (not including) `end` that holds
// `text`, or -1; `end` -1 searches through the last row.
template <TextScreen Screen>
int row_with(const Screen& screen, const std::string& text, int first = 0, int end = -1) {
  if (end < 0) end = rows_of(screen);
  for (int row = first; row < end; ++row) {
    if (text_of_row(screen, row).find(text) != std::string::npos) return row;
  }
  return -1;
}

// Whether any row of the screen holds `text`.
template <TextScreen Screen>
bool shows_text(const Screen& screen, const std::string& text) {
  return row_with(screen, text) >= 0;
}

// Every row, each ending with a newline: the screen a failure message shows.
template <TextScreen Screen>
std::string screen_text(const Screen& screen) {
  std::string all;
  for (int row = 0; row < rows_of(screen); ++row) all += text_of_row(screen, row) + "\n";
  return all;
}

}  // namespace vxtest
