// The install flow as a whole: the first question, the abort question, the
// free-space rule, the screen and its colours.
#include "installer/flow.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "support/installer_fixture.h"
#include "support/screen_picture.h"

namespace {

using vxtest::InstallerPc;
namespace keys = pc::keys;
namespace fs = std::filesystem;

// Drives the whole installer from its first question to its exit and checks the screen, the copied
// files and the free-space rule. A test queues steps with on and say, which wait for a text,
// optionally run checks while it is showing, and then send keys; run_installer then plays them in
// order. A finished install and an abort both return 0, so the tests tell them apart by what is on
// drive C. The directory check here suits runs that stop before the target is created.
bool nothing_installed(InstallerPc& pc) { return !fs::exists(pc.host.drive_c() / "VIGILOX"); }

TEST(InstallFlow, InstallsEverythingToTheDefaultTarget) {
  InstallerPc pc;
  // The source files carry a date of their own, which the copies keep.
  const auto stamp = fs::last_write_time(pc.drive('A') / "README") - std::chrono::hours(24 * 400);
  // All sources get one date 400 days back, so a copy that took the current time would fail the
  // check at the end.
  for (const auto& entry : fs::directory_iterator(pc.drive('A'))) fs::last_write_time(entry.path(), stamp);
  vxtest::plain_answers_to_copy(pc);
  pc.say("Do you want to update the AUTOEXEC.BAT", "y")
      .on("Vigilox installation completed!", {keys::kEnter}, [&] {
        EXPECT_EQ(pc.host.row_text(24).substr(0, 6), "Done! ");
        for (int i = 0; i < 7; ++i) {
          EXPECT_EQ(pc.host.text(14 + i, 2, 9), "   Done: ") << "line " << i;
        }
        // Column 11 follows the 9-character label that starts at column 2. The 40 characters are
        // 14 for the source path, 4 for the arrow and 22 for the target path.
        EXPECT_EQ(pc.host.text(14, 11, 40), "A:\\VIGILOX.EXE -> C:\\VIGILOX\\VIGILOX.EXE");
      });
  EXPECT_EQ(pc.run_installer(), 0);
  for (const vx::install::FileEntry* e = vx::install::file_table; e->expected_size != vx::install::kTableEnd; ++e) {
    SCOPED_TRACE(e->name);
    const fs::path copied = pc.host.drive_c() / "VIGILOX" / e->name;
    // ASSERT, because reading the time of a file that does not exist would throw.
    ASSERT_TRUE(fs::exists(copied));
    EXPECT_EQ(InstallerPc::read(copied), InstallerPc::read(pc.drive('A') / e->name));
    // DOS dates count in 2-second steps.
    const auto difference = fs::last_write_time(copied) - fs::last_write_time(pc.drive('A') / e->name);
    EXPECT_LT(std::chrono::abs(difference), std::chrono::seconds(2));
  }
  EXPECT_EQ(InstallerPc::read(pc.host.drive_c() / "AUTOEXEC.BAT"), "C:\\VIGILOX\\VIGILOX.EXE LOCK\r\n");
  // The exit clears the screen in 07h.
  EXPECT_EQ(pc.host.cell(0), 0x0720);
  // Cells 0 and 1999 are the first and last of the 25 by 80 screen. The high byte 07h is the
  // colour, the low byte 20h a blank.
  EXPECT_EQ(pc.host.cell(1999), 0x0720);
}

TEST(InstallFlow, DrawsItsScreenAndBoxes) {
  InstallerPc pc;
  pc.on("Do you wish to install Vigilox now?", {keys::kEnter}, [&] {
      EXPECT_EQ(pc.host.row_text(0), std::string(31, ' ') + "Vigilox 2.0 Install" + std::string(30, ' '));
      // In a text attribute the high digit is the background and the low digit the foreground, so
      // 4Fh is bright white on red.
      EXPECT_EQ(pc.host.attr_at(0, 0), 0x4F);
      EXPECT_EQ(pc.host.char_at(1, 0), 0xB1);
      EXPECT_EQ(pc.host.attr_at(23, 79), 0x1B);
      EXPECT_EQ(pc.host.attr_at(24, 0), 0x70);
      // Lines are centred on column 40: 33 characters start at 40 - 16 = 24, and the 35 of the
      // question at 40 - 17 = 23.
      EXPECT_EQ(pc.host.text(10, 24, 33), "Vigilox v2.0 Installation Program");
      EXPECT_EQ(pc.host.text(12, 23, 35), "Do you wish to install Vigilox now?");
      EXPECT_EQ(pc.host.attr_at(10, 24), 0x1F);
    })
      .on("a old version of VIGILOX?", {keys::kEsc})
      .say("Abort Installation?", "n")
      .say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", {keys::kEsc}, [&] {
        EXPECT_EQ(pc.host.text(23, 1, 9), "Esc=Abort");
        EXPECT_EQ(pc.host.attr_at(23, 1), 0x1B);
        EXPECT_EQ(pc.host.text(24, 0, 44), "Enter complete target path. exp. C:\\VIGILOX\\");
        EXPECT_TRUE(vxtest::screen_shows(pc.host, 5, 7, R"(
┌───────────────────────────── Paths ────────────────────────────┐
│  Source Drive/Path:                                            │
│  A:\                                                           │
│  Target Drive/Path:                                            │
│  C:\VIGILOX\                                                   │
└────────────────────────────────────────────────────────────────┘)"));
        EXPECT_EQ(pc.host.attr_at(7, 10), 0x1F);  // the source path
        // Both ends of the field are checked, columns 10 and 69, because its colour must cover all
        // 60 cells and not just the 11 characters of the default path.
        EXPECT_EQ(pc.host.attr_at(9, 10), 0x0F);  // the target field
        EXPECT_EQ(pc.host.attr_at(9, 69), 0x0F);
        EXPECT_EQ(pc.host.text(13, 34, 12), " Copy Files ");
        EXPECT_EQ(pc.host.attr_at(14, 2), 0x1F);
      })
      .on("Target Drive/Path:", {keys::kEsc})
      .on("Abort Installation?", {}, [&] {
        // This step sends no keys; it checks the box and leaves it open for the next step to
        // answer.
        EXPECT_TRUE(vxtest::screen_shows(pc.host, 11, 27, R"(
┌───────────────────────┐
│  Abort Installation?  │
│    < Yes >  < No >    │
└───────────────────────┘)"));
        EXPECT_EQ(pc.host.attr_at(12, 30), 0x4F);
        // The frame is at column 27 and the Yes button starts at 32, which puts its Y at 34. The e
        // beside it has the plain box colour.
        EXPECT_EQ(pc.host.attr_at(13, 34), 0x4E);  // the hot letter Y
        EXPECT_EQ(pc.host.attr_at(13, 35), 0x4F);
      })
      .say("Abort Installation?", "y");
  EXPECT_EQ(pc.run_installer(), 0);
  EXPECT_TRUE(nothing_installed(pc));
}

TEST(InstallFlow, MonochromeUsesItsOwnColours) {
  InstallerPc pc(vxtest::options(0x07));
  // Here the title and the dialog are 70h, dark on light. The abort box checked further down is
  // still 4Fh in this mode.
  pc.on("Do you wish to install Vigilox now?", {keys::kEsc}, [&] {
      EXPECT_EQ(pc.host.attr_at(0, 0), 0x70);    // title bar
      EXPECT_EQ(pc.host.attr_at(1, 0), 0x07);    // background
      EXPECT_EQ(pc.host.attr_at(10, 24), 0x70);  // dialog
    })
      .on("Abort Installation?", {keys::kEnter}, [&] { EXPECT_EQ(pc.host.attr_at(12, 30), 0x4F); })
      .say("Abort Installation?", "Y");
  EXPECT_EQ(pc.run_installer(), 0);
}

// The first question: how each answer goes on.
TEST(InstallFlow, FirstQuestionAnswers) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::vector<uint16_t>>> steps;
    bool goes_on;  // reaches the old-version question
  } cases[] = {
      {"n ends at once", {{"install Vigilox now?", vxtest::typed("n")}}, false},
      {"N ends at once", {{"install Vigilox now?", vxtest::typed("N")}}, false},
      {"Enter goes on", {{"install Vigilox now?", {keys::kEnter}}}, true},
      {"x goes on", {{"install Vigilox now?", vxtest::typed("x")}}, true},
      {"Esc, No: asked again",
       {{"install Vigilox now?", {keys::kEsc}}, {"Abort Installation?", vxtest::typed("n")},
        {"install Vigilox now?", vxtest::typed("n")}},
       false},
      {"Esc, Yes ends", {{"install Vigilox now?", {keys::kEsc}}, {"Abort Installation?", vxtest::typed("y")}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh PC for each case, so no files, queued steps or screen contents carry over.
    InstallerPc pc;
    for (const auto& [shown, keys] : c.steps) pc.on(shown, keys);
    // The cases that go on need a way out: Esc at the old-version question, then Yes to abort. The
    // others must end without meeting that question.
    if (c.goes_on) pc.on("a old version of VIGILOX?", {keys::kEsc}).say("Abort Installation?", "y");
    EXPECT_EQ(pc.run_installer(), 0);
    EXPECT_EQ(pc.host.cell(0), 0x0720);  // the screen is restored
    EXPECT_TRUE(nothing_installed(pc));
  }
}

TEST(InstallFlow, AbortQuestionIgnoresOtherKeysAndTakesClicks) {
  InstallerPc pc;
  // Esc, Enter and q are not answers to the abort question, so the box must still be there for the
  // step that follows them.
  pc.on("install Vigilox now?", {keys::kEsc})
      .on("Abort Installation?", {keys::kEsc, keys::kEnter, pc::keys::for_char('q')})
      .on("Abort Installation?", {}, [&] { EXPECT_TRUE(vxtest::shows_text(pc.host, "Abort Installation?")); });
  pc.host.set_idle_limit(18 * 5);
  // Still open after the other keys; a click on No, then on Yes of the next one.
  pc.on("Abort Installation?", {}, [&] { pc.host.wait_ticks(4).click(13, 42); })
      .on("install Vigilox now?", {keys::kEsc})
      .on("Abort Installation?", {}, [&] { pc.host.wait_ticks(4).click(13, 33); });
  EXPECT_EQ(pc.run_installer(), 0);
  EXPECT_TRUE(nothing_installed(pc));
}

// The free-space rule, with the figures the drive reports: the files'
// total is asked for (more than 226,000 bytes here), and a drive with less
// is refused before anything is copied.
TEST(InstallFlow, FreeSpaceLimit) {
  const uint32_t needed = vx::install::space_needed();
  // Guarantees that both the 225,999 and the 226,000 byte cases are short of the real total.
  ASSERT_GT(needed, vx::install::kSpaceNeeded);
  constexpr uint32_t kCluster = 64u * 512;
  // The division rounds down. A total of 1,300,000 bytes gives 39 clusters of 32,768, or 1,277,952
  // bytes, which is too little; 40 clusters give 1,310,720. The short case relies on the total not
  // being an exact multiple of the cluster size.
  const auto clusters = static_cast<uint16_t>(needed / kCluster);  // just short
  struct Case {
    const char* name;
    // The free space is the product of the three figures: 9 * 25,111 * 1 is 225,999. The large
    // drive comes to 2,147,450,880 bytes, which needs 32-bit arithmetic.
    uint16_t per_cluster, per_sector, clusters;
    bool enough;
  } cases[] = {
      {"225,999 bytes", 9, 25111, 1, false},
      {"226,000 bytes", 1, 2000, 113, false},
      {"one cluster short of the files' total", 64, 512, clusters, false},
      {"the files' total, rounded up to a cluster", 64, 512, static_cast<uint16_t>(clusters + 1), true},
      {"a large drive", 64, 512, 65535, true},
  };
  char message[48];
  // The total is split into groups of three digits, the lower two padded with zeros: 1,005,020
  // comes from 1, 5 and 20.
  std::snprintf(message, sizeof message, "Need %u,%03u,%03u bytes free.", needed / 1000000,
                needed / 1000 % 1000, needed % 1000);
  // Below a million the format above would print a leading group of 0.
  ASSERT_GE(needed, 1000000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerPc pc;
    // Used to replace the figures the drive reports, not to make the call fail.
    pc::Fault figures;
    figures.free_space[0] = c.per_cluster;
    figures.free_space[1] = c.per_sector;
    figures.free_space[2] = c.clusters;
    pc.host.fail_nth(pc::DosOp::free_space, 1, figures);
    pc.on("install Vigilox now?", {keys::kEnter})
        .say("a old version of VIGILOX?", "n")
        .on("Target Drive/Path:", {keys::kEnter})
        .say("Directory Not Found!", "y");
    if (c.enough) {
      // Reaching the delete question proves that the space check passed; the install is then
      // aborted before any file is copied.
      pc.on("Delete these files if any exists?", {keys::kEsc}).say("Abort Installation?", "y");
    } else {
      pc.on(message, {keys::kEnter}, [&] {
        EXPECT_EQ(pc.host.text(24, 0, 25), "Checking target disk size");
        EXPECT_TRUE(vxtest::shows_text(pc.host, "Not enough free disk space on"));
        EXPECT_TRUE(vxtest::shows_text(pc.host, "target disk to install Vigilox!"));
      });
    }
    EXPECT_EQ(pc.run_installer(), 0);
    // The directory itself exists, since its creation was agreed to, so the check is that nothing
    // was put into it.
    EXPECT_TRUE(fs::is_empty(pc.host.drive_c() / "VIGILOX"));
  }
}

TEST(InstallFlow, FreeSpaceCallFailsRetryOrGoOn) {
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    InstallerPc pc;
    // One failing call: a retry gets real figures, while No goes on without any. Both ways reach
    // the delete question.
    pc.host.fail_nth(pc::DosOp::free_space, 1, pc::Fault{EIO});
    pc.on("install Vigilox now?", {keys::kEnter})
        .say("a old version of VIGILOX?", "n")
        .on("Target Drive/Path:", {keys::kEnter})
        .say("Directory Not Found!", "y")
        .on("Error reading disk drive!", vxtest::typed(answer), [&] { EXPECT_TRUE(vxtest::shows_text(pc.host, "Retry?")); })
        .on("Delete these files if any exists?", {keys::kEsc})
        .say("Abort Installation?", "y");
    EXPECT_EQ(pc.run_installer(), 0);
    // Yes to the retry makes a second call; No leaves it at the one that failed.
    EXPECT_EQ(pc.host.calls(pc::DosOp::free_space), answer[0] == 'y' ? 2 : 1);
  }
}

}  // namespace
