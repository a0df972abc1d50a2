// ANSI art and XBin conversions of display screens: round trips of the
// delivered screens and of every character and attribute, libvterm as an
// independent reader of the ANSI form, the readers' subset and bad input.
#include "records/screen_art.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;

// A screen with its place in the file, which the failure messages name; -1 marks the screen made
// up here.
struct Slot {
  int slot;
  vx::ScreenRecord record;
};

// Every screen of the delivered VIGILOX.SCR (its bytes are stored complemented).
std::vector<Slot> delivered_screens() {
  std::ifstream in(fs::path(VX_GENERATED_DIST_DIR) / "VIGILOX.SCR", std::ios::binary);
  std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A wrong size is reported but does not stop the caller. The early return below keeps the copies
  // further down from reading past the end of a short file.
  EXPECT_EQ(raw.size(), vx::kScreensFileSize);
  if (raw.size() != vx::kScreensFileSize) return {};
  for (auto& c : raw) c = static_cast<char>(~c);
  vx::ScreenDirectory directory;
  std::memcpy(&directory, raw.data(), sizeof directory);
  std::vector<Slot> screens;
  for (int n = 0; n < vx::kScreenCount; ++n) {
    // An empty description marks an unused slot, whose record is not looked at.
    if (directory.description[n][0] == '\0') continue;
    Slot s{n, {}};
    // Records follow the directory in slot order, unused slots included, so the offset comes from
    // the slot number and not from how many screens were found so far.
    std::memcpy(&s.record, raw.data() + sizeof directory + n * sizeof(vx::ScreenRecord), sizeof s.record);
    screens.push_back(s);
  }
  // Without this, the tests that loop over the delivered screens would pass with nothing checked.
  EXPECT_FALSE(screens.empty()) << "the delivered screens file holds no screen";
  return screens;
}

// A screen holding each of the 256 characters and each of the 256 attributes.
vx::ScreenRecord every_byte_screen() {
  vx::ScreenRecord r;
  vx::new_screen_record(r);
  // The character is the low byte of a cell and the attribute the high one. As 13 is odd, i * 13 +
  // 5 takes all 256 values in any 256 cells in a row: cell 0 gets attribute 05h, cell 1 gets 12h.
  // The 1920 cells are seven and a half rounds, so characters below 80h occur eight times and the
  // others seven.
  for (int i = 0; i < vx::kPictureCells; ++i)
    r.cells[i] = static_cast<uint16_t>((i & 0xFF) | (((i * 13 + 5) & 0xFF) << 8));
  return r;
}

std::vector<Slot> round_trip_screens() {
  auto screens = delivered_screens();
  screens.push_back({-1, every_byte_screen()});
  return screens;
}

// Rows and columns count from 1: cell 1919 is row 24, column 80.
std::string cell_place(int slot, int cell) {
  return "screen " + std::to_string(slot) + " row " + std::to_string(cell / 80 + 1) + " column " +
         std::to_string(cell % 80 + 1);
}

TEST(ScreenArt, XbinRoundTripKeepsEveryCell) {
  for (const auto& s : round_trip_screens()) {
    std::string bytes = vx::export_xbin(s.record);
    auto back = vx::import_xbin(bytes);
    ASSERT_TRUE(back.ok) << back.error;
    // Only the cells are compared, as the picture is what an XBin file carries. It stores
    // characters as plain bytes, so none needs an exception here.
    EXPECT_EQ(0, std::memcmp(back.record.cells, s.record.cells, sizeof s.record.cells)) << "screen " << s.slot;
  }
}

TEST(ScreenArt, AnsiRoundTripKeepsEveryCellButTheFourControlCharacters) {
  for (const auto& s : round_trip_screens()) {
    auto out = vx::export_ansi(s.record, {"Title", "Author", "Group", "20260101"});
    auto back = vx::import_ansi(out.bytes);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.title, "Title");
    std::vector<int> unwritable;
    for (int i = 0; i < vx::kPictureCells; ++i) {
      uint16_t want = s.record.cells[i];
      if (vx::ansi_unwritable(static_cast<uint8_t>(want))) {
        unwritable.push_back(i);
        // A character that ANSI cannot carry comes back as a space, but its attribute has to
        // survive.
        want = static_cast<uint16_t>((want & 0xFF00) | ' ');
      }
      // Stops at the first wrong cell, as one slip in the position would otherwise report nearly
      // every cell after it.
      ASSERT_EQ(back.record.cells[i], want) << cell_place(s.slot, i);
    }
    EXPECT_EQ(out.unwritable_cells, unwritable);
  }
  // The all-bytes screen holds each of the four several times.
  EXPECT_EQ(vx::export_ansi(every_byte_screen(), {}).unwritable_cells.size(), 4u * 8);
}

// The lead byte tells the length, and each further byte adds six bits: E2 96 88 gives 2000h + 580h
// + 8 = 2588h, the full block. The input has to be well-formed UTF-8, as the continuation bytes
// are not checked.
uint32_t first_code_point(const char* utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  if (p[0] < 0x80) return p[0];
  if (p[0] < 0xE0) return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  if (p[0] < 0xF0) return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  return ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
}

// The ANSI data (up to the 1Ah) with its CP437 glyphs as UTF-8, as a
// terminal is fed it.
std::string as_terminal_bytes(const std::string& ansi) {
  std::string out;
  // The SAUCE record behind the 1Ah is not for the screen. The data must contain a 1Ah, as its
  // position is the loop's only bound.
  size_t end = ansi.find('\x1a');
  for (size_t i = 0; i < end; ++i) {
    uint8_t c = static_cast<uint8_t>(ansi[i]);
    if (c == 0x1B) {
      // Starts behind the '[', which itself lies in the range 40h to 7Eh and would be taken for
      // the sequence's final byte. The sequence is copied unchanged up to that final byte.
      size_t j = i + 2;
      while (j < end && !(ansi[j] >= 0x40 && ansi[j] <= 0x7E)) ++j;
      out += ansi.substr(i, j + 1 - i);
      i = j;
    } else if (c == '\r' || c == '\n') {
      // These two also have CP437 glyphs, but here they are line breaks and have to reach the
      // terminal as such.
      out.push_back(static_cast<char>(c));
    } else {
      out += pc::cp437_utf8(c);
    }
  }
  return out;
}

TEST(ScreenArt, LibvtermReadsTheAnsiExportAsTheScreen) {
  // ANSI has red in the lowest bit and blue in the highest, DOS the other way round, so the three
  // bits are reversed: 1 (red) becomes 4, and 3 (yellow) becomes 6.
  constexpr int kAnsiToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (const auto& s : delivered_screens()) {
    auto out = vx::export_ansi(s.record, {});
    vxtest::VtermScreen term(24, 80, false);
    term.feed(as_terminal_bytes(out.bytes));
    // The export fills up to all 1920 cells of a terminal of just that size; one line break too
    // many would scroll the top row away and shift every cell.
    EXPECT_EQ(term.scrolled_lines(), 0);
    for (int i = 0; i < vx::kPictureCells; ++i) {
      uint8_t ch = static_cast<uint8_t>(s.record.cells[i]);
      uint8_t attr = static_cast<uint8_t>(s.record.cells[i] >> 8);
      if (vx::ansi_unwritable(ch)) ch = ' ';
      auto cell = term.cell(i / 80, i % 80);
      ASSERT_EQ(cell.ch, first_code_point(pc::cp437_utf8(ch))) << cell_place(s.slot, i);
      // The export leaves colours at their default after a reset, which stands for DOS attribute
      // 07h: foreground 7 on background 0. Brightness is compared through bold, so only the low
      // three bits of the index count.
      int fg = cell.fg_default ? 7 : kAnsiToDos[cell.fg_index & 7];
      int bg = cell.bg_default ? 0 : kAnsiToDos[cell.bg_index & 7];
      ASSERT_EQ(fg | (cell.bold ? 8 : 0), attr & 0x0F) << cell_place(s.slot, i);
      ASSERT_EQ(bg, (attr >> 4) & 7) << cell_place(s.slot, i);
      ASSERT_EQ(cell.blink, (attr & 0x80) != 0) << cell_place(s.slot, i);
    }
  }
}

// Low byte first. The bytes go through uint8_t because a signed char of 80h or more would set the
// upper bits of the result.
uint16_t get_u16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

TEST(ScreenArt, AnsiExportWritesColoursInOrderAndASauceRecord) {
  vx::ScreenRecord r;
  vx::new_screen_record(r);
  // Each cell needs a different kind of change: several attributes at once, one added, a return to
  // plain, which takes a reset because bold and blink must go, and a single colour.
  r.cells[0] = 0x1E00 | 'A';   // bright yellow on blue
  r.cells[1] = 0x9E00 | 'B';   // the same, blinking
  r.cells[2] = 0x0700 | 'C';   // back to plain
  r.cells[3] = 0x0400 | 'D';   // red
  for (int c = 0; c < 80; ++c) r.cells[80 + c] = 0x0100 | '#';  // a full row in blue
  vx::SauceText sauce{"A title that is longer than thirty-five bytes", "Me", "Us", "20261220"};
  auto out = vx::export_ansi(r, sauce);
  const std::string& b = out.bytes;
  // Plain blanks at the end of a row are left out and CR LF follows. The full row has none,
  // because its 80th character already moves on to the next row; a line break there would leave an
  // empty row.
  std::string expected = "\x1b[0m\x1b[1;33;44mA\x1b[5mB\x1b[0mC\x1b[31mD\r\n\x1b[34m" + std::string(80, '#') +
                         "\x1b[37m \r\n";  // the row after a full one starts with a cell
  // The 21 remaining rows are blank and give a line break each, of which the last is taken off
  // again.
  for (int row = 3; row < 24; ++row) expected += "\r\n";
  expected.resize(expected.size() - 2);  // no line break after the last row
  // The last 129 bytes are the 1Ah and the SAUCE record of 128.
  ASSERT_EQ(b.substr(0, b.size() - 129), expected);
  ASSERT_EQ(b.size(), expected.size() + 1 + 128);
  EXPECT_EQ(b[expected.size()], '\x1a');
  std::string s = b.substr(b.size() - 128);
  EXPECT_EQ(s.substr(0, 7), "SAUCE00");
  // The title's field has 35 bytes and a longer text is cut; shorter ones are filled with spaces,
  // as the next two checks show.
  EXPECT_EQ(s.substr(7, 35), "A title that is longer than thirty-");
  EXPECT_EQ(s.substr(42, 20), "Me" + std::string(18, ' '));
  EXPECT_EQ(s.substr(62, 20), "Us" + std::string(18, ' '));
  EXPECT_EQ(s.substr(82, 8), "20261220");
  // FileSize is a 32-bit number, put together here from two halves. It counts the image data
  // without the 1Ah.
  EXPECT_EQ(get_u16(s, 90) | (get_u16(s, 92) << 16), static_cast<int>(expected.size()));
  EXPECT_EQ(s[94], 1);
  EXPECT_EQ(s[95], 1);
  EXPECT_EQ(get_u16(s, 96), 80);
  EXPECT_EQ(get_u16(s, 98), 24);
  EXPECT_EQ(s[104], 0);
  EXPECT_EQ(s[105], 0x02);
  EXPECT_EQ(s.substr(106), std::string("IBM VGA") + std::string(15, '\0'));
}

TEST(ScreenArt, XbinExportIsCompressedRowByRow) {
  vx::ScreenRecord r;
  vx::new_screen_record(r);
  std::string b = vx::export_xbin(r);
  EXPECT_EQ(b.substr(0, 5), "XBIN\x1a");
  EXPECT_EQ(get_u16(b, 5), 80);
  EXPECT_EQ(get_u16(b, 7), 24);
  EXPECT_EQ(b[9], 16);
  // The flag for compression alone: no palette and no font, so the image begins right behind the
  // 11-byte header.
  EXPECT_EQ(b[10], 0x04);
  // Each blank row: a run of 64 and one of 16, never one across rows.
  std::string row = "\xff\x20\x07\xcf\x20\x07";
  // In a run's first byte the top two bits say that character and attribute both repeat, and the
  // low six hold the count less one: FFh is 64 and CFh is 16, together the 80 columns.
  std::string rows;
  for (int i = 0; i < 24; ++i) rows += row;
  EXPECT_EQ(b.substr(11), rows);
}

std::string with_sauce(const std::string& data, int width, int height, uint32_t file_size,
                       const std::string& comments = "", int comment_lines = 0) {
  // The comments go between the 1Ah and the record. The spaces are the empty title, author and
  // group, and the date follows them.
  std::string b = data + "\x1a" + comments + "SAUCE00" + std::string(35 + 20 + 20, ' ') + "20260101";
  // The size is the caller's and is not taken from the data, so a test can state one that is too
  // small or past the end. The same holds for the number of comment lines below.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((file_size >> (8 * i)) & 0xFF));
  b += std::string("\x01\x01", 2);
  b.push_back(static_cast<char>(width & 0xFF));
  b.push_back(static_cast<char>(width >> 8));
  b.push_back(static_cast<char>(height & 0xFF));
  b.push_back(static_cast<char>(height >> 8));
  b += std::string(4, '\0');
  b.push_back(static_cast<char>(comment_lines));
  b.push_back(0x02);
  b += std::string(22, '\0');
  return b;
}

struct AnsiCase {
  const char* name;
  std::string input;
  std::vector<std::pair<int, uint16_t>> cells;  // (row * 80 + column, cell)
};

TEST(ScreenArt, AnsiReaderFollowsMovesWrapsAndSauce) {
  // In the colours case, bright red on green and blinking is attribute ACh: 80h for blink, 20h for
  // green, 0Ch for bright red. An empty parameter counts as 0, so "[;34m" resets before it sets
  // blue. With a SAUCE width of 2 the third character starts row 2, which is still cell 80. The
  // last literal is split because 'c' would be read as part of the hex escape.
  const std::vector<AnsiCase> cases = {
      {"CR ignored, LF starts the next row", "a\r\nb\nc", {{0, 0x0761}, {80, 0x0762}, {160, 0x0763}}},
      {"wrap at column 80", std::string(80, 'x') + "y", {{79, 0x0778}, {80, 0x0779}, {81, 0x0720}}},
      {"forward, back, up, down", "\x1b[5Ca\x1b[2Db\x1b[Bc\x1b[Ad", {{5, 0x0761}, {4, 0x0762}, {85, 0x0763}, {6, 0x0764}}},
      {"position and its HVP form", "\x1b[3;10Ha\x1b[24;80fz\x1b[Hq", {{169, 0x0761}, {1919, 0x077A}, {0, 0x0771}}},
      {"save and restore", "\x1b[2;2H\x1b[sa\x1b[10;10Hb\x1b[uc", {{81, 0x0763}, {729, 0x0762}}},
      {"clear screen and home", "abc\x1b[2Jd", {{0, 0x0764}, {1, 0x0720}}},
      {"colours", "\x1b[1;5;31;42ma\x1b[0mb\x1b[mc\x1b[;34md", {{0, 0xAC61}, {1, 0x0762}, {2, 0x0763}, {3, 0x0164}}},
      {"moves are held inside the width", "\x1b[200Ca\x1b[200Db", {{79, 0x0761}, {80, 0x0762}}},
      {"SAUCE width wraps", with_sauce("abc", 2, 24, 3), {{0, 0x0761}, {1, 0x0762}, {80, 0x0763}}},
      {"SAUCE FileSize cuts the data", with_sauce("abc", 80, 24, 2), {{0, 0x0761}, {1, 0x0762}, {2, 0x0720}}},
      {"COMNT block", with_sauce("ab", 80, 24, 2, "COMNT" + std::string(64, 'c'), 1), {{0, 0x0761}, {1, 0x0762}}},
      {"data ends at 1Ah", "ab\x1a" "c", {{1, 0x0762}, {2, 0x0720}}},
  };
  for (const auto& c : cases) {
    auto r = vx::import_ansi(c.input);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    // Only the listed cells are checked; where a case is about text that must not appear, the list
    // holds a blank, 0720h.
    for (auto [at, cell] : c.cells) EXPECT_EQ(r.record.cells[at], cell) << c.name << " cell " << at;
    EXPECT_EQ(r.record.header.time_pos, -1) << c.name;
    EXPECT_EQ(r.record.header.date_pos, -1) << c.name;
  }
}

std::string plain_xbin(uint8_t flags, uint8_t font_height, size_t extra, uint16_t width = 80, uint16_t height = 24) {
  std::string b = "XBIN\x1a";
  b += {static_cast<char>(width & 0xFF), static_cast<char>(width >> 8), static_cast<char>(height & 0xFF),
        static_cast<char>(height >> 8), static_cast<char>(font_height), static_cast<char>(flags)};
  // Filler in place of the palette and font, different from the cells' bytes, so a reader that
  // skips too little finds wrong cells.
  b += std::string(extra, '\x55');
  for (int i = 0; i < 1920; ++i) b += {static_cast<char>(i & 0xFF), static_cast<char>(0x1F)};
  return b;
}

TEST(ScreenArt, XbinReaderTakesPlainImagesAndSkipsPaletteAndFont) {
  struct Case {
    const char* name;
    std::string input;
  } cases[] = {
      {"plain", plain_xbin(0x00, 16, 0)},
      {"palette", plain_xbin(0x01, 16, 48)},
      {"font of 8 lines", plain_xbin(0x02, 8, 256 * 8)},
      {"palette and font", plain_xbin(0x03, 16, 48 + 256 * 16)},
      {"no-blink flag", plain_xbin(0x08, 16, 0)},
  };
  for (const auto& c : cases) {
    auto r = vx::import_xbin(c.input);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    // The extra sizes in the table are 48 bytes for a palette, 16 colours of 3, and 256 characters
    // times the font's height. Skipped correctly, each variant gives the same picture.
    for (int i = 0; i < 1920; ++i) ASSERT_EQ(r.record.cells[i], 0x1F00 | (i & 0xFF)) << c.name << " " << i;
  }
}

std::string repeated(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

TEST(ScreenArt, BadFilesAreRefusedWithTheirPlace) {
  // A fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 random(22);
  std::string noise(1 << 20, '\0');
  for (auto& c : noise) {
    c = static_cast<char>(random() & 0xFF);
    if (c == '\x1a') c = 'x';  // the whole megabyte is image data
  }
  std::string compressed = vx::export_xbin(every_byte_screen());
  // The run past the end is counted out: 29 runs of 64 make 1856 cells, 01h with two literal pairs
  // makes 1858, and one more run of 64 would reach 1922 of 1920. The 25th row of text needs just
  // one character after 1920, as only that one has no place.
  struct Case {
    const char* name;
    bool xbin;
    std::string input;
    std::string message;
  } cases[] = {
      {"0 bytes as ANSI", false, "", "empty"},
      {"0 bytes as XBin", true, "", "too short"},
      {"1 MB of noise as ANSI", false, noise, "at byte"},
      {"1 MB of noise as XBin", true, noise, "not an XBin file"},
      {"81 columns by SAUCE", false, with_sauce("a", 81, 24, 1), "width of 81 columns"},
      {"25 rows of text", false, std::string(24 * 80, 'x') + "y", "taller than 24 rows at byte 1920 (row 25, column 1)"},
      {"25 rows by SAUCE", false, with_sauce("a", 80, 25, 1), "height of 25 rows"},
      {"SAUCE FileSize past the end", false, with_sauce("abc", 80, 24, 500), "file size 500 is past the end"},
      {"COMNT missing", false, with_sauce("abc", 80, 24, 3, "", 2), "no COMNT block"},
      {"a sequence outside the subset", false, "ab\x1b[7m", "colour code 7 is not supported at byte 2 (row 1, column 3)"},
      {"a scroll region", false, "\x1b[1;5r", "outside what ANSI art uses at byte 0"},
      {"an unfinished sequence", false, "ab\x1b[1", "unfinished sequence at byte 2"},
      {"a lone escape", false, "\x1b" "c", "escape without '['"},
      {"XBin of 80x25", true, plain_xbin(0, 16, 0, 80, 25), "80x25"},
      {"XBin of 132x24", true, plain_xbin(0, 16, 0, 132, 24), "132x24"},
      {"XBin of 512 characters", true, plain_xbin(0x12, 16, 512 * 16), "512 characters"},
      {"XBin font cut short", true, plain_xbin(0x02, 16, 0).substr(0, 100), "font at byte 11 is cut short"},
      {"plain XBin cut short", true, plain_xbin(0, 16, 0).substr(0, 1000), "image ends at byte 1000"},
      {"compressed XBin cut short", true, compressed.substr(0, compressed.size() - 1), "before its last cell"},
      {"compressed XBin with a run past the end", true, compressed.substr(0, 11) + repeated("\xffxy", 29) + "\x01" "abcd" + "\xffxy",
       "goes past the last cell"},
  };
  for (const auto& c : cases) {
    auto r = c.xbin ? vx::import_xbin(c.input) : vx::import_ansi(c.input);
    EXPECT_FALSE(r.ok) << c.name;
    // Looks for a part of the message, so the wording around it may change while the reason, and
    // the place where one is listed, must stay.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name << ": " << r.error;
  }
}

}  // namespace
