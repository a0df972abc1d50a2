// The AUTOEXEC.BAT step: the new line at the top, the backup, the removal of
// lines naming the product, long and odd files, a failed rewrite.
#include "installer/autoexec.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include "support/installer_fixture.h"

namespace {

using vxtest::InstallerPc;
namespace fs = std::filesystem;

// The line starts with the target path that update() sets, closing backslash included. It is 29
// bytes long with its line end.
constexpr const char* kNewLine = "C:\\VIGILOX\\VIGILOX.EXE LOCK\r\n";
constexpr const char* kUpdate = "Do you want to update the AUTOEXEC.BAT";

struct BatchPc : InstallerPc {
  fs::path batch() const { return host.drive_c() / "AUTOEXEC.BAT"; }
  fs::path backup() const { return host.drive_c() / "AUTOEXEC.BAC"; }
  int update() {
    // 99 stands until update_autoexec returns, so the tests that expect exactly 0, -1 or 29 fail
    // if the run ends before that.
    int result = 99;
    run([&] {
      std::strcpy(vx::install::installer_state.target_path, "C:\\VIGILOX\\");
      result = vx::install::update_autoexec();
    });
    return result;
  }
};

TEST(Autoexec, DeclinedLeavesEverything) {
  BatchPc pc;
  InstallerPc::write(pc.batch(), "ECHO OFF\r\n");
  pc.say(kUpdate, "n");
  // 0 means that the user declined; a failure gives -1.
  EXPECT_EQ(pc.update(), 0);
  EXPECT_EQ(InstallerPc::read(pc.batch()), "ECHO OFF\r\n");
  EXPECT_FALSE(fs::exists(pc.backup()));
}

TEST(Autoexec, MissingFileIsCreatedWithTheLineAlone) {
  BatchPc pc;
  pc.say(kUpdate, "y");
  // With no old content the result is the length of the new line, 29. There is nothing to back up
  // either.
  EXPECT_EQ(pc.update(), static_cast<int>(std::strlen(kNewLine)));
  EXPECT_EQ(InstallerPc::read(pc.batch()), kNewLine);
  EXPECT_FALSE(fs::exists(pc.backup()));
}

// Each case: the old file, the lines offered for removal with the answer,
// and the new file behind the guard's line.
TEST(Autoexec, ProductLines) {
  struct Offer {
    // The line as the screen shows it, in capitals even where the file has small letters. A
    // leading tab marks a line that begins behind a tab in the file.
    const char* line;
    const char* answer;
  };
  struct Case {
    const char* name;
    std::string old_file;
    std::vector<Offer> offers;
    // What follows the new line. Kept text comes back in capitals, and a removed line takes its
    // own line end and the empty lines behind it along, but not the tab or line end in front of
    // it.
    std::string rest;
  } cases[] = {
      {"an old line removed", "ECHO OFF\r\nC:\\OLD\\VIGILOX.EXE LOCK\r\n",
       {{"C:\\OLD\\VIGILOX.EXE LOCK", "y"}}, "ECHO OFF\r\n"},
      {"No keeps the line", "ECHO OFF\r\nC:\\OLD\\VIGILOX.EXE LOCK\r\n",
       {{"C:\\OLD\\VIGILOX.EXE LOCK", "n"}}, "ECHO OFF\r\nC:\\OLD\\VIGILOX.EXE LOCK\r\n"},
      {"two adjacent lines, the first removed", "C:\\A\\VIGILOX.EXE\r\nC:\\B\\VIGILOX.EXE\r\nECHO\r\n",
       {{"C:\\A\\VIGILOX.EXE", "y"}, {"C:\\B\\VIGILOX.EXE", "n"}}, "C:\\B\\VIGILOX.EXE\r\nECHO\r\n"},
      {"the first line of the file", "vigilox lock\r\npath c:\\dos\r\n", {{"VIGILOX LOCK", "y"}},
       "PATH C:\\DOS\r\n"},
      {"lower case written back in capitals", "path c:\\dos\r\nset temp=c:\\tmp\r\n", {},
       "PATH C:\\DOS\r\nSET TEMP=C:\\TMP\r\n"},
      {"two empty lines go with a removed line", "ECHO\r\nC:\\VIGILOX.EXE\r\n\r\n\r\nREM END\r\n",
       {{"C:\\VIGILOX.EXE", "y"}}, "ECHO\r\nREM END\r\n"},
      {"a tab ends a line", "SET X=1\tVIGILOX\r\nECHO\r\n", {{"\tVIGILOX", "y"}}, "SET X=1\tECHO\r\n"},
      {"a line end first in the file", "\r\nC:\\V\\VIGILOX.EXE\r\n", {{"C:\\V\\VIGILOX.EXE", "y"}}, "\r\n"},
      {"an empty file", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchPc pc;
    InstallerPc::write(pc.batch(), c.old_file);
    // The file is made 30 days old, so that a backup stamped with the current time could not pass
    // for one that kept the date.
    const auto stamp = fs::last_write_time(pc.batch()) - std::chrono::hours(24 * 30);
    fs::last_write_time(pc.batch(), stamp);
    pc.say(kUpdate, "y");
    for (const Offer& o : c.offers) {
      // The check runs during pc.update(), when the question is on the screen, so it takes its own
      // copy of the offer.
      pc.on("Found this line in the AUTOEXEC.BAT file!", vxtest::typed(o.answer), [&pc, o] {
        // The line alone, as far as a character below 32 (the tab).
        std::string line = o.line;
        if (line[0] == '\t') line = line.substr(1);
        // The blanks on both sides show that the line stands alone, with nothing of its neighbours
        // attached.
        EXPECT_TRUE(vxtest::shows_text(pc.host, " " + line + " ")) << line;
        EXPECT_TRUE(vxtest::shows_text(pc.host, "Remove this line?"));
      });
      // The confirmation is expected only after a yes; a kept line goes straight on to the next
      // question.
      if (o.answer[0] == 'y') pc.on("Line removed!");
    }
    pc.on("AUTOEXEC.BAT file has been updated!");
    EXPECT_GE(pc.update(), 0);
    EXPECT_EQ(InstallerPc::read(pc.batch()), kNewLine + c.rest);
    // The backup is the old file, with its date.
    EXPECT_EQ(InstallerPc::read(pc.backup()), c.old_file);
    // DOS keeps file times in steps of two seconds, so the backup's time may be off by less than
    // that.
    EXPECT_LT(std::chrono::abs(fs::last_write_time(pc.backup()) - stamp), std::chrono::seconds(2));
  }
}

// Only the first 60,000 bytes are read and edited; the rest is carried over
// as it stands, so nothing is lost.
TEST(Autoexec, LongFileKeepsItsRest) {
  BatchPc pc;
  std::string old_file = "C:\\OLD\\VIGILOX.EXE LOCK\r\n";
  // Numbered lines differ from each other, so a piece that is lost, doubled or moved at the 60,000
  // byte border shows up.
  for (int i = 0; old_file.size() < 70000; ++i) old_file += "rem line " + std::to_string(i) + "\r\n";
  InstallerPc::write(pc.batch(), old_file);
  pc.say(kUpdate, "y")
      .on("C:\\OLD\\VIGILOX.EXE LOCK", vxtest::typed("y"))
      .on("Line removed!")
      .on("AUTOEXEC.BAT file has been updated!");
  EXPECT_GE(pc.update(), 0);
  // The removed first line is 25 bytes with its line end. Bytes 25 to 59,999 return in capitals,
  // while those from 60,000 on keep their small letters.
  std::string head = old_file.substr(25, 60000 - 25);
  for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(InstallerPc::read(pc.batch()), kNewLine + head + old_file.substr(60000));
  EXPECT_EQ(InstallerPc::read(pc.backup()), old_file);
}

TEST(Autoexec, BinaryContent) {
  BatchPc pc;
  // The fixed seed gives the same bytes in every run. Zeros and other control characters can be
  // among them.
  std::mt19937 random(7);
  std::string old_file(5000, '\0');
  for (char& ch : old_file) ch = static_cast<char>(random() & 0xFF);
  InstallerPc::write(pc.batch(), old_file);
  pc.say(kUpdate, "y").on("AUTOEXEC.BAT file has been updated!");
  EXPECT_GE(pc.update(), 0);
  const std::string now = InstallerPc::read(pc.batch());
  // Only the length is compared, 29 + 5000 bytes, because letters among the random bytes are
  // changed to capitals. A byte dropped or a file cut at a control character would show here.
  EXPECT_EQ(now.size(), std::strlen(kNewLine) + old_file.size());
  EXPECT_EQ(now.substr(0, std::strlen(kNewLine)), kNewLine);
}

// A write that fails while the new file is written leaves the old one whole.
TEST(Autoexec, FailedRewriteKeepsTheOldFile) {
  // The rewrite fails once before any of the new file is written and once with the guard's line
  // already in it.
  for (int nth : {2, 3}) {
    SCOPED_TRACE(nth);
    BatchPc pc;
    const std::string old_file = "ECHO OFF\r\nPATH C:\\DOS\r\n";
    InstallerPc::write(pc.batch(), old_file);
    // Write 1 is the backup's; 2 the guard's line, 3 the old content.
    pc.host.fail_nth(pc::DosOp::write, nth, pc::Fault{ENOSPC});
    pc.say(kUpdate, "y").on("Error writing AUTOEXEC.BAT file!");
    EXPECT_EQ(pc.update(), -1);
    EXPECT_EQ(InstallerPc::read(pc.batch()), old_file);
    EXPECT_EQ(InstallerPc::read(pc.backup()), old_file);
    // The failed rewrite must not leave a file ending in .$$$ on the drive.
    for (const auto& entry : fs::directory_iterator(pc.host.drive_c())) {
      EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
  }
}

TEST(Autoexec, BackupFailureLeavesTheFileAlone) {
  BatchPc pc;
  InstallerPc::write(pc.batch(), "ECHO OFF\r\n");
  // The first file created is the backup. Once both offers to try again are declined, the update
  // stops with -1 before it touches AUTOEXEC.BAT, so no line is changed without a backup.
  pc.host.fail_nth(pc::DosOp::create, 1, pc::Fault{EACCES});
  pc.say(kUpdate, "y")
      .on("Error creating target file!")
      .say("Retry to creat target file?", "n")
      .say("Try to copy this file again?", "n");
  EXPECT_EQ(pc.update(), -1);
  EXPECT_EQ(InstallerPc::read(pc.batch()), "ECHO OFF\r\n");
}

}  // namespace
