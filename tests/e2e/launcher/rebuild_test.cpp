// A user's copy through a rebuild of the distribution: personalised by the
// real programs (the guard's first start, the setup console's passwords,
// vxscreens), then the distribution made again from changed sources by the
// build's own generators, then a later start of the launcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/guard_console.h"
#include "support/installed_launcher.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vxtest::file_bytes;
using vxtest::Installed;
using vxtest::PtySession;
using vxtest::Ran;
using vxtest::run;
using vxtest::shows;

constexpr auto kStart = 20s;  // the launcher's copy and the guard's start

constexpr char kOwner[] = "Hedy Lamarr";
constexpr char kUserPassword[] = "Orbit-1962";
constexpr char kMasterPassword[] = "Friendship-7";
// The display screen of slot E: ANSI art as a user draws it elsewhere.
constexpr char kArt[] =
    "\x1b[0;1;33;44mKept through a rebuild\x1b[0m\r\n"
    "\r\n"
    "\x1b[32mthe third row\r\n";
constexpr char kArtShown[] = "\x1b[1;33;44mKept through a rebuild";
constexpr char kArtListed[] = "E  Hedy's own                 screen\n";

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Whether the file holds exactly `bytes` (a failure tells the sizes, not
// the bytes).
::testing::AssertionResult holds(const fs::path& path, const std::string& bytes) {
  const std::string now = file_bytes(path);
  if (now == bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " differs: " << now.size() << " bytes, " << bytes.size()
                                       << " expected";
}

// The first line of `path` that starts with `start`, all of it replaced by
// `line`; whether there was one.
bool replace_line(const fs::path& path, const std::string& start, const std::string& line) {
  std::string text = file_bytes(path);
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, start.size(), start) == 0) {
      text.replace(at, text.find('\n', at) - at, line);
      vxtest::write_bytes(path, text);
      return true;
    }
    if (text.find('\n', at) == std::string::npos) break;
  }
  return false;
}

// The commands of the build that make the delivered data, run on `content`
// into `dist`: VIGILOX.SCR and VIGILOX.001 (vxgen, whose compiled-in copy
// of the built-in data goes to `work`), VIGILOX.DOC and README (vxtable
// text), and the packing list (vxtable inventory). The installer's file
// table, linked into INSTALL.EXE, is left as it is: the launcher never
// copies INSTALL.EXE.
::testing::AssertionResult rebuild(const fs::path& content, const fs::path& dist, const fs::path& work) {
  std::vector<fs::path> screens;
  for (const auto& e : fs::directory_iterator(content / "screens")) {
    if (e.path().extension() == ".vxs") screens.push_back(e.path());
  }
  std::sort(screens.begin(), screens.end());
  std::string generate = "'" VX_VXGEN "' " + quoted(content / "settings.txt") + " " +
                         quoted(content / "default.vxs") + " " + quoted(work / "builtin_data.cpp") + " " +
                         quoted(dist / "VIGILOX.SCR") + " " + quoted(dist / "VIGILOX.001");
  for (const fs::path& s : screens) generate += " " + quoted(s);
  std::vector<std::string> commands = {generate};
  for (const char* text : {"VIGILOX.DOC", "README"}) {
    commands.push_back("'" VX_VXTABLE "' text " + quoted(content / (std::string(text) + ".txt")) + " " +
                       quoted(dist / text));
  }
  std::string inventory = "'" VX_VXTABLE "' inventory " + quoted(dist / "VIGILOX.INV") + " " +
                          quoted(content / "inventory.txt") + " " + quoted(dist / "INSTALL.EXE");
  for (const char* name : vxtest::kDeliveredFiles) inventory += " " + quoted(dist / name);
  commands.push_back(inventory);
  for (const std::string& command : commands) {
    const Ran ran = run(command);
    if (ran.status != 0) return ::testing::AssertionFailure() << command << ": " << ran.status << "\n" << ran.out;
  }
  return ::testing::AssertionSuccess();
}

// A copy personalised through the programs: the owner's name and both
// passwords in the setup console of the first start, a display screen of
// the user's own imported into slot E. The distribution is then made
// again with a changed text file, screen source and built-in setting, so
// that its VIGILOX.001 and VIGILOX.SCR get new bytes. The next start
// replaces the changed text files and keeps the user's settings and
// screens byte for byte: the guard knows the owner, takes the new
// passwords and refuses the built-in master password, and slot E holds the
// screen. (The built-in user password is not tried: its refusal ends the
// start, and each refusal holds its box for seconds.)
TEST(Launcher, ARebuiltDistributionKeepsThePersonalisedCopy) {
  Installed at;
  const std::string launcher = (at.bin / "vigilox").string();
  const std::string vxscreens = at.env() + "'" VX_VXSCREENS "' ";
  {
    PtySession first(launcher, {}, at.pty_options());
    ASSERT_TRUE(vxtest::personalise(first, kOwner, kUserPassword, kMasterPassword));
  }
  vxtest::write_bytes(at.dir / "own.ans", kArt);
  const Ran imported = run(vxscreens + "import " + quoted(at.copy / "VIGILOX.SCR") + " E " +
                           quoted(at.dir / "own.ans") + " --description \"Hedy's own\"");
  ASSERT_EQ(imported.status, 0) << imported.out;
  const Ran exported = run(vxscreens + "export " + quoted(at.copy / "VIGILOX.SCR") + " E - --format xb");
  ASSERT_EQ(exported.status, 0) << exported.out;
  const std::string settings = file_bytes(at.copy / "VIGILOX.001");
  const std::string screens = file_bytes(at.copy / "VIGILOX.SCR");
  ASSERT_FALSE(holds(at.dist / "VIGILOX.001", settings)) << "the first start saved the user's settings";

  // The sources, changed in a copy, and the distribution made from them.
  const fs::path content = at.dir / "content";
  fs::copy(VX_CONTENT_DIR, content, fs::copy_options::recursive);
  std::ofstream(content / "README.txt", std::ios::app) << "\nThis line came with the rebuild.\n";
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(content / "screens")) sources.push_back(e.path());
  ASSERT_FALSE(sources.empty());
  ASSERT_TRUE(replace_line(*std::min_element(sources.begin(), sources.end()), "description: ",
                           "description: Rebuilt"));
  ASSERT_TRUE(replace_line(content / "settings.txt", "dissolve_factor: ", "dissolve_factor: 3"));
  std::map<std::string, std::string> before;
  for (const char* name : vxtest::kDeliveredFiles) before[name] = file_bytes(at.dist / name);
  ASSERT_TRUE(rebuild(content, at.dist, at.dir));
  for (const char* name : {"VIGILOX.001", "VIGILOX.SCR", "README", "VIGILOX.INV"}) {
    ASSERT_FALSE(holds(at.dist / name, before[name])) << name << " is made anew";
  }
  EXPECT_NE(file_bytes(at.dist / "README").find("This line came with the rebuild.\r\n"), std::string::npos);
  const Ran delivered = run(vxscreens + "list " + quoted(at.dist / "VIGILOX.SCR"));
  EXPECT_EQ(delivered.out.rfind("A  Rebuilt ", 0), 0u) << delivered.out;

  // The next start: once the guard draws, the copy is up to date; the
  // title box names the owner, then the setup console asks the password.
  {
    PtySession later(launcher, {}, at.pty_options());
    ASSERT_TRUE(shows(later, "Vigilox 2.0", kStart)) << later.error_output();
    EXPECT_TRUE(holds(at.copy / "VIGILOX.001", settings));
    EXPECT_TRUE(holds(at.copy / "VIGILOX.SCR", screens));
    for (const char* name : {"README", "VIGILOX.INV", "VIGILOX.DOC", "VIGILOX.EXE", "VXPAINT.EXE"}) {
      EXPECT_TRUE(holds(at.copy / name, file_bytes(at.dist / name)));
    }
    EXPECT_TRUE(shows(later, kOwner)) << "the title box of the user's copy";
    ASSERT_TRUE(shows(later, "Enter Password?", kStart));
    // The user's password opens the console; the built-in master password
    // no longer opens the passwords menu, the user's own does.
    later.send(std::string(kUserPassword) + "\r");
    ASSERT_TRUE(shows(later, "Run Vigilox", kStart));
    later.send("c");
    ASSERT_TRUE(shows(later, "Enter Password?"));
    later.send("MASTER\r");
    ASSERT_TRUE(shows(later, "*** Access Denied ***"));
    ASSERT_TRUE(vxtest::gone(later, "*** Access Denied ***"));
    EXPECT_FALSE(shows(later, "User password", 0ms));
    later.send("c");
    ASSERT_TRUE(shows(later, "Enter Password?"));
    later.send(std::string(kMasterPassword) + "\r");
    ASSERT_TRUE(shows(later, "User password"));
    later.send("x");
    ASSERT_TRUE(vxtest::gone(later, "User password"));
    later.send("x");
    ASSERT_TRUE(later.wait_exit(kStart)) << vxtest::screen_text(later.screen());
    EXPECT_EQ(later.exit_status(), 0);
  }
  EXPECT_TRUE(holds(at.copy / "VIGILOX.001", settings)) << "nothing was changed in the console";

  // Slot E, as vxscreens reads it from the user's copy.
  const Ran listed = run(vxscreens + "list " + quoted(at.copy / "VIGILOX.SCR"));
  ASSERT_EQ(listed.status, 0) << listed.out;
  EXPECT_NE(listed.out.find(kArtListed), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("Rebuilt"), std::string::npos) << "slot A as the user had it";
  const Ran again = run(vxscreens + "export " + quoted(at.copy / "VIGILOX.SCR") + " E - --format xb");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(again.out == exported.out) << "slot E as it was imported";
  const Ran art = run(vxscreens + "export " + quoted(at.copy / "VIGILOX.SCR") + " E - --format ans");
  ASSERT_EQ(art.status, 0) << art.out;
  EXPECT_NE(art.out.find(kArtShown), std::string::npos) << art.out;
}

}  // namespace
