// The editor's start-up and end: the access token, the title box, the
// screens file check, the exit hook's question, and the recovery file
// written when the terminal goes away.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/state.h"
#include "pc/keymap.h"
#include "programs/vxpaint/startup.h"
#include "support/editor_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace keys = pc::keys;
using vx::paint::editor_state;
using vx::paint::kAccessToken;

// Runs the whole editor through run_editor, from the access check to its end, and looks at the
// screen, the files and the end code. The code is 0 when the program ends by itself and -1 when
// the run is cut off, by the end of the script or a lost terminal. Most scripts therefore wait out
// the title box before they press a key. The recovery tests start the editor more than once on one
// shared directory, so that a file left by one run is found by the next. This wait is longer than
// the box stays, which leaves time for the editor's first display.
constexpr int kAfterTitle = 70;  // the title box stays 54 ticks

TEST(EditorStartup, AccessToken) {
  // The cases are cut from the constant itself. A match needs its full length and letter case, but
  // text after it is ignored.
  const std::string token = kAccessToken;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool runs;
  };
  const Case cases[] = {
      {"no argument", {}, false},
      {"24 characters of it", {token.substr(0, 24)}, false},
      {"one character off", {token.substr(0, 24) + "Y"}, false},
      {"other letter case", {"vigilox_7.3_mara_holloway"}, false},
      {"the token", {token}, true},
      {"the token and more", {token + "_and_more"}, true},
  };
  for (const Case& c : cases) {
    vxtest::EditorPc pc;
    bool denied = false, title = false, status = false;
    // Ten ticks in, either the refusal or the title box is up; the status line can be seen only
    // after the second wait.
    pc.host.wait_ticks(10).checkpoint([&] {
      denied = vxtest::shows_text(pc.host, "*** Access Denied ***");
      title = vxtest::shows_text(pc.host, "Version 1.0");
    });
    pc.host.wait_ticks(kAfterTitle).checkpoint([&] { status = vxtest::shows_text(pc.host, "Vigilox Screen Editor 1.0"); });
    // Made for accepted starts alone, so that a refused start can be seen to create no file.
    if (c.runs) pc.make_screens_file();
    const int rc = pc.run_editor(c.args);
    EXPECT_EQ(denied, !c.runs) << c.name;
    EXPECT_EQ(title, c.runs) << c.name;
    EXPECT_EQ(status, c.runs) << c.name;
    EXPECT_EQ(rc, c.runs ? -1 : 0) << c.name;  // a refused start ends with code 0
    EXPECT_EQ(pc.tone(600), !c.runs) << c.name;
    EXPECT_EQ(fs::exists(pc.scr()), c.runs) << c.name << ": nothing is touched";
  }
}

TEST(EditorStartup, MissingScreensFileAnsweredNoEnds) {
  vxtest::EditorPc pc;
  bool asked = false, ends = false;
  // No screens file was made, so the question must appear as soon as the title box has gone.
  pc.host.wait_ticks(kAfterTitle).checkpoint([&] { asked = vxtest::shows_text(pc.host, "Display screen file not found!"); });
  pc.host.type("n").wait_ticks(30).checkpoint([&] {
    ends = vxtest::shows_text(pc.host, "Can not continue without display screen file!");
  });
  EXPECT_EQ(pc.run_editor(), 0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(ends);
  EXPECT_FALSE(fs::exists(pc.scr()));
}

TEST(EditorStartup, WrongSizeAnsweredNoGoesOnWithTheFile) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  auto b = pc.plain();
  // One byte short is enough to make the size invalid.
  b.pop_back();
  pc.write_plain(b);
  bool asked = false, runs = false;
  pc.host.wait_ticks(kAfterTitle).checkpoint([&] { asked = vxtest::shows_text(pc.host, "Display screen file size invalid!"); });
  pc.host.type("n").wait_ticks(10).checkpoint([&] { runs = vxtest::shows_text(pc.host, "<Esc=Menu> <F1=Key List>"); });
  // -1 means that the editor was still running when the script ended, so "n" did not end the
  // program.
  EXPECT_EQ(pc.run_editor(), -1);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(runs);
  // Going on must not repair or extend the file.
  EXPECT_EQ(pc.bytes(pc.scr()).size(), vx::kScreensFileSize - 1);
}

TEST(EditorStartup, ExitFromTheMenuAsksAboutChangesThroughTheExitHook) {
  // No: the program ends, nothing is written. Yes on an untitled picture:
  // Save As, then the end.
  for (const bool save : {false, true}) {
    vxtest::EditorPc pc;
    pc.make_screens_file();
    const auto before = pc.plain();
    bool asked = false;
    pc.host.wait_ticks(kAfterTitle).type("zz").key(keys::kEsc).type("f").type("x");
    pc.host.wait_ticks(10).checkpoint([&] { asked = vxtest::shows_text(pc.host, "Save screen befor exiting?"); });
    if (save) {
      // The picture has no letter yet, so "y" leads to the slot dialog, which needs a slot and a
      // description before the program can end.
      pc.host.type("y").wait_ticks(10).type("b").key(keys::kEnter).type("Bee").key(keys::kEnter);
    } else {
      pc.host.type("n");
    }
    EXPECT_EQ(pc.run_editor(), 0) << save << pc.host.stop_reason();
    EXPECT_TRUE(asked) << save;
    if (save) {
      EXPECT_EQ(pc.slot(1).cells[0], 0x077A);
      EXPECT_EQ(pc.description(1), "Bee" + std::string(22, ' '));
    } else {
      // Compared with the copy taken before the run, so declining must leave the whole file
      // untouched.
      EXPECT_EQ(pc.plain(), before);
    }
    EXPECT_EQ(pc.host.row_text(0), std::string(80, ' '));  // the screen cleared at the end
  }
}

TEST(EditorStartup, ExitWithoutChangesAsksNothing) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.host.wait_ticks(kAfterTitle).key(keys::kEsc).type("f").type("x");
  // A question would find no key in the script, and the run would then give -1 instead of 0.
  EXPECT_EQ(pc.run_editor(), 0);
  EXPECT_TRUE(pc.host.script_done());
}

// ------------------------------------------------------------ recovery

// A drive C that outlives one PC, for a second start of the editor.
struct SharedDrive {
  fs::path root;
  SharedDrive() {
    std::string pattern = (fs::temp_directory_path() / "vxrecover.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    root = ::mkdtemp(pattern.data());
  }
  ~SharedDrive() {
    std::error_code ec;
    // The error_code form does not throw on a file system error, which would be fatal in a
    // destructor.
    fs::remove_all(root, ec);
  }
  pc::HeadlessHost::Options options() const {
    pc::HeadlessHost::Options o;
    o.drive_c = root.string();
    return o;
  }
  fs::path sav() const { return root / "VIGILOX" / "VXPAINT.SAV"; }
};

// Starts the editor, types `text` and loses the terminal.
void lose_terminal(const SharedDrive& drive, const std::string& text) {
  vxtest::EditorPc pc(drive.options());
  pc.make_screens_file();
  pc.host.wait_ticks(kAfterTitle).type(text).hang_up();
  // The lost terminal stops the program from outside, so there is no end code of its own.
  EXPECT_EQ(pc.run_editor(), -1);
  EXPECT_EQ(pc.host.stop_reason(), "hang-up");
}

TEST(EditorRecovery, ALostTerminalLeavesTheChangedPicture) {
  SharedDrive drive;
  lose_terminal(drive, "lost");
  ASSERT_TRUE(fs::exists(drive.sav()));
  // The file is exactly one screen record, the header fields included, and holds no directory.
  EXPECT_EQ(fs::file_size(drive.sav()), sizeof(vx::ScreenRecord));
  // The unsaved picture must be readable and writable by its owner alone. The mask leaves just the
  // permission bits to compare.
  EXPECT_EQ(fs::status(drive.sav()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A second start on the same drive finds the screens file of the first, so none is made here.
  vxtest::EditorPc pc(drive.options());
  bool offered = false;
  pc.host.wait_ticks(kAfterTitle).checkpoint([&] { offered = vxtest::shows_text(pc.host, "Recover the unsaved screen?"); });
  pc.host.type("y").wait_ticks(10);
  EXPECT_EQ(pc.run_editor(), -1);
  EXPECT_TRUE(offered);
  EXPECT_EQ(editor_state.edit_screen.cells[0], 0x076C);
  EXPECT_EQ(editor_state.edit_screen.cells[3], 0x0774);
  EXPECT_EQ(pc.host.char_at(0, 3), 't');
  // The recovered picture is in no slot yet, so it must count as changed and untitled.
  EXPECT_EQ(editor_state.screen_changed, 1);
  EXPECT_EQ(editor_state.screen_letter, 0);
  // Once taken over, the file has to go, or the next start would offer the same picture again.
  EXPECT_FALSE(fs::exists(drive.sav()));
}

TEST(EditorRecovery, NoRemovesTheFileAndEscKeepsItForNextTime) {
  SharedDrive drive;
  lose_terminal(drive, "gone");
  // Esc must come first: it keeps the file, which gives the second round something to refuse. With
  // "n" first the file would be gone.
  for (const uint16_t answer : {keys::kEsc, keys::for_char('n')}) {
    vxtest::EditorPc pc(drive.options());
    pc.host.wait_ticks(kAfterTitle).key(answer).wait_ticks(10);
    pc.run_editor();
    EXPECT_EQ(editor_state.edit_screen.cells[0], 0x0720);
    EXPECT_EQ(editor_state.screen_changed, 0);
    EXPECT_EQ(fs::exists(drive.sav()), answer == keys::kEsc);
  }
}

TEST(EditorRecovery, NothingIsWrittenWithoutChanges) {
  SharedDrive drive;
  {
    vxtest::EditorPc pc(drive.options());
    pc.make_screens_file();
    // Moving the cursor is not a change, so the hang-up has nothing to rescue.
    pc.host.wait_ticks(kAfterTitle).key(keys::kDown).hang_up();
    EXPECT_EQ(pc.run_editor(), -1);
  }
  EXPECT_FALSE(fs::exists(drive.sav()));
  // A picture saved before the terminal went away is not changed either.
  {
    vxtest::EditorPc pc(drive.options());
    pc.host.wait_ticks(kAfterTitle).type("x").key(keys::kEsc).type("fa").type("c");
    // The hang-up comes after the save has finished and its message has gone, when the changed
    // flag is clear again.
    pc.host.key(keys::kEnter).type("Saved").key(keys::kEnter).wait_ticks(80).hang_up();
    EXPECT_EQ(pc.run_editor(), -1);
    // Shows that the save really reached slot C, so the missing recovery file is not due to a
    // script that went astray.
    EXPECT_EQ(pc.slot(2).cells[0], 0x0778);
  }
  EXPECT_FALSE(fs::exists(drive.sav()));
}

}  // namespace
