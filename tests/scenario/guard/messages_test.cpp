// The Enter Message dialog: typing with word wrap, the editing keys, the
// ten-line limit, saving and its failures.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "guard/messages.h"
#include "support/guard_fixture.h"
#include "support/screen_text.h"
#include "toolkit/errors.h"
#include "toolkit/screen.h"

namespace {

using vxtest::GuardPc;
using K = pc::HeadlessHost;

// The 50 cells of text line `line` (rows 7-16, columns 14-63).
std::string text_line(pc::HeadlessHost& host, int line) { return host.text(7 + line, 14, 50); }

// A screen row comes back with blanks up to column 63, so expected texts need the same length.
// Trailing blanks in the argument can't be told from the padding, and text beyond 50 characters
// would be cut.
std::string padded(const std::string& s) {
  std::string r = s;
  r.resize(50, ' ');
  return r;
}

// The cursor cell the machine shows.
int cursor_cell(pc::HeadlessHost& host) {
  // The result uses the same cell numbers as vx::put_cell on an 80-column screen: row 16, column
  // 18 gives 1298.
  const auto view = host.machine().view();
  return view.cursor_row * 80 + view.cursor_column;
}

// Runs the editor with the script `keys` set up beforehand.
void run_editor(GuardPc& g, const std::function<void()>& before = {}) {
  // The callback runs after start_guard and before the dialog opens, so what it sets is not
  // overwritten by the start and is in force for the whole edit. Insert mode is set first, so
  // typed characters push text aside unless the script presses Ins.
  g.host.run([&] {
    g.start_guard();
    vx::screen_state.insert_mode = 1;
    if (before) before();
    vx::message_editor();
  });
}

std::vector<vx::MessageRecord> saved(const GuardPc& g) {
  const auto plain = g.plain("VIGILOX.004");
  std::vector<vx::MessageRecord> out;
  // The log is a 50-byte header followed by records of 524 bytes. A file of 574 bytes gives one
  // record; an incomplete record at the end is left out.
  for (size_t at = 50; at + 524 <= plain.size(); at += 524) {
    vx::MessageRecord r;
    std::memcpy(&r, plain.data() + at, 524);
    out.push_back(r);
  }
  return out;
}

// Nine words of five letters and eight blanks make 53 characters, three too many for a line. The
// first eight words take 47, so just the last one wraps.
const std::string kSentence = "word0 word1 word2 word3 word4 word5 word6 word7 word8";

TEST(GuardMessages, EmptyMessageSavesFiveHundredZeros) {
  GuardPc g;
  std::string shown;
  g.host.key(pc::keys::kF10).wait_ticks(6).checkpoint([&] { shown = vxtest::screen_text(g.host); });
  std::string under;
  run_editor(g, [&] {
    // The mark lies where the first text cell of the dialog will be. Row 7 is read before the
    // dialog covers it, and finding it unchanged afterwards shows that the screen below was put
    // back.
    vx::put_cell(7 * 80 + 14, 'Z', 0x07);
    under = g.host.row_text(7);
  });
  EXPECT_NE(shown.find("Message saved!"), std::string::npos) << shown;
  EXPECT_EQ(g.bytes("VIGILOX.004").size(), 50u + 524u);
  const auto head = g.plain("VIGILOX.004");
  EXPECT_EQ(std::string(head.begin(), head.begin() + 48), std::string(vx::builtin_id_text(), 48));
  const auto records = saved(g);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].stamp, 3), "001");
  for (int i = 0; i < 500; ++i) ASSERT_EQ(records[0].message_text[i], 0) << i;
  EXPECT_EQ(vx::settings_state.message_header.record_count, 1);
  EXPECT_EQ(vx::settings_state.record.new_messages, 1);
  EXPECT_EQ(g.host.row_text(7), under) << "the dialog is closed";
}

TEST(GuardMessages, DialogLayout) {
  GuardPc g;
  std::string title, rule, buttons;
  g.host.checkpoint([&] {
    title = g.host.row_text(6);
    // The rule covers columns 12 to 65, two more than the text cells on each side. C4h is the
    // horizontal line in the PC character set.
    rule = g.host.text(17, 12, 54);
    buttons = g.host.row_text(18);
  });
  g.host.key(pc::keys::kEsc);
  run_editor(g);
  EXPECT_NE(title.find(" Enter Message "), std::string::npos) << title;
  EXPECT_EQ(rule, std::string(54, '\xC4'));
  EXPECT_EQ(buttons.substr(25, 14), "< Esc=Cancel >");
  EXPECT_EQ(buttons.substr(41, 12), "< F10=Save >");
}

TEST(GuardMessages, WrapAndReflowOnDelete) {
  GuardPc g;
  std::string wrapped0, wrapped1, joined0, joined1;
  g.host.type(kSentence).wait_ticks(1).checkpoint([&] {
    wrapped0 = text_line(g.host, 0);
    wrapped1 = text_line(g.host, 1);
  });
  // Home on the second line, Up to the first, then the first word away.
  g.host.key(pc::keys::kHome).key(pc::keys::kUp);
  // Six deletions take "word0 " away and leave 41 characters. With a blank and "word8" that makes
  // 47 again, so the second line moves up and becomes empty.
  for (int i = 0; i < 6; ++i) g.host.key(pc::keys::kDel);
  g.host.wait_ticks(1).checkpoint([&] {
    joined0 = text_line(g.host, 0);
    joined1 = text_line(g.host, 1);
  });
  g.host.key(pc::keys::kF10);
  run_editor(g);
  EXPECT_EQ(wrapped0, padded("word0 word1 word2 word3 word4 word5 word6 word7"));
  EXPECT_EQ(wrapped1, padded("word8"));
  EXPECT_EQ(joined0, padded("word1 word2 word3 word4 word5 word6 word7 word8"));
  EXPECT_EQ(joined1, padded(""));
  const auto records = saved(g);
  ASSERT_EQ(records.size(), 1u);
  // The 48 bytes are the 47 characters of the joined line and the zero that ends it, which shows
  // that no line end stayed behind where the wrap had been.
  const std::string text(reinterpret_cast<const char*>(records[0].message_text), 48);
  EXPECT_EQ(text, "word1 word2 word3 word4 word5 word6 word7 word8" + std::string(1, '\0'));
}

struct LineCase {
  const char* name;
  std::function<void(K&)> keys;
  std::vector<std::string> lines;  // the first lines on the screen at the end
};

TEST(GuardMessages, EditingKeys) {
  // The first case has 44 + 1 + 5 = 50 characters: filling the last cell is already enough to
  // wrap. The last one has no blank to break at, so 55 letters split into 50 and 5.
  const LineCase cases[] = {
      {"exactly 50 characters with a blank wrap at the blank",
       [](K& h) { h.type(std::string(44, 'x') + " yyyyy"); },
       {std::string(44, 'x'), "yyyyy"}},
      {"Enter splits a line",
       [](K& h) {
         h.type("hello world");
         // Five steps left from the end put the cursor on the 'w', so the blank stays on the first
         // line.
         for (int i = 0; i < 5; ++i) h.key(pc::keys::kLeft);
         h.key(pc::keys::kEnter);
       },
       {"hello ", "world", ""}},
      {"Backspace at a line start joins",
       [](K& h) {
         h.type("hello world");
         for (int i = 0; i < 5; ++i) h.key(pc::keys::kLeft);
         h.key(pc::keys::kEnter).key(pc::keys::kBackspace);
       },
       {"hello world", ""}},
      {"Up to a shorter line ends at its end; Down keeps the column",
       [](K& h) {
         h.type(std::string(10, 'b') + "\r" + std::string(40, 'a'));
         // Up lands at column 10, the end of the shorter line, and "X" moves the cursor to 11.
         // Down keeps that 11 and not the 40 from before, so "Y" goes in after eleven letters.
         h.key(pc::keys::kUp).type("X").key(pc::keys::kDown).type("Y");
       },
       {std::string(10, 'b') + "X", std::string(11, 'a') + "Y" + std::string(29, 'a')}},
      {"Home, End and overtype",
       [](K& h) {
         h.type("abc").key(pc::keys::kHome).type("1").key(pc::keys::kEnd).type("2");
         // The line is "1abc2" by now. Ins turns inserting off, so "Z" replaces the "1" instead of
         // pushing it along.
         h.key(pc::keys::kHome).key(pc::keys::kIns).type("Z");
       },
       {"Zabc2"}},
      {"Left crosses a line end, Right stops at it",
       [](K& h) {
         h.type("ab\rcd").key(pc::keys::kHome).key(pc::keys::kLeft).type("-");
         // The line "ab-" has nothing right of the cursor, so three presses of Right leave it
         // there and "+" is added to the same line.
         h.key(pc::keys::kRight).key(pc::keys::kRight).key(pc::keys::kRight).type("+");
       },
       {"ab-+", "cd"}},
      {"a word longer than the line keeps all it had",
       [](K& h) { h.type(std::string(55, 'w')); },
       {std::string(50, 'w'), std::string(5, 'w')}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    GuardPc g;
    std::vector<std::string> shown;
    c.keys(g.host);
    g.host.wait_ticks(1).checkpoint([&] {
      for (size_t i = 0; i < c.lines.size(); ++i) shown.push_back(text_line(g.host, static_cast<int>(i)));
    });
    g.host.key(pc::keys::kEsc);
    run_editor(g);
    // If the checkpoint never ran, the list is empty and the loop below would read past its end,
    // so the test has to stop here.
    ASSERT_EQ(shown.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(shown[i], padded(c.lines[i])) << "line " << i;
    EXPECT_FALSE(g.exists("VIGILOX.004")) << "Esc saves nothing";
  }
}

TEST(GuardMessages, EnterOnTheTenthLine) {
  GuardPc g;
  std::string line9;
  int cursor = -1;
  g.host.type(std::string(9, '\r') + "abcdef");
  for (int i = 0; i < 3; ++i) g.host.key(pc::keys::kLeft);
  g.host.key(pc::keys::kEnter).type("X").wait_ticks(1).checkpoint([&] {
    line9 = text_line(g.host, 9);
    cursor = cursor_cell(g.host);
  });
  g.host.key(pc::keys::kF10);
  run_editor(g);
  EXPECT_EQ(line9, padded("abcX"));
  // Enter has no eleventh line to go to, so the cursor stays in row 16 and "X" follows "abc": text
  // column 14 plus four characters.
  EXPECT_EQ(cursor, 16 * 80 + 14 + 4);
  const auto records = saved(g);
  ASSERT_EQ(records.size(), 1u);
  // The rest of the line left the visible area but stays in the record.
  EXPECT_EQ(std::memcmp(records[0].message_text + 9, "abcX\0def\0", 9), 0);
}

TEST(GuardMessages, TypingPastTheTenthLineBeepsAndCuts) {
  GuardPc g;
  std::string line9;
  int cursor = -1;
  g.host.type(std::string(9, '\r') + std::string(49, 'a') + " bc").wait_ticks(1).checkpoint([&] {
    line9 = text_line(g.host, 9);
    cursor = cursor_cell(g.host);
  });
  g.host.key(pc::keys::kF10);
  // Sounds from the guard's start are dropped, so a 600 Hz tone in the log comes from the editor.
  run_editor(g, [&] { g.host.clear_speaker_log(); });
  // The typed line has 52 characters for 50 cells. The "b" ends up in the last cell, where the
  // blank would have been, and the "c" is lost.
  EXPECT_EQ(line9, std::string(49, 'a') + "b");
  EXPECT_EQ(cursor, 16 * 80 + 63);
  bool beeped = false;
  for (const auto& e : g.host.speaker_log()) beeped |= e.on && e.hz() == 600;
  EXPECT_TRUE(beeped);
  const auto records = saved(g);
  ASSERT_EQ(records.size(), 1u);
  const uint8_t* t = records[0].message_text;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 9), 50), std::string(49, 'a') + "b");
  // The tenth line fills bytes 9 to 58 and byte 59 follows it. Line end codes may remain after
  // that, but no text that the user was not shown.
  for (int i = 59 + 1; i < 500; ++i) EXPECT_FALSE(t[i] > 0x1F) << "printable byte left at " << i;
  EXPECT_EQ(t[499], 0);
}

// A paste types as typing does: the same lines on the screen, wrapped the
// same way, and the same record; past the tenth line it is cut as typing
// is. The pastes are longer than the 15-key BIOS buffer.
TEST(GuardMessages, APasteTypesAsTypingDoes) {
  std::string words;
  for (int i = 0; words.size() < 400; ++i) words += "word" + std::to_string(i) + " ";
  // The cut to exactly 400 may fall inside a word, which does no harm because both runs get the
  // same text.
  words.resize(400);
  std::string lines;
  for (int i = 1; i <= 12; ++i) lines += "line " + std::to_string(i) + " of twelve\r";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"40 characters", "pasted message of forty characters long!"},
      {"400 characters of words", words},
      {"twelve lines, two past the end", lines},
      {"a word longer than a line", std::string(120, 'w')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto edit = [&](bool paste) {
      GuardPc g;
      vx::settings_state.message_header = vx::LogHeader{};  // each run saves into a log of its own
      std::vector<std::string> shown;
      if (paste) {
        g.host.paste(c.text);
      } else {
        g.host.type(c.text);
      }
      g.host.wait_ticks(1).checkpoint([&] {
        for (int line = 0; line < 10; ++line) shown.push_back(text_line(g.host, line));
      });
      g.host.key(pc::keys::kF10);
      run_editor(g);
      const auto records = saved(g);
      // ASSERT_EQ can't be used here, because it returns without a value and this lambda returns a
      // pair. That is why the next step checks for an empty list itself.
      EXPECT_EQ(records.size(), 1u);
      std::string text;
      // All 500 bytes are compared, so a difference behind the visible text counts as well.
      if (!records.empty()) text.assign(reinterpret_cast<const char*>(records[0].message_text), 500);
      return std::make_pair(shown, text);
    };
    const auto typed = edit(false);
    const auto pasted = edit(true);
    EXPECT_EQ(pasted.first, typed.first);
    EXPECT_EQ(pasted.second, typed.second);
    // Two runs that both typed nothing would also be equal; this rules that out.
    EXPECT_NE(typed.first[0], padded("")) << "something was typed";
  }
}

TEST(GuardMessages, CancelSavesNothing) {
  struct Case {
    const char* name;
    std::function<void(K&)> end;
    // It stays 0 where the script ends the dialog itself. The timeout case needs at least 18 * 19
    // = 342 ticks, and 414 is the upper limit for all cases.
    uint64_t min_ticks;
  } cases[] = {
      {"Esc", [](K& h) { h.key(pc::keys::kEsc); }, 0},
      {"right click", [](K& h) { h.click(3, 3, 2); }, 0},
      {"Esc=Cancel", [](K& h) { h.click(18, 28); }, 0},
      // The handler counts whole seconds: the first one may be short.
      {"20 seconds without a key", [](K&) {}, 18 * 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardPc g;
    g.host.type("private words");
    c.end(g.host);
    uint64_t start = 0, end = 0;
    // The start is taken once the guard is running, so the time measured is that of the editor and
    // not of the start.
    run_editor(g, [&] { start = g.host.machine().ticks_elapsed(); });
    end = g.host.machine().ticks_elapsed();
    EXPECT_FALSE(g.exists("VIGILOX.004"));
    EXPECT_EQ(vx::settings_state.message_header.record_count, 0);
    EXPECT_EQ(vx::settings_state.record.new_messages, 0);
    EXPECT_GE(end - start, c.min_ticks);
    EXPECT_LE(end - start, 18u * 23u);
  }
}

TEST(GuardMessages, FailedSaveKeepsTheDialogWithTheText) {
  GuardPc g;
  std::string error_shown, line0_after;
  // The fault is armed from within the script, after the typing, so it hits the first write from
  // then on, which is the save, and not a write made during the start. It strikes once, so the
  // second F10 succeeds.
  g.host.type("hello").checkpoint([&] { g.host.fail_nth(pc::DosOp::write, 1, pc::Fault{EIO, -1}); });
  g.host.key(pc::keys::kF10).wait_ticks(12).checkpoint([&] { error_shown = vxtest::screen_text(g.host); });
  // With the 12 ticks before it this is about 12 seconds, enough for the error to go away without
  // a key but short of the 20 seconds that would cancel the dialog.
  g.host.wait_ticks(200).checkpoint([&] { line0_after = text_line(g.host, 0); });
  g.host.type("!").key(pc::keys::kF10);
  run_editor(g);
  EXPECT_NE(error_shown.find("Disk Error!"), std::string::npos) << error_shown;
  EXPECT_NE(error_shown.find("Message not saved"), std::string::npos);
  EXPECT_EQ(line0_after, padded("hello"));
  EXPECT_EQ(vx::message_state.message_save_errors, 1);
  EXPECT_EQ(std::string(vx::message_state.last_message_error.stamp, 3), "000");
  EXPECT_EQ(vx::message_state.last_message_error.code, 10);
  const auto records = saved(g);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].stamp, 3), "001") << "the failed save's number is reused";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].message_text), 7),
            std::string("hello!") + '\0');
  EXPECT_EQ(vx::settings_state.record.new_messages, 1);
}

TEST(GuardMessages, FullLogSavesNothing) {
  GuardPc g;
  std::string shown;
  g.host.type("one more").key(pc::keys::kF10).wait_ticks(6).checkpoint([&] { shown = vxtest::screen_text(g.host); });
  // The count is set after the guard has started, so the start can't replace it. The limit is
  // checked against this header in memory: no log file exists at all.
  run_editor(g, [&] { vx::settings_state.message_header.record_count = vx::kLogLimit; });
  EXPECT_NE(shown.find("Message log is full!"), std::string::npos) << shown;
  EXPECT_FALSE(g.exists("VIGILOX.004"));
  EXPECT_EQ(vx::settings_state.message_header.record_count, vx::kLogLimit);
  // A full log is refused before anything is written and does not count as a failed save.
  EXPECT_EQ(vx::message_state.message_save_errors, 0);
  EXPECT_EQ(vx::settings_state.record.new_messages, 0);
}

TEST(GuardMessages, ShowMessageTextDrawsTenLines) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    uint8_t text[500] = {};
    // Both 0 and 1 end a line. The 18 bytes are 5 + 1 + 6 + 1 + 5, and the zeros after them supply
    // the remaining line ends.
    std::memcpy(text, "first\0second\x01third", 18);
    // Every cell gets a visible mark first, so a write outside the text area shows, and so does a
    // cell inside it that was not blanked.
    for (int i = 0; i < 2000; ++i) vx::put_cell(i, '#', 0x07);
    // 574 is row 7, column 14. The first three lines end at bytes 5, 12 and 18; seven empty lines
    // follow, ending at 19 to 25.
    EXPECT_EQ(vx::show_message_text(text, 574, 0x1E), 25);  // the end of the 10th line
    EXPECT_EQ(text_line(g.host, 0), padded("first"));
    EXPECT_EQ(text_line(g.host, 2), padded("third"));
    EXPECT_EQ(text_line(g.host, 9), padded(""));
    EXPECT_EQ(g.host.attr_at(7, 14), 0x1E);
    EXPECT_EQ(g.host.char_at(7, 64), '#') << "nothing right of the 50 cells";
    EXPECT_EQ(g.host.char_at(17, 14), '#') << "nothing below the 10 lines";
    // A record without any line end draws its first 50 bytes.
    uint8_t full[500];
    std::memset(full, 'q', sizeof full);
    // Without a line end the search runs to the last byte of the record, so the result is 499 and
    // never lies outside the 500 bytes.
    EXPECT_EQ(vx::show_message_text(full, 574, 0x1E), 499);
    EXPECT_EQ(text_line(g.host, 0), std::string(50, 'q'));
    EXPECT_EQ(g.host.char_at(7, 64), '#');
  });
}

}  // namespace
