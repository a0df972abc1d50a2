// The install flow as a whole: the first question, the abort question, the
// free-space rule, the screen and its colours.
#include "installer/flow.h"

#include <filesystem>

#include "support/installer_fixture.h"
#include "support/screen_picture.h"

namespace {

using vxtest::InstallerPc;
namespace keys = pc::keys;
namespace fs = std::filesystem;

TEST(InstallFlow, InstallsEverythingToTheDefaultTarget) {
  InstallerPc pc;
  vxtest::plain_answers_to_copy(pc);
  pc.say("Do you want to update the AUTOEXEC.BAT", "y")
      .on("Vigilox installation completed!", {keys::kEnter}, [&] {
        EXPECT_EQ(pc.host.row_text(24).substr(0, 5), "Done!");
        for (int i = 0; i < 7; ++i) {
          EXPECT_EQ(pc.host.text(14 + i, 2, 9), "   Done: ") << "line " << i;
        }
      });
  EXPECT_EQ(pc.run_installer(), 0);
  for (const vx::install::FileEntry* e = vx::install::file_table; e->expected_size != vx::install::kTableEnd; ++e) {
    SCOPED_TRACE(e->name);
    const fs::path copied = pc.host.drive_c() / "VIGILOX" / e->name;
    ASSERT_TRUE(fs::exists(copied));
    EXPECT_EQ(InstallerPc::read(copied), InstallerPc::read(pc.drive('A') / e->name));
  }
  EXPECT_EQ(InstallerPc::read(pc.host.drive_c() / "AUTOEXEC.BAT"), "C:\\VIGILOX\\VIGILOX.EXE LOCK\r\n");
  // The exit clears the screen in 07h.
  EXPECT_EQ(pc.host.cell(0), 0x0720);
}

}  // namespace
