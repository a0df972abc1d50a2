// The screens file on the headless PC, as the editor uses it: creation,
// the start-up check and single screens.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/programs.h"
#include "editor/screens_file_check.h"
#include "editor/state.h"
#include "records/screens_file.h"
#include "pc/headless/headless_host.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace {

namespace fs = std::filesystem;
using vxtest::kEditorPath;

// The lambdas installed as screens_file_free_bytes capture nothing and read this variable instead.
// It keeps its value from one test to the next, so a test that depends on it sets it first.
uint32_t free_space = 1000000;

struct EditorPc : vxtest::EditorPc {
  std::vector<uint8_t> bytes() const { return vxtest::EditorPc::bytes(scr()); }
  void write_bytes(const std::vector<uint8_t>& b) const {
    std::ofstream out(scr(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Runs `body` as the editor's main: the exit code (0 also when the code
  // ended the program), -1 when the script ran out.
  template <class F>
  int run(F body) {
    // The entry function passed to run_program has no captures, so it reaches the body through
    // this static. It points at the parameter, so it is valid only while run is active; each call
    // sets it again.
    static F* current;
    current = &body;
    return host.run_program(
        [](int, char**) {
          (*current)();
          return 0;
        },
        {kEditorPath});
  }
};

// Builds the expected file from constants rather than the program's own routines, so a wrong
// layout can't agree with itself. Bytes are stored complemented: the 650 bytes of FFh are a
// directory of zeros, 25 for each of 26 screens.
std::vector<uint8_t> new_file_bytes() {
  std::vector<uint8_t> b(650, 0xFF);
  for (int n = 0; n < 26; ++n) {
    // Complemented, these read FF FF 07 00 twice: two pairs of little-endian words, FFFFh and
    // 0007h.
    const uint8_t head[8] = {0x00, 0x00, 0xF8, 0xFF, 0x00, 0x00, 0xF8, 0xFF};
    b.insert(b.end(), head, head + 8);
    for (int i = 0; i < 1920; ++i) {
      // DFh and F8h are the complements of 20h and 07h, so each cell reads 0720h, a space in
      // colour 07h.
      b.push_back(0xDF);
      b.push_back(0xF8);
    }
  }
  // The size is 650 + 26 * (8 + 1920 * 2) = 100698 bytes.
  return b;
}

TEST(ScreensFile, NewFileIsAnEmptyDirectoryAndTwentySixBlankScreens) {
  EditorPc e;
  free_space = 1000000;
  int result = 0;
  e.host.run([&] {
    e.start();
    // Fills the directory in memory with a value creation would not leave, so the zeros checked
    // below must come from create_screens_file.
    std::memset(&vx::screens_file_state.screen_directory, 'x',
                sizeof vx::screens_file_state.screen_directory);
    // A picture with changes in a colour of its own: creation clears it as New does.
    vx::paint::editor_state.edit_screen.cells[5] = 0x4E41;
    vx::paint::editor_state.screen_changed = 1;
    vx::paint::editor_state.screen_letter = 'F';
    vx::paint::text_colour = 0x4E;
    result = vx::paint::create_screens_file();
  });
  EXPECT_EQ(result, 26);
  EXPECT_EQ(e.bytes(), new_file_bytes());
  EXPECT_EQ(vx::paint::editor_state.edit_screen.cells[5], 0x0720);
  EXPECT_EQ(vx::paint::editor_state.screen_changed, 0);
  EXPECT_EQ(vx::paint::editor_state.screen_letter, 0);
  EXPECT_EQ(vx::paint::text_colour, 0x07);
  EXPECT_EQ(e.host.cell(5), 0x0720);
  for (const auto& d : vx::screens_file_state.screen_directory.description) {
    for (char c : d) EXPECT_EQ(c, '\0');
  }
  EXPECT_FALSE(fs::exists(e.dir() / "VIGILOX.$CR"));
}

// The file takes 100698 bytes, so 100699 free is still refused and 100700 is the first amount
// accepted.
TEST(ScreensFile, FreeSpaceMustBeTwoBytesMoreThanTheFile) {
  const struct {
    uint32_t free;
    bool created;
  } cases[] = {{100699, false}, {100700, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free);
    EditorPc e;
    free_space = c.free;
    bool told = false;
    // create_screens_file returns 26 on success here, so a remaining -2 shows that the assignment
    // was never reached.
    int result = -2;
    e.host.wait_ticks(12).checkpoint([&] { told = vxtest::shows_text(e.host, "Need 100,698 free bytes"); });
    // Goes through run rather than host.run because the refused cases end the program inside the
    // body; the exit code is 0 either way.
    const int code = e.run([&] {
      e.start();
      vx::paint::editor_state.screens_file_free_bytes = [] { return free_space; };
      result = vx::paint::create_screens_file();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fs::exists(e.scr()), c.created);
    EXPECT_EQ(told, !c.created);
    EXPECT_EQ(e.tone(600), !c.created);
    // Refused: the editor ended at once, create never returned.
    EXPECT_EQ(result, c.created ? 26 : -2);
  }
}

TEST(ScreensFile, FreeSpaceQueryFailureAsksToRetry) {
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    EditorPc e;
    bool asked = false;
    uint32_t got = 0;
    // Only the first query fails, so answering "y" gets a real figure from the second one, while
    // "n" gives up with FFFFFFFFh.
    e.host.fail_nth(pc::DosOp::free_space, 1, pc::Fault{EIO});
    e.host.checkpoint([&] { asked = vxtest::shows_text(e.host, "Error reading disk drive!"); });
    e.host.type(answer);
    e.host.run([&] {
      e.start();
      got = vx::paint::free_disk_bytes();
    });
    EXPECT_TRUE(asked);
    if (answer[0] == 'n') {
      EXPECT_EQ(got, 0xFFFFFFFFu);
    } else {
      EXPECT_NE(got, 0xFFFFFFFFu);
      EXPECT_EQ(e.host.calls(pc::DosOp::free_space), 2);
    }
  }
}

// Only "y" creates the file here. Another key such as "x" counts as a refusal, and the check then
// returns -1.
TEST(ScreensFile, StartupCheckOfAMissingFile) {
  const struct {
    const char* answer;
    int result;
    bool created;
  } cases[] = {{"y", 0, true}, {"n", -1, false}, {"x", -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EditorPc e;
    free_space = 1000000;
    bool asked = false;
    int result = -2;
    e.host.wait_ticks(12).checkpoint([&] { asked = vxtest::shows_text(e.host, "Display screen file not found!"); });
    e.host.type(c.answer);
    e.host.run([&] {
      e.start();
      vx::paint::editor_state.screens_file_free_bytes = [] { return free_space; };
      result = vx::paint::check_screens_file();
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(e.tone(600));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(fs::exists(e.scr()), c.created);
    if (c.created) {
      EXPECT_EQ(e.bytes(), new_file_bytes());
    }
  }
}

// One byte too few or too many raises the question, and so does an empty file. Accepting replaces
// the file with one of the right size.
TEST(ScreensFile, StartupCheckOfTheFileSize) {
  const struct {
    size_t size;
    const char* answer;  // null: no question expected
    size_t size_after;
  } cases[] = {{100698, nullptr, 100698}, {100697, "n", 100697}, {100699, "n", 100699},
               {100697, "y", 100698},     {0, "Y", 100698}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EditorPc e;
    free_space = 1000000;
    // The content is no valid new file, yet 100698 bytes of it pass without a question: the check
    // goes by size alone.
    e.write_bytes(std::vector<uint8_t>(c.size, 0x5A));
    bool asked = false;
    int result = -2;
    e.host.checkpoint([&] { asked = vxtest::shows_text(e.host, "Display screen file size invalid!"); });
    if (c.answer) e.host.type(c.answer);
    e.host.run([&] {
      e.start();
      vx::paint::editor_state.screens_file_free_bytes = [] { return free_space; };
      result = vx::paint::check_screens_file();
    });
    // Refusing to replace a file of the wrong size still returns 0, unlike refusing to create a
    // missing one, which returns -1.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(asked, c.answer != nullptr);
    EXPECT_EQ(e.bytes().size(), c.size_after);
    EXPECT_FALSE(e.tone(600));
  }
}

TEST(ScreensFile, FailedCreationLeavesTheOldFile) {
  const struct {
    pc::DosOp op;
    int nth;
    pc::Fault fault;
  } cases[] = {{pc::DosOp::create, 1, {EACCES}},
               {pc::DosOp::write, 1, {ENOSPC}},
               {pc::DosOp::write, 9, {0, 100}},
               {pc::DosOp::rename, 1, {EIO}}};
  for (const auto& c : cases) {
    // Packs the operation and its count into one number for the failure message, such as op * 100
    // + 9 for the ninth write.
    SCOPED_TRACE(static_cast<int>(c.op) * 100 + c.nth);
    EditorPc e;
    free_space = 1000000;
    // One byte short of 100698, so the check asks and the typed "y" starts the creation that is
    // made to fail.
    const std::vector<uint8_t> old(100697, 0x33);
    e.write_bytes(old);
    bool reported = false;
    int result = -2;
    e.host.type("y");
    e.host.wait_ticks(14).checkpoint([&] { reported = vxtest::shows_text(e.host, "Error creating display screen file!"); });
    e.host.run([&] {
      e.start();
      vx::paint::editor_state.screens_file_free_bytes = [] { return free_space; };
      // Armed after e.start(), so no operation during start-up can use up the fault.
      e.host.fail_nth(c.op, c.nth, c.fault);
      result = vx::paint::check_screens_file();
    });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(reported);
    // Even a failing rename must leave the old content whole, so creation may not touch the
    // existing file before its last step.
    EXPECT_EQ(e.bytes(), old);
    EXPECT_FALSE(fs::exists(e.dir() / "VIGILOX.$CR"));
  }
}

TEST(ScreensFile, ScreensAreAddressedByLetter) {
  EditorPc e;
  free_space = 1000000;
  vx::ScreenRecord saved, back;
  e.host.run([&] {
    e.start();
    vx::paint::editor_state.screens_file_free_bytes = [] { return free_space; };
    // A failed ASSERT here leaves only the lambda; the checks after host.run still execute.
    ASSERT_EQ(vx::paint::create_screens_file(), 26);
    vx::new_screen_record(saved);
    saved.header = {1912, 0x1E, 82, 0x4F};  // time in the last 8 cells of the picture
    // Cells run from 1700h to 17FFh and repeat every 256, so a picture stored or read a few cells
    // off would not match.
    for (int i = 0; i < vx::kPictureCells; ++i) saved.cells[i] = static_cast<uint16_t>(0x1700 + i % 256);
    vx::ScreenDirectory directory{};
    std::memcpy(directory.description[2], "Third screen             ", 25);
    EXPECT_EQ(vx::save_screen('C' - 'A', directory, saved), 3848);
    EXPECT_EQ(directory.description[2][0], 'T');  // handed back plain
    EXPECT_EQ(saved.header.time_pos, 1912);
    EXPECT_EQ(vx::read_screen(2, back), 3848);
    // Valid screen numbers are 0 to 25; 26 is the first past the end and is refused for both
    // saving and reading.
    EXPECT_EQ(vx::save_screen(26, directory, saved), -1);
    EXPECT_EQ(vx::read_screen(26, back), -1);
  });
  const auto b = e.bytes();
  ASSERT_EQ(b.size(), vx::kScreensFileSize);
  // Screen C has index 2, so its record starts at 650 + 2 * 3848 = 8346.
  std::vector<uint8_t> plain(b.begin() + 8346, b.begin() + 8346 + 3848);
  for (auto& x : plain) x = static_cast<uint8_t>(~x);
  EXPECT_EQ(std::memcmp(plain.data(), &saved, sizeof saved), 0);
  EXPECT_EQ(plain[0], 0x78);  // 1912 = 0778h
  EXPECT_EQ(plain[1], 0x07);
  EXPECT_EQ(std::memcmp(&back, &saved, sizeof saved), 0);
  // Descriptions are 25 bytes each, so the third begins at offset 50.
  EXPECT_EQ(static_cast<uint8_t>(~b[50]), 'T');
  // The neighbours are untouched new screens.
  const auto fresh = new_file_bytes();
  // Compares screens A and B, then D to Z. The directory is left out because saving changed it.
  EXPECT_TRUE(std::equal(b.begin() + 650, b.begin() + 8346, fresh.begin() + 650));
  EXPECT_TRUE(std::equal(b.begin() + 8346 + 3848, b.end(), fresh.begin() + 8346 + 3848));
}

TEST(ScreensFile, ShortAndMissingFilesRead) {
  EditorPc e;
  // Holds the directory, all of screen A and the first 100 bytes of screen B.
  std::vector<uint8_t> shortfile(650 + 3848 + 100, 0xFF);
  e.write_bytes(shortfile);
  e.host.run([&] {
    e.start();
    vx::ScreenRecord r;
    vx::ScreenDirectory d;
    EXPECT_EQ(vx::read_screen(0, r), 3848);
    EXPECT_EQ(vx::read_screen(1, r), 100);
    // A screen wholly past the end of the file reads 0 bytes; -1 is kept for a file that can't be
    // opened or a bad number.
    EXPECT_EQ(vx::read_screen(25, r), 0);
    EXPECT_EQ(vx::read_screen_directory(d), 650);
    // Removed while the program is running: the reads that follow must look for the file again to
    // report -1.
    fs::remove(e.scr());
    EXPECT_EQ(vx::read_screen(0, r), -1);
    EXPECT_EQ(vx::read_screen_directory(d), -1);
  });
}

}  // namespace
