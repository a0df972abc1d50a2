// The text format of a visitor's message: line starts, cursor cells,
// insertion and the word wrap of the first ten lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "guard/messages.h"

namespace {

using Text = std::array<uint8_t, vx::kMessageTextSize>;

// Notation: '|' is a hard break (00h), '/' a soft break (01h); the rest of
// the 500 bytes are 00h.
Text make(const std::string& s) {
  Text t{};
  for (size_t i = 0; i < s.size() && i < t.size(); ++i) {
    t[i] = s[i] == '|' ? vx::hard_break : s[i] == '/' ? vx::soft_break : static_cast<uint8_t>(s[i]);
  }
  return t;
}

// The first `lines` lines in the same notation.
std::string lines_of(const Text& t, int lines = 10) {
  std::string out;
  for (size_t i = 0; i < t.size() && lines > 0; ++i) {
    if (t[i] == vx::hard_break || t[i] == vx::soft_break) {
      out += t[i] == vx::hard_break ? '|' : '/';
      --lines;
    } else {
      out += static_cast<char>(t[i]);
    }
  }
  return out;
}

std::string rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

const std::string kSentence = "word0 word1 word2 word3 word4 word5 word6 word7 word8";

struct WrapCase {
  const char* name;
  std::string before;
  std::string after;  // the first ten lines after the wrap
};

TEST(MessageWrap, Reflow) {
  const WrapCase cases[] = {
      {"short lines stay", "hello|world|", "hello|world|"},
      {"empty lines stay", "||a|", "||a|"},
      {"a long sentence breaks at its last blank within 50", kSentence + "|",
       "word0 word1 word2 word3 word4 word5 word6 word7/word8|"},
      {"a 50-character line with a blank wraps at the blank", rep('x', 44) + " yyyyy|",
       rep('x', 44) + "/yyyyy|"},
      {"a 49-character line with a blank stays", rep('x', 43) + " yyyyy|", rep('x', 43) + " yyyyy|"},
      {"a soft break is re-flowed as a blank", "word1 word2 word3 word4 word5 word6 word7/word8|",
       "word1 word2 word3 word4 word5 word6 word7 word8|"},
      {"the moved word joins the wrapped continuation", rep('a', 44) + " bbbbbbbb/cc|",
       rep('a', 44) + "/bbbbbbbb cc|"},
      {"a word longer than the line keeps every character", rep('z', 60) + "|",
       rep('z', 50) + "/" + rep('z', 10) + "|"},
      {"a 50-character word before its hard break stays", rep('z', 50) + "|next|",
       rep('z', 50) + "|next|"},
      {"a leading blank is no break point", " " + rep('q', 55) + "|",
       " " + rep('q', 49) + "/" + rep('q', 6) + "|"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Text t = make(c.before);
    vx::wrap_message(t.data());
    EXPECT_EQ(lines_of(t, static_cast<int>(std::count(c.after.begin(), c.after.end(), '|') +
                                           std::count(c.after.begin(), c.after.end(), '/'))),
              c.after);
    // A second wrap finds nothing more to do.
    Text again = t;
    vx::wrap_message(again.data());
    EXPECT_EQ(again, t);
    EXPECT_EQ(t[499], 0);
  }
}

TEST(MessageWrap, OnlyTheFirstTenLines) {
  const std::string ten = "a|b|c|d|e|f|g|h|i|j|";
  Text t = make(ten + rep('x', 60) + "|");
  const Text before = t;
  vx::wrap_message(t.data());
  EXPECT_EQ(t, before);
}

TEST(MessageWrap, StaysInsideTheText) {
  // A full text of printable bytes, and one from a broken record whose
  // last byte is not a line end: the wrap neither reads nor writes past
  // the 500 bytes (the sanitizers watch) and never changes byte 499.
  for (uint8_t last : {uint8_t{0x00}, uint8_t{0xFF}}) {
    Text t;
    t.fill('x');
    t[499] = last;
    vx::wrap_message(t.data());
    EXPECT_EQ(t[499], last);
    int column = 0;
    for (int line = 0, i = 0; line < 10 && i < 499; ++i) {
      if (t[i] <= 1) {
        ++line;
        column = 0;
      } else {
        EXPECT_LE(++column, 50) << "line " << line;
      }
    }
  }
}

TEST(MessageText, LineStart) {
  const Text t = make("ab|cd/ef|");
  const int16_t expected[] = {0, 3, 6, 9, 10};
  for (int16_t n = 0; n < 5; ++n) EXPECT_EQ(vx::message_line_start(t.data(), n), expected[n]) << n;
  Text full;
  full.fill('x');  // no line end at all
  EXPECT_EQ(vx::message_line_start(full.data(), 1), 500);
  EXPECT_EQ(vx::message_line_start(full.data(), 10), 500);
}

TEST(MessageText, CursorCell) {
  const Text t = make("ab|cd/ef|");
  const Text empty{};  // 500 empty lines
  const Text long_line = make(rep('y', 60) + "|");
  struct Case {
    const Text* text;
    int16_t index;
    int16_t cell;
  } cases[] = {
      {&t, 0, 0},        {&t, 2, 2},         {&t, 3, 80},         {&t, 6, 160},
      {&t, 7, 161},      {&empty, 11, 720},  {&long_line, 55, 49}, {&empty, 600, 720},
      {&t, -5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vx::message_cursor_cell(c.text->data(), c.index), c.cell) << "index " << c.index;
  }
}

TEST(MessageText, InsertChar) {
  Text t;
  for (int i = 0; i < 500; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(0x20 + i % 90);
  Text expected = t;
  vx::insert_message_char(t.data(), 0, 'Q');
  expected[0] = 'Q';
  for (int i = 1; i < 499; ++i) expected[static_cast<size_t>(i)] = static_cast<uint8_t>(0x20 + (i - 1) % 90);
  expected[499] = 0;  // the byte at 498 is gone
  EXPECT_EQ(t, expected);

  vx::insert_message_char(t.data(), 499, 'R');
  EXPECT_EQ(t[499], 0);
  EXPECT_EQ(t[498], expected[498]);

  const Text kept = t;
  vx::insert_message_char(t.data(), -1, 'S');
  vx::insert_message_char(t.data(), 500, 'S');
  EXPECT_EQ(t, kept);
}

}  // namespace
