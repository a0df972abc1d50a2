// The line inputs: the guard's field, the editor's variant and the
// installer's scrolling line.
#include "toolkit/line_input.h"

#include <cstring>
#include <functional>

#include "support/toolkit_fixture.h"

namespace {

using vxtest::ProgramKind;
using Script = std::function<void(pc::HeadlessHost&)>;

// Also cuts a longer string. Cases that expect a NUL in the last cell pad to one less than the
// width and append it.
std::string padded(const std::string& s, size_t width) {
  std::string r = s;
  r.resize(width, ' ');
  return r;
}

struct FieldCase {
  const char* name;
  std::string start;   // the buffer before (width characters)
  // 0 overtypes, 1 inserts.
  int16_t insert;      // insert_mode at the start
  Script script;
  KeyCode result;
  std::string after;   // the buffer after
};

// Runs each case on a fresh host: the script is queued first and then played while input_field
// waits. The result, the whole buffer and the byte behind it are checked afterwards.
void run_field_cases(ProgramKind kind, int16_t width, const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(kind);
    SCOPED_TRACE(std::string(vxtest::kind_name(kind)) + ": " + c.name);
    // The field has no terminator, so the buffer must supply every one of its cells. A failed
    // ASSERT leaves only this helper, and the cases after it do not run.
    ASSERT_EQ(c.start.size(), static_cast<size_t>(width));
    std::vector<char> buffer(c.start.begin(), c.start.end());
    buffer.push_back('#');  // a guard byte behind the field
    vx::screen_state.insert_mode = c.insert;
    c.script(host);
    // Offset 810 is row 10, column 10 (10 * 80 + 10). A field of width 12 therefore covers columns
    // 10 to 21, which the click cases rely on.
    EXPECT_EQ(vx::input_field(buffer.data(), 810, width, 1, 0x0F), c.result);
    EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(width)), c.after);
    EXPECT_EQ(buffer[static_cast<size_t>(width)], '#');
    EXPECT_TRUE(host.script_done()) << "the field ended before its input was used up";
  }
}

// The cursor starts behind the text, and a first key such as x clears the old text, while a space,
// an exclamation mark or a cursor key keeps it. Deleting moves the rest left and leaves a NUL, not
// a blank, in the last cell. On a blank field the first Enter does not end the input but the
// second does.
TEST(GuardField, Editing) {
  const std::string blank(25, ' ');
  const std::string old = padded("OLD", 25);
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  using K = pc::HeadlessHost;
  run_field_cases(
      ProgramKind::Guard, 25,
      {
          {"typing into a blank field", blank, 0, [](K& h) { h.type("abc\r"); }, 13, padded("abc", 25)},
          {"first key clears", old, 0, [](K& h) { h.type("x\r"); }, 13, padded("x", 25)},
          {"End first keeps", old, 0, [](K& h) { h.key(pc::keys::kEnd).type("x\r"); }, 13,
           padded("OLDx", 25)},
          {"Space first does not clear", old, 0, [](K& h) { h.type(" \r"); }, 13, padded("OLD ", 25)},
          {"! first does not clear", old, 0, [](K& h) { h.type("!\r"); }, 13, padded("OLD!", 25)},
          {"Enter twice on a blank field", blank, 0, [](K& h) { h.type("\r\r"); }, 13, blank},
          {"insert into a full field drops the last", full, 1,
           [](K& h) { h.key(pc::keys::kHome).type("z\r"); }, 13, "zABCDEFGHIJKLMNOPQRSTUVWX"},
          {"overtype", full, 0, [](K& h) { h.key(pc::keys::kHome).type("z\r"); }, 13,
           "zBCDEFGHIJKLMNOPQRSTUVWXY"},
          {"Ins toggles insert", old, 0,
           [](K& h) { h.key(pc::keys::kHome).key(pc::keys::kIns).type("z\r"); }, 13,
           padded("zOLD", 25)},
          {"Del leaves NUL in the last cell", full, 0,
           [](K& h) { h.key(pc::keys::kHome).key(pc::keys::kDel).type("\r"); }, 13,
           std::string("BCDEFGHIJKLMNOPQRSTUVWXY") + '\0'},
          {"Backspace at 0 does nothing", old, 0,
           [](K& h) { h.key(pc::keys::kHome).key(pc::keys::kBackspace).type("\r"); }, 13, old},
          {"Backspace removes before the cursor", old, 0,
           [](K& h) { h.key(pc::keys::kBackspace).type("\r"); }, 13, padded("OL", 24) + '\0'},
          {"Left, Right and Home", padded("  ab", 25), 0,
           [](K& h) {
             // Home goes to the first character that is not blank, cell 2, and Left to cell 1,
             // where the dash is typed. That puts the cursor on cell 2, so Right reaches the b in
             // cell 3 and Del removes it.
             h.key(pc::keys::kHome).key(pc::keys::kLeft).type("-");
             h.key(pc::keys::kRight).key(pc::keys::kDel).type("\r");
           },
           13, padded(" -a", 24) + '\0'},
          {"Esc keeps the edits and cancels", blank, 0,
           [](K& h) { h.type("ab").key(pc::keys::kEsc); }, -1, padded("ab", 25)},
          {"a click cancels", old, 0, [](K& h) { h.click(10, 12); }, -1, old},
          {"Right stops at the last cell", padded("abc", 25), 0,
           [](K& h) {
             // More presses than the field has cells: from cell 3 the cursor runs up to cell 24
             // and stays there, so Z lands in the last cell.
             for (int i = 0; i < 30; ++i) h.key(pc::keys::kRight);
             h.type("Z\r");
           },
           13, padded("abc", 24) + "Z"},
          {"typing behind a NUL gap stays visible", std::string("ab") + std::string(23, '\0'), 0,
           [](K& h) { h.key(pc::keys::kRight).key(pc::keys::kRight).type("a").key(pc::keys::kEnd);
                      // The cursor went from cell 2 to 4 before the a, and cells 2 and 3 became
                      // blanks. End now goes to cell 5 and Right to 6, so the c turns cell 5 into
                      // a blank as well. The NULs behind it stay.
                      h.key(pc::keys::kRight).type("c\r"); },
           13, "ab  a c" + std::string(18, '\0')},
      });
}

TEST(GuardField, CursorStartsBehindTheText) {
  struct Case {
    std::string start;
    // Screen column, with the field starting at 10. Leading blanks count as text, so " a" gives
    // 12. A full field gives 19, its last cell, and not the cell behind it.
    int column;
  } cases[] = {{std::string(10, ' '), 10}, {padded("OLD", 10), 13}, {"ABCDEFGHIJ", 19}, {padded(" a", 10), 12}};
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(ProgramKind::Guard);
    std::string buffer = c.start;
    int column = -1;
    pc::CursorKind shape = pc::CursorKind::Hidden;
    // Reads the cursor during the wait. The checks after the call see it again once the field has
    // put it away.
    host.checkpoint([&] {
      column = host.machine().view().cursor_column;
      shape = host.machine().view().cursor;
    }).key(pc::keys::kEsc);
    vx::input_field(buffer.data(), 810, 10, 1, 0x0F);
    EXPECT_EQ(column, c.column) << c.start;
    EXPECT_EQ(shape, pc::CursorKind::Underline);
    EXPECT_EQ(host.machine().view().cursor, pc::CursorKind::Hidden) << "parked and hidden";
    EXPECT_EQ(host.machine().view().cursor_row, 24);
  }
}

TEST(GuardField, MaskedDisplayAndPlainFill) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  std::string buffer = padded("pa~s s", 10);
  std::string shown;
  uint8_t fill_attr = 0;
  host.checkpoint([&] {
    shown = host.text(10, 10, 10);
    // Column 19 is the last cell of the field, well behind the text, so this is the colour of the
    // empty part.
    fill_attr = host.attr_at(10, 19);
  }).key(pc::keys::kEsc);
  vx::input_field(buffer.data(), 810, 10, 0, 0x0F);
  // A mask argument of 0 shows a star for each character but leaves blanks as blanks, so the gap
  // between the words stays visible.
  EXPECT_EQ(shown, "**** *    ");
  EXPECT_EQ(fill_attr, 0x0F);
}

TEST(GuardField, TwentySecondsWithoutInputCancel) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  std::string buffer = padded("keep", 8);
  // The keys come after 15 seconds and the field then waits 20 more, about 35 in all at roughly 18
  // ticks a second. The bounds below allow about a second either way.
  host.wait_ticks(18 * 15).type("ab");  // a key within 20 seconds restarts the wait
  const uint64_t t0 = host.machine().ticks_elapsed();
  EXPECT_EQ(vx::input_field(buffer.data(), 810, 8, 1, 0x0F), -1);
  const uint64_t spent = host.machine().ticks_elapsed() - t0;
  EXPECT_GE(spent, 18u * 35u - 18u);
  EXPECT_LE(spent, 18u * 36u + 4u);
  // The timeout keeps the edits, as Esc does: a cleared the old text and b followed.
  EXPECT_EQ(buffer, padded("ab", 8));
}

TEST(GuardField, WidthBelowOneCancelsAtOnce) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  char buffer[1] = {'x'};
  // No input is queued, so the call must return without waiting. The same goes for the null buffer
  // below.
  EXPECT_EQ(vx::input_field(buffer, 810, 0, 1, 0x0F), -1);
  EXPECT_EQ(vx::input_field(nullptr, 810, 5, 1, 0x0F), -1);
  EXPECT_EQ(buffer[0], 'x');
}

// Unlike the guard's field, a space as first key clears the text too, and Enter on the first cell
// never ends the input, however often it is pressed. Up and Down return 1000 plus their scan
// codes, 72 and 80. A click accepts up to column 21, the last cell, and cancels from column 22.
TEST(EditorField, EndsOnTabUpDownAndClicks) {
  const std::string old = padded("Screen", 12);
  using K = pc::HeadlessHost;
  run_field_cases(
      ProgramKind::Editor, 12,
      {
          {"Tab keeps the edits", old, 0, [](K& h) { h.key(pc::keys::kEnd).type("s\t"); }, 9,
           padded("Screens", 12)},
          {"Up", old, 0, [](K& h) { h.key(pc::keys::kUp); }, 1072, old},
          {"Down", old, 0, [](K& h) { h.key(pc::keys::kDown); }, 1080, old},
          {"any key below 1000 clears first", old, 0, [](K& h) { h.type(" x\r"); }, 13,
           padded(" x", 12)},
          {"Enter at the first cell does not end", std::string(12, ' '), 0,
           [](K& h) { h.type("\r\r").key(pc::keys::kEsc); }, -1, std::string(12, ' ')},
          {"click on the field accepts", old, 0, [](K& h) { h.click(10, 21); }, 13, old},
          {"click beside it cancels", old, 0, [](K& h) { h.click(10, 22); }, -1, old},
          {"no timeout", old, 0, [](K& h) { h.wait_ticks(18 * 40).type("\r"); }, 13, old},
      });
}

// No cell has offset -1, so this value would show that the hook was never called.
CellOffset status_at = -1;
void record_status(CellOffset at) { status_at = at; }

TEST(EditorField, StatusLineBeforeEachWaitAndCursorNotHidden) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Editor);
  vx::profile_state.hooks.edit_status = record_status;
  // Gives the cursor a visible shape beforehand, since the editor's field is expected to leave it
  // visible when it ends.
  pc::bios_set_cursor_shape(6, 7);
  std::string buffer = padded("ab", 6);
  host.type("\t");
  EXPECT_EQ(vx::input_field(buffer.data(), 341, 6, 0x0F), 9);
  // The hook gets the cell of the cursor: the field starts at 341 and the cursor stands behind
  // "ab", at 341 + 2.
  EXPECT_EQ(status_at, 343);
  EXPECT_EQ(host.machine().view().cursor, pc::CursorKind::Underline);
  EXPECT_EQ(host.machine().view().cursor_row, 24);
}

struct LineCase {
  const char* name;
  std::string start;
  // Width is the visible part on the screen and size the whole buffer with its NUL, so a size of 8
  // holds 7 characters. Either may be the larger.
  int16_t width, size;
  int16_t insert;
  Script script;
  KeyCode result;
  std::string after;  // the text up to its NUL
};

// This line works on a terminated string, so trailing blanks are cut on Enter and characters
// beyond the buffer are dropped. Offset 730 is row 9, column 10, so a width of 60 ends at column
// 69, the last one where a click accepts. Typing behind the end fills the gap with blanks: "AB",
// two Rights and C give "AB  C".
TEST(InstallerLine, Editing) {
  const std::string path = "C:\\VIGILOX\\";
  using K = pc::HeadlessHost;
  const std::vector<LineCase> cases = {
      {"typing at the end", path, 60, 144, 0, [](K& h) { h.type("BIN\r"); }, 13, path + "BIN"},
      {"trailing blanks are cut", path, 60, 144, 0, [](K& h) { h.type("X  \r"); }, 13, path + "X"},
      {"inner blanks stay", "C:\\", 60, 144, 0, [](K& h) { h.type("A B \r"); }, 13, "C:\\A B"},
      {"Home and overtype", path, 60, 144, 0, [](K& h) { h.key(pc::keys::kHome).type("D\r"); }, 13,
       "D:\\VIGILOX\\"},
      {"Home and insert", path, 60, 144, 1, [](K& h) { h.key(pc::keys::kHome).type("D\r"); }, 13,
       "DC:\\VIGILOX\\"},
      {"Backspace", path, 60, 144, 0, [](K& h) { h.key(pc::keys::kBackspace).type("\r"); }, 13,
       "C:\\VIGILOX"},
      {"Del", path, 60, 144, 0,
       [](K& h) { h.key(pc::keys::kHome).key(pc::keys::kDel).type("\r"); }, 13, ":\\VIGILOX\\"},
      {"Esc keeps the text", path, 60, 144, 0, [](K& h) { h.type("Q").key(pc::keys::kEsc); }, -1,
       path + "Q"},
      {"click on the field accepts", path, 60, 144, 0, [](K& h) { h.click(9, 69); }, 13, path},
      {"click elsewhere cancels", path, 60, 144, 0, [](K& h) { h.click(9, 70); }, -1, path},
      {"no first-key clearing", path, 60, 144, 0,
       [](K& h) { h.key(pc::keys::kLeft).type("!\r"); }, 13, "C:\\VIGILOX!"},
      {"a full buffer stays terminated", "ABCDEFG", 10, 8, 0, [](K& h) { h.type("HIJ\r"); }, 13,
       "ABCDEFG"},
      {"insert into a full buffer drops the last", "ABCDEFG", 10, 8, 1,
       [](K& h) { h.key(pc::keys::kHome).type("z\r"); }, 13, "zABCDEF"},
      {"typing past the end fills the gap", "AB", 10, 12, 0,
       [](K& h) { h.key(pc::keys::kRight).key(pc::keys::kRight).type("C\r"); }, 13, "AB  C"},
      {"the cursor stays inside a small buffer", "", 20, 4, 0,
       [](K& h) {
         // With size 4 the cursor stops at index 3, the place of the NUL. Left then goes to 2, and
         // x is stored there behind two blanks.
         for (int i = 0; i < 10; ++i) h.key(pc::keys::kRight);
         h.key(pc::keys::kLeft).type("x\r");
       },
       13, "  x"},
  };
  for (const LineCase& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(ProgramKind::Installer);
    SCOPED_TRACE(c.name);
    // The filler is not zero, so bytes behind the text cannot pass for a terminator that
    // input_line failed to write.
    std::vector<char> buffer(static_cast<size_t>(c.size) + 1, '\x55');
    std::memcpy(buffer.data(), c.start.c_str(), c.start.size() + 1);
    buffer[static_cast<size_t>(c.size)] = '#';  // a guard byte behind the buffer
    vx::screen_state.insert_mode = c.insert;
    c.script(host);
    EXPECT_EQ(vx::input_line(buffer.data(), 730, c.width, c.size, 0x0F), c.result);
    EXPECT_EQ(std::string(buffer.data()), c.after);
    EXPECT_EQ(buffer[static_cast<size_t>(c.size) - 1], '\0');
    EXPECT_EQ(buffer[static_cast<size_t>(c.size)], '#');
    EXPECT_TRUE(host.script_done());
  }
}

TEST(InstallerLine, LongPathStartsScrolled) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Installer);
  std::string path = "C:\\";
  // Neighbouring letters differ, so a window that is off by one character cannot match the
  // expected text.
  for (char c = 'A'; path.size() < 70; c = c == 'Z' ? 'A' : static_cast<char>(c + 1)) path += c;
  char buffer[144];
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  std::string shown, after_home;
  int cursor = -1;
  host.checkpoint([&] {
    shown = host.text(9, 10, 60);
    cursor = host.machine().view().cursor_column;
  });
  host.key(pc::keys::kHome).checkpoint([&] { after_home = host.text(9, 10, 60); });
  // End goes back to the last character, index 69. Right is needed to step behind it, or the
  // exclamation mark would overwrite that character instead of extending the path.
  host.key(pc::keys::kEnd).key(pc::keys::kRight).type("!\r");
  EXPECT_EQ(vx::input_line(buffer, 730, 60, 144, 0x0F), 13);
  // 70 characters in a window of 60 leave the first 10 scrolled out on the left.
  EXPECT_EQ(shown, path.substr(10, 60));
  EXPECT_EQ(cursor, 10 + 59) << "on the last character";
  EXPECT_EQ(after_home, path.substr(0, 60));
  EXPECT_EQ(std::string(buffer), path + "!");
}

TEST(InstallerLine, RightScrollsAtTheWindowEdge) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Installer);
  char buffer[32] = "0123456789";
  std::string shown;
  host.key(pc::keys::kHome);
  // Four steps bring the cursor to the right edge of the five cells. The other two scroll the text
  // by one each, so the window shows characters 2 to 6.
  for (int i = 0; i < 6; ++i) host.key(pc::keys::kRight);
  host.checkpoint([&] { shown = host.text(9, 10, 5); }).type("\r");
  vx::input_line(buffer, 730, 5, 32, 0x0F);
  EXPECT_EQ(shown, "23456");
}

}  // namespace
