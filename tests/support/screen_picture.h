// A region of the screen against a picture literal: rows of CP437 text
// written as UTF-8, so a box reads as a box in the test.
//
//   EXPECT_TRUE(vxtest::screen_shows(host, 5, 10, R"(
//   ┌──┐
//   │AB│
//   └──┘)"));
//
// The picture's first line end is dropped; each further line is one screen
// row from (row, column) on, as wide as the line (a space is a blank cell).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.h"
#include "pc/headless/headless_host.h"

namespace vxtest {

// The CP437 bytes of a UTF-8 line; a character CP437 has not becomes '?'.
inline std::string cp437_line(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    const int ch = pc::cp437_from_unicode(cp);
    out += static_cast<char>(ch < 0 ? '?' : ch);
  }
  return out;
}

inline std::vector<std::string> picture_rows(std::string_view picture) {
  if (!picture.empty() && picture.front() == '\n') picture.remove_prefix(1);
  std::vector<std::string> rows;
  while (!picture.empty()) {
    const size_t end = picture.find('\n');
    rows.push_back(cp437_line(picture.substr(0, end)));
    if (end == std::string_view::npos) break;
    picture.remove_prefix(end + 1);
  }
  return rows;
}

// The screen's characters under a picture, as UTF-8 rows.
inline std::string shown_rows(const pc::HeadlessHost& host, int row, int column,
                              const std::vector<std::string>& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    out += '\n';
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int at = (row + static_cast<int>(r)) * 80 + column + static_cast<int>(c);
      out += at < 2000 && column + static_cast<int>(c) < 80
                 ? pc::cp437_utf8(static_cast<uint8_t>(host.cell(at) & 0xFF))
                 : "?";
    }
  }
  return out;
}

inline ::testing::AssertionResult screen_shows(const pc::HeadlessHost& host, int row, int column,
                                               std::string_view picture) {
  const std::vector<std::string> rows = picture_rows(picture);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int y = row + static_cast<int>(r), x = column + static_cast<int>(c);
      const bool inside = y < 25 && x < 80;
      if (!inside || static_cast<char>(host.cell(y * 80 + x) & 0xFF) != rows[r][c]) {
        return ::testing::AssertionFailure()
               << "row " << y << " column " << x << " differs; the screen shows:"
               << shown_rows(host, row, column, rows);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vxtest
