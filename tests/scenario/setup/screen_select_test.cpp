// The Screen Selection dialog and the start of the screen editor.
#include "setup/screen_select.h"

#include <cstring>
#include <string>
#include <vector>

#include "records/screens_file.h"
#include "guard/clock.h"
#include "guard/settings.h"
#include "setup/setup_entry.h"
#include "support/guard_fixture.h"
#include "support/screen_text.h"
#include "toolkit/profile.h"

namespace {

using pc::keys::kDown;
using pc::keys::kEnter;
using pc::keys::kEsc;
using pc::keys::kLeft;
using pc::keys::kRight;
using pc::keys::kUp;

// Rows and columns count from 0 on an 80-column screen, so row 24 is the bottom line and a cell's
// index is row * 80 + column.
constexpr int kTitleRow = 3;
constexpr int kHeaderRow = 4;

// Where screen n's description stands in the list.
int list_row(int n) { return 6 + n % 13; }
// Two columns of 13 entries: screens 0 to 12 start at column 13, screens 13 to 25 at column 43. T
// is screen 19, so it stands in row 6 + 19 % 13 = 12, column 13 + 30 = 43. The letter itself is
// drawn two cells further left.
int list_col(int n) { return 13 + 30 * (n / 13); }

// The text has 20 characters and is padded with blanks to the full field, so it can be compared
// directly with the 25 cells the dialog draws. The letter makes each description differ, which
// shows up an entry drawn in the wrong place.
std::string description_of(int n) {
  std::string d = "Picture " + std::string(1, static_cast<char>('A' + n)) + " of the set";
  d.resize(vx::kDescriptionSize, ' ');
  return d;
}

// A screens file of the full size whose descriptions name their screens.
void write_screens_file(vxtest::GuardPc& g, const std::vector<std::string>& descriptions = {}) {
  // Everything behind the descriptions stays zero; the tests here look at the directory at the
  // front of the file and not at the pictures.
  std::vector<uint8_t> file(vx::kScreensFileSize, 0);
  for (int n = 0; n < vx::kScreenCount; ++n) {
    // A list shorter than the screen count replaces the first screens and leaves the rest with
    // their standard text. A list of one string, for example, changes screen A alone.
    std::string d = n < static_cast<int>(descriptions.size()) ? descriptions[n] : description_of(n);
    // The resize both pads a short text and cuts a long one, so the memcpy below has exactly
    // kDescriptionSize bytes to read. No terminator is written between entries.
    d.resize(vx::kDescriptionSize, ' ');
    std::memcpy(file.data() + n * vx::kDescriptionSize, d.data(), vx::kDescriptionSize);
  }
  g.write_plain("VIGILOX.SCR", file.data(), file.size());
}

// Copies whole cells instead of text, so that comparing two copies also catches a colour that was
// not put back.
std::vector<uint16_t> screen_copy(const pc::HeadlessHost& host) {
  std::vector<uint16_t> cells(pc::kCells);
  for (int i = 0; i < pc::kCells; ++i) cells[i] = host.cell(i);
  return cells;
}

// Checkpoints over the next `ticks` ticks that note whether `text` was on
// the screen at any of them.
void watch_for(pc::HeadlessHost& host, const std::string& text, bool& seen, int ticks = 60) {
  // This only queues the looks, so it has to be called before host.run. One look per tick catches
  // a message box that opens and closes again within the period; a single checkpoint could miss
  // it.
  for (int i = 0; i < ticks; ++i) {
    // Once set, seen stays set, even after the text has gone. It is captured by reference together
    // with the host, so both must outlive the run; the text is copied into the callback.
    host.checkpoint([&host, &seen, text] { seen = seen || vxtest::shows_text(host, text); });
    host.wait_ticks(1);
  }
}

// The letter the bar stands on: the header shows it, and its description
// in the list is drawn in the bar colour.
void expect_bar_on(const pc::HeadlessHost& host, char letter) {
  // The loop checks the other 25 entries too, so a bar left behind on its old entry fails as well
  // as one missing from the new entry.
  const int n = letter - 'A';
  EXPECT_EQ(host.char_at(kHeaderRow, 19), letter);
  EXPECT_EQ(host.text(kHeaderRow, 21, 25), description_of(n));
  EXPECT_EQ(host.attr_at(kHeaderRow, 19), vx::profile_state.colours.dialog_data);
  for (int i = 0; i < vx::kScreenCount; ++i) {
    const uint8_t expected = i == n ? vx::profile_state.colours.bar : vx::profile_state.colours.dialog_data;
    EXPECT_EQ(host.attr_at(list_row(i), list_col(i)), expected) << "screen " << char('A' + i);
  }
}

// The first tone of the log: its frequency and length in ticks.
struct Tone {
  uint32_t hz = 0;
  uint64_t ticks = 0;
};
// Finds the first entry that switches the speaker on and measures to the next one that switches it
// off. Further "on" entries in between are skipped, and the frequency stays that of the first. An
// empty log gives 0 Hz and 0 ticks, which fails the callers' comparison with 600 Hz and 2 ticks.
Tone first_tone(const pc::HeadlessHost& host) {
  const auto& log = host.speaker_log();
  for (size_t i = 0; i < log.size(); ++i) {
    if (!log[i].on) continue;
    for (size_t j = i + 1; j < log.size(); ++j) {
      if (!log[j].on) return {log[i].hz(), log[j].tick - log[i].tick};
    }
    // The tone was still sounding when the log ended, so it has no length to report.
    return {log[i].hz(), 0};
  }
  return {};
}

// ------------------------------------------------------------- selection

TEST(SelectScreen, DrawsTheDialogWithTheListAndTheHeaderLine) {
  vxtest::GuardPc g;
  write_screens_file(g);
  // The script is queued before run starts. select_screen waits for input, so these checks see the
  // open dialog, and the Esc queued after them is what lets it return.
  g.host.checkpoint([&] {
    const pc::HeadlessHost& h = g.host;
    EXPECT_NE(h.row_text(kTitleRow).find(" Screen Selection "), std::string::npos);
    EXPECT_EQ(h.text(kHeaderRow, 11, 8), "Screen: ");
    // 0xC4 is the horizontal line character of the PC character set. The rules cover columns 10 to
    // 68 and enclose list rows 6 to 18.
    EXPECT_EQ(h.text(5, 10, 59), std::string(59, '\xC4'));
    EXPECT_EQ(h.text(19, 10, 59), std::string(59, '\xC4'));
    EXPECT_EQ(h.text(20, 11, 12), "<Esc=Cancel>");
    EXPECT_EQ(h.text(20, 25, 14), "<Enter=Select>");
    for (int n = 0; n < vx::kScreenCount; ++n) {
      SCOPED_TRACE(std::string(1, char('A' + n)));
      EXPECT_EQ(h.char_at(list_row(n), list_col(n) - 2), 'A' + n);
      EXPECT_EQ(h.attr_at(list_row(n), list_col(n) - 2), vx::profile_state.colours.dialog_data);
      EXPECT_EQ(h.text(list_row(n), list_col(n), 25), description_of(n));
    }
    for (int row = 6; row <= 18; ++row) {
      // 0xB3 is the vertical line character. Column 39 lies between the last cell of the left
      // descriptions, 13 + 24 = 37, and the letters of the right column at 41.
      EXPECT_EQ(h.char_at(row, 39), 0xB3);
      EXPECT_EQ(h.attr_at(row, 39), vx::profile_state.colours.dialog_text) << "row " << row;
    }
    expect_bar_on(h, 'A');
  });
  g.host.key(kEsc);
  g.host.run([&] {
    g.start_guard();
    vx::select_screen();
  });
  EXPECT_TRUE(g.host.script_done());
}

// A current screen from 'A' to 'Z' wins; otherwise the default is taken, and with no usable
// default the bar starts on A. Lower case does not count as a letter here: current 'a' with
// default 'X' starts on X.
TEST(SelectScreen, BarStartsOnTheCurrentThenTheDefaultScreen) {
  struct Case {
    uint16_t current, fallback;
    char start;
  } cases[] = {
      {0, 0, 'A'},     {'D', 0, 'D'},  {0, 'C', 'C'},   {'D', 'C', 'D'},  {'Z', 0, 'Z'},
      {0x40, 'C', 'C'},  // '@' and below: the built-in screen, not a list entry
      {200, 0, 'A'},     // a damaged settings value stays inside the list
      {'a', 'X', 'X'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "current " << c.current << " default " << c.fallback);
    vxtest::GuardPc g;
    write_screens_file(g);
    g.host.checkpoint([&] { expect_bar_on(g.host, c.start); });
    g.host.key(kEnter);
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.record.current_screen = c.current;
      vx::settings_state.record.default_screen = c.fallback;
      vx::select_screen();
    });
    // Enter without moving the bar stores the letter it started on. A current value of 200 with no
    // default is thus replaced by 'A' in the settings.
    EXPECT_EQ(vx::settings_state.record.current_screen, static_cast<uint16_t>(c.start));
    EXPECT_EQ(vx::settings_state.record.default_screen, c.fallback)
        << "the default is never changed";
  }
}

// One step of a user's input in the dialog.
struct Input {
  uint16_t key = 0;  // a BIOS key word, or 0 for a click
  int row = 0, col = 0;
  // Button mask: 1 is the left button, 2 the right one.
  uint16_t buttons = 1;
};
Input press(uint16_t key) { return {key}; }
Input click(int row, int col, uint16_t buttons = 1) { return {0, row, col, buttons}; }

// Queues the inputs in order without running anything. A zero key word marks a click, so such an
// entry is sent to the mouse at its row and column.
void script(pc::HeadlessHost& host, const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    if (in.key) {
      host.key(in.key);
    } else {
      host.click(in.row, in.col, in.buttons);
      host.wait_ticks(1);  // clicks a tick apart, as a hand makes them
    }
  }
}

// Up and Down treat the 26 letters as a ring, passing from M to N across the columns. Left and
// Right change column within the row, which is a step of 13: B is 1 and goes to O, 14; Z is 25 and
// goes to M, 12. For clicks, an entry reaches from its letter to the last cell of its description,
// columns 11 to 37 and 41 to 67, and the cells beside it do nothing.
TEST(SelectScreen, MovesTheBarByArrowsLettersAndClicks) {
  const uint16_t q = pc::keys::for_char('q');
  struct Case {
    const char* name;
    uint16_t start;
    std::vector<Input> inputs;
    char bar;
  } cases[] = {
      {"Up on A wraps to Z", 'A', {press(kUp)}, 'Z'},
      {"Up on N goes to M", 'N', {press(kUp)}, 'M'},
      {"Down on M goes to N", 'M', {press(kDown)}, 'N'},
      {"Down on Z wraps to A", 'Z', {press(kDown)}, 'A'},
      {"Right on B goes to O", 'B', {press(kRight)}, 'O'},
      {"Left on O goes to B", 'O', {press(kLeft)}, 'B'},
      {"Right on Z goes to M", 'Z', {press(kRight)}, 'M'},
      {"26 Downs come round", 'G', std::vector<Input>(26, press(kDown)), 'G'},
      {"lower-case letter", 'A', {press(q)}, 'Q'},
      {"upper-case letter", 'A', {press(pc::keys::for_char('K'))}, 'K'},
      {"a non-letter key is ignored", 'C', {press(pc::keys::for_char('5'))}, 'C'},
      {"Home, PgDn and F1 are ignored", 'C', {press(pc::keys::kHome), press(pc::keys::kPgDn), press(pc::keys::kF1)}, 'C'},
      {"click on T's description", 'A', {click(12, 43)}, 'T'},
      {"click on T's letter", 'A', {click(12, 41)}, 'T'},
      {"click on the last cell of M's description", 'A', {click(18, 37)}, 'M'},
      {"click on the last cell of Z's description", 'A', {click(18, 67)}, 'Z'},
      {"click on the column line", 'E', {click(10, 39)}, 'E'},
      {"click left of column 1's letters", 'E', {click(10, 38)}, 'E'},
      {"click right of column 1", 'E', {click(10, 68)}, 'E'},
      {"click left of column 0's letters", 'E', {click(10, 10)}, 'E'},
      {"click on the rule above the list", 'E', {click(5, 20)}, 'E'},
      {"click on the rule below the list", 'E', {click(19, 20)}, 'E'},
      {"click on the header line", 'E', {click(4, 25)}, 'E'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::GuardPc g;
    write_screens_file(g);
    script(g.host, c.inputs);
    // The bar is checked while the dialog is still open. The Enter queued afterwards then shows
    // that the stored letter is the one the bar stood on.
    g.host.checkpoint([&] {
      EXPECT_NE(g.host.row_text(kTitleRow).find(" Screen Selection "), std::string::npos)
          << "moving the bar does not close the dialog";
      expect_bar_on(g.host, c.bar);
    });
    g.host.key(kEnter);
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.record.current_screen = c.start;
      vx::select_screen();
    });
    EXPECT_TRUE(g.host.script_done());
    EXPECT_EQ(vx::settings_state.record.current_screen, static_cast<uint16_t>(c.bar));
    EXPECT_EQ(vx::settings_state.settings_changed, 1);
  }
}

// The inputs first move the bar from D to Q, so a cancel that stored the bar's letter would show.
// The right click lands on T's description, yet it cancels instead of moving the bar.
TEST(SelectScreen, EnterOrItsButtonAcceptsAndEscOrCancelLeavesEverything) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    bool accepted;
  } cases[] = {
      {"Enter", {press(pc::keys::for_char('q')), press(kEnter)}, true},
      {"click on Enter=Select", {press(pc::keys::for_char('q')), click(20, 30)}, true},
      {"Esc", {press(pc::keys::for_char('q')), press(kEsc)}, false},
      {"right click", {press(pc::keys::for_char('q')), click(12, 43, 2)}, false},
      {"click on Esc=Cancel", {press(pc::keys::for_char('q')), click(20, 15)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::GuardPc g;
    write_screens_file(g);
    script(g.host, c.inputs);
    std::vector<uint16_t> before;
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.record.current_screen = 'D';
      vx::settings_state.settings_changed = 0;
      vx::clear_screen(0x17);
      // The text starts at row 6, column 20, inside the area the dialog covers. The comparison
      // after a cancel therefore tests that the covered cells are put back, not just that the
      // surroundings were left alone.
      vx::write_text("menu under the dialog", 6 * 80 + 20, 0, 1, 0x70);
      vx::draw_status_boxes();
      before = screen_copy(g.host);
      vx::select_screen();
    });
    EXPECT_TRUE(g.host.script_done());
    EXPECT_EQ(vx::settings_state.record.current_screen, c.accepted ? 'Q' : 'D');
    EXPECT_EQ(vx::settings_state.settings_changed, c.accepted ? 1 : 0);
    EXPECT_EQ(g.host.row_text(kTitleRow).find(" Screen Selection "), std::string::npos);
    if (!c.accepted) {
      EXPECT_EQ(screen_copy(g.host), before) << "the screen comes back as it was";
    }
  }
}

// The flag follows the act of accepting, not a difference in value: H is accepted over H and the
// flag still goes from 0 to 1.
TEST(SelectScreen, AcceptingTheCurrentScreenStillMarksTheSettingsChanged) {
  vxtest::GuardPc g;
  write_screens_file(g);
  g.host.key(kEnter);
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.record.current_screen = 'H';
    vx::settings_state.settings_changed = 0;
    vx::select_screen();
  });
  EXPECT_EQ(vx::settings_state.record.current_screen, 'H');
  EXPECT_EQ(vx::settings_state.settings_changed, 1);
}

TEST(SelectScreen, ReadsTheDescriptionsFromTheFileAndShowsEveryByte) {
  vxtest::GuardPc g;
  std::vector<std::string> descriptions(vx::kScreenCount);
  for (int n = 0; n < vx::kScreenCount; ++n) descriptions[n] = description_of(n);
  // Bytes a text writer would take as marks or line ends, and a full entry
  // with no terminator before the next one.
  descriptions[1] = std::string("a~b\rc") + std::string(20, 'x');
  // The last entry of the directory, filled to its final byte, so nothing in the field marks its
  // end.
  descriptions[25] = std::string(25, 'Z');
  // The length of 7 is needed because the literal begins with zero bytes; without it the string
  // would be empty. With 18 blanks the entry comes to 25 bytes.
  descriptions[2] = std::string("\0\0\0tail", 7) + std::string(18, ' ');
  write_screens_file(g, descriptions);
  // Moves the bar to B so that the header line shows the entry with the awkward bytes as well as
  // the list.
  g.host.key(pc::keys::for_char('b'));
  g.host.checkpoint([&] {
    EXPECT_EQ(g.host.text(kHeaderRow, 21, 25), descriptions[1]);
    // The header's description starts at column 21 and takes 25 cells, so column 46 is the first
    // one behind it.
    EXPECT_EQ(g.host.char_at(kHeaderRow, 46), ' ') << "nothing past the 25 bytes";
    EXPECT_EQ(g.host.text(list_row(1), list_col(1), 25), descriptions[1]);
    EXPECT_EQ(g.host.text(list_row(25), list_col(25), 25), descriptions[25]);
    EXPECT_EQ(g.host.text(list_row(2), list_col(2), 7), std::string("\0\0\0tail", 7));
  });
  g.host.key(kEsc);
  g.host.run([&] {
    g.start_guard();
    // Filling the directory in memory with 'o' proves that the descriptions come from the file: if
    // select_screen reused what was in memory, the checks would find the filler.
    std::memset(&vx::screens_file_state.screen_directory, 'o', sizeof vx::screens_file_state.screen_directory);  // an old copy
    vx::select_screen();
  });
  EXPECT_EQ(std::string(vx::screens_file_state.screen_directory.description[0], 25), description_of(0));
}

TEST(SelectScreen, MissingScreensFileBeepsAndOpensNoDialog) {
  vxtest::GuardPc g;
  bool told = false;
  bool dialog = false;
  g.host.checkpoint([&] { dialog = vxtest::shows_text(g.host, "Screen Selection"); });
  // No key is queued in this test, so the message box has to close without an answer.
  watch_for(g.host, "Display screens not found!", told);
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.record.current_screen = 'D';
    vx::settings_state.settings_changed = 0;
    vx::select_screen();
  });
  EXPECT_TRUE(told);
  EXPECT_FALSE(dialog);
  EXPECT_FALSE(vxtest::shows_text(g.host, "Display screens not found!")) << "the box closes";
  const Tone tone = first_tone(g.host);
  EXPECT_EQ(tone.hz, 600u);
  EXPECT_EQ(tone.ticks, 2u);
  EXPECT_EQ(vx::settings_state.record.current_screen, 'D');
  EXPECT_EQ(vx::settings_state.settings_changed, 0);
}

TEST(SelectScreen, UnreadableDirectoryClosesTheDialogAndChangesNothing) {
  vxtest::GuardPc g;
  const std::vector<uint8_t> stub(100, 0);
  // The directory takes 26 * 25 = 650 bytes. With 100 bytes the file is found but the read comes
  // up short, which gives a different message from the one for a missing file.
  g.write_plain("VIGILOX.SCR", stub.data(), stub.size());  // shorter than the directory
  bool told = false;
  watch_for(g.host, "Error reading display screens list!", told);
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.record.current_screen = 'D';
    vx::settings_state.settings_changed = 0;
    vx::clear_screen(0x17);
    vx::select_screen();
  });
  EXPECT_TRUE(told);
  EXPECT_EQ(vx::settings_state.record.current_screen, 'D');
  EXPECT_EQ(vx::settings_state.settings_changed, 0);
  EXPECT_FALSE(vxtest::shows_text(g.host, "Screen Selection"));
}

// ---------------------------------------------------------------- editor

// After the editor (or a failure to start it) the setup screen and its
// status boxes are drawn again under the title bar.
void expect_setup_screen(vxtest::GuardPc& g) {
  // The copy must be taken first, because the second run draws over the screen to make the
  // reference picture. Callers should read whatever else they need from the old screen before
  // calling this.
  std::vector<uint16_t> after = screen_copy(g.host);
  g.host.run([&] {
    vx::clear_screen(0x07);
    vx::draw_setup_background();
    vx::draw_status_boxes();
  });
  std::vector<uint16_t> expected = screen_copy(g.host);
  // Cells 80 to 1919 are rows 1 to 23; the title bar in row 0 and the bottom line in row 24 are
  // left out. The loop stops at the first difference, so one wrong screen gives one failure.
  for (int i = 80; i < 1920; ++i) {
    if (after[i] != expected[i]) {
      ADD_FAILURE() << "cell " << i << " is not the setup screen's";
      break;
    }
  }
}

void install_editor(vxtest::GuardPc& g) {
  // The file only has to exist. The on_exec callback plays the editor's part, so the contents do
  // not matter.
  std::ofstream(g.file("VXPAINT.EXE")) << "editor";
}

TEST(LaunchEditor, StartsTheEditorFromTheGuardsDirectoryWithTheToken) {
  vxtest::GuardPc g;
  install_editor(g);
  write_screens_file(g);
  bool ran = false;
  // The callback runs in the middle of launch_editor, which makes it the place to check the state
  // the child would find. Its return value is the result of the exec, with 0 for success.
  g.host.on_exec([&](const pc::ExecRequest& request) {
    ran = true;
    EXPECT_EQ(request.dos_path, "C:\\VIGILOX\\VXPAINT.EXE");
    EXPECT_EQ(request.host_path, g.file("VXPAINT.EXE").string());
    EXPECT_EQ(request.args, (std::vector<std::string>{"C:\\VIGILOX\\VXPAINT.EXE", vx::kEditorAccessToken}));
    EXPECT_EQ(std::string(vx::kEditorAccessToken).size(), 25u);
    // While the child runs: the loading line, an underline cursor, the tick
    // handler in place with its fields off.
    const std::string loading = " Loading Vigilox Screen Editor -- One moment please ";
    // Padding to 80 characters checks the full row, so remains of an earlier, longer help line
    // would be noticed.
    EXPECT_EQ(g.host.row_text(24), loading + std::string(80 - loading.size(), ' '));
    for (int col = 0; col < 80; ++col) EXPECT_EQ(g.host.attr_at(24, col), vx::profile_state.colours.help_line);
    EXPECT_EQ(vx::clock_state.time_field_pos, -1);
    EXPECT_EQ(vx::clock_state.date_field_pos, -1);
    EXPECT_EQ(pc::dos_get_vector(pc::kVectorTimer), &vx::clock_tick_handler);
    EXPECT_EQ(vx::screen_state.insert_mode, 0);
    uint8_t start = 0, end = 0, row = 0, col = 0;
    pc::bios_get_cursor(0, &start, &end, &row, &col);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
    // The editor saves a new description for screen A.
    std::vector<std::string> edited(vx::kScreenCount);
    for (int n = 0; n < vx::kScreenCount; ++n) edited[n] = description_of(n);
    edited[0] = "Drawn in the editor";
    write_screens_file(g, edited);
    return 0;
  });
  g.host.run([&] {
    g.start_guard();
    vx::read_screen_directory(vx::screens_file_state.screen_directory);
    // Row 23, columns 70 and 60. Real positions, and insert mode on, are set here so that the -1
    // and 0 seen in the callback must come from launch_editor itself.
    vx::clock_state.time_field_pos = 1910;
    vx::clock_state.date_field_pos = 1900;
    vx::screen_state.insert_mode = 1;
    vx::launch_editor();
  });
  // If the callback had not run, none of the checks inside it would have been made, and the test
  // could not vouch for them.
  ASSERT_TRUE(ran);
  EXPECT_EQ(g.host.execs().size(), 1u);
  EXPECT_EQ(std::string(vx::screens_file_state.screen_directory.description[0], 19), "Drawn in the editor")
      << "the directory is read again after the editor";
  expect_setup_screen(g);
  uint8_t start = 0, end = 0, row = 0, col = 0;
  pc::bios_get_cursor(0, &start, &end, &row, &col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 0);
  // Bit 5 of the cursor's start line is the bit that switches the cursor off on PC display
  // hardware.
  EXPECT_NE(start & 0x20, 0) << "the cursor is hidden again";
  EXPECT_TRUE(g.host.speaker_log().empty()) << "no beep when the editor ran";
}

// A missing editor is noticed before any exec, hence the count of 0 in that case; the others fail
// in the exec itself. Lack of memory has its own message, while the remaining error codes share
// one.
TEST(LaunchEditor, FailuresToStartAreReportedAndTheDirectoryIsKept) {
  struct Case {
    const char* name;
    bool installed;
    int exec_result;
    const char* message;
    size_t execs;
  } cases[] = {
      {"editor missing", false, 0, "Vigilox Screen Editor not found!", 0},
      {"not enough memory", true, pc::kDosNotEnoughMemory,
       "Not enough memory to load Vigilox Screen Editor!", 1},
      {"access denied", true, pc::kDosAccessDenied, "Unable to load Vigilox Screen Editor!", 1},
      {"bad format", true, pc::kDosBadFormat, "Unable to load Vigilox Screen Editor!", 1},
      {"general failure", true, pc::kDosGeneralFailure, "Unable to load Vigilox Screen Editor!", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::GuardPc g;
    write_screens_file(g);
    if (c.installed) install_editor(g);
    g.host.on_exec([&](const pc::ExecRequest&) {
      // The file changes even though the start fails. The directory in memory must still hold the
      // text read before the launch, which shows that it is read again only after a successful
      // start.
      write_screens_file(g, {"Written by a failed start"});
      return c.exec_result;
    });
    bool told = false;
    watch_for(g.host, c.message, told);
    g.host.run([&] {
      g.start_guard();
      vx::read_screen_directory(vx::screens_file_state.screen_directory);
      vx::launch_editor();
    });
    EXPECT_TRUE(told);
    EXPECT_FALSE(vxtest::shows_text(g.host, c.message)) << "the box closes";
    EXPECT_EQ(g.host.execs().size(), c.execs);
    const Tone tone = first_tone(g.host);
    EXPECT_EQ(tone.hz, 600u);
    EXPECT_EQ(tone.ticks, 2u);
    EXPECT_EQ(std::string(vx::screens_file_state.screen_directory.description[0], 25), description_of(0));
    expect_setup_screen(g);
  }
}

TEST(LaunchEditor, StartsNothingWhenTheGuardsDirectoryIsUnknown) {
  vxtest::GuardPc g;
  install_editor(g);
  std::ofstream(g.host.drive_c() / "VXPAINT.EXE") << "a stranger in the current directory";
  bool told = false;
  watch_for(g.host, "Vigilox Screen Editor not found!", told);
  g.host.run([&] {
    g.start_guard();
    // Makes the root the current directory, so that starting the editor by its bare name would
    // find the stranger placed there.
    pc::dos_change_directory("C:\\");
    const std::string deep = "C:\\" + std::string(70, 'D') + "\\VIGILOX.EXE";
    // The path of 85 characters is refused, which leaves the guard's directory unknown. Should it
    // be accepted, ASSERT_FALSE returns from this lambda alone: launch_editor is skipped and the
    // check of told below fails too.
    ASSERT_FALSE(vx::set_program_path(deep.c_str()));
    vx::launch_editor();
  });
  EXPECT_TRUE(told);
  EXPECT_TRUE(g.host.execs().empty());
}

}  // namespace
