// The Paths step: the target path's checks, the directories created level
// by level, and input that could reach outside the chosen drive.
#include "installer/paths.h"

#include <filesystem>
#include <vector>

#include "support/installer_fixture.h"

namespace {

using vxtest::InstallerPc;
namespace keys = pc::keys;
namespace fs = std::filesystem;

// After a refused target the questions come round again; `leave` at the
// target (Esc) ends the step. enter_paths' result.
int leave_after_refusal(InstallerPc& pc, std::vector<uint16_t> leave = {keys::kEsc}) {
  pc.say("a old version of VIGILOX?", "n").on("Target Drive/Path:", leave);
  int result = 0;
  pc.run([&] { result = vx::install::enter_paths(); });
  return result;
}

// Types `target` into the field; after `shown`, Esc leaves the step.
int reject(InstallerPc& pc, const std::string& target, const std::string& shown) {
  pc.say("a old version of VIGILOX?", "n").on("Target Drive/Path:", vxtest::new_target(target)).on(shown);
  return leave_after_refusal(pc, {keys::kEnd, keys::kEsc});
}

TEST(Paths, RejectedTargets) {
  struct Case {
    const char* target;
    const char* message;
  } cases[] = {
      {"C:\\VIGILOX", "Please do not specify a file name!"},
      {"C:\\VIGILOX\\A.TXT", "Please do not specify a file name!"},
      {"C:\\VIGILOX\\.TXT", "Please do not specify a file ext!"},
      {"C:\\LONGDIRNAME\\", "The directory path is invalid!"},
      {"C:\\DIR.ABCD\\", "The directory path is invalid!"},
      {"VIGILOX\\", "Please specify a drive!"},
      {"Q:\\X\\", "Drive specified is invalid!"},
      {"1:\\X\\", "Drive specified is invalid!"},
      {"A:\\NEW\\", "Source and Target drives"},
      {"a:\\new\\", "Source and Target drives"},
      // Names that would leave the level they name, or none at all.
      {"C:\\..\\", "The directory path is invalid!"},
      {"C:\\.\\", "The directory path is invalid!"},
      {"C:\\A\\\\B\\", "The directory path is invalid!"},
      {"C:\\A*\\", "The directory path is invalid!"},
      {"C:\\A?B\\", "The directory path is invalid!"},
      {"C:\\A.B.C\\", "The directory path is invalid!"},
      {"C:VIGILOX\\", "The directory path is invalid!"},
      {"C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\X\\",
       "The directory path is invalid!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    InstallerPc pc;
    EXPECT_EQ(reject(pc, c.target, c.message), -1);
    EXPECT_EQ(pc.seen[2], c.message);
    // Rejected in capitals, left in the field as typed.
    std::string capitals = c.target;
    for (char& ch : capitals) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(std::string(vx::install::installer_state.target_path), capitals);
    // Nothing was made anywhere.
    EXPECT_TRUE(fs::is_empty(pc.host.drive_c()));
  }
}

TEST(Paths, AcceptedTargets) {
  struct Case {
    const char* typed;
    const char* question;  // null: no level is missing
    const char* target;
    const char* made;  // on the host, in drive C
  } cases[] = {
      {"C:\\DIR.ABC\\", "C:\\DIR.ABC\\", "C:\\DIR.ABC\\", "DIR.ABC"},
      {"c:\\new\\", "C:\\NEW\\", "C:\\NEW\\", "NEW"},
      {"C:\\", nullptr, "C:\\", nullptr},
      {"C:\\A-1_$\\", "C:\\A-1_$\\", "C:\\A-1_$\\", "A-1_$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    InstallerPc pc;
    pc.say("a old version of VIGILOX?", "n").on("Target Drive/Path:", vxtest::new_target(c.typed));
    if (c.question) {
      pc.on("Directory Not Found!", vxtest::typed("y"), [&] {
        EXPECT_TRUE(vxtest::shows_text(pc.host, c.question));
        EXPECT_TRUE(vxtest::shows_text(pc.host, "Creat?"));
      });
    }
    int result = -1;
    pc.run([&] { result = vx::install::enter_paths(); });
    EXPECT_GE(result, 0);
    EXPECT_EQ(std::string(vx::install::installer_state.target_path), c.target);
    if (c.made) {
      EXPECT_TRUE(fs::is_directory(pc.host.drive_c() / c.made));
    }
  }
}

TEST(Paths, TwoMissingLevelsAreCreatedInTurn) {
  InstallerPc pc;
  pc.add_drive('D', pc.root / "drive_d");
  pc.say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", vxtest::new_target("D:\\NEW\\SUB\\"))
      .on("Directory Not Found!", vxtest::typed("y"), [&] { EXPECT_TRUE(vxtest::shows_text(pc.host, " D:\\NEW\\ ")); })
      .on("D:\\NEW\\SUB\\", vxtest::typed("Y"), [&] { EXPECT_TRUE(vxtest::shows_text(pc.host, "Directory Not Found!")); });
  int result = -1;
  pc.run([&] { result = vx::install::enter_paths(); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::is_directory(pc.drive('D') / "NEW" / "SUB"));
}

TEST(Paths, RefusedCreationGivesTwoMessages) {
  InstallerPc pc;
  pc.add_drive('D', pc.root / "drive_d");
  pc.say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", vxtest::new_target("D:\\NEW\\SUB\\"))
      .say("Directory Not Found!", "y")
      .say("D:\\NEW\\SUB\\", "n")
      .on("Path creation aborted!")
      .on("Path not found!");
  EXPECT_EQ(leave_after_refusal(pc), -1);
  // The level made before the refusal stays.
  EXPECT_TRUE(fs::is_directory(pc.drive('D') / "NEW"));
  EXPECT_FALSE(fs::exists(pc.drive('D') / "NEW" / "SUB"));
}

TEST(Paths, FailedCreationIsReported) {
  InstallerPc pc;
  pc.host.fail_nth(pc::DosOp::make_directory, 1, pc::Fault{EACCES});
  pc.say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", {keys::kEnter})
      .say("Directory Not Found!", "y")
      .on("Error creating directory!", {}, [&] { EXPECT_FALSE(vxtest::shows_text(pc.host, "Unknown error")); })
      .on("Path not found!");
  EXPECT_EQ(leave_after_refusal(pc), -1);
}

// A level that is a link on the host is not a directory of the drive: the
// installer never writes through it.
TEST(Paths, LinkedLevelIsRefused) {
  InstallerPc pc;
  const fs::path outside = pc.root / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, pc.host.drive_c() / "LINK");
  pc.say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", vxtest::new_target("C:\\LINK\\SUB\\"))
      .on("The directory path is invalid!")
      .on("Path not found!");
  EXPECT_EQ(leave_after_refusal(pc), -1);
  EXPECT_TRUE(fs::is_empty(outside));
}

// A drive whose link points nowhere: the directory test fails with a
// critical error.
TEST(Paths, DriveLinkToNowhere) {
  InstallerPc pc;
  pc.link_drive('D', pc.root / "missing");
  pc.say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", vxtest::new_target("D:\\NEW\\"))
      .on("Disk Error!")
      .on("Path not found!");
  EXPECT_EQ(leave_after_refusal(pc), -1);
  EXPECT_FALSE(fs::exists(pc.root / "missing"));
}

// A long paste into the field: the text stays inside its buffer and is
// refused as a path.
TEST(Paths, LongPasteIntoTheField) {
  InstallerPc pc;
  std::vector<uint16_t> paste = vxtest::typed("C:\\");
  for (int i = 0; i < 20000; ++i) paste.push_back(pc::keys::for_char(static_cast<uint8_t>('A' + i % 26)));
  paste.push_back(keys::kEnter);
  pc.say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", paste)
      .on("Please do not specify a file name!");
  EXPECT_EQ(leave_after_refusal(pc), -1);
  EXPECT_EQ(std::string(vx::install::installer_state.target_path).size(),
            static_cast<size_t>(vx::install::kPathSize - 1));
  EXPECT_TRUE(fs::is_empty(pc.host.drive_c()));
}

TEST(Paths, ToCapitalsStopsAtNulOrMaximum) {
  char text[] = "ab\0cd";
  EXPECT_EQ(vx::install::to_capitals(text, 10), 2);
  EXPECT_EQ(std::string(text, 5), std::string("AB\0cd", 5));
  char two[] = "abcd";
  EXPECT_EQ(vx::install::to_capitals(two, 2), 2);
  EXPECT_STREQ(two, "ABcd");
}

}  // namespace
