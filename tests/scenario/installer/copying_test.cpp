// The copy step: the size check against the file table, the progress
// lines, the questions, a target drive that fills up, Esc between files.
#include "installer/copying.h"

#include <cerrno>
#include <filesystem>

#include "installer/file_table.h"
#include "support/installer_fixture.h"

namespace {

using vxtest::InstallerPc;
namespace keys = pc::keys;
namespace fs = std::filesystem;

// Runs the installer's copy step on a simulated PC and checks what it returns, what it draws and
// which files end up on drive C. A test first builds a CopyPc, whose constructor creates the
// target directory, then changes the files on drive A or injects a DOS fault, and queues answers
// to the expected questions. All of that must be in place before copy() starts the step. The last
// two tests call copy_file and find_file_size directly. Result 0 means the step went on, -1 that
// the user aborted after errors.
struct CopyPc : InstallerPc {
  CopyPc() { fs::create_directories(target()); }
  fs::path target() const { return host.drive_c() / "VIGILOX"; }
  int copy() {
    // Neither result of the step, so it survives when the program ends inside copy_files and the
    // assignment below never runs.
    int result = 99;
    run([&] {
      // The trailing backslash matters: file names are joined straight onto this path, as the
      // expected progress lines show.
      std::strcpy(vx::install::installer_state.target_path, "C:\\VIGILOX\\");
      result = vx::install::copy_files();
    });
    return result;
  }
  // File i of the table has its progress line on row 14 + i, so the seven files use rows 14 to 20.
  std::string line(int i) { return host.text(14 + i, 2, 76); }
};

int table_size() {
  // Counts up to the entry whose size is the end mark, which is not counted itself.
  int n = 0;
  while (vx::install::file_table[n].expected_size != vx::install::kTableEnd) ++n;
  return n;
}

TEST(Copying, TableHoldsTheSevenFilesInOrder) {
  const char* names[] = {"VIGILOX.EXE", "VXPAINT.EXE", "VIGILOX.SCR", "VIGILOX.001",
                         "VIGILOX.DOC", "VIGILOX.INV", "README"};
  // ASSERT stops the test here, because the loop below would read past the end of a shorter table.
  ASSERT_EQ(table_size(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(vx::install::file_table[i].name, names[i]);
}

TEST(Copying, AllFilesPresentGiveSevenDoneLines) {
  CopyPc pc;
  std::vector<std::string> lines;
  pc.host.set_idle_limit(18 * 3);
  EXPECT_EQ(pc.copy(), 0);
  for (int i = 0; i < 7; ++i) {
    const std::string name = vx::install::file_table[i].name;
    const std::string expected = "   Done: A:\\" + name + " -> C:\\VIGILOX\\" + name;
    // The whole 76-column row is compared, so text left over from the copying would show. For
    // VIGILOX.EXE the line has 49 characters and 27 blanks must follow.
    EXPECT_EQ(pc.line(i), expected + std::string(76 - expected.size(), ' '));
    EXPECT_EQ(InstallerPc::read(pc.target() / name), InstallerPc::read(pc.drive('A') / name));
  }
  EXPECT_TRUE(pc.seen.empty());  // no question
}

TEST(Copying, MissingFileRetryRefused) {
  CopyPc pc;
  fs::remove(pc.drive('A') / "README");
  pc.on(" File not found! ", vxtest::typed("n"), [&] { EXPECT_TRUE(vxtest::shows_text(pc.host, "A:\\README")); })
      .on("There were errors in copying Vigilox files!", vxtest::typed("n"), [&] {
        EXPECT_EQ(pc.line(6).substr(0, 18), "Missing: A:\\README");
        EXPECT_TRUE(vxtest::shows_text(pc.host, "Abort installation?"));
      });
  // No to the abort question lets the step return 0 although one file is missing.
  EXPECT_EQ(pc.copy(), 0);
  EXPECT_FALSE(fs::exists(pc.target() / "README"));
  EXPECT_TRUE(fs::exists(pc.target() / "VIGILOX.INV"));
}

TEST(Copying, MissingFileFoundOnRetry) {
  CopyPc pc;
  // Kept before the file is removed, so that the callback can put the same contents back.
  const std::string readme = InstallerPc::read(pc.drive('A') / "README");
  fs::remove(pc.drive('A') / "README");
  // The callback runs while the box is open, before the y takes effect, so the retry finds the
  // file again.
  pc.on(" File not found! ", vxtest::typed("y"), [&] { InstallerPc::write(pc.drive('A') / "README", readme); });
  EXPECT_EQ(pc.copy(), 0);
  EXPECT_EQ(InstallerPc::read(pc.target() / "README"), readme);
  EXPECT_EQ(pc.line(6).substr(0, 9), "   Done: ");
}

TEST(Copying, SizeMismatch) {
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    CopyPc pc;
    // One extra byte is enough to make the length differ from the file table.
    const std::string longer = InstallerPc::read(pc.drive('A') / "VIGILOX.DOC") + "x";
    InstallerPc::write(pc.drive('A') / "VIGILOX.DOC", longer);
    pc.on("File size don't match!", vxtest::typed(answer), [&] {
        EXPECT_TRUE(vxtest::shows_text(pc.host, "A:\\VIGILOX.DOC"));
        EXPECT_TRUE(vxtest::shows_text(pc.host, "File may be corrupt"));
        EXPECT_TRUE(vxtest::shows_text(pc.host, "Copy this file anyway?"));
      })
        .on("There were errors in copying Vigilox files!", vxtest::typed("y"));
    // The mismatch counts as an error either way: Yes to the last question aborts.
    EXPECT_EQ(pc.copy(), -1);
    // Yes copies the file at its wrong length and reports it as done; No leaves no target file and
    // marks the line as skipped.
    if (answer[0] == 'y') {
      EXPECT_EQ(InstallerPc::read(pc.target() / "VIGILOX.DOC"), longer);
      EXPECT_EQ(pc.line(4).substr(0, 9), "   Done: ");
    } else {
      EXPECT_FALSE(fs::exists(pc.target() / "VIGILOX.DOC"));
      EXPECT_EQ(pc.line(4).substr(0, 23), "Skipped: A:\\VIGILOX.DOC");
    }
  }
}

TEST(Copying, EscBetweenFilesAsksBeforeTheNextFile) {
  CopyPc pc;
  // VIGILOX.SCR is the third file, so Esc arrives while its progress line is showing.
  pc.on("A:\\VIGILOX.SCR -> ", {keys::kEsc})
      .on("Abort Installation?", vxtest::typed("n"), [&] {
        // The file being copied when Esc came is done; the next has not started.
        int done = 0;
        while (done < 7 && pc.line(done).substr(0, 9) == "   Done: ") ++done;
        // Three finished lines are the least possible, as the third file must complete. Fewer than
        // seven proves that the question came before the end.
        EXPECT_GE(done, 3);
        EXPECT_LT(done, 7);
        EXPECT_EQ(pc.line(done), std::string(76, ' '));
      });
  EXPECT_EQ(pc.copy(), 0);
  EXPECT_EQ(pc.line(6).substr(0, 9), "   Done: ");
}

TEST(Copying, EscAndYesEndsTheProgram) {
  CopyPc pc;
  pc.on("A:\\VIGILOX.SCR -> ", {keys::kEsc}).say("Abort Installation?", "y");
  EXPECT_EQ(pc.copy(), 99);  // the program ended inside the step
  EXPECT_FALSE(fs::exists(pc.target() / "README"));
}

// A target drive that fills up, or a write that goes short: the copy fails,
// the user is asked, and the line says so.
TEST(Copying, TargetDriveFillsUp) {
  struct Case {
    const char* name;
    pc::Fault fault;
  } cases[] = {{"no space", pc::Fault{ENOSPC}}, {"short write", pc::Fault{0, 100}}};
  // The second case carries no error code, so the copy has to notice the short count itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPc pc;
    pc.host.fail_nth(pc::DosOp::write, 1, c.fault);
    pc.on("Error writing target file!")
        .say("Try to copy this file again?", "n")
        .on("There were errors in copying Vigilox files!", vxtest::typed("n"),
            [&] { EXPECT_EQ(pc.line(0).substr(0, 9), "  Error: "); });
    EXPECT_EQ(pc.copy(), 0);
    EXPECT_EQ(pc.line(1).substr(0, 9), "   Done: ");
  }
}

TEST(Copying, RetriedCopySucceeds) {
  CopyPc pc;
  // The fault hits one write, so the second attempt meets a working drive.
  pc.host.fail_nth(pc::DosOp::write, 1, pc::Fault{ENOSPC});
  pc.on("Error writing target file!").say("Try to copy this file again?", "y");
  EXPECT_EQ(pc.copy(), 0);
  EXPECT_EQ(pc.line(0).substr(0, 9), "   Done: ");
  // Comparing the full contents shows that the retry leaves nothing behind from the failed
  // attempt.
  EXPECT_EQ(InstallerPc::read(pc.target() / "VIGILOX.EXE"), InstallerPc::read(pc.drive('A') / "VIGILOX.EXE"));
}

TEST(Copying, CopyKeepsDateAndTime) {
  CopyPc pc;
  const fs::path source = pc.drive('A') / "README";
  // A thousand days back, so a copy stamped with the current time could not pass the two-second
  // tolerance below.
  const auto stamp = fs::last_write_time(source) - std::chrono::hours(24 * 1000);
  fs::last_write_time(source, stamp);
  int result = -1;
  pc.run([&] { result = vx::install::copy_file("A:\\README", "C:\\VIGILOX\\README"); });
  EXPECT_EQ(result, 0);
  EXPECT_LT(std::chrono::abs(fs::last_write_time(pc.target() / "README") - stamp), std::chrono::seconds(2));
}

TEST(Copying, FindFileSize) {
  CopyPc pc;
  uint32_t size = 7;
  int found = -1, missing = -1;
  pc.run([&] {
    found = vx::install::find_file_size("A:\\VIGILOX.001", &size);
    // Preset to a nonzero value, so the 0 expected after a failed lookup must have been written by
    // the call.
    uint32_t none = 7;
    missing = vx::install::find_file_size("A:\\NOTHERE", &none);
    EXPECT_EQ(none, 0u);
  });
  EXPECT_EQ(found, 0);
  EXPECT_EQ(size, 332u);
  EXPECT_NE(missing, 0);
}

}  // namespace
