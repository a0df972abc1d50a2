// The old-version search over a drive, and the removal of old files.
#include "installer/old_versions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/installer_fixture.h"

namespace {

using vxtest::InstallerPc;
namespace keys = pc::keys;
namespace fs = std::filesystem;

constexpr const char* kOffer = "a old version of VIGILOX?";
constexpr const char* kLetter = "Please enter drive letter to search:";

// No caller makes the directories above the file first, so this relies on InstallerPc::write to
// create missing parents.
void put(const fs::path& file) { InstallerPc::write(file, "old"); }

// The answers must be queued on `pc` before this call, since the whole dialogue runs inside
// pc.run. The result is copied out of the shared installer_state; a search that takes no match is
// expected to leave it at C:\VIGILOX\.
std::string search(InstallerPc& pc) {
  pc.run([] { vx::install::offer_old_version_search(); });
  return vx::install::installer_state.target_path;
}

TEST(OldVersions, FindsTheGuardAndTakesItsDirectory) {
  InstallerPc pc;
  put(pc.host.drive_c() / "OLD" / "UTIL" / "VIGILOX.EXE");
  put(pc.host.drive_c() / "OLD" / "README");
  pc.say(kOffer, "y")
      .say(kLetter, "c")
      .on("Match Found!", vxtest::typed("y"), [&] {
        EXPECT_TRUE(vxtest::shows_text(pc.host, "C:\\OLD\\UTIL\\VIGILOX.EXE"));
        EXPECT_TRUE(vxtest::shows_text(pc.host, "Do you wish to use this path?"));
      })
      .on(" Search completed! ");
  // Accepting a match keeps its directory with the trailing backslash and drops the file name.
  EXPECT_EQ(search(pc), "C:\\OLD\\UTIL\\");
}

// A directory with a long host name has a DOS short name with a `~`: the
// box shows it as it is.
TEST(OldVersions, ShortNamesShowTheirTilde) {
  InstallerPc pc;
  put(pc.host.drive_c() / "Old Programs" / "VIGILOX.EXE");
  std::string shown;
  // The screen is saved while the box is up, because the short name to look for is known only
  // after the search has returned.
  pc.say(kOffer, "y").say(kLetter, "c").on("Match Found!", vxtest::typed("y"), [&] { shown = vxtest::screen_text(pc.host); });
  pc.on(" Search completed! ");
  const std::string target = search(pc);
  // Without a tilde in the target the comparison below would pass without testing anything, so
  // this has to hold first.
  ASSERT_NE(target.find('~'), std::string::npos) << target;
  EXPECT_NE(shown.find(" " + target + "VIGILOX.EXE "), std::string::npos) << shown;
}

TEST(OldVersions, DecliningEveryMatchWalksTheWholeDrive) {
  InstallerPc pc;
  put(pc.host.drive_c() / "VIGILOX.EXE");
  put(pc.host.drive_c() / "A" / "VIGILOX.EXE");
  put(pc.host.drive_c() / "A" / "DEEP" / "VIGILOX.EXE");
  put(pc.host.drive_c() / "B" / "VIGILOX.EXE");
  // The letter prompt is met twice in the script: first with no keys, only to see the empty field
  // with its underscore, then with the letter typed.
  pc.say(kOffer, "y")
      .on(kLetter, {}, [&] { EXPECT_TRUE(vxtest::shows_text(pc.host, "Please enter drive letter to search: _ ")); })
      .say(kLetter, "C");
  // Each directory before its subdirectories, in directory order.
  for (const char* dir : {"C:\\VIGILOX.EXE", "C:\\A\\VIGILOX.EXE", "C:\\A\\DEEP\\VIGILOX.EXE", "C:\\B\\VIGILOX.EXE"}) {
    // Four refusals are queued in the order the walk must offer them: A\DEEP comes before B, so a
    // branch is finished before its neighbour starts. The blanks around each name make the whole
    // path match, not just its end.
    pc.on(std::string(" ") + dir + " ", vxtest::typed("n"));
  }
  pc.on(" Search completed! ");
  EXPECT_EQ(search(pc), "C:\\VIGILOX\\");
  // An answer left in the queue would mean that an expected match was never offered.
  EXPECT_TRUE(pc.answers.empty());
}

TEST(OldVersions, InvalidDriveLetterAsksAgain) {
  InstallerPc pc;
  // With D present, "d" is accepted in lower case, while "q" (a letter without a drive) and "1"
  // (no letter at all) both lead back to the prompt.
  pc.add_drive('D', pc.root / "drive_d");
  pc.say(kOffer, "y")
      .say(kLetter, "q")
      .on(" Invalid Drive! ")
      .say(kLetter, "1")
      .on(" Invalid Drive! ")
      .say(kLetter, "d")
      .on(" Search completed! ");
  EXPECT_EQ(search(pc), "C:\\VIGILOX\\");
}

// A drive that fails while it is read: the walk stops and says why.
TEST(OldVersions, CriticalErrorEndsTheSearch) {
  InstallerPc pc;
  put(pc.host.drive_c() / "OLD" / "VIGILOX.EXE");
  // The very first find_first fails, so the guard stored on the drive must not be offered although
  // it is there.
  pc.host.fail_nth(pc::DosOp::find_first, 1, pc::Fault{EIO});
  pc.say(kOffer, "y").say(kLetter, "c").on(" Search failed! ", {}, [&] { EXPECT_FALSE(vxtest::shows_text(pc.host, "Match Found!")); });
  EXPECT_EQ(search(pc), "C:\\VIGILOX\\");
  EXPECT_GE(vx::error_state.last_disk_error, 0);
}

TEST(OldVersions, NoSearchWithoutYes) {
  InstallerPc pc;
  // This file would be found if a search ran, so the unchanged target shows that Enter alone does
  // not count as yes.
  put(pc.host.drive_c() / "OLD" / "VIGILOX.EXE");
  pc.on(kOffer, {keys::kEnter});
  pc.host.set_idle_limit(18 * 3);
  EXPECT_EQ(search(pc), "C:\\VIGILOX\\");
}

// A tree 40 levels deep and links that loop or leave the drive: the walk
// goes no deeper than 32 levels, never into a link, and ends.
TEST(OldVersions, DeepTreesAndLinksAreBounded) {
  InstallerPc pc;
  fs::path dir = pc.host.drive_c();
  // Every level is named D and holds the next. The guard lies at level 3, within the limit of 32,
  // and again at level 40, beyond it, so just the first may be offered.
  for (int level = 1; level <= 40; ++level) {
    dir /= "D";
    if (level == 3) put(dir / "VIGILOX.EXE");
  }
  put(dir / "VIGILOX.EXE");
  // LOOP leads back to the drive's own root, ROOT to the host's root, and OUT to a directory that
  // does hold a VIGILOX.EXE; following OUT would therefore show as an extra match.
  fs::create_directory_symlink(pc.host.drive_c(), pc.host.drive_c() / "LOOP");
  fs::create_directory_symlink("/", pc.host.drive_c() / "ROOT");
  const fs::path outside = pc.root / "outside";
  put(outside / "VIGILOX.EXE");
  fs::create_directory_symlink(outside, pc.host.drive_c() / "OUT");
  pc.say(kOffer, "y").say(kLetter, "c").say("C:\\D\\D\\D\\VIGILOX.EXE", "n").on(" Search completed! ");
  EXPECT_EQ(search(pc), "C:\\VIGILOX\\");
  // The four are the offer, the letter prompt, the one match at level 3 and the completion
  // message.
  EXPECT_EQ(pc.seen.size(), 4u);  // no other match was offered
}

TEST(OldVersions, DeleteOldFiles) {
  struct Case {
    const char* name;
    std::vector<const char*> present;
    const char* summary;
  } cases[] = {
      {"a new, empty target", {}, "No old Vigilox files found to delete!"},
      {"an old target", {"VIGILOX.EXE", "VIGILOX.003"}, "Old Vigilox files deleted!"},
      {"every old name", {"VIGILOX.EXE", "VXPAINT.EXE", "VIGILOX.SCR", "README", "README.REG", "VIGILOX.001",
                          "VIGILOX.002", "VIGILOX.003", "VIGILOX.004"},
       "Old Vigilox files deleted!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerPc pc;
    const fs::path target = pc.host.drive_c() / "VIGILOX";
    fs::create_directories(target);
    for (const char* name : c.present) put(target / name);
    // This name is not among the old files. It must survive in every case, and in the first one it
    // must not keep the installer from reporting that nothing was found.
    put(target / "MINE.TXT");
    pc.on("Delete these files if any exists?", vxtest::typed("y"), [&] {
        EXPECT_TRUE(vxtest::shows_text(pc.host, "Old Vigilox files are not compatible with"));
        EXPECT_TRUE(vxtest::shows_text(pc.host, " C:\\VIGILOX\\ "));
      })
        .on(c.summary);
    // Starting at -1 makes sure that the 0 checked below was set by the call.
    int result = -1;
    pc.run([&] { result = vx::install::delete_old_files(); });
    EXPECT_EQ(result, 0);
    for (const char* name : c.present) EXPECT_FALSE(fs::exists(target / name)) << name;
    EXPECT_TRUE(fs::exists(target / "MINE.TXT"));
  }
}

// A guard still locked in the target holds its running copy (the lock of a
// live owner): a whole installation there deletes the old files but leaves
// that VIGILOX.002 as it was. Without the lock (a crashed guard) it goes.
TEST(OldVersions, RunningCopyOfALiveGuardStays) {
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "a live guard" : "a crashed guard");
    InstallerPc pc;
    const fs::path target = pc.host.drive_c() / "VIGILOX";
    put(target / "VIGILOX.EXE");
    InstallerPc::write(target / "VIGILOX.002", std::string(332, 'r'));
    // The file is opened in both cases, so the lock is the only difference between them. A flock
    // lock belongs to this open file, so it also conflicts with another open of the same file
    // within this process; the descriptor has to stay open until the checks are done.
    const int guard = ::open((target / "VIGILOX.002").c_str(), O_RDWR);
    ASSERT_GE(guard, 0);
    if (live) {
      ASSERT_EQ(::flock(guard, LOCK_EX), 0);
    }
    pc.on("Do you wish to install Vigilox now?", {keys::kEnter})
        .say(kOffer, "n")
        .on("Target Drive/Path:", {keys::kEnter})
        .say("Delete these files if any exists?", "y")
        .on("Old Vigilox files deleted!")
        .say("Do you want to update the AUTOEXEC.BAT", "n")
        .on("Vigilox installation completed!", {keys::kEnter});
    EXPECT_EQ(pc.run_installer(), 0);
    EXPECT_EQ(fs::exists(target / "VIGILOX.002"), live);
    if (live) {
      EXPECT_EQ(InstallerPc::read(target / "VIGILOX.002"), std::string(332, 'r'));
    }
    EXPECT_EQ(InstallerPc::read(target / "VIGILOX.EXE"), InstallerPc::read(pc.drive('A') / "VIGILOX.EXE"));
    ::close(guard);
  }
}

TEST(OldVersions, DeleteFailing) {
  InstallerPc pc;
  const fs::path target = pc.host.drive_c() / "VIGILOX";
  put(target / "VIGILOX.EXE");
  pc.host.fail_nth(pc::DosOp::delete_file, 1, pc::Fault{EACCES});
  pc.say("Delete these files if any exists?", "y")
      .on("Disk error deleteing file")
      .say("Try again to delete file?", "n");
  // Starting at 0 makes the -1 below the result of the call: refusing the retry ends the step as a
  // failure and leaves the file in place.
  int result = 0;
  pc.run([&] { result = vx::install::delete_old_files(); });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(fs::exists(target / "VIGILOX.EXE"));
}

TEST(OldVersions, DeleteDeclined) {
  int result = 0;
  InstallerPc declined;
  put(declined.host.drive_c() / "VIGILOX" / "VIGILOX.EXE");
  declined.say("Delete these files if any exists?", "n");
  declined.run([&] { result = vx::install::delete_old_files(); });
  // Declining gives the same -1 as a failed deletion, so the result alone does not tell the two
  // apart.
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(fs::exists(declined.host.drive_c() / "VIGILOX" / "VIGILOX.EXE"));
}

}  // namespace
