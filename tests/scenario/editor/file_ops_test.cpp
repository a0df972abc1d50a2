// New, Open, Save and Save As with the Screen Selection dialog, and what
// each leaves when the screens file fails under them.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "editor/file_ops.h"
#include "editor/state.h"
#include "pc/faults.h"
#include "pc/keymap.h"
#include "support/editor_fixture.h"
#include "support/screen_picture.h"

namespace {

namespace fs = std::filesystem;
namespace keys = pc::keys;
using vx::paint::editor_state;

// Scripts a headless PC with keys, clicks and waits, runs the editor's loop over them, then checks
// the editor's global state and the bytes of the screens file. Keys and checkpoints are queued
// first and take effect in run_loop, so a file copy taken before that call is the state before the
// test's actions. Dialogs and messages are gone by the end, so checkpoints copy what they show
// into locals. This helper gives the 25-character form in which descriptions are stored. Text must
// not be longer, because the subtraction is unsigned and would wrap.
std::string padded(const std::string& text) { return text + std::string(25 - text.size(), ' '); }

// Types `text` into the picture and opens File with the menu: the File
// entry's hot letter follows.
void file_menu(pc::HeadlessHost& host, const std::string& text, const char* entry) {
  // Esc leaves the picture for the menu bar and "f" pulls File down. With an empty text nothing is
  // typed first, which suits tests that made their change earlier.
  host.type(text).key(keys::kEsc).type("f").type(entry);
}

// An untitled picture has letter 0, so Save has no slot to write to and must bring up the
// selection dialog first.
TEST(FileOps, SaveOnAnUntitledScreenAsksForASlot) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool dialog = false;
  std::string help;
  file_menu(pc.host, "hi", "s");
  // Looks while the dialog is still open, since the Esc queued next takes it away.
  pc.host.wait_ticks(8).checkpoint([&] {
    dialog = vxtest::shows_text(pc.host, " Screen Selection ") && vxtest::shows_text(pc.host, "<Esc=Cancel>  <Tab=Next>  <Enter=Select>");
    help = pc.host.text(24, 0, 40);
  });
  pc.host.key(keys::kEsc);
  const auto before = pc.plain();
  pc.run_loop();
  EXPECT_TRUE(dialog);
  EXPECT_EQ(help, " Select a discription to save screen as.");
  EXPECT_EQ(pc.plain(), before);  // Esc: nothing saved
  // A cancelled save must leave the flag set, or the change could later be dropped without a
  // question.
  EXPECT_EQ(editor_state.screen_changed, 1);
  EXPECT_EQ(editor_state.screen_letter, 0);
}

TEST(FileOps, SaveAsToCWithLogo) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  std::string note;
  file_menu(pc.host, "hi", "a");
  // "c" moves to slot C, the first Enter opens its description for editing and the second accepts
  // "Logo" and saves.
  pc.host.type("c").key(keys::kEnter).type("Logo").key(keys::kEnter);
  // The long wait lets the saved message go before Esc brings up the menu bar, whose right part
  // names the current screen. The 45 characters are 20 for the label and letter plus 25 for the
  // padded description.
  pc.host.wait_ticks(120).key(keys::kEsc).wait_ticks(10).checkpoint([&] { note = pc.host.text(0, 29, 45); });
  const auto before = pc.plain();
  pc.run_loop();
  EXPECT_EQ(pc.description(2), padded("Logo"));
  // A cell holds the attribute in its high byte and the character in its low byte: 07h and 68h.
  EXPECT_EQ(pc.slot(2).cells[0], 0x0768);  // 'h'
  EXPECT_EQ(pc.slot(2).cells[1], 0x0769);
  // -1 is the position of a field that is not placed, so a picture without a time field must be
  // stored with it.
  EXPECT_EQ(pc.slot(2).header.time_pos, -1);
  EXPECT_EQ(pc.bytes(pc.scr()).size(), vx::kScreensFileSize);
  // Every other byte of the file as it was.
  auto after = pc.plain();
  for (size_t i = 0; i < after.size(); ++i) {
    // The file starts with 26 descriptions of 25 bytes, 650 in all, followed by slots of 3848
    // bytes. Slot C has index 2, so it covers bytes 8346 to 12193.
    const bool slot_c = i >= 650 + 2 * 3848 && i < 650 + 3 * 3848;
    // Description 2 lies at 2 * 25 = 50 and ends before 75.
    const bool entry_c = i >= 50 && i < 75;
    if (!slot_c && !entry_c) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(editor_state.screen_letter, 'C');
  EXPECT_EQ(editor_state.screen_changed, 0);
  EXPECT_EQ(note, "\xB3 Current screen: C " + padded("Logo"));
  // The save works through a temporary file that is renamed into place, so none may be left
  // behind.
  EXPECT_FALSE(fs::exists(pc.dir() / "VIGILOX.$CR"));
}

TEST(FileOps, SaveOfAScreenOpenedFromFWritesFWithoutAsking) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.set_description(5, "Fifth");
  bool saved = false;
  // The first "f" and "o" open the dialog and the next "f" picks slot F. One Enter goes to the
  // description and the other accepts it unchanged.
  pc.host.key(keys::kEsc).type("fo").type("f").key(keys::kEnter).key(keys::kEnter);
  // Stepping right first puts "!" in cell 1, so the letter the slot came with stays in cell 0 and
  // shows that the picture was loaded before it was saved.
  pc.host.key(keys::kRight).type("!");
  // No slot keys follow "s": if the dialog came up, the saved message would not.
  file_menu(pc.host, "", "s");
  pc.host.wait_ticks(20).checkpoint([&] { saved = vxtest::shows_text(pc.host, "Display screen saved!"); });
  pc.run_loop();
  EXPECT_TRUE(saved);
  EXPECT_EQ(pc.slot(5).cells[0], 0x0746);  // the slot's own 'F'
  EXPECT_EQ(pc.slot(5).cells[1], 0x0721);
  EXPECT_EQ(editor_state.screen_letter, 'F');
  EXPECT_EQ(editor_state.screen_changed, 0);
}

TEST(FileOps, OpenWithUnsavedChangesAnsweredNoLosesThemAndEscKeepsThem) {
  {
  // The braces end this PC before the second one is built, because both work on the same global
  // editor_state.
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.set_description(3, "Fourth");
  bool asked = false;
  file_menu(pc.host, "zz", "o");
  pc.host.wait_ticks(10).checkpoint([&] { asked = vxtest::shows_text(pc.host, "Save screen before opening?"); });
  // "n" gives up the changes and "d" with two Enters completes the open.
  pc.host.type("n").type("d").key(keys::kEnter).key(keys::kEnter);
  pc.run_loop();
  EXPECT_TRUE(asked);
  EXPECT_EQ(editor_state.edit_screen.cells[0], 0x0744);  // slot D's picture
  // The second "z" stood in this cell, so a blank here shows that the loaded picture replaced the
  // whole text.
  EXPECT_EQ(editor_state.edit_screen.cells[1], 0x0720);
  EXPECT_EQ(editor_state.screen_letter, 'D');
  EXPECT_EQ(editor_state.screen_changed, 0);
  }

  vxtest::EditorPc esc;
  esc.make_screens_file();
  file_menu(esc.host, "zz", "o");
  // Answering no does not yet discard anything. The picture is replaced when a slot has been read,
  // so Esc in the dialog still leaves "zz" and its changed flag.
  esc.host.type("n").key(keys::kEsc);
  esc.run_loop();
  EXPECT_EQ(editor_state.edit_screen.cells[0], 0x077A);
  EXPECT_EQ(editor_state.screen_changed, 1);
  EXPECT_EQ(editor_state.screen_letter, 0);
}

TEST(FileOps, NewAsksAboutChangesAndLeavesABlankPicture) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool asked = false;
  // Moves the colour away from 07h while the loop runs, otherwise the check that New resets it
  // would prove nothing.
  pc.host.checkpoint([] { vx::paint::text_colour = 0x4E; });
  file_menu(pc.host, "zz", "n");
  pc.host.wait_ticks(10).checkpoint([&] {
    asked = vxtest::shows_text(pc.host, "Display screen has been changed!") && vxtest::shows_text(pc.host, "Save screen?");
  });
  pc.host.type("n").wait_ticks(10);
  pc.run_loop();
  EXPECT_TRUE(asked);
  for (int i = 0; i < vx::kPictureCells; ++i) ASSERT_EQ(editor_state.edit_screen.cells[i], 0x0720) << i;
  EXPECT_EQ(editor_state.screen_changed, 0);
  EXPECT_EQ(vx::paint::text_colour, 0x07);
  // Cell 1991 is row 24, column 71 (24 * 80 + 71).
  EXPECT_EQ(pc.host.cell(1991), 0x07FE);  // the corner's sample in 07h
  EXPECT_EQ(pc.host.char_at(0, 0), ' ');
}

TEST(FileOps, SelectionDialogRingLettersAndClicks) {
  // Each case acts on a freshly opened dialog, which starts at A. The expected letter must appear
  // both in the header and as the highlighted entry.
  struct Case {
    const char* name;
    std::function<void(pc::HeadlessHost&)> keys;
    char letter;
  };
  const Case cases[] = {
      {"q jumps to Q", [](pc::HeadlessHost& h) { h.type("q"); }, 'Q'},
      {"Up from A is Z", [](pc::HeadlessHost& h) { h.key(keys::kUp); }, 'Z'},
      {"Down from M is N", [](pc::HeadlessHost& h) { h.type("m").key(keys::kDown); }, 'N'},
      {"Down from Z is A", [](pc::HeadlessHost& h) { h.type("z").key(keys::kDown); }, 'A'},
      {"Right keeps the row", [](pc::HeadlessHost& h) { h.type("c").key(keys::kRight); }, 'P'},
      {"a click on G's description", [](pc::HeadlessHost& h) { h.click(12, 20); }, 'G'},
      {"a click on T's letter", [](pc::HeadlessHost& h) { h.click(12, 41); }, 'T'},
      {"a click between the columns", [](pc::HeadlessHost& h) { h.click(12, 39); }, 'A'},
  };
  for (const Case& c : cases) {
    vxtest::EditorPc pc;
    pc.make_screens_file();
    std::string header;
    char marked = 0;
    pc.host.key(keys::kEsc).type("fo");
    c.keys(pc.host);
    pc.host.wait_ticks(20).checkpoint([&] {
      // The header has the letter at column 19 and the description from column 21.
      header = pc.host.text(4, 19, 1);
      for (int n = 0; n < 26; ++n) {
        // The list has 13 rows in two columns, A to M and N to Z. T is n = 19, so it is at row 6 +
        // 6 = 12, column 43; G, n = 6, shares that row at column 13.
        const int row = 6 + n % 13, column = n < 13 ? 13 : 43;
        // 5Fh is the selection colour. If no entry has it, marked stays 0 and the comparison
        // fails.
        if (pc.host.attr_at(row, column) == 0x5F) marked = static_cast<char>('A' + n);
      }
    });
    pc.run_loop();
    EXPECT_EQ(header, std::string(1, c.letter)) << c.name;
    EXPECT_EQ(marked, c.letter) << c.name;
  }
}

TEST(FileOps, DescriptionEditedThenCancelledStaysAndTheDialogStaysOpen) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.set_description(1, "Second");
  bool still_open = false;
  std::string header;
  // Esc here ends the description field alone, and "Other" must be dropped with it.
  pc.host.key(keys::kEsc).type("fo").type("b").key(keys::kEnter).type("Other").key(keys::kEsc);
  pc.host.wait_ticks(20).checkpoint([&] {
    still_open = vxtest::shows_text(pc.host, " Screen Selection ");
    header = pc.host.text(4, 21, 25);
  });
  // A second Esc is needed to leave the dialog itself.
  pc.host.key(keys::kEsc);
  pc.run_loop();
  EXPECT_TRUE(still_open);
  EXPECT_EQ(header, padded("Second"));
  // The length is given explicitly because the entry is compared as a fixed 25 characters. This
  // checks the directory in memory, which the edit must not have altered either.
  EXPECT_EQ(std::string(vx::screens_file_state.screen_directory.description[1], 25), padded("Second"));
  EXPECT_EQ(editor_state.screen_letter, 0);
}

TEST(FileOps, AClickOnEnterSelectAcceptsTheEditedDescription) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.host.type("q");
  file_menu(pc.host, "", "a");
  // The click lands on the dialog's <Enter=Select> label and has to act like Enter while the
  // description is still being edited.
  pc.host.type("e").key(keys::kEnter).type("Clicked").click(20, 40);
  pc.run_loop();
  EXPECT_EQ(pc.description(4), padded("Clicked"));
  EXPECT_EQ(pc.slot(4).cells[0], 0x0771);
  EXPECT_EQ(editor_state.screen_letter, 'E');
}

// ------------------------------------------------------------ failures

TEST(FileOps, FullDiskDuringSaveKeepsTheOldSlotAndTheChangedFlag) {
  // One way for the save to break: the nth call of op gets the fault. Together the rows cover the
  // copy, the slot's write, the flush, the rename and the creation of the temporary file.
  struct Fail {
    const char* name;
    pc::DosOp op;
    int nth;
    pc::Fault fault;
  };
  const Fail fails[] = {
      {"no space for the copy", pc::DosOp::write, 1, {ENOSPC, -1}},
      {"cut off part-way", pc::DosOp::write, 3, {ENOSPC, 100}},
      {"the slot's own write", pc::DosOp::write, 9, {EIO, -1}},
      {"the flush", pc::DosOp::commit, 1, {EIO, -1}},
      {"the rename", pc::DosOp::rename, 1, {EIO, -1}},
      {"no temporary file", pc::DosOp::create, 1, {ENOSPC, -1}},
  };
  for (const Fail& f : fails) {
    vxtest::EditorPc pc;
    pc.make_screens_file();
    // Set before the snapshot is taken, so "Old" belongs to the content that must survive.
    pc.set_description(6, "Old");
    const auto before = pc.plain();
    bool error = false;
    pc.host.key(keys::kEsc).type("fo").type("g").key(keys::kEnter).key(keys::kEnter).type("new");
    // The fault is armed when File is already open and just before "s", so starting the editor and
    // opening slot G are not hit by it.
    pc.host.key(keys::kEsc).type("f").checkpoint([&] { pc.host.fail_nth(f.op, f.nth, f.fault); });
    pc.host.type("s").wait_ticks(30).checkpoint([&] { error = vxtest::shows_text(pc.host, "Error saving display screen!"); });
    pc.run_loop();
    EXPECT_TRUE(error) << f.name;
    // Compares the whole file: a failed save must not leave a half-written slot, whichever step
    // broke.
    EXPECT_EQ(pc.plain(), before) << f.name;
    // The flag must stay set so that the user is still asked about the unsaved work.
    EXPECT_EQ(editor_state.screen_changed, 1) << f.name;
    EXPECT_EQ(editor_state.screen_letter, 'G') << f.name;
    EXPECT_FALSE(fs::exists(pc.dir() / "VIGILOX.$CR")) << f.name;
  }
}

TEST(FileOps, ReadOnlyFileOrFileSystemRefusesTheSave) {
  // A read-only file, and a read-only file system (the editor started from
  // a write-protected directory), where no temporary file can be made.
  for (const bool file_system : {false, true}) {
    vxtest::EditorPc pc;
    pc.make_screens_file();
    const auto before = pc.plain();
    bool error = false;
    file_menu(pc.host, "x", "a");
    // The obstacle is put up once the dialog is open, so what fails is the save and not the way to
    // it.
    pc.host.checkpoint([&] {
      if (file_system) {
        pc.host.fail_nth(pc::DosOp::create, 1, {EROFS, -1});
      } else {
        fs::permissions(pc.scr(), fs::perms::owner_write, fs::perm_options::remove);
      }
    });
    pc.host.type("b").key(keys::kEnter).type("Bee").key(keys::kEnter);
    bool named = false;
    pc.host.wait_ticks(30).checkpoint([&] {
      // Save As's message has no exclamation mark.
      error = vxtest::shows_text(pc.host, "Error saving display screen") && !vxtest::shows_text(pc.host, "Error saving display screen!");
      named = vxtest::shows_text(pc.host, "Write-protected disk");
    });
    pc.run_loop();
    EXPECT_TRUE(error) << file_system;
    // Only the failed create on a read-only file system shows the write-protected text; a file
    // without write permission gives the plain error.
    EXPECT_EQ(named, file_system);  // the error box names the critical error
    EXPECT_EQ(pc.plain(), before) << file_system;
    EXPECT_EQ(editor_state.screen_changed, 1) << file_system;
    EXPECT_EQ(editor_state.screen_letter, 'B') << file_system;  // Save As keeps the chosen letter
  }
}

TEST(FileOps, OpenOfAnUnreadableOrShortScreenKeepsThePicture) {
  // A file cut short behind slot D, kept after the size question: D is
  // read short, E not at all.
  for (const char letter : {'D', 'E'}) {
    vxtest::EditorPc pc;
    pc.make_screens_file();
    auto b = pc.plain();
    // The length becomes 13194. Slot D starts at 12194 and keeps 1000 of its 3848 bytes, while E
    // would start at 16042, past the end.
    b.resize(650 + 3 * 3848 + 1000);
    pc.write_plain(b);
    // Comes after write_plain, which would otherwise put back the directory copied into b earlier.
    pc.set_description(letter - 'A', "Cut");
    bool error = false;
    pc.host.type("keep");
    // "n" declines to save "keep"; the letter and two Enters then try to open the damaged slot.
    pc.host.key(keys::kEsc).type("fo").type("n").type(std::string(1, letter)).key(keys::kEnter).key(keys::kEnter);
    pc.host.wait_ticks(30).checkpoint([&] { error = vxtest::shows_text(pc.host, "Error reading display screen!"); });
    pc.run_loop();
    EXPECT_TRUE(error) << letter;
    EXPECT_EQ(editor_state.edit_screen.cells[0], 0x076B) << letter;  // 'k' of keep
    // Checking the last letter as well shows that the part of D that could be read did not reach
    // the picture.
    EXPECT_EQ(editor_state.edit_screen.cells[3], 0x0770) << letter;
    EXPECT_EQ(editor_state.screen_changed, 1) << letter;
    // A failed open must not adopt the slot's letter, or a later Save would write this picture
    // there without asking.
    EXPECT_EQ(editor_state.screen_letter, 0) << letter;
  }
}

TEST(FileOps, ScreensFileGoneWhileTheEditorRuns) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool reported = false;
  // Removes the file from within the script, after the loop has started with it in place.
  pc.host.checkpoint([&] { fs::remove(pc.scr()); });
  file_menu(pc.host, "x", "o");
  pc.host.type("n").wait_ticks(30).checkpoint([&] { reported = vxtest::shows_text(pc.host, "Display screens not found!"); });
  pc.run_loop();
  EXPECT_TRUE(reported);
  EXPECT_TRUE(pc.tone(600));
  // The answer "n" must not cost the user the picture when there is nothing to open.
  EXPECT_EQ(editor_state.screen_changed, 1);
  EXPECT_EQ(editor_state.edit_screen.cells[0], 0x0778);
}

}  // namespace
