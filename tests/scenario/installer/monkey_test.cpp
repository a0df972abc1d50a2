// Random keys, clicks and pastes through every step of the installer: it
// never crashes or hangs, and writes nothing outside the target directory
// and the target drive's root (the source's settings file aside).
#include <filesystem>
#include <random>

#include "support/installer_fixture.h"

namespace {

using vxtest::InstallerPc;
namespace fs = std::filesystem;

// The host directory a DOS directory path of drive C names (exact names,
// as the installer creates them).
fs::path host_dir(InstallerPc& pc, const std::string& dos) {
  fs::path dir = pc.host.drive_c();
  size_t at = 3;
  while (at < dos.size()) {
    const size_t end = dos.find('\\', at);
    if (end == std::string::npos) break;
    dir /= dos.substr(at, end - at);
    at = end + 1;
  }
  return dir;
}

// A user who types at random, except that the abort question is always
// answered No and the first question never, so that every step is reached.
struct Monkey {
  InstallerPc& pc;
  std::mt19937 random;
  int rounds_left;

  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

  void round() {
    if (--rounds_left <= 0) return;
    if (vxtest::shows_text(pc.host, "Abort Installation?")) {
      pc.host.wait_ticks(2).key(pc::keys::for_char('n')).wait_ticks(6);
    } else if (vxtest::shows_text(pc.host, "install Vigilox now?")) {
      pc.host.wait_ticks(2).key(pc::keys::kEnter).wait_ticks(6);
    } else {
      const uint16_t common[] = {pc::keys::kEnter, pc::keys::kEsc, pc::keys::kBackspace, pc::keys::kLeft,
                                 pc::keys::kRight, pc::keys::kHome, pc::keys::kEnd, pc::keys::kDel};
      const char letters[] = "yyyyYnNcCaAq\\:.~*?1 ";
      const int kind = pick(20);
      if (kind < 9) {
        pc.host.key(pc::keys::for_char(static_cast<uint8_t>(letters[pick(sizeof letters - 1)])));
      } else if (kind < 13) {
        pc.host.key(common[pick(8)]);
      } else if (kind < 16) {
        pc.host.click(pick(25), pick(80), pick(4) == 0 ? 2 : 1);
      } else if (kind < 18 && vxtest::shows_text(pc.host, "Enter complete target path")) {
        // Now and then a path that may pass, typed over the field.
        const char* paths[] = {"C:\\VIGILOX\\", "C:\\A\\B\\", "c:\\x.y\\", "C:\\", "C:\\LINK\\", "C:\\LINK\\IN\\"};
        for (uint16_t k : vxtest::new_target(paths[pick(6)])) pc.host.key(k);
      } else if (kind < 17) {
        const int length = 20 + pick(300);  // a paste
        for (int i = 0; i < length; ++i) pc.host.key(pc::keys::for_char(static_cast<uint8_t>(32 + pick(95))));
      } else {
        pc.host.wait_ticks(static_cast<uint32_t>(pick(60)));
      }
    }
    pc.host.wait_ticks(1).checkpoint([this] { round(); });
  }
};

TEST(InstallerMonkey, RandomInputStaysInsideTheTarget) {
  int completed = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    InstallerPc pc;
    pc.host.set_idle_limit(18 * 10);
    const fs::path outside = pc.root / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, pc.host.drive_c() / "LINK");
    Monkey monkey{pc, std::mt19937(seed), 4000};
    pc.host.checkpoint([&] { monkey.round(); });
    const int code = pc.host.run_program(vx::install::installer_main, {vxtest::kInstallerPath});
    EXPECT_TRUE(code == 0 || code == -1) << pc.host.stop_reason();
    if (code == -1) {
      EXPECT_EQ(pc.host.stop_reason(), "script ended");
    }
    if (pc.host.calls(pc::DosOp::write) > 7) ++completed;
    const fs::path target = host_dir(pc, vx::install::installer_state.target_path);
    for (const auto& entry : fs::recursive_directory_iterator(pc.root)) {
      if (!entry.is_regular_file()) continue;
      const fs::path parent = entry.path().parent_path();
      if (parent == pc.drive('A')) continue;
      EXPECT_NE(parent, outside);
      EXPECT_TRUE(parent == pc.host.drive_c() || parent == target) << entry.path();
    }
  }
  // The random user does get as far as copying, now and then.
  EXPECT_GT(completed, 0);
}

}  // namespace
