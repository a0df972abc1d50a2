// vxscreens, the real command, on copies of the delivered screens file:
// listing, export and import in both formats, and every refusal leaving
// the screens file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/screen_art.h"
#include "records/screens_file.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;


struct Result {
  int status = -1;
  std::string out, err;
};

class Vxscreens : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path scr;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vxscreens-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    scr = dir / "S.SCR";
    fs::copy_file(fs::path(VX_DIST_DIR) / "VIGILOX.SCR", scr);
    fs::permissions(scr, fs::perms::owner_read | fs::perms::owner_write);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, ignored);
    fs::remove_all(dir, ignored);
  }
  Result run(const std::string& args) {
    std::string command = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" + dir.string() + "/cfg' XDG_DATA_HOME='" +
                          dir.string() + "/data' '" VX_VXSCREENS "' " + args + " >out.txt 2>err.txt </dev/null";
    Result r;
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = vxtest::file_bytes(dir / "out.txt");
    r.err = vxtest::file_bytes(dir / "err.txt");
    return r;
  }
  // Slot n of the screens file as stored (plain form).
  vx::ScreenRecord screen(int n) {
    std::string raw = vxtest::file_bytes(scr);
    vx::ScreenRecord r{};
    EXPECT_EQ(raw.size(), vx::kScreensFileSize);
    if (raw.size() != vx::kScreensFileSize) return r;
    for (auto& c : raw) c = static_cast<char>(~c);
    std::memcpy(&r, raw.data() + sizeof(vx::ScreenDirectory) + n * sizeof r, sizeof r);
    return r;
  }
  std::string description(int n) {
    std::string raw = vxtest::file_bytes(scr);
    std::string d = raw.substr(n * vx::kDescriptionSize, vx::kDescriptionSize);
    for (auto& c : d) c = static_cast<char>(~c);
    return d;
  }
};

TEST_F(Vxscreens, ListsTheTwentySixSlots) {
  Result r = run("list S.SCR");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(r.out.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 26u) << r.out;
  EXPECT_EQ(lines[0], "A  Back in a few minutes      screen");
  EXPECT_EQ(lines[4], "E                             empty");
  EXPECT_EQ(lines[25].substr(0, 3), "Z  ");
}

TEST_F(Vxscreens, ExportAndImportCarryAScreenInBothFormats) {
  for (const char* ext : {"xb", "ans"}) {
    std::string name = std::string("b.") + ext;
    Result out = run("export S.SCR b " + name);
    ASSERT_EQ(out.status, 0) << out.err;
    Result in = run("import S.SCR q " + name);
    ASSERT_EQ(in.status, 0) << in.err;
    vx::ScreenRecord original = screen(1), copy = screen('Q' - 'A');
    EXPECT_EQ(0, std::memcmp(original.cells, copy.cells, sizeof copy.cells)) << ext;
    EXPECT_EQ(copy.header.time_pos, -1);
  }
  // ANSI carries the description as its SAUCE title; XBin gets the file's name.
  EXPECT_EQ(description('Q' - 'A'), "Night over the city      ");
  ASSERT_EQ(run("import S.SCR R b.xb").status, 0);
  EXPECT_EQ(description('R' - 'A'), "b.xb                     ");
  ASSERT_EQ(run("import S.SCR R b.xb --description 'Own text'").status, 0);
  EXPECT_EQ(description('R' - 'A'), "Own text                 ");
  // Standard output gets the same bytes as a file.
  Result piped = run("export S.SCR B - --format xb");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, vxtest::file_bytes(dir / "b.xb"));
}

TEST_F(Vxscreens, AnsiExportNamesTheCellsItCannotHold) {
  vx::ScreenRecord r;
  vx::new_screen_record(r);
  r.cells[81] = 0x071B;
  r.cells[1919] = 0x4F0A;
  vxtest::write_bytes(dir / "controls.xb", vx::export_xbin(r));
  ASSERT_EQ(run("import S.SCR Z controls.xb").status, 0);
  Result ansi = run("export S.SCR Z z.ans");
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  EXPECT_NE(ansi.err.find("row 2 column 2 (1Bh), row 24 column 80 (0Ah)"), std::string::npos) << ansi.err;
  Result xbin = run("export S.SCR Z z.xb");
  ASSERT_EQ(xbin.status, 0);
  EXPECT_EQ(xbin.err, "");
  EXPECT_EQ(vxtest::file_bytes(dir / "z.xb"), vx::export_xbin(r));
}

TEST_F(Vxscreens, RefusalsLeaveTheScreensFileAsItWas) {
  ASSERT_EQ(run("export S.SCR A good.xb").status, 0);
  std::string xb = vxtest::file_bytes(dir / "good.xb");
  vxtest::write_bytes(dir / "empty.ans", "");
  vxtest::write_bytes(dir / "wide.ans", vx::export_ansi(screen(0), {}).bytes);
  {  // TInfo1 81
    std::string w = vxtest::file_bytes(dir / "wide.ans");
    w[w.size() - 128 + 96] = 81;
    vxtest::write_bytes(dir / "wide.ans", w);
    std::string p = vxtest::file_bytes(dir / "wide.ans");
    p[p.size() - 128 + 90] = '\x7f';
    p[p.size() - 128 + 91] = '\x7f';
    p[p.size() - 128 + 96] = 80;
    vxtest::write_bytes(dir / "past.ans", p);
  }
  vxtest::write_bytes(dir / "tall.ans", std::string(25, 'x') + std::string(24 * 80, 'y'));
  std::string other = xb;
  other[7] = 25;
  vxtest::write_bytes(dir / "other.xb", other);
  vxtest::write_bytes(dir / "cut.xb", xb.substr(0, xb.size() - 3));
  fs::create_directory(dir / "D.SCR");
  vxtest::write_bytes(dir / "SHORT.SCR", vxtest::file_bytes(scr).substr(0, 1000));
  fs::copy_file(scr, dir / "RO.SCR");
  fs::permissions(dir / "RO.SCR", fs::perms::owner_read);
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"import S.SCR 7 good.xb", "unknown slot '7'"},
      {"export S.SCR AB x.xb", "unknown slot 'AB'"},
      {"import SHORT.SCR A good.xb", "1000 bytes; a screens file is 100698"},
      {"list SHORT.SCR", "1000 bytes"},
      {"import RO.SCR A good.xb", "read-only"},
      {"import D.SCR A good.xb", "is a directory"},
      {"import S.SCR A D.SCR --format xb", "is a directory"},
      {"export S.SCR A D.SCR --format xb", "D.SCR is a directory"},
      {"list D.SCR", "is a directory"},
      {"import S.SCR A missing.xb", "cannot read missing.xb"},
      {"import S.SCR A empty.ans", "empty"},
      {"import S.SCR A wide.ans", "width of 81 columns"},
      {"import S.SCR A tall.ans", "taller than 24 rows"},
      {"import S.SCR A past.ans", "past the end"},
      {"import S.SCR A other.xb", "80x25"},
      {"import S.SCR A cut.xb", "before its last cell"},
      {"import S.SCR A good.txt", "cannot tell the format"},
      {"frobnicate S.SCR", "unknown command"},
  };
  const std::string before = vxtest::file_bytes(scr), read_only_before = vxtest::file_bytes(dir / "RO.SCR");
  for (const auto& c : cases) {
    Result r = run(c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(vxtest::file_bytes(scr), before) << c.args;
    EXPECT_EQ(vxtest::file_bytes(dir / "RO.SCR"), read_only_before) << c.args;
  }
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find("vxscreens-new"), std::string::npos);
}

TEST_F(Vxscreens, AnswersHelpAndVersion) {
  Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: vxscreens list FILE.SCR"), std::string::npos);
  Result version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("vxscreens"), std::string::npos);
}

}  // namespace
