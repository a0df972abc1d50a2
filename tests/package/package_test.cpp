// The Debian package as a user gets it (packaging/make_package.sh builds it
// before these tests run): lintian has no error or warning for it, its
// control fields, files and compressed pages are as Debian wants them, its
// programs are stripped and hardened, and unpacked into a root of its own
// the launcher answers, makes a user's first copy, and the installer's size
// check passes on the distribution it delivers.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/pty_session.h"
#include "support/screen_text.h"
#include "support/shell_command.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vxtest::PtySession;

constexpr auto kWait = 20s;

using vxtest::Ran;
using vxtest::run;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The package unpacked (dpkg-deb -x) into a temporary root, with a home
// and XDG directories of a user beside it; removed at the end.
struct Unpacked {
  fs::path dir, root, dist, home;
  Unpacked() {
    std::string pattern = (fs::temp_directory_path() / "vxpkg.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    root = dir / "root";
    dist = root / "usr/lib/vigilox/dist";
    home = dir / "home";
    fs::create_directories(home);
    const Ran x = run("dpkg-deb -x '" VX_DEB "' " + quoted(root));
    if (x.status != 0) throw std::runtime_error("dpkg-deb -x failed: " + x.out);
  }
  ~Unpacked() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path drive_c() const { return home / ".local/share/vigilox/drive_c"; }
  vxtest::PtyOptions pty_options() const {
    vxtest::PtyOptions o;
    o.env = {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}};
    return o;
  }
};

bool shows(PtySession& pty, const std::string& text) {
  return pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, kWait);
}

// Waits for a question, lets the box empty the keyboard first (it throws
// away what was typed ahead), then answers.
bool answer(PtySession& pty, const std::string& question, const std::string& keys) {
  if (!shows(pty, question)) return false;
  pty.read_for(150ms);
  pty.send(keys);
  return true;
}

TEST(Package, LintianReportsNoErrorOrWarning) {
  const Ran lintian = run("lintian --no-tag-display-limit '" VX_DEB "'");
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  for (const std::string& line : lines_of(lintian.out)) {
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
  }
}

TEST(Package, ControlFieldsNameTheDependenciesAndDescribeThePackage) {
  const std::map<std::string, std::string> expected = {
      {"Package", "vigilox"}, {"Version", "2.0"}, {"Section", "utils"}, {"Priority", "optional"}};
  for (const auto& [field, value] : expected) {
    const Ran got = run("dpkg-deb -f '" VX_DEB "' " + field);
    EXPECT_EQ(got.out, value + "\n") << field;
  }
  // Found by dpkg-shlibdeps from the programs themselves.
  const Ran depends = run("dpkg-deb -f '" VX_DEB "' Depends");
  for (const char* library : {"libc6", "libstdc++6", "libsodium23"}) {
    EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
  }
  const Ran recommends = run("dpkg-deb -f '" VX_DEB "' Recommends");
  EXPECT_NE(recommends.out.find("console-data"), std::string::npos) << recommends.out;
  const Ran maintainer = run("dpkg-deb -f '" VX_DEB "' Maintainer");
  EXPECT_NE(maintainer.out.find(" <"), std::string::npos) << maintainer.out;
  // A synopsis, then an extended description of more than one paragraph.
  const std::vector<std::string> description = lines_of(run("dpkg-deb -f '" VX_DEB "' Description").out);
  ASSERT_GT(description.size(), 3u);
  EXPECT_EQ(description[0], "password guard and screen saver for the text terminal");
  EXPECT_NE(std::find(description.begin(), description.end(), " ."), description.end());
}

// The files a user gets, the links among them, and the compressed pages
// and changelog (gzip -9n: maximum compression, no file name, no time).
TEST(Package, HoldsTheProgramsDistributionPagesAndDebianDocuments) {
  Unpacked at;
  const fs::path usr = at.root / "usr";
  std::vector<std::string> files = {"bin/vigilox", "bin/vxboot", "bin/vxscreens", "lib/vigilox/dist/INSTALL.EXE",
                                    "share/doc/vigilox/copyright", "share/doc/vigilox/README.md",
                                    "share/doc/vigilox/docs/installer.md",
                                    "share/doc/vigilox/docs/pictures/lock.png"};
  for (const char* name : vxtest::kDeliveredFiles) files.push_back(std::string("lib/vigilox/dist/") + name);
  for (const std::string& name : files) EXPECT_TRUE(fs::is_regular_file(usr / name)) << name;

  const std::map<std::string, std::string> links = {
      {"bin/vigilox-lock", "vigilox"},
      {"share/man/man1/vigilox-lock.1.gz", "vigilox.1.gz"},
      {"share/man/man1/VIGILOX.EXE.1.gz", "vigilox.1.gz"},
      {"share/man/man1/VXPAINT.EXE.1.gz", "vxpaint.1.gz"},
      {"share/man/man1/INSTALL.EXE.1.gz", "vigilox-install.1.gz"},
  };
  for (const auto& [link, target] : links) {
    ASSERT_TRUE(fs::is_symlink(usr / link)) << link;
    EXPECT_EQ(fs::read_symlink(usr / link), target) << link;
  }

  for (const char* name : {"man/man1/vigilox.1.gz", "man/man1/vxpaint.1.gz", "man/man1/vigilox-install.1.gz",
                           "man/man1/vxboot.1.gz", "man/man1/vxscreens.1.gz", "doc/vigilox/changelog.gz"}) {
    SCOPED_TRACE(name);
    const std::string bytes = vxtest::file_bytes(usr / "share" / name);
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08") << "gzip, deflate";
    EXPECT_EQ(bytes[3] & 0x08, 0) << "no file name";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "no time";
    EXPECT_EQ(bytes[8], 2) << "maximum compression";
  }
  const Ran changelog = run("zcat " + quoted(usr / "share/doc/vigilox/changelog.gz"));
  EXPECT_EQ(changelog.out.rfind("vigilox (2.0) ", 0), 0u) << changelog.out;
  EXPECT_EQ(vxtest::file_bytes(usr / "share/doc/vigilox/copyright")
                .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u);
}

// Every program: position independent, relocations read-only and bound at
// start, stack protector and fortified functions in use, no symbol table.
TEST(Package, ProgramsAreStrippedAndHardened) {
  Unpacked at;
  for (const char* name : {"bin/vigilox", "bin/vxboot", "bin/vxscreens", "lib/vigilox/dist/VIGILOX.EXE",
                           "lib/vigilox/dist/VXPAINT.EXE", "lib/vigilox/dist/INSTALL.EXE"}) {
    SCOPED_TRACE(name);
    const std::string program = quoted(at.root / "usr" / name);
    const Ran header = run("readelf -hW " + program);
    ASSERT_EQ(header.status, 0) << header.out;
    EXPECT_NE(header.out.find("DYN (Position-Independent Executable file)"), std::string::npos) << header.out;
    EXPECT_NE(run("readelf -lW " + program).out.find("GNU_RELRO"), std::string::npos);
    EXPECT_NE(run("readelf -dW " + program).out.find("BIND_NOW"), std::string::npos);
    const std::string symbols = run("readelf --dyn-syms -W " + program).out;
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);
    EXPECT_NE(symbols.find("_chk@"), std::string::npos) << "a fortified function";
    const std::string sections = run("readelf -SW " + program).out;
    EXPECT_NE(sections.find(".text"), std::string::npos) << sections;
    EXPECT_EQ(sections.find(".symtab"), std::string::npos);
    EXPECT_EQ(sections.find(".debug_"), std::string::npos);
  }
}

// The unpacked launcher answers --version and, started the first time in
// a terminal, makes the user's copy from the unpacked distribution and the
// guard asks for the owner's name.
TEST(Package, UnpackedLauncherMakesTheUsersFirstCopy) {
  Unpacked at;
  const fs::path launcher = at.root / "usr/bin/vigilox";
  const Ran version = run("env -i PATH=/usr/bin:/bin HOME=" + quoted(at.home) + " " + quoted(launcher) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vigilox (Vigilox) 2.0\n");
  {
    PtySession first(launcher.string(), {}, at.pty_options());
    EXPECT_TRUE(shows(first, "Personalize your copy of Vigilox!")) << first.error_output();
    first.signal(SIGTERM);
    EXPECT_TRUE(first.wait_exit(kWait));
  }
  for (const char* name : vxtest::kDeliveredFiles) {
    SCOPED_TRACE(name);
    const fs::path copied = at.drive_c() / "VIGILOX" / name;
    ASSERT_TRUE(fs::exists(copied));
    EXPECT_EQ(vxtest::file_bytes(copied), vxtest::file_bytes(at.dist / name));
  }
}

// The packing list gives the size of every file the package delivers, and
// INSTALL.EXE, run from the unpacked distribution, finds each of the seven
// files of its table at its size and copies them all.
TEST(Package, InstallersSizeCheckPassesOnTheDeliveredDistribution) {
  Unpacked at;
  std::map<std::string, uintmax_t> listed;
  for (const std::string& line : lines_of(vxtest::file_bytes(at.dist / "VIGILOX.INV"))) {
    std::istringstream fields(line);
    std::string name;
    uintmax_t size = 0;
    if (fields >> name >> size && fs::exists(at.dist / name)) listed[name] = size;
  }
  ASSERT_TRUE(listed.count("INSTALL.EXE"));
  for (const char* name : vxtest::kDeliveredFiles) {
    ASSERT_TRUE(listed.count(name)) << name;
    EXPECT_EQ(listed[name], fs::file_size(at.dist / name)) << name;
  }
  for (const auto& [name, size] : listed) EXPECT_EQ(size, fs::file_size(at.dist / name)) << name;

  PtySession pty((at.dist / "INSTALL.EXE").string(), {}, at.pty_options());
  ASSERT_TRUE(answer(pty, "Do you wish to install Vigilox now?", "\r")) << pty.error_output();
  ASSERT_TRUE(answer(pty, "a old version of VIGILOX?", "n"));
  ASSERT_TRUE(pty.wait_for([&] { return !vxtest::shows_text(pty.screen(), "a old version of VIGILOX?"); }, kWait));
  ASSERT_TRUE(answer(pty, "C:\\VIGILOX\\", "\r"));
  ASSERT_TRUE(answer(pty, "Directory Not Found!", "y"));
  ASSERT_TRUE(answer(pty, "Delete these files if any exists?", "y"));
  ASSERT_TRUE(shows(pty, "Do you want to update the AUTOEXEC.BAT file"))
      << "a size that does not match asks first: " << vxtest::row_text(pty.screen(), 12);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NE(pty.screen().row_utf8(14 + i).find("   Done: "), std::string::npos) << pty.screen().row_utf8(14 + i);
  }
  ASSERT_TRUE(answer(pty, "Do you want to update the AUTOEXEC.BAT file", "n"));
  ASSERT_TRUE(answer(pty, "Vigilox installation completed!", "\r"));
  ASSERT_TRUE(pty.wait_exit(kWait));
  EXPECT_EQ(pty.exit_status(), 0);
  for (const char* name : vxtest::kDeliveredFiles) {
    EXPECT_EQ(vxtest::file_bytes(at.drive_c() / "VIGILOX" / name), vxtest::file_bytes(at.dist / name)) << name;
  }
}

}  // namespace
