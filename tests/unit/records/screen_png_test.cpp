// Pictures of text screens: a fixed screen against a stored picture checked
// by eye, and checks that do not trust it: the 9th pixel column, the VGA
// palette, blink, the two sizes, the console font's refusals.
#include "records/screen_png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// This picture is only read here. A mismatch writes the new picture to the temporary directory, so
// replacing the reference stays a deliberate step by hand.
const fs::path kStoredPicture = fs::path(VX_TEST_FILES_DIR) / "pictures" / "fixed_screen.png";

// Returns a value, so it cannot use the fatal ASSERT macros. A failed load is recorded as a test
// failure and the caller carries on with whatever the loader left in the font.
vx::ConsoleFont debian_font() {
  vx::ConsoleFont font;
  auto problem = vx::load_console_font(vx::kConsoleFontPath, font);
  EXPECT_FALSE(problem) << *problem;
  return font;
}

// Rows of cells in one attribute; put() writes text or single characters.
struct Cells {
  // Must agree with the size of bytes, because the renderer is given both and refuses a mismatch.
  int rows;
  // Two bytes a cell, character first and attribute second, row after row. A row of 80 cells
  // therefore takes 160 bytes.
  std::vector<uint8_t> bytes;
  // Fills each cell with a blank in the given attribute, so 24 rows give 3840 bytes and 25 rows
  // give 4000, the two shapes the renderer accepts.
  explicit Cells(int r, uint8_t attribute = 0x07) : rows(r), bytes(static_cast<size_t>(r) * 160) {
    for (size_t i = 0; i < bytes.size(); i += 2) {
      bytes[i] = ' ';
      bytes[i + 1] = attribute;
    }
  }
  // The caller keeps row below rows and column within 0 to 79, as nothing is checked here. Row 24,
  // column 79 is cell 1999, bytes 3998 and 3999, the end of a 25-row screen. A column of 80 would
  // land on the first cell of the next row.
  void put(int row, int column, uint8_t character, uint8_t attribute) {
    bytes[(row * 80 + column) * 2] = character;
    bytes[(row * 80 + column) * 2 + 1] = attribute;
  }
  void text(int row, int column, const std::string& s, uint8_t attribute) {
    for (size_t i = 0; i < s.size(); ++i) put(row, column + static_cast<int>(i), static_cast<uint8_t>(s[i]), attribute);
  }
  // Renders straight to pixels, without the PNG coder. Comparing this with png_picture() separates
  // a drawing error from an encoding error.
  vx::RgbPicture picture(const vx::ConsoleFont& font) const {
    vx::RgbPicture p;
    auto problem = vx::render_cells(bytes, rows, font, p);
    EXPECT_FALSE(problem) << *problem;
    return p;
  }
  // Goes through the PNG writer and back through the reader, so the pixels returned are those a
  // viewer of the file would get.
  vx::RgbPicture png_picture(const vx::ConsoleFont& font) const {
    std::string png;
    vx::RgbPicture p;
    auto problem = vx::write_cells_png(bytes, rows, font, png);
    EXPECT_FALSE(problem) << *problem;
    // Decoding only after a successful write keeps the writer's problem from being overwritten by
    // a complaint about an empty or partial PNG.
    if (!problem) problem = vx::decode_png(png, p);
    EXPECT_FALSE(problem) << *problem;
    return p;
  }
};

// A whole screen with a bit of everything: boxes that join, every
// foreground and background, blinking text, the shades and half blocks,
// all 256 characters, a status line.
Cells fixed_screen() {
  Cells c(25, 0x07);
  for (int x = 0; x < 80; ++x) c.put(0, x, ' ', 0x1F);
  c.text(0, 28, "Vigilox picture check", 0x1F);
  c.put(2, 2, 0xC9, 0x1E);
  c.put(2, 40, 0xBB, 0x1E);
  c.put(10, 2, 0xC8, 0x1E);
  c.put(10, 40, 0xBC, 0x1E);
  for (int x = 3; x < 40; ++x) {
    c.put(2, x, 0xCD, 0x1E);
    c.put(10, x, 0xCD, 0x1E);
  }
  for (int y = 3; y < 10; ++y) {
    c.put(y, 2, 0xBA, 0x1E);
    c.put(y, 40, 0xBA, 0x1E);
    // The inside gets the attribute of the caption written below, so the text blends into the box.
    // This has to come before the caption and the grid, which overwrite parts of it.
    for (int x = 3; x < 40; ++x) c.put(y, x, ' ', 0x17);
  }
  c.text(3, 4, "Double and single lines, joined:", 0x17);
  // A single-line grid of two by two cells.
  const int top = 5, left = 6;
  // Lines run along even y and along x of 0, 10 and 20. From row 5 and column 6 the grid covers
  // rows 5 to 9 and columns 6 to 26, which stays inside the double box.
  for (int y = 0; y <= 4; ++y)
    for (int x = 0; x <= 20; ++x) {
      const bool hline = y % 2 == 0, vline = x % 10 == 0;
      // Cells between the lines are skipped, so they keep the blanks of the box.
      if (!hline && !vline) continue;
      uint8_t ch = hline ? 0xC4 : 0xB3;
      if (hline && vline) {
        const bool t = y == 0, b = y == 4, l = x == 0, r = x == 20;
        // Crossings take the piece that joins only the lines present there. At y 0, x 20 that is
        // the corner BFh, at y 2, x 0 the left tee C3h, and at y 2, x 10 no edge applies and the
        // full cross C5h is left.
        ch = t ? (l ? 0xDA : r ? 0xBF : 0xC2) : b ? (l ? 0xC0 : r ? 0xD9 : 0xC1) : (l ? 0xC3 : r ? 0xB4 : 0xC5);
      }
      c.put(top + y, left + x, ch, 0x1B);
    }
  c.text(6, 8, "Cell", 0x1A);
  c.text(8, 18, "Cell", 0x1C);
  // The colour number alone is the attribute, giving that foreground on black. Two full blocks and
  // a step of three leave one dark cell between neighbours.
  for (int colour = 0; colour < 16; ++colour) {
    c.put(12, 2 + colour * 3, 0xDB, static_cast<uint8_t>(colour));
    c.put(12, 3 + colour * 3, 0xDB, static_cast<uint8_t>(colour));
  }
  // The colour moves into bits 4 to 6 with white on top, so 4 gives 4Fh. Each label is six
  // characters, equal to the step, which makes the bars touch. Stopping at 7 keeps the blink bit
  // clear.
  for (int colour = 0; colour < 8; ++colour) c.text(13, 2 + colour * 6, " Bg " + std::to_string(colour) + " ", static_cast<uint8_t>(colour << 4 | 0x0F));
  // 8Eh is the blink bit with yellow on black, and CFh below is the blink bit with white on red. A
  // renderer that took bit 7 as a bright background would change both.
  c.text(14, 2, "Blinking", 0x8E);
  c.text(14, 12, "Blinking on red", 0xCF);
  const uint8_t shades[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
  for (int i = 0; i < 8; ++i) {
    c.put(15, 2 + i, shades[i], 0x07);
    c.put(15, 12 + i, shades[i], 0x4E);
  }
  // Four rows of 64 characters from row 17, column 8. C4h is 196, so it lands in row 17 + 3 and
  // column 8 + 4.
  for (int ch = 0; ch < 256; ++ch) c.put(17 + ch / 64, 8 + ch % 64, static_cast<uint8_t>(ch), 0x0A);
  // The order matters from here on: the blank bar first, then the whole text, then the key names
  // again in red over the same cells.
  for (int x = 0; x < 80; ++x) c.put(24, x, ' ', 0x70);
  c.text(24, 1, "F1 Help  Esc Quit", 0x70);
  c.text(24, 1, "F1", 0x74);
  c.text(24, 10, "Esc", 0x74);
  return c;
}

TEST(ScreenPng, AFixedScreenMatchesTheStoredPicture) {
  const vx::ConsoleFont font = debian_font();
  // The comparison is made on decoded pixels, not on file bytes, so a different compression of the
  // same picture still passes.
  const vx::RgbPicture made = fixed_screen().png_picture(font);
  vx::RgbPicture stored;
  auto problem = vx::decode_png(vxtest::file_bytes(kStoredPicture), stored);
  // The problem is tested first, so a stored file that is absent or unreadable takes the same path
  // as a differing one and also leaves a new picture to look at.
  const bool same = !problem && stored.width == made.width && stored.height == made.height && stored.rgb == made.rgb;
  if (!same) {
    // The picture as made now, to look at and compare with the stored one.
    const fs::path actual = fs::temp_directory_path() / "vigilox-fixed_screen.png";
    std::string png;
    (void)vx::write_cells_png(fixed_screen().bytes, 25, font, png);
    vxtest::write_bytes(actual, png);
    // This failure is not fatal, so the size checks after it still run and show whether the stored
    // picture has the wrong shape.
    ADD_FAILURE() << kStoredPicture << (problem ? ": " + *problem : " differs") << "; the picture made now is "
                  << actual;
  }
  // 80 columns of 9 pixels make 720, and 25 rows of 16 pixels make 400.
  EXPECT_EQ(stored.width, 720);
  EXPECT_EQ(stored.height, 400);
}

TEST(ScreenPng, PngAndPixelsAgreeAndTheSizeFollowsTheRows) {
  const vx::ConsoleFont font = debian_font();
  struct Case {
    int rows, height;
  } cases[] = {{24, 384}, {25, 400}};
  for (const auto& c : cases) {
    Cells cells(c.rows, 0x1E);
    // Ten characters from column 70 end exactly in column 79. The trailing blanks leave the corner
    // cell as plain background, which the corner pixel check below relies on.
    cells.text(c.rows - 1, 70, "last row  ", 0x4F);
    const vx::RgbPicture png = cells.png_picture(font), pixels = cells.picture(font);
    EXPECT_EQ(png.width, 720);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(pixels.width, 720);
    EXPECT_EQ(pixels.height, c.height);
    EXPECT_EQ(png.rgb, pixels.rgb) << c.rows << " rows";
    // The last row's red background reaches the bottom edge.
    EXPECT_EQ(png.pixel(719, c.height - 1), 0xAA0000u);
  }
}

// Glyphs are 8 pixels wide but cells are 9. As on VGA hardware, codes C0h to DFh copy their 8th
// pixel into the 9th so that lines join, while other codes show background there. The cases use
// rows where the 8th pixel is lit, since a dark one could not tell the two apart.
TEST(ScreenPng, TheNinthColumnRepeatsTheEighthForLineCharactersOnly) {
  const vx::ConsoleFont font = debian_font();
  struct Case {
    uint8_t character;
    int y;       // a glyph row whose 8th pixel is lit
    bool ninth;  // the 9th pixel is lit too
  } cases[] = {
      {0xC4, 7, true},    // the horizontal line joins its neighbour
      {0xDB, 0, true},    // full block, top row
      {0xDB, 15, true},   // and bottom row
      {0xDE, 3, true},    // right half block
      {0xB2, 0, false},   // dark shade: lit 8th pixel, but below C0h
      {'M', 5, false},    // a letter with a lit 8th pixel
      {0x01, 4, false},   // the smiling face
  };
  for (const auto& c : cases) {
    // Attribute 00h makes the rest of the screen black, so yellow or blue pixels can come only
    // from the cell under test.
    Cells cells(24, 0x00);
    cells.put(3, 10, c.character, 0x1E);
    const vx::RgbPicture p = cells.picture(font);
    // The cell at row 3, column 10 starts at pixel 90, 48. Its 8th pixel is at x 97 and its 9th at
    // x 98.
    const int x0 = 10 * 9, y0 = 3 * 16;
    EXPECT_EQ(p.pixel(x0 + 7, y0 + c.y), 0xFFFF55u) << std::hex << int{c.character};
    EXPECT_EQ(p.pixel(x0 + 8, y0 + c.y), c.ninth ? 0xFFFF55u : 0x0000AAu) << std::hex << int{c.character};
  }
  // Characters whose 8th pixel column is dark: the 9th is background.
  for (uint8_t character : {uint8_t{'A'}, uint8_t{0xB3}, uint8_t{0xDD}}) {
    Cells cells(24, 0x00);
    cells.put(0, 0, character, 0x1E);
    const vx::RgbPicture p = cells.picture(font);
    // DDh, the left half block, lies in the copying range, but what it copies is dark. The other
    // two lie outside the range, so all three must show blue down the whole column.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(p.pixel(8, y), 0x0000AAu) << std::hex << int{character} << " row " << y;
  }
  // A horizontal line across cells is one unbroken line of pixels.
  Cells line(24, 0x07);
  for (int x = 0; x < 5; ++x) line.put(0, x, 0xC4, 0x07);
  const vx::RgbPicture p = line.picture(font);
  // Five cells cover 45 pixels. Those at x 8, 17, 26, 35 and 44 are the 9th columns, where a
  // missing copy would leave gaps.
  for (int x = 0; x < 45; ++x) EXPECT_EQ(p.pixel(x, 7), 0xAAAAAAu) << x;
}

// The low four bits of the attribute pick the foreground from 16 colours, and bits 4 to 6 pick the
// background from 8. CFh is therefore white on colour 4, red, with the blink bit set.
TEST(ScreenPng, CellsShowTheVgaPaletteAndBlinkAsForeground) {
  const vx::ConsoleFont font = debian_font();
  struct Case {
    uint8_t attribute;
    uint32_t foreground, background;
  } cases[] = {
      {0x07, 0xAAAAAA, 0x000000}, {0x1E, 0xFFFF55, 0x0000AA}, {0x26, 0xAA5500, 0x00AA00},
      {0x38, 0x555555, 0x00AAAA}, {0x49, 0x5555FF, 0xAA0000}, {0x5A, 0x55FF55, 0xAA00AA},
      {0x6B, 0x55FFFF, 0xAA5500}, {0x7C, 0xFF5555, 0xAAAAAA}, {0x0D, 0xFF55FF, 0x000000},
      {0x0F, 0xFFFFFF, 0x000000}, {0x71, 0x0000AA, 0xAAAAAA}, {0x02, 0x00AA00, 0x000000},
      {0x03, 0x00AAAA, 0x000000}, {0x04, 0xAA0000, 0x000000}, {0x05, 0xAA00AA, 0x000000},
      // Blink: the character shows in its foreground; bit 7 is no bright background.
      {0x9C, 0xFF5555, 0x0000AA}, {0xCF, 0xFFFFFF, 0xAA0000}, {0xF0, 0x000000, 0xAAAAAA},
  };
  for (const auto& c : cases) {
    Cells cells(25, 0x00);
    // The bottom right cells are used, so an error in cell width or row height would also move the
    // sampled pixels. Their centre row is 24 * 16 + 8 = 392.
    cells.put(24, 79, 0xDB, c.attribute);  // all foreground
    cells.put(24, 78, ' ', c.attribute);   // all background
    const vx::RgbPicture p = cells.png_picture(font);
    EXPECT_EQ(p.pixel(79 * 9 + 3, 24 * 16 + 8), c.foreground) << std::hex << int{c.attribute};
    EXPECT_EQ(p.pixel(78 * 9 + 3, 24 * 16 + 8), c.background) << std::hex << int{c.attribute};
    // The full block copies its 8th column, so the foreground must also fill the 9th, at x 719.
    EXPECT_EQ(p.pixel(79 * 9 + 8, 24 * 16 + 8), c.foreground) << std::hex << int{c.attribute};
  }
  // Colour 6 is the VGA exception: brown with half the green, not the dark yellow AAAA00 that the
  // pattern of the other colours would give.
  EXPECT_EQ(vx::vga_colour(6), 0xAA5500u);
  EXPECT_EQ(vx::vga_colour(8), 0x555555u);
}

// The row count has to be refused by itself: zero bytes do match zero rows, yet the message must
// be about the rows. The byte counts are then tried one short, one row too many and one row too
// few.
TEST(ScreenPng, CellsOfAnotherShapeAreRefused) {
  const vx::ConsoleFont font = debian_font();
  struct Case {
    size_t bytes;
    int rows;
    const char* message;
  } cases[] = {
      {3840, 23, "24 or 25 rows, not 23"},
      {0, 0, "24 or 25 rows, not 0"},
      {3839, 24, "3840 bytes, not 3839"},
      {4000, 24, "3840 bytes, not 4000"},
      {3840, 25, "4000 bytes, not 3840"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> cells(c.bytes, 0x07);
    // Old content shows that a refused write empties the output, so a caller cannot mistake an
    // earlier picture for a new one.
    std::string png = "old";
    vx::RgbPicture p;
    auto problem = vx::write_cells_png(cells, c.rows, font, png);
    ASSERT_TRUE(problem) << c.message;
    EXPECT_NE(problem->find(c.message), std::string::npos) << *problem;
    EXPECT_EQ(png, "");
    problem = vx::render_cells(cells, c.rows, font, p);
    ASSERT_TRUE(problem) << c.message;
    EXPECT_NE(problem->find(c.message), std::string::npos) << *problem;
  }
}

TEST(ScreenPng, ADisplayScreenRecordGivesItsCellsInTextMemoryOrder) {
  vx::ScreenRecord record;
  vx::new_screen_record(record);
  // A record cell is one word with the attribute in the high byte and the character in the low
  // byte. The dump puts the character first, so 4F41h comes out as 41h, 4Fh.
  record.cells[0] = 0x4F41;
  record.cells[1919] = 0x1EC4;
  const std::vector<uint8_t> cells = vx::screen_cells(record);
  ASSERT_EQ(cells.size(), vx::kScreenDumpSize);
  EXPECT_EQ(cells[0], 0x41);
  EXPECT_EQ(cells[1], 0x4F);
  // Cell 1 was not set here, so it shows what a new record holds: a blank in attribute 07h.
  EXPECT_EQ(cells[2], 0x20);
  EXPECT_EQ(cells[3], 0x07);
  EXPECT_EQ(cells[3838], 0xC4);
  EXPECT_EQ(cells[3839], 0x1E);
}

class ConsoleFontFile : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp() writes the chosen name over the X characters, so the pattern must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/vx-font-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ConsoleFontFile, UnpackedAndPackedFontsGiveTheSameGlyphs) {
  const vx::ConsoleFont packed = debian_font();
  // The same font unpacked: 4 header bytes and 256 glyphs of 16 bytes.
  std::string raw = {0x36, 0x04, 0x00, 0x10};
  raw.append(reinterpret_cast<const char*>(packed.glyphs.data()), packed.glyphs.size());
  vxtest::write_bytes(dir / "plain.psf", raw);
  vx::ConsoleFont plain;
  auto problem = vx::load_console_font((dir / "plain.psf").string(), plain);
  ASSERT_FALSE(problem) << *problem;
  EXPECT_EQ(plain.glyphs, packed.glyphs);
  // Code page 437 order: A's crossbar, the full block, the line C4h.
  EXPECT_EQ(packed.row('A', 7), 0xFE);
  EXPECT_EQ(packed.row(0xDB, 0), 0xFF);
  // Row 7 is lit and row 6 is dark, which fixes the line's place in the cell. The pixel tests
  // above sample C4h on that same row.
  EXPECT_EQ(packed.row(0xC4, 7), 0xFF);
  EXPECT_EQ(packed.row(0xC4, 6), 0x00);
}

TEST_F(ConsoleFontFile, AFontThatCannotBeUsedIsNamedWithTheWayToAnother) {
  // A font that would load: 4 header bytes and 256 * 16 glyph bytes, 4100 in all. The broken files
  // are mostly made from it, so each differs from a usable font in one respect.
  std::string good = {0x36, 0x04, 0x00, 0x10};
  good.append(256 * 16, '\x18');
  vxtest::write_bytes(dir / "short.psf", good.substr(0, 1000));
  vxtest::write_bytes(dir / "text.psf", "not a font at all");
  std::string tall = good;
  // The fourth header byte is the glyph height. The file keeps its full length, so the refusal
  // must come from the height and not from missing bytes.
  tall[3] = 8;
  vxtest::write_bytes(dir / "eight.psf", tall);
  vxtest::write_bytes(dir / "psf2.psf", std::string("\x72\xb5\x4a\x86", 4) + good);
  const std::string packed = vxtest::file_bytes(vx::kConsoleFontPath);
  // Half of a real packed font still begins as valid gzip data, so the damage shows only while
  // unpacking.
  vxtest::write_bytes(dir / "cut.psf.gz", packed.substr(0, packed.size() / 2));
  fs::create_directory(dir / "folder.psf");
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"missing.psf.gz", "No such file or directory"},
      {"folder.psf", "is a directory"},
      {"short.psf", "cut off: 256 glyphs need 4100 bytes, it has 1000"},
      {"text.psf", "not a PSF1 console font"},
      {"eight.psf", "8x8"},
      {"psf2.psf", "PSF2"},
      {"cut.psf.gz", "damaged or cut off"},
  };
  // Besides the reason, each message must name the path tried, the package that supplies a font
  // and the variable that selects another, so a user can act on it.
  for (const auto& c : cases) {
    vx::ConsoleFont font;
    const std::string path = (dir / c.name).string();
    auto problem = vx::load_console_font(path, font);
    ASSERT_TRUE(problem) << c.name;
    EXPECT_NE(problem->find(path), std::string::npos) << *problem;
    EXPECT_NE(problem->find(c.message), std::string::npos) << *problem;
    EXPECT_NE(problem->find("console-data"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("VX_FONT"), std::string::npos) << *problem;
  }
}

TEST(ConsoleFontPath, AnOptionComesBeforeTheVariableBeforeTheDefault) {
  ::unsetenv(vx::kConsoleFontVariable);
  EXPECT_EQ(vx::console_font_path(), vx::kConsoleFontPath);
  EXPECT_EQ(vx::console_font_path("/own/font.psf"), "/own/font.psf");
  ::setenv(vx::kConsoleFontVariable, "/env/font.psf", 1);
  // The first checks ran with the variable removed, so a value from the caller's shell could not
  // decide them. Here it is set and replaces the default, but an explicit path still wins.
  EXPECT_EQ(vx::console_font_path(), "/env/font.psf");
  EXPECT_EQ(vx::console_font_path("/own/font.psf"), "/own/font.psf");
  ::unsetenv(vx::kConsoleFontVariable);
}

TEST(ScreenPng, BytesThatAreNoPngAreRefused) {
  vx::RgbPicture p;
  EXPECT_TRUE(vx::decode_png(std::string("GIF89a"), p));
  std::string png;
  // A returned problem counts as true, so ASSERT_FALSE means the write succeeded. The cut file
  // below needs that real PNG to start from.
  ASSERT_FALSE(vx::write_cells_png(Cells(24).bytes, 24, debian_font(), png));
  EXPECT_TRUE(vx::decode_png(png.substr(0, png.size() / 2), p));
  // A file that starts like a PNG and then breaks off must leave no width behind, or a caller
  // could take the picture as usable.
  EXPECT_EQ(p.width, 0);
}

}  // namespace
