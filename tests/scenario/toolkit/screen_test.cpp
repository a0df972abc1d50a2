// Screen module: video state per program, the text writer, cursor shapes
// and the text utilities.
#include <cstring>

#include "toolkit/errors.h"
#include "support/toolkit_fixture.h"

namespace {

using vxtest::ProgramKind;

// Checks the screen module through what ends up in the headless machine: video memory, cursor,
// video mode and the break vector. The tests that need a screen build a host first, then call
// toolkit_start for a program kind and video_init, and after that the routine under test; a new
// host for each table row keeps the cases apart. Cells are numbered 0 to 1999, row times 80 plus
// column, with the attribute in the high byte and the character in the low one. The number and
// string helpers at the end work on plain buffers and need no host.
TEST(VideoInit, SegmentAndModeFollowTheStartupMode) {
  struct Case {
    uint8_t mode;
    uint16_t segment;
  } cases[] = {{0x07, pc::kMonoSegment}, {0x03, pc::kColourSegment}};
  for (const Case& c : cases) {
    pc::HeadlessHost host(vxtest::options(c.mode));
    vxtest::toolkit_start(ProgramKind::Guard);
    vx::video_init();
    EXPECT_EQ(vx::screen_state.video_segment, c.segment) << int(c.mode);
    EXPECT_EQ(vx::screen_state.startup_video_mode, c.mode);
    EXPECT_EQ(pc::bios_get_video_mode(nullptr), c.mode) << "the mode is left alone";
    vx::write_text("X", 0, 0, 1, 0x07);
    EXPECT_EQ(host.char_at(0, 0), 'X') << "text lands in the memory the screen shows";
  }
}

// In mode 07h the installer and the editor get 70h for dialog and title, while the guard keeps the
// same values the installer has in mode 03h.
TEST(VideoInit, MonochromeReplacesTheEditorAndInstallerColoursOnly) {
  struct Case {
    ProgramKind kind;
    uint8_t mode;
    uint16_t dialog, title, hot;
  } cases[] = {
      {ProgramKind::Installer, 0x07, 0x70, 0x70, 0x0F},
      {ProgramKind::Installer, 0x03, 0x1F, 0x4F, 0x0E},
      {ProgramKind::Editor, 0x07, 0x70, 0x70, 0x0F},
      {ProgramKind::Guard, 0x07, 0x1F, 0x4F, 0x0E},  // the setup gate substitutes later
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host(vxtest::options(c.mode));
    vxtest::toolkit_start(c.kind);
    vx::video_init();
    SCOPED_TRACE(vxtest::kind_name(c.kind));
    EXPECT_EQ(vx::profile_state.colours.dialog_box, c.dialog);
    EXPECT_EQ(vx::profile_state.colours.title, c.title);
    EXPECT_EQ(vx::profile_state.colours.hot_key, c.hot);
  }
}

TEST(VideoRestore, ModeCursorClearAndBreakVectorPerProgram) {
  struct Case {
    ProgramKind kind;
    pc::CursorKind cursor_after;
    bool break_vector_back;
  } cases[] = {
      {ProgramKind::Guard, pc::CursorKind::Block, false},  // its exit hook puts 23h back
      {ProgramKind::Editor, pc::CursorKind::Block, true},
      // The installer puts the shape back before setting the mode, and
      // setting the mode resets the shape.
      {ProgramKind::Installer, pc::CursorKind::Underline, true},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host(vxtest::options(0x07));
    SCOPED_TRACE(vxtest::kind_name(c.kind));
    pc::bios_set_cursor_shape(0, 7);  // a block at start
    vxtest::toolkit_start(c.kind);
    vx::video_init();
    vx::install_error_handlers();
    EXPECT_EQ(vx::screen_state.saved_cursor_shape, 0x0007);
    // Cursor, colours and text are all disturbed first, so that a video_restore that did nothing
    // would fail the checks below.
    vx::hide_cursor();
    vx::clear_screen(0x1F);
    vx::write_text("busy", 0, 0, 1, 0x4F);
    vx::video_restore();
    EXPECT_EQ(host.machine().view().cursor, c.cursor_after);
    EXPECT_EQ(host.cell(0), 0x0720);
    // Cell 1999 is the last of 25 rows of 80, so the clear has to reach both ends of the screen.
    EXPECT_EQ(host.cell(1999), 0x0720);
    // A null vector means the handler from install_error_handlers is gone again; for the guard it
    // must still be in place after video_restore.
    EXPECT_EQ(pc::dos_get_vector(pc::kVectorBreak) == nullptr, c.break_vector_back);
  }
}

// A mark takes up no cell and makes the next character hot: "~< OK ~>" fills six cells, with the
// two brackets hot. With a width of 10, "~abc" is followed by seven plain blanks. When show is 0
// or 2 letters turn into asterisks; a space stays blank under 0, and the control character 01h
// becomes blank under 2.
TEST(WriteText, MarksLinesWidthsAndMasking) {
  struct Case {
    const char* name;
    const char* text;
    uint16_t width;
    int16_t show;
    const char* chars;   // expected characters from column 0
    const char* attrs;   // 'p' plain 1Fh, 'h' hot 1Eh, '.' untouched
  } cases[] = {
      {"hot marks", "~< OK ~>", 0, 1, "< OK >..", "hpppph.."},
      {"CR ends the text", "Line one\rLine two", 0, 1, "Line one..", "pppppppp.."},
      {"width cuts", "abcdefghijklmn", 10, 1, "abcdefghij.", "pppppppppp."},
      {"width fills in plain", "~abc", 10, 1, "abc       .", "hpppppppppp."},
      {"masked", "ab c", 0, 0, "** *.", "pppp."},
      {"masked control and high chars", "a\x01\xB0", 0, 2, "* *.", "ppp."},
      {"lone mark ends the text", "ab~", 0, 1, "ab..", "pp.."},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::toolkit_start(ProgramKind::Guard);
    vx::video_init();
    // The hot colour supplies the foreground and the text attribute the background: 0Eh on 1Fh
    // gives the 1Eh tested below.
    vx::profile_state.colours.hot_key = 0x0E;
    vx::write_text(c.text, 80, c.width, c.show, 0x1F);
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < std::strlen(c.chars); ++i) {
      // The text starts at cell 80, which is row 1, column 0.
      uint16_t cell = host.cell(80 + static_cast<int>(i));
      if (c.chars[i] == '.') {
        // A full stop in the expected characters stands for a cell that was not written, so it
        // still holds the blank in attribute 07h.
        EXPECT_EQ(cell, 0x0720) << "cell " << i << " must stay untouched";
        continue;
      }
      EXPECT_EQ(cell & 0xFF, static_cast<uint8_t>(c.chars[i])) << "cell " << i;
      EXPECT_EQ(cell >> 8, c.attrs[i] == 'h' ? 0x1E : 0x1F) << "cell " << i;
    }
  }
}

TEST(WriteText, RunsOnToTheNextRowAndStopsAtTheLastCell) {
  pc::HeadlessHost host;
  vxtest::toolkit_start(ProgramKind::Guard);
  vx::video_init();
  // Cells 78 and 79 end row 0, and the text goes on at cell 80 without a break.
  vx::write_text("abcd", 78, 0, 1, 0x07);
  EXPECT_EQ(host.text(0, 78, 2), "ab");
  EXPECT_EQ(host.text(1, 0, 2), "cd");
  // The colour and monochrome memories lie side by side in the machine:
  // a write past cell 1999 would show up in the other one.
  uint16_t* mono = pc::video_memory(pc::kMonoSegment);
  const uint16_t before = mono[0];
  // Five of the ten characters fit into cells 1995 to 1999; the rest are dropped.
  vx::write_text("0123456789", 1995, 0, 1, 0x07);
  EXPECT_EQ(host.text(24, 75, 5), "01234");
  // Filling to a width stops at the last cell too: of the 40 cells asked for, the x and one blank
  // are written.
  vx::write_text("x", 1998, 40, 1, 0x07);
  EXPECT_EQ(host.text(24, 78, 2), "x ");
  // Characters ahead of cell 0 are skipped but still counted: n falls on -2, e on -1 and g on cell
  // 0.
  vx::write_text("neg", -2, 0, 1, 0x07);
  EXPECT_EQ(host.char_at(0, 0), 'g');
  EXPECT_EQ(mono[0], before);
}

TEST(Cursor, EditShapeFollowsInsertMode) {
  pc::HeadlessHost host;
  vxtest::toolkit_start(ProgramKind::Guard);
  vx::video_init();
  vx::screen_state.insert_mode = 1;
  vx::show_edit_cursor();
  EXPECT_EQ(host.machine().view().cursor, pc::CursorKind::Block);
  vx::screen_state.insert_mode = 0;
  vx::show_edit_cursor();
  EXPECT_EQ(host.machine().view().cursor, pc::CursorKind::Underline);
  // Cell 1000 is 12 * 80 + 40.
  vx::set_cursor(1000);
  EXPECT_EQ(host.machine().view().cursor_row, 12);
  EXPECT_EQ(host.machine().view().cursor_column, 40);
  vx::hide_cursor();
  EXPECT_EQ(host.machine().view().cursor, pc::CursorKind::Hidden);
}

// The field is as wide as the maximum has digits, so 5 of 260 gives two blanks and a 5; a maximum
// of 0 still leaves one digit. A non-zero fill pads with zeros instead of blanks.
TEST(FormatNumber, FixedWidthFields) {
  struct Case {
    uint16_t value, maximum;
    int16_t fill;
    const char* text;
  } cases[] = {
      {7, 99, 1, "07"},   {7, 99, 0, " 7"},     {0, 99, 0, " 0"},  {5, 260, 0, "  5"},
      {0, 99, 1, "00"},   {12, 59, 1, "12"},    {31, 256, 1, "031"}, {255, 256, 1, "255"},
      {0, 9, 0, "0"},     {65535, 65535, 0, "65535"}, {3, 0, 1, "3"},
  };
  for (const Case& c : cases) {
    char buffer[8];
    // With the buffer full of # signs, the string read back ends at the right place only if
    // format_number wrote its own NUL.
    std::memset(buffer, '#', sizeof buffer);
    int n = vx::format_number(buffer, c.value, c.maximum, c.fill, 1);
    EXPECT_EQ(std::string(buffer), c.text) << c.value << "/" << c.maximum;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
  char unterminated[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(vx::format_number(unterminated, 4, 99, 1, 0), 2);
  EXPECT_EQ(unterminated[2], '#') << "no NUL without terminate = 1";
}

TEST(AppendText, AppendsAndKeepsWithinCapacity) {
  char buffer[8] = "abc";
  EXPECT_EQ(vx::append_text(buffer, "de"), 5);
  EXPECT_STREQ(buffer, "abcde");
  // Five characters are in the buffer and five more are offered, but a capacity of 8 includes the
  // NUL, so the text is cut at seven.
  EXPECT_EQ(vx::append_text(buffer, "fghij", sizeof buffer), 7);
  EXPECT_STREQ(buffer, "abcdefg");
  // The result is the length of the whole text, not the number of characters added: a full buffer
  // still returns 7.
  EXPECT_EQ(vx::append_text(buffer, "z", sizeof buffer), 7);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(vx::text_length(buffer), 7);
  EXPECT_EQ(vx::text_length(""), 0);
}

}  // namespace
