// vxscreens, the real command, on copies of the delivered screens file:
// listing, export and import in both formats, PNG pictures of screens and
// of text memory dumps, and every refusal and failure leaving the screens
// file as it was; full disks also at each write, on the headless PC.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "pc/headless/headless_host.h"
#include "pc/pc.h"
#include "programs/vxscreens/screens_tool.h"
#include "records/screen_art.h"
#include "records/screen_png.h"
#include "records/screens_file.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;


// The outcome of one command run; status stays -1 when the shell did not exit normally, so a test
// for 0 or 1 fails then.
struct Result {
  int status = -1;
  std::string out, err;
};

// Gives each test its own scratch directory with a writable copy of the screens file, S.SCR.
// Commands run inside that directory, so tests can pass plain relative names.
class Vxscreens : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path scr;
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "vxscreens-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    scr = dir / "S.SCR";
    fs::copy_file(fs::path(VX_DIST_DIR) / "VIGILOX.SCR", scr);
    // copy_file carries the permissions over, so a read-only source would give a copy that imports
    // refuse.
    fs::permissions(scr, fs::perms::owner_read | fs::perms::owner_write);
  }
  void TearDown() override {
    std::error_code ignored;
    // Errors go to an error code instead of an exception, so a failed clean-up does not hide the
    // result of the test.
    fs::permissions(dir, fs::perms::owner_all, ignored);
    fs::remove_all(dir, ignored);
  }
  // `shell` runs before the command in the same shell (limits, variables).
  Result run(const std::string& args, const std::string& shell = "") {
    // The `shell` text stands after the cd and directly before the assignments, so a bare
    // VX_FONT=x becomes part of the command's own environment, while text ending in a semicolon
    // runs first in the same shell. The XDG variables point into the scratch directory to keep the
    // user's settings out, and input comes from /dev/null so that the command cannot wait for
    // typing.
    std::string command = "cd '" + dir.string() + "' && " + shell + " XDG_CONFIG_HOME='" + dir.string() +
                          "/cfg' XDG_DATA_HOME='" + dir.string() + "/data' '" VX_VXSCREENS "' " + args +
                          " >out.txt 2>err.txt </dev/null";
    Result r;
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = vxtest::file_bytes(dir / "out.txt");
    r.err = vxtest::file_bytes(dir / "err.txt");
    return r;
  }
  // Slot n of the screens file as stored (plain form).
  vx::ScreenRecord screen(int n) {
    // The file holds each byte inverted, so ~ brings back the plain form. The records follow the
    // directory of descriptions, slot after slot from 0 for A.
    std::string raw = vxtest::file_bytes(scr);
    vx::ScreenRecord r{};
    EXPECT_EQ(raw.size(), vx::kScreensFileSize);
    // EXPECT_EQ does not end the function, so this return keeps the memcpy from reading past a
    // short file; the caller then gets a zeroed record.
    if (raw.size() != vx::kScreensFileSize) return r;
    for (auto& c : raw) c = static_cast<char>(~c);
    std::memcpy(&r, raw.data() + sizeof(vx::ScreenDirectory) + n * sizeof r, sizeof r);
    return r;
  }
  // The descriptions stand at the very start of the file, one fixed-size field per slot, inverted
  // like the rest. The result keeps its padding blanks, which is why the tests compare against
  // padded strings.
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
  // The text after the last newline is not collected, so a final line without its newline would
  // make the count 25 and fail.
  for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(r.out.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 26u) << r.out;
  // The columns are the letter, two blanks, the description padded to 25 characters, two blanks
  // and the kind. An empty slot keeps the same columns.
  EXPECT_EQ(lines[0], "A  Back in a few minutes      screen");
  EXPECT_EQ(lines[4], "E                             empty");
  EXPECT_EQ(lines[25].substr(0, 3), "Z  ");
}

TEST_F(Vxscreens, ExportAndImportCarryAScreenInBothFormats) {
  // The order matters: ans comes last and both imports go to slot Q, so Q ends up with the ANSI
  // file's title, which is checked after the loop.
  for (const char* ext : {"xb", "ans"}) {
    std::string name = std::string("b.") + ext;
    Result out = run("export S.SCR b " + name);
    ASSERT_EQ(out.status, 0) << out.err;
    Result in = run("import S.SCR q " + name);
    ASSERT_EQ(in.status, 0) << in.err;
    // Slot b is given in lowercase and read back as index 1; q is 'Q' - 'A' = 16.
    vx::ScreenRecord original = screen(1), copy = screen('Q' - 'A');
    EXPECT_EQ(0, std::memcmp(original.cells, copy.cells, sizeof copy.cells)) << ext;
    // The cells have to match the original, while time_pos has to be -1 after an import.
    EXPECT_EQ(copy.header.time_pos, -1);
  }
  // ANSI carries the description as its SAUCE title; XBin gets the file's name.
  EXPECT_EQ(description('Q' - 'A'), "Night over the city      ");
  ASSERT_EQ(run("import S.SCR R b.xb").status, 0);
  EXPECT_EQ(description('R' - 'A'), "b.xb                     ");
  // The option wins over the file name that the same import used just before.
  ASSERT_EQ(run("import S.SCR R b.xb --description 'Own text'").status, 0);
  EXPECT_EQ(description('R' - 'A'), "Own text                 ");
  // Standard output gets the same bytes as a file.
  Result piped = run("export S.SCR B - --format xb");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, vxtest::file_bytes(dir / "b.xb"));
}

// Puts an escape and a line feed into cells, which an ANSI stream would take as controls. The
// screen comes in as XBin, since that format stores the raw cells.
TEST_F(Vxscreens, AnsiExportNamesTheCellsItCannotHold) {
  vx::ScreenRecord r;
  vx::new_screen_record(r);
  // A cell holds the character in its low byte and the attribute in its high byte. Index 81 is 1 *
  // 80 + 1, so row 2 column 2 counted from 1.
  r.cells[81] = 0x071B;
  // 1919 is 23 * 80 + 79, the last cell, so row 24 column 80; the character is 0Ah and the
  // attribute 4Fh.
  r.cells[1919] = 0x4F0A;
  vxtest::write_bytes(dir / "controls.xb", vx::export_xbin(r));
  ASSERT_EQ(run("import S.SCR Z controls.xb").status, 0);
  Result ansi = run("export S.SCR Z z.ans");
  // The export still succeeds; the cells are named on standard error as a warning, not as a
  // failure.
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  EXPECT_NE(ansi.err.find("row 2 column 2 (1Bh), row 24 column 80 (0Ah)"), std::string::npos) << ansi.err;
  Result xbin = run("export S.SCR Z z.xb");
  ASSERT_EQ(xbin.status, 0);
  // XBin loses nothing here, so there must be no warning, and the file must equal the one that was
  // imported.
  EXPECT_EQ(xbin.err, "");
  EXPECT_EQ(vxtest::file_bytes(dir / "z.xb"), vx::export_xbin(r));
}

// Builds one damaged file for each kind of refusal, then runs the whole table against the same
// S.SCR. No case may change the file, so the cases do not depend on each other.
TEST_F(Vxscreens, RefusalsLeaveTheScreensFileAsItWas) {
  ASSERT_EQ(run("export S.SCR A good.xb").status, 0);
  std::string xb = vxtest::file_bytes(dir / "good.xb");
  vxtest::write_bytes(dir / "empty.ans", "");
  vxtest::write_bytes(dir / "wide.ans", vx::export_ansi(screen(0), {}).bytes);
  {  // TInfo1 81
    std::string w = vxtest::file_bytes(dir / "wide.ans");
    // The SAUCE record is the last 128 bytes of the file, and its width starts at offset 96, low
    // byte first. Only the low byte is set, to 81.
    w[w.size() - 128 + 96] = 81;
    vxtest::write_bytes(dir / "wide.ans", w);
    std::string p = vxtest::file_bytes(dir / "wide.ans");
    // Offsets 90 and 91 are the low bytes of the size SAUCE records for the contents: 7F7Fh is
    // 32639 bytes, more than this file has.
    p[p.size() - 128 + 90] = '\x7f';
    p[p.size() - 128 + 91] = '\x7f';
    // The width goes back to 80, so that the recorded size is the one thing wrong and the width
    // check does not refuse the file first.
    p[p.size() - 128 + 96] = 80;
    vxtest::write_bytes(dir / "past.ans", p);
  }
  // There is no SAUCE record here, just 25 + 1920 = 1945 characters. The first 1920 fill 24 rows
  // of 80, and the other 25 run into a 25th row.
  vxtest::write_bytes(dir / "tall.ans", std::string(25, 'x') + std::string(24 * 80, 'y'));
  std::string other = xb;
  // Byte 7 is the low byte of the height in the XBin header, so the file now claims 80x25.
  other[7] = 25;
  vxtest::write_bytes(dir / "other.xb", other);
  // Three bytes less leave the header whole but end the data inside the last cells.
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
  // Taken after the set-up is finished, so that every case is held against the same bytes.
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

// The pixels a PNG file holds; empty (width 0) when it is no PNG.
vx::RgbPicture png_pixels(const fs::path& path) {
  vx::RgbPicture p;
  auto problem = vx::decode_png(vxtest::file_bytes(path), p);
  // The streamed text is evaluated only when the expectation fails, so *problem is not read from
  // an empty optional.
  EXPECT_FALSE(problem) << path << ": " << *problem;
  return p;
}

// Draws the expected picture in this process with the standard console font. The command's output
// is held against it pixel by pixel.
vx::RgbPicture drawn(std::span<const uint8_t> cells, int rows) {
  vx::ConsoleFont font;
  auto problem = vx::load_console_font(vx::kConsoleFontPath, font);
  EXPECT_FALSE(problem) << *problem;
  vx::RgbPicture p;
  problem = vx::render_cells(cells, rows, font, p);
  EXPECT_FALSE(problem) << *problem;
  return p;
}

TEST_F(Vxscreens, ExportsAScreenAsAPngPicture) {
  Result r = run("export S.SCR b b.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const vx::RgbPicture picture = png_pixels(dir / "b.png");
  // 80 columns of 9 pixels make 720, and 24 rows of 16 make 384.
  EXPECT_EQ(picture.width, 720);
  EXPECT_EQ(picture.height, 384);
  EXPECT_EQ(picture.rgb, drawn(vx::screen_cells(screen(1)), 24).rgb);
  // --format names it whatever the name; standard output gets the same bytes.
  ASSERT_EQ(run("export S.SCR B b.picture --format png").status, 0);
  EXPECT_EQ(vxtest::file_bytes(dir / "b.picture"), vxtest::file_bytes(dir / "b.png"));
  Result piped = run("export S.SCR B - --format png");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, vxtest::file_bytes(dir / "b.png"));
  // Another font file, named by the option or the variable, draws the same.
  fs::copy_file(vx::kConsoleFontPath, dir / "own.psf.gz");
  ASSERT_EQ(run("export S.SCR B by-option.png --font own.psf.gz").status, 0);
  // The assignment stands right before the command, so it holds for this run alone. The relative
  // font name is found because the command runs in the scratch directory.
  ASSERT_EQ(run("export S.SCR B by-variable.png", "VX_FONT=own.psf.gz").status, 0);
  EXPECT_EQ(vxtest::file_bytes(dir / "by-option.png"), vxtest::file_bytes(dir / "b.png"));
  EXPECT_EQ(vxtest::file_bytes(dir / "by-variable.png"), vxtest::file_bytes(dir / "b.png"));
}

TEST_F(Vxscreens, RendersADumpOfTextMemory) {
  // A whole screen as the headless PC holds it, and its first 24 rows.
  std::string dump;
  {
    // The host lives only in this block; the dump is kept in a string outside it, so it can be
    // used after the host is gone.
    pc::HeadlessHost host;
    uint16_t* video = pc::video_memory(pc::kColourSegment);
    // Characters and attributes run at different steps, so a shifted or swapped byte shows in the
    // picture. Cell 300 gets character 300 % 256 = 44 and attribute 2100 % 256 = 52, the word
    // 342Ch.
    for (int i = 0; i < pc::kCells; ++i) video[i] = static_cast<uint16_t>((i * 7 % 256) << 8 | (i % 256));
    dump = host.video_dump();
  }
  vxtest::write_bytes(dir / "whole.bin", dump);
  // Text memory is stored row by row, so the first 24 rows are simply the front of the dump.
  vxtest::write_bytes(dir / "rows.bin", dump.substr(0, vx::kScreenDumpSize));
  struct Case {
    const char* name;
    size_t bytes;
    // The height follows from the rows at 16 pixels each: 25 give 400 and 24 give 384.
    int rows, height;
  } cases[] = {{"whole.bin", vx::kVideoDumpSize, 25, 400}, {"rows.bin", vx::kScreenDumpSize, 24, 384}};
  for (const auto& c : cases) {
    // Both cases write out.png, so the second also has to replace a taller picture; a stale one
    // would show height 400.
    Result r = run(std::string("render ") + c.name + " out.png");
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    const vx::RgbPicture picture = png_pixels(dir / "out.png");
    EXPECT_EQ(picture.width, 720) << c.name;
    EXPECT_EQ(picture.height, c.height) << c.name;
    const auto* cells = reinterpret_cast<const uint8_t*>(dump.data());
    // The span ends at c.bytes, so the second case draws the front of the same dump without its
    // last row.
    EXPECT_EQ(picture.rgb, drawn({cells, c.bytes}, c.rows).rgb) << c.name;
  }
  Result piped = run("render whole.bin -");
  ASSERT_EQ(piped.status, 0) << piped.err;
  ASSERT_EQ(run("render whole.bin whole.png").status, 0);
  EXPECT_EQ(piped.out, vxtest::file_bytes(dir / "whole.png"));
}

TEST_F(Vxscreens, PictureRefusalsNameTheProblemAndWriteNothing) {
  // 3999 and 4001 bytes lie one to each side of the 4000 of a whole screen, 80 * 25 cells of two
  // bytes.
  vxtest::write_bytes(dir / "short.bin", std::string(3999, '\x07'));
  vxtest::write_bytes(dir / "long.bin", std::string(4001, '\x07'));
  vxtest::write_bytes(dir / "empty.bin", "");
  vxtest::write_bytes(dir / "whole.bin", std::string(4000, '\x07'));
  vxtest::write_bytes(dir / "bad.psf", "no font");
  fs::create_directory(dir / "D.png");
  // `shell` carries the font variable where a case needs it, so that the option and the variable
  // are both seen to reach the same messages.
  struct Case {
    const char* shell;
    const char* args;
    const char* message;
  } cases[] = {
      {"", "render short.bin out.png", "short.bin is 3999 bytes; a text screen dump is 4000 bytes"},
      {"", "render long.bin out.png", "long.bin is 4001 bytes"},
      {"", "render empty.bin out.png", "empty.bin is 0 bytes"},
      {"", "render missing.bin out.png", "cannot read missing.bin: No such file or directory"},
      {"", "render D.png out.png", "D.png is a directory"},
      {"", "render whole.bin D.png", "D.png is a directory"},
      {"", "render whole.bin out.png --font missing.psf", "cannot read the console font missing.psf"},
      {"", "render whole.bin out.png --font bad.psf", "the console font bad.psf cannot be used"},
      {"VX_FONT=missing.psf", "render whole.bin out.png", "cannot read the console font missing.psf"},
      {"", "export S.SCR A out.png --font missing.psf", "cannot read the console font missing.psf"},
      {"VX_FONT=bad.psf", "export S.SCR A out.png", "the console font bad.psf cannot be used"},
      {"", "export S.SCR A D.png", "D.png is a directory"},
      {"", "render whole.bin out.ans", "render draws PNG pictures only"},
      {"", "render whole.bin out.png --format xb", "render draws PNG pictures only"},
      {"", "render whole.bin", "render takes 2 arguments"},
      {"", "import S.SCR A out.png", "a PNG picture cannot be imported"},
      {"", "import S.SCR A out.bin --format png", "a PNG picture cannot be imported"},
      {"", "export S.SCR A out.ans --font own.psf", "--font goes with PNG pictures only"},
      {"", "list S.SCR --font own.psf", "--font goes with PNG pictures only"},
      {"", "export S.SCR A out.png --format gif", "unknown format 'gif' (ans, xb or png)"},
  };
  const std::string before = vxtest::file_bytes(scr);
  for (const auto& c : cases) {
    // Some rows name files that do not exist, such as own.psf or the out.png to import. Their
    // messages must still be about the arguments, so those checks have to come before any file is
    // opened.
    Result r = run(c.args, c.shell);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    // The cases share this output name, so a picture left by one would also fail the ones after
    // it.
    EXPECT_FALSE(fs::exists(dir / "out.png")) << c.args;
    EXPECT_EQ(vxtest::file_bytes(scr), before) << c.args;
  }
  // The missing font's message tells where the font comes from.
  Result r = run("render whole.bin out.png", "VX_FONT=missing.psf");
  EXPECT_NE(r.err.find("console-data"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--font"), std::string::npos) << r.err;
}

// Calls the parser and the output check directly, with the terminal given as a flag, because run()
// sends standard output to a file. A refusal needs three things together: PNG, the output name -
// and a terminal.
TEST(VxscreensOutput, APngPictureIsNotWrittenToATerminal) {
  using vx::screens_tool::parse_request;
  struct Case {
    std::vector<std::string> args;
    bool terminal;
    bool refused;
  } cases[] = {
      {{"export", "S.SCR", "A", "-", "--format", "png"}, true, true},
      {{"render", "D.BIN", "-"}, true, true},
      {{"export", "S.SCR", "A", "-", "--format", "png"}, false, false},
      {{"render", "D.BIN", "-"}, false, false},
      {{"render", "D.BIN", "out.png"}, true, false},
      {{"export", "S.SCR", "A", "-", "--format", "ans"}, true, false},
  };
  for (const auto& c : cases) {
    const auto request = parse_request(c.args);
    // The parser has to accept each request, so that a refusal can come only from check_output.
    ASSERT_EQ(request.error, "");
    const std::string problem = vx::screens_tool::check_output(request, c.terminal);
    EXPECT_EQ(!problem.empty(), c.refused) << c.args[0] << " " << c.terminal;
    if (c.refused) {
      EXPECT_NE(problem.find("not written to a terminal"), std::string::npos) << problem;
    }
  }
}

// Failures while the new screens file is written: the message says why, the
// old file stays byte for byte and nothing is left beside it.
TEST_F(Vxscreens, AnImportThatCannotBeWrittenLeavesTheScreensFileAsItWas) {
  ASSERT_EQ(run("export S.SCR A a.xb").status, 0);
  const std::string before = vxtest::file_bytes(scr);
  // A file-size limit smaller than the screens file: the disk is full for it.
  Result full = run("import S.SCR B a.xb", "trap '' XFSZ; ulimit -f 60;");
  // Ignoring XFSZ is inherited by the command, so a write past the limit returns an error instead
  // of killing it, and it can still report and exit with 1. The limit counts blocks of 512 or 1024
  // bytes, depending on the shell; 60 of them are at most 61440 bytes, less than the file's
  // 100698.
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write screen B into S.SCR: the disk is full; the file is unchanged"),
            std::string::npos)
      << full.err;
  EXPECT_EQ(vxtest::file_bytes(scr), before);
  // A directory where the new file is written first.
  fs::create_directory(dir / "S.$CR");
  Result blocked = run("import S.SCR B a.xb");
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.err.find("S.$CR, the name the new file is written under first, is a directory"),
            std::string::npos)
      << blocked.err;
  EXPECT_EQ(vxtest::file_bytes(scr), before);
  // The command did not make this directory, so it must not clear it away after the failure.
  EXPECT_TRUE(fs::is_directory(dir / "S.$CR"));
  // Removed before the search below, which looks for any name with a $ in it, and to let the last
  // import through.
  fs::remove(dir / "S.$CR");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find('$'), std::string::npos) << entry.path();
  // Without them the same import goes through.
  ASSERT_EQ(run("import S.SCR B a.xb").status, 0);
  // Slot B now holds screen A, so the file has to differ; this shows that the equal bytes above
  // came from the failures.
  EXPECT_NE(vxtest::file_bytes(scr), before);
}

// The import on the headless PC, with the disk full at each of its writes:
// the copy's first, one cut off part-way, the directory, the screen, and
// no room for the new file at all.
TEST_F(Vxscreens, ADiskFullAtAnyWriteOfAnImportLeavesTheScreensFileAsItWas) {
  ASSERT_EQ(run("export S.SCR A a.xb").status, 0);
  // nth counts the calls of one kind from 1, and 0 sets no fault. The numbers follow the order of
  // the writes: the copy first, then the directory as the 8th and the screen as the 9th. If the
  // copy is written in blocks of another size, they have to be counted anew.
  struct Case {
    const char* name;
    pc::DosOp op;
    int nth;
    pc::Fault fault;
  } cases[] = {
      {"the copy's first write", pc::DosOp::write, 1, {ENOSPC}},
      {"a copy write cut off part-way", pc::DosOp::write, 4, {ENOSPC, 100}},
      {"the directory", pc::DosOp::write, 8, {ENOSPC}},
      {"the screen", pc::DosOp::write, 9, {EDQUOT}},
      {"the new file", pc::DosOp::create, 1, {ENOSPC}},
      {"none", pc::DosOp::write, 0, {}},
  };
  const std::string before = vxtest::file_bytes(scr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case starts with its own drive C and its own call counts, so an earlier
    // fault cannot reach a later case.
    pc::HeadlessHost host;
    const fs::path on_c = host.drive_c() / "S.SCR";
    fs::copy_file(scr, on_c);
    // The request is parsed with the host's path, while the program gets C:\S.SCR. The message
    // checked below has to name the host's path, the one the user would have typed.
    const auto request = vx::screens_tool::parse_request({"import", on_c.string(), "B", (dir / "a.xb").string()});
    ASSERT_EQ(request.error, "");
    std::vector<std::string> args{"C:\\VXSCREEN.EXE"};
    for (const auto& a : vx::screens_tool::request_arguments(request, "C:\\S.SCR")) args.push_back(a);
    // Set after the files are in place and just before the run, so the counted calls are the
    // program's own.
    if (c.nth > 0) host.fail_nth(c.op, c.nth, c.fault);
    ::testing::internal::CaptureStderr();
    const int status = host.run_program(vx::screens_tool::screens_main, args);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The run without a fault proves that this set-up can succeed and does change the file.
    if (c.nth == 0) {
      EXPECT_EQ(status, 0) << err;
      EXPECT_NE(vxtest::file_bytes(on_c), before);
      continue;
    }
    // Shows that the run got as far as the faulty call; with fewer calls the failure would have
    // had another cause.
    EXPECT_GE(host.calls(c.op), c.nth);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot write screen B into " + on_c.string() + ": the disk is full; the file is unchanged"),
              std::string::npos)
        << err;
    EXPECT_EQ(vxtest::file_bytes(on_c), before);
    EXPECT_FALSE(fs::exists(host.drive_c() / "S.$CR"));
  }
}

}  // namespace
