// The ANSI writer and the CP437 glyphs, read back through a terminal
// emulator: what a user would see must be exactly the frame.
#include "pc/cp437.h"
#include "pc/term/ansi_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/vterm_screen.h"

namespace {

using pc::AnsiWriter;
using pc::ColourMode;
using pc::CursorKind;
using pc::Frame;
using vxtest::CellStyle;
using vxtest::VtermScreen;

uint32_t decode_utf8(const std::string& s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  uint32_t cp = b & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  return cp;
}

uint32_t glyph_of(uint8_t ch) {
  std::string s = pc::cp437_utf8(ch);
  size_t i = 0;
  return decode_utf8(s, i);
}

// The output with every control sequence (CSI ... final byte) taken out:
// what is left is the text the terminal draws.
std::string printed_text(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      continue;
    }
    text += out[i];
  }
  return text;
}

// DOS colour number -> palette index of the ANSI colour (red and blue swapped).
constexpr int kAnsiIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

struct MonoLook {
  bool invisible, bold, underline, reverse, blink;
};
MonoLook mono_look(uint8_t attr) {
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  if (fg == 0 && bg == 0) return {true, false, false, false, false};
  return {false, (attr & 8) != 0, fg == 1, fg == 0 && bg == 7, (attr & 0x80) != 0};
}

// Empty when the terminal cell shows `cell` as `mode` draws it.
std::string mismatch(const CellStyle& got, uint16_t cell, ColourMode mode) {
  const auto ch = static_cast<uint8_t>(cell & 0xFF);
  const auto attr = static_cast<uint8_t>(cell >> 8);
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  std::string why;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) why += std::string(why.empty() ? "" : ", ") + what;
  };
  if (mode == ColourMode::Mono) {
    const MonoLook m = mono_look(attr);
    expect(got.ch == (m.invisible ? ' ' : glyph_of(ch)), "glyph");
    expect(got.fg_default && got.bg_default, "colour in mono");
    expect(got.bold == m.bold, "bold");
    expect(got.underline == m.underline, "underline");
    expect(got.reverse == m.reverse, "reverse");
    expect(got.blink == m.blink, "blink");
    return why;
  }
  expect(got.ch == glyph_of(ch), "glyph");
  expect(!got.bold && !got.underline && !got.reverse, "mono attributes");
  // A blank shows only its background: its foreground and blink are free.
  const bool blank = ch == 0 || ch == ' ';
  if (!blank) expect(got.blink == ((attr & 0x80) != 0), "blink");
  if (mode == ColourMode::Ansi16) {
    if (!blank) expect(got.fg_index == kAnsiIndex[fg & 7] + (fg & 8), "foreground index");
    expect(got.bg_index == kAnsiIndex[bg], "background index");
  } else {
    const Rgb f = kVgaPalette[fg], b = kVgaPalette[bg];
    if (!blank) expect(got.fg_rgb && got.fg_r == f.r && got.fg_g == f.g && got.fg_b == f.b, "foreground rgb");
    expect(got.bg_rgb && got.bg_r == b.r && got.bg_g == b.g && got.bg_b == b.b, "background rgb");
  }
  return why;
}

// The picture part of the terminal equals the frame, cell by cell.
::testing::AssertionResult shows(const VtermScreen& term, const Frame& frame, ColourMode mode,
                                 int rows = pc::kRows, int columns = pc::kColumns) {
  if (frame.mode == 0x07) mode = ColourMode::Mono;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const uint16_t cell = frame.cells[r * pc::kColumns + c];
      std::string why = mismatch(term.cell(r, c), cell, mode);
      if (!why.empty()) {
        char where[64];
        std::snprintf(where, sizeof where, "cell %d,%d (%04X): ", r, c, cell);
        return ::testing::AssertionFailure() << where << why;
      }
    }
  }
  if (term.scrolled_lines() != 0) {
    return ::testing::AssertionFailure() << "terminal scrolled " << term.scrolled_lines();
  }
  return ::testing::AssertionSuccess();
}

Frame filled(uint16_t cell) {
  Frame f;
  std::fill(std::begin(f.cells), std::end(f.cells), cell);
  f.cursor = CursorKind::Hidden;
  return f;
}

uint16_t cell_of(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(attr << 8 | ch); }

Frame random_frame(std::mt19937& rng) {
  Frame f = filled(0x0720);
  std::uniform_int_distribution<int> byte(0, 255);
  for (uint16_t& c : f.cells) c = static_cast<uint16_t>(byte(rng) << 8 | byte(rng));
  return f;
}

// A screen as programs draw them: runs of one attribute (boxes, menus,
// text) with printable text and box characters.
Frame realistic_frame(std::mt19937& rng) {
  static constexpr uint8_t kAttrs[] = {0x1F, 0x17, 0x70, 0x4E, 0x0F, 0x30, 0x07, 0x9E};
  static constexpr uint8_t kChars[] = "ABCDEFabcdefgh 0123 \xC4\xCD\xB3\xBA\xC9\xBB\xDB\xB0";
  Frame f = filled(0x0720);
  std::uniform_int_distribution<int> run(1, 24), attr(0, 7), ch(0, sizeof kChars - 2);
  int i = 0;
  while (i < pc::kCells) {
    const uint8_t a = kAttrs[attr(rng)];
    for (int n = run(rng); n > 0 && i < pc::kCells; --n) f.cells[i++] = cell_of(kChars[ch(rng)], a);
  }
  return f;
}

constexpr ColourMode kModes[] = {ColourMode::Ansi16, ColourMode::TrueColour, ColourMode::Mono};
const char* mode_name(ColourMode m) {
  return m == ColourMode::Ansi16 ? "ansi16" : m == ColourMode::TrueColour ? "truecolour" : "mono";
}

// A terminal that erases in the current background (bce), and one whose
// erased cells take the default colours (GNU screen's by default): the
// writer is told which, and read back through a terminal of that kind.
constexpr bool kBce[] = {true, false};
const char* bce_name(bool bce) { return bce ? "bce" : "no bce"; }

// ------------------------------------------------------------ CP437

TEST(Cp437, GlyphsOfSampleBytes) {
  struct Case {
    uint8_t byte;
    uint32_t code_point;
  };
  const Case cases[] = {
      {0x00, 0x0020}, {0x01, 0x263A}, {0x03, 0x2665}, {0x07, 0x2022}, {0x0A, 0x25D9},
      {0x0D, 0x266A}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x0020},
      {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7},
      {0x9F, 0x0192}, {0xB3, 0x2502}, {0xC9, 0x2554}, {0xDB, 0x2588}, {0xE1, 0x00DF},
      {0xE6, 0x00B5}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) EXPECT_EQ(glyph_of(c.byte), c.code_point) << std::hex << int(c.byte);
}

TEST(Cp437, EveryByteIsAPrintableGlyphThatMapsBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string s = pc::cp437_utf8(static_cast<uint8_t>(b));
    ASSERT_FALSE(s.empty()) << b;
    size_t i = 0;
    const uint32_t cp = decode_utf8(s, i);
    EXPECT_EQ(i, s.size()) << "one code point for " << b;
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F)) << std::hex << b;
    EXPECT_EQ(pc::cp437_from_unicode(cp), b == 0 ? 0x20 : b) << std::hex << b;
  }
}

TEST(Cp437, FromUnicode) {
  struct Case {
    uint32_t code_point;
    int byte;
  };
  const Case cases[] = {
      {'a', 'a'},        {0x03B2, 0xE1},   {0x03BC, 0xE6},   {0x2126, 0xEA},
      {0x0100, -1},      {0x00A4, -1},     {0x20AC, -1},     {0x4E00, -1},
      {0xFFFD, -1},      {0xFFFF, -1},     {0x1F600, -1},    {0x10FFFF, -1},
      {0x110000, -1},    {0xFFFFFFFF, -1}, {0x0080, -1},     {0x2500, 0xC4},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::cp437_from_unicode(c.code_point), c.byte) << std::hex << c.code_point;
}

// ------------------------------------------------------------ glyphs and colours

TEST(AnsiWriter, EveryCharacterArrivesAsItsGlyphAndNoControlByteIsSent) {
  Frame f = filled(0x0720);
  for (int i = 0; i < pc::kCells; ++i) f.cells[i] = cell_of(static_cast<uint8_t>(i), 0x07);
  for (ColourMode mode : kModes) {
    SCOPED_TRACE(mode_name(mode));
    AnsiWriter w(mode);
    std::string out;
    w.render(f, out);
    VtermScreen term;
    term.feed(out);
    EXPECT_TRUE(shows(term, f, mode));
    const std::string text = printed_text(out);
    for (size_t i = 0; i < text.size();) {
      const uint32_t cp = decode_utf8(text, i);
      ASSERT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F)) << std::hex << cp;
    }
  }
}

TEST(AnsiWriter, EveryAttributeInEveryMode) {
  // All 256 attributes, each with a visible character, in each mode and
  // in both screen orders (so every attribute follows many others).
  for (ColourMode mode : kModes) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(std::string(mode_name(mode)) + (descending ? " descending" : " ascending"));
      Frame f = filled(0x0720);
      for (int i = 0; i < pc::kCells; ++i) {
        const int a = descending ? 255 - i % 256 : (i * 7) % 256;
        f.cells[i] = cell_of(static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(a));
      }
      AnsiWriter w(mode);
      std::string out;
      w.render(f, out);
      VtermScreen term;
      term.feed(out);
      EXPECT_TRUE(shows(term, f, mode));
    }
  }
}

TEST(AnsiWriter, MonochromeRules) {
  struct Case {
    uint8_t attr;
    bool invisible, bold, underline, reverse, blink;
  };
  const Case cases[] = {
      {0x07, false, false, false, false, false},  // normal
      {0x0F, false, true, false, false, false},   // bright
      {0x01, false, false, true, false, false},   // underline
      {0x09, false, true, true, false, false},    // bright underline
      {0x70, false, false, false, true, false},   // reverse
      {0x78, false, true, false, true, false},
      {0xF0, false, false, false, true, true},    // blinking reverse
      {0x87, false, false, false, false, true},   // blinking normal
      {0x00, true, false, false, false, false},   // not displayed
      {0x08, true, false, false, false, false},
      {0x80, true, false, false, false, false},
      {0x1E, false, true, false, false, false},   // a colour attribute seen on mono
  };
  for (uint8_t mode_byte : {uint8_t{0x07}, uint8_t{0x03}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode_byte) << " attr " << std::hex << int(c.attr));
      Frame f = filled(cell_of('X', c.attr));
      f.mode = mode_byte;
      // A mode 07h frame is monochrome whatever the writer's colour mode.
      AnsiWriter w(mode_byte == 0x07 ? ColourMode::TrueColour : ColourMode::Mono);
      std::string out;
      w.render(f, out);
      VtermScreen term;
      term.feed(out);
      const CellStyle s = term.cell(3, 5);
      EXPECT_EQ(s.ch, c.invisible ? uint32_t{' '} : uint32_t{'X'});
      EXPECT_TRUE(s.fg_default && s.bg_default);
      EXPECT_EQ(s.bold, c.bold);
      EXPECT_EQ(s.underline, c.underline);
      EXPECT_EQ(s.reverse, c.reverse);
      EXPECT_EQ(s.blink, c.blink);
    }
  }
}

TEST(AnsiWriter, SwitchingBetweenColourAndMonoRedrawsWithTheNewRules) {
  std::mt19937 rng(7);
  Frame f = random_frame(rng);
  AnsiWriter w(ColourMode::Ansi16);
  VtermScreen term;
  for (uint8_t mode : {uint8_t{0x03}, uint8_t{0x07}, uint8_t{0x03}}) {
    f.mode = mode;
    std::string out;
    w.render(f, out);
    term.feed(out);
    EXPECT_TRUE(shows(term, f, ColourMode::Ansi16)) << "mode " << int(mode);
  }
}

// ------------------------------------------------------------ deltas

struct DeltaCase {
  const char* name;
  std::function<void(Frame&, std::mt19937&)> change;
};

const std::vector<DeltaCase>& delta_cases() {
  static const std::vector<DeltaCase> cases = {
      {"random to random", [](Frame& f, std::mt19937& rng) { f = random_frame(rng); }},
      {"realistic to realistic", [](Frame& f, std::mt19937& rng) { f = realistic_frame(rng); }},
      {"first cell", [](Frame& f, std::mt19937&) { f.cells[0] ^= 0x0101; }},
      {"last cell", [](Frame& f, std::mt19937&) { f.cells[pc::kCells - 1] ^= 0x1001; }},
      {"end of a row", [](Frame& f, std::mt19937&) { f.cells[12 * 80 + 79] ^= 0x0001; }},
      {"middle cell, glyph only", [](Frame& f, std::mt19937&) { f.cells[1000] ^= 0x0003; }},
      {"middle cell, style only", [](Frame& f, std::mt19937&) { f.cells[1000] ^= 0x8800; }},
      {"every style, same glyphs",
       [](Frame& f, std::mt19937&) {
         for (uint16_t& c : f.cells) c ^= 0x5A00;
       }},
      {"every cell",
       [](Frame& f, std::mt19937&) {
         for (uint16_t& c : f.cells) c = static_cast<uint16_t>(c ^ 0x2301);
       }},
      {"blink only",
       [](Frame& f, std::mt19937&) {
         for (int i = 0; i < pc::kCells; i += 3) f.cells[i] ^= 0x8000;
       }},
      {"scattered with short gaps",
       [](Frame& f, std::mt19937& rng) {
         std::uniform_int_distribution<int> step(1, 6);
         for (int i = 0; i < pc::kCells; i += step(rng)) f.cells[i] ^= 0x0041;
       }},
      {"a box drawn over",
       [](Frame& f, std::mt19937&) {
         for (int r = 8; r < 16; ++r)
           for (int c = 20; c < 60; ++c) f.cells[r * 80 + c] = cell_of(r == 8 ? 0xCD : ' ', 0x1F);
       }},
      {"bottom row", [](Frame& f, std::mt19937&) {
         for (int c = 0; c < 80; ++c) f.cells[24 * 80 + c] = cell_of(static_cast<uint8_t>('a' + c % 26), 0x70);
       }},
  };
  return cases;
}

TEST(AnsiWriter, PairsOfFramesEndWithTheSecondAndRepeatSendsNothing) {
  for (bool bce : kBce) {
    for (ColourMode mode : kModes) {
      for (const DeltaCase& dc : delta_cases()) {
        SCOPED_TRACE(std::string(mode_name(mode)) + ", " + bce_name(bce) + ": " + dc.name);
        std::mt19937 rng(1234);
        const Frame first = random_frame(rng);
        Frame second = first;
        dc.change(second, rng);
        AnsiWriter w(mode, pc::Charset::Utf8, bce);
        VtermScreen term(25, 80, true, bce);
        std::string out;
        w.render(first, out);
        term.feed(out);
        ASSERT_TRUE(shows(term, first, mode));
        out.clear();
        w.render(second, out);
        term.feed(out);
        EXPECT_TRUE(shows(term, second, mode));
        out.clear();
        w.render(second, out);
        EXPECT_EQ(out.size(), 0u);
      }
    }
  }
}

TEST(AnsiWriter, SingleCellChangePrintsOnlyThatGlyph) {
  for (ColourMode mode : kModes) {
    for (int at : {0, 79, 80, 1000, 1919, pc::kCells - 1}) {
      SCOPED_TRACE(::testing::Message() << mode_name(mode) << " cell " << at);
      std::mt19937 rng(99);
      Frame f = realistic_frame(rng);
      AnsiWriter w(mode);
      std::string out;
      w.render(f, out);
      f.cells[at] = cell_of(0x02, 0x4E);
      out.clear();
      w.render(f, out);
      EXPECT_EQ(printed_text(out), pc::cp437_utf8(0x02));
      EXPECT_LE(out.size(), 60u);
    }
  }
}

TEST(Cp437, ArmsOfTheLineCharacters) {
  struct Case {
    uint8_t byte;
    pc::Cp437Arms arms;  // up, down, left, right
  };
  const Case cases[] = {
      {0xB3, {1, 1, 0, 0}}, {0xBA, {2, 2, 0, 0}}, {0xC4, {0, 0, 1, 1}}, {0xCD, {0, 0, 2, 2}},
      {0xC9, {0, 2, 0, 2}}, {0xBB, {0, 2, 2, 0}}, {0xC8, {2, 0, 0, 2}}, {0xBC, {2, 0, 2, 0}},
      {0xC5, {1, 1, 1, 1}}, {0xCE, {2, 2, 2, 2}}, {0xD1, {0, 1, 2, 2}}, {0xD6, {0, 2, 0, 1}},
      {0xB5, {1, 1, 2, 0}}, {0xC7, {2, 2, 0, 1}}, {0xD9, {1, 0, 1, 0}}, {0xDA, {0, 1, 0, 1}},
      {0xB2, {0, 0, 0, 0}}, {0xDB, {0, 0, 0, 0}}, {'A', {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const pc::Cp437Arms a = pc::cp437_arms(c.byte);
    EXPECT_TRUE(a.up == c.arms.up && a.down == c.arms.down && a.left == c.arms.left &&
                a.right == c.arms.right)
        << std::hex << int(c.byte);
  }
}

// What libvterm shows for a CP437 byte sent in the 7-bit form: the DEC
// special graphics set's glyph, or the ASCII character itself.
uint32_t narrow_shown(uint8_t ch) {
  const pc::NarrowGlyph g = pc::cp437_narrow(ch);
  if (!g.dec_graphics) return static_cast<uint8_t>(g.ch);
  switch (g.ch) {
    case '`': return 0x25C6; case 'a': return 0x2592; case 'f': return 0x00B0;
    case 'g': return 0x00B1; case 'j': return 0x2518; case 'k': return 0x2510;
    case 'l': return 0x250C; case 'm': return 0x2514; case 'n': return 0x253C;
    case 'q': return 0x2500; case 't': return 0x251C; case 'u': return 0x2524;
    case 'v': return 0x2534; case 'w': return 0x252C; case 'x': return 0x2502;
    case 'y': return 0x2A7D; case 'z': return 0x2A7E;  // as libvterm draws them
    case '{': return 0x03C0;
    case '}': return 0x00A3; case '~': return 0x00B7;
    default: return 0;  // not a DEC graphics character: a fault
  }
}

// In a locale without UTF-8 every byte goes out as one 7-bit character, the
// lines in the DEC graphics set with their own arms (double as single), so
// each cell is one column and the picture stays in place through changes.
TEST(AnsiWriter, NarrowCharsetSendsSevenBitsWithLinesInPlace) {
  for (int b = 0; b < 256; ++b) {
    const uint32_t shown = narrow_shown(static_cast<uint8_t>(b));
    EXPECT_TRUE(shown >= 0x20 && shown != 0x7F) << std::hex << b;
    if (b >= pc::kFirstLineChar && b <= pc::kLastLineChar) {
      EXPECT_TRUE(shown >= 0x2500 && shown <= 0x257F) << std::hex << b;
    }
  }
  EXPECT_EQ(narrow_shown(0xC9), 0x250Cu);  // the double corner as the single one
  EXPECT_EQ(narrow_shown(0xCD), 0x2500u);
  EXPECT_EQ(narrow_shown(0xD7), 0x253Cu);
  EXPECT_EQ(narrow_shown(0x82), uint32_t{'e'});

  std::mt19937 rng(7);
  Frame f = filled(0x0720);
  for (int i = 0; i < pc::kCells; ++i) f.cells[i] = cell_of(static_cast<uint8_t>(i), 0x07);
  AnsiWriter w(ColourMode::Ansi16, pc::Charset::Narrow);
  VtermScreen term;
  std::uniform_int_distribution<size_t> pick(0, delta_cases().size() - 1);
  for (int step = 0; step < 40; ++step) {
    std::string out;
    w.render(f, out);
    for (unsigned char c : out) ASSERT_LT(c, 0x80) << "step " << step;
    term.feed(out);
    for (int i = 0; i < pc::kCells; ++i) {
      const auto ch = static_cast<uint8_t>(f.cells[i] & 0xFF);
      ASSERT_EQ(term.char_at(i / pc::kColumns, i % pc::kColumns), narrow_shown(ch))
          << "step " << step << " cell " << i << " byte " << std::hex << int(ch);
    }
    ASSERT_EQ(term.scrolled_lines(), 0);
    if (step == 0) f = realistic_frame(rng);
    else delta_cases()[pick(rng)].change(f, rng);
  }
}

TEST(AnsiWriter, LongSequenceOfChangesStaysExact) {
  for (bool bce : kBce) {
    for (ColourMode mode : kModes) {
      SCOPED_TRACE(std::string(mode_name(mode)) + ", " + bce_name(bce));
      std::mt19937 rng(42);
      Frame f = realistic_frame(rng);
      AnsiWriter w(mode, pc::Charset::Utf8, bce);
      VtermScreen term(25, 80, true, bce);
      std::uniform_int_distribution<size_t> pick(0, delta_cases().size() - 1);
      std::uniform_int_distribution<int> row(0, 24), column(0, 79), kind(0, 2);
      for (int step = 0; step < 40; ++step) {
        delta_cases()[pick(rng)].change(f, rng);
        f.cursor = static_cast<CursorKind>(kind(rng));
        f.cursor_row = static_cast<uint8_t>(row(rng));
        f.cursor_column = static_cast<uint8_t>(column(rng));
        std::string out;
        w.render(f, out);
        term.feed(out);
        ASSERT_TRUE(shows(term, f, mode)) << "step " << step;
        if (f.cursor != CursorKind::Hidden) {
          ASSERT_EQ(term.cursor_row(), f.cursor_row) << "step " << step;
          ASSERT_EQ(term.cursor_column(), f.cursor_column) << "step " << step;
        }
        ASSERT_EQ(term.cursor_visible(), f.cursor != CursorKind::Hidden) << "step " << step;
      }
    }
  }
}

// A 6x30 box of line and text characters at (row, column) on a blank
// screen, like the screen saver's.
Frame saver_frame(int row, int column, uint16_t blank) {
  Frame f = filled(blank);
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 30; ++c) {
      const bool edge = r == 0 || r == 5 || c == 0 || c == 29;
      const uint8_t ch = edge ? (r == 0 || r == 5 ? 0xCD : 0xBA) : static_cast<uint8_t>('a' + (r * 7 + c) % 26);
      f.cells[(row + r) * pc::kColumns + column + c] = cell_of(ch, edge ? 0x1E : 0x1F);
    }
  }
  return f;
}

TEST(AnsiWriter, BlankRunsAreErasedAndABoxMovingIsScrolledOrShifted) {
  struct Case {
    const char* name;
    int columns;       // the terminal's width
    uint16_t blank;    // the screen behind the box
    size_t step_limit; // bytes for one row's move of the box
    size_t gone_limit; // bytes for the box going away
    size_t side_limit; // bytes for one column's move of the box
  };
  const Case cases[] = {
      {"80 columns, black", 80, 0x0720, 60, 12, 80},  // the whole screen erased
      {"80 columns, blue", 80, 0x1720, 60, 12, 80},
      {"100 columns: no scroll or shift, still exact", 100, 0x0720, 700, 6 * 12, 700},
  };
  for (ColourMode mode : kModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode_name(mode)) + ": " + c.name);
      AnsiWriter w(mode);
      w.set_size(25, c.columns);
      VtermScreen term(25, c.columns);
      std::string out;
      // A blank first frame is one erase.
      const Frame blank = filled(c.blank);
      w.render(blank, out);
      term.feed(out);
      ASSERT_TRUE(shows(term, blank, mode));
      if (c.columns == 80) {
        EXPECT_LE(out.size(), 48u);  // pen, erase, cursor
      }
      // The box at each place in turn; the largest step after the first.
      auto walk = [&](const std::vector<std::pair<int, int>>& places) {
        size_t largest = 0;
        for (size_t k = 0; k < places.size(); ++k) {
          const Frame f = saver_frame(places[k].first, places[k].second, c.blank);
          out.clear();
          w.render(f, out);
          term.feed(out);
          EXPECT_TRUE(shows(term, f, mode)) << "box at " << places[k].first << "," << places[k].second;
          if (k > 0) largest = std::max(largest, out.size());
        }
        return largest;
      };
      // Down 12 rows and back up (IL/DL), then away.
      std::vector<std::pair<int, int>> rows;
      for (int r = 3; r <= 15; ++r) rows.push_back({r, 20});
      for (int r = 14; r >= 4; --r) rows.push_back({r, 20});
      EXPECT_LE(walk(rows), c.step_limit);
      out.clear();
      w.render(blank, out);
      term.feed(out);
      EXPECT_TRUE(shows(term, blank, mode));
      EXPECT_LE(out.size(), c.gone_limit) << "the box's rows erased";
      // Right to the last column and back to the first (ICH/DCH).
      std::vector<std::pair<int, int>> columns;
      for (int col = 20; col <= 50; ++col) columns.push_back({8, col});
      for (int col = 49; col >= 0; --col) columns.push_back({8, col});
      EXPECT_LE(walk(columns), c.side_limit);
    }
  }
}

// A box that grows a row at a time above a status line that changes too
// (the editor's box preview): the rows between are scrolled in a region
// that leaves the status line out, not drawn again.
TEST(AnsiWriter, AGrowingBoxOverAChangingStatusLineIsScrolledInARegion) {
  auto frame = [](int bottom) {
    Frame f = filled(0x0720);
    for (int r = 2; r <= bottom; ++r) {
      for (int c = 10; c <= 69; ++c) {
        const bool edge_row = r == 2 || r == bottom, edge_column = c == 10 || c == 69;
        if (edge_row || edge_column) f.cells[r * pc::kColumns + c] = cell_of(edge_row ? 0xC4 : 0xB3, 0x07);
      }
    }
    char status[16];
    std::snprintf(status, sizeof status, "%02d:70", bottom);
    for (int i = 0; status[i]; ++i) f.cells[24 * pc::kColumns + 74 + i] = cell_of(static_cast<uint8_t>(status[i]), 0x70);
    return f;
  };
  for (bool bce : kBce) {
    for (ColourMode mode : kModes) {
      SCOPED_TRACE(std::string(mode_name(mode)) + ", " + bce_name(bce));
      AnsiWriter w(mode, pc::Charset::Utf8, bce);
      VtermScreen term(25, 80, true, bce);
      std::string out;
      w.render(frame(6), out);
      term.feed(out);
      // (drawing the edge again takes over 200; without bce, in colour, the
      // row that comes in is written: 80 blanks)
      const bool true_colour = mode == ColourMode::TrueColour;
      const size_t limit = mode == ColourMode::Mono || bce ? (true_colour ? 110u : 70u) : (true_colour ? 190u : 140u);
      for (int bottom = 7; bottom <= 22; ++bottom) {
        const Frame f = frame(bottom);
        out.clear();
        w.render(f, out);
        term.feed(out);
        ASSERT_TRUE(shows(term, f, mode)) << "bottom edge at row " << bottom;
        EXPECT_LE(out.size(), limit) << "bottom edge at row " << bottom;
      }
    }
  }
}

// Whether `out` holds a control sequence CSI ... `final`.
bool has_csi(const std::string& out, char final) {
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    size_t end = i + 2;
    while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
    if (end < out.size() && out[end] == final) return true;
  }
  return false;
}

// Without bce a blank that is not the default background is written as a
// space in its colours, but the other savings stay: the saver's box moving
// a row is scrolled (the row that comes in is written), moving a column is
// shifted, and the cursor still moves the short ways.
TEST(AnsiWriter, WithoutBceBlanksAreWrittenAndScrollsAndShiftsStay) {
  struct Case {
    ColourMode mode;
    uint16_t blank;     // the screen behind the box
    size_t first_limit; // bytes for the blank first frame
    size_t step_limit;  // bytes for one row's move of the box
    size_t gone_limit;  // bytes for the box going away
    size_t side_limit;  // bytes for one column's move of the box
  };
  // (2000 blanks are about 2150 bytes; with bce the box's moves take 60, 12
  // and 80)
  const Case cases[] = {
      {ColourMode::Ansi16, 0x0720, 2200, 120, 240, 100},  // black is not the default
      {ColourMode::Ansi16, 0x1720, 2200, 120, 240, 100},
      {ColourMode::TrueColour, 0x1720, 2200, 120, 240, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << mode_name(c.mode) << " on " << std::hex << c.blank);
    AnsiWriter w(c.mode, pc::Charset::Utf8, false);
    VtermScreen term(25, 80, true, false);
    std::string out;
    const Frame blank = filled(c.blank);
    w.render(blank, out);
    term.feed(out);
    ASSERT_TRUE(shows(term, blank, c.mode));
    EXPECT_LE(out.size(), c.first_limit);
    auto walk = [&](const std::vector<std::pair<int, int>>& places, char one_way, char other_way) {
      size_t largest = 0;
      for (size_t k = 0; k < places.size(); ++k) {
        const Frame f = saver_frame(places[k].first, places[k].second, c.blank);
        out.clear();
        w.render(f, out);
        term.feed(out);
        EXPECT_TRUE(shows(term, f, c.mode)) << "box at " << places[k].first << "," << places[k].second;
        if (k == 0) continue;
        largest = std::max(largest, out.size());
        EXPECT_TRUE(has_csi(out, one_way) || has_csi(out, other_way))
            << "box at " << places[k].first << "," << places[k].second;
      }
      return largest;
    };
    std::vector<std::pair<int, int>> rows;
    for (int r = 3; r <= 15; ++r) rows.push_back({r, 20});
    for (int r = 14; r >= 4; --r) rows.push_back({r, 20});
    EXPECT_LE(walk(rows, 'L', 'M'), c.step_limit);
    out.clear();
    w.render(blank, out);
    term.feed(out);
    EXPECT_TRUE(shows(term, blank, c.mode));
    EXPECT_LE(out.size(), c.gone_limit) << "the box's rows written blank";
    std::vector<std::pair<int, int>> columns;
    for (int col = 20; col <= 50; ++col) columns.push_back({8, col});
    for (int col = 49; col >= 0; --col) columns.push_back({8, col});
    EXPECT_LE(walk(columns, '@', 'P'), c.side_limit);
  }
}

// In monochrome every blank shows the default background, which a terminal
// without bce erases to as well: the writer erases as much as with bce, and
// sends no more bytes (a scroll or a shift needs no pen there).
TEST(AnsiWriter, WithoutBceMonochromeCostsNoMore) {
  for (uint8_t video_mode : {uint8_t{0x03}, uint8_t{0x07}}) {
    SCOPED_TRACE(::testing::Message() << "video mode " << int(video_mode));
    std::mt19937 rng(7);
    AnsiWriter with(ColourMode::Mono), without(ColourMode::Mono, pc::Charset::Utf8, false);
    VtermScreen term(25, 80, true, false);
    std::uniform_int_distribution<size_t> pick(0, delta_cases().size() - 1);
    Frame f = realistic_frame(rng);
    std::vector<Frame> frames;
    for (int step = 0; step < 30; ++step) {
      delta_cases()[pick(rng)].change(f, rng);
      frames.push_back(f);
    }
    for (int r = 3; r <= 9; ++r) frames.push_back(saver_frame(r, 20, 0x0720));
    for (int col = 21; col <= 30; ++col) frames.push_back(saver_frame(9, col, 0x0720));
    for (size_t k = 0; k < frames.size(); ++k) {
      frames[k].mode = video_mode;
      std::string a, b;
      with.render(frames[k], a);
      without.render(frames[k], b);
      ASSERT_LE(b.size(), a.size()) << "frame " << k;
      ASSERT_EQ(has_csi(a, 'J') || has_csi(a, 'K') || has_csi(a, 'X'),
                has_csi(b, 'J') || has_csi(b, 'K') || has_csi(b, 'X')) << "frame " << k;
      term.feed(b);
      ASSERT_TRUE(shows(term, frames[k], ColourMode::Mono)) << "frame " << k;
    }
  }
}

// A blank shows only its background: its foreground and blink cost nothing.
TEST(AnsiWriter, ABlankKeepsThePensForegroundAndBlink) {
  for (ColourMode mode : {ColourMode::Ansi16, ColourMode::TrueColour}) {
    SCOPED_TRACE(mode_name(mode));
    AnsiWriter w(mode);
    VtermScreen term;
    std::string out;
    Frame a = filled(0x1720);
    w.render(a, out);
    term.feed(out);
    out.clear();
    Frame b = filled(0x9E20);  // blink, yellow on blue: the same blanks
    w.render(b, out);
    EXPECT_EQ(out, "");
    // Text in yellow with blanks of another foreground between: one SGR.
    for (int c = 0; c < 20; ++c) b.cells[c] = c % 4 == 0 ? cell_of('X', 0x1E) : cell_of(' ', 0x17 + c % 3);
    out.clear();
    w.render(b, out);
    size_t sgr = 0;
    for (size_t at = out.find("m"); at != std::string::npos; at = out.find("m", at + 1)) ++sgr;
    EXPECT_EQ(sgr, 1u) << out;
    term.feed(out);
    EXPECT_TRUE(shows(term, b, mode));
  }
}

TEST(AnsiWriter, InvalidateAndSetSizeRedrawEverything) {
  std::mt19937 rng(5);
  const Frame f = realistic_frame(rng);
  for (bool by_size : {false, true}) {
    SCOPED_TRACE(by_size ? "set_size" : "invalidate");
    AnsiWriter w(ColourMode::Ansi16);
    VtermScreen term;
    std::string out;
    w.render(f, out);
    term.feed(out);
    term.feed("\x1b[0;31;42m\x1b[2J\x1b[5;5Hjunk\x1b[?25l");  // someone else drew
    if (by_size) {
      w.set_size(25, 80);
    } else {
      w.invalidate();
    }
    out.clear();
    w.render(f, out);
    term.feed(out);
    EXPECT_TRUE(shows(term, f, ColourMode::Ansi16));
  }
}

// ------------------------------------------------------------ cursor

TEST(AnsiWriter, CursorFollowsTheBiosCursor) {
  struct Case {
    CursorKind kind;
    int row, column;
    bool visible;
    int shape;  // libvterm: 1 block, 2 underline
  };
  const Case cases[] = {
      {CursorKind::Underline, 0, 0, true, 2},  {CursorKind::Block, 12, 40, true, 1},
      {CursorKind::Underline, 24, 79, true, 2}, {CursorKind::Hidden, 5, 5, false, 0},
      {CursorKind::Block, 25, 0, false, 0},     {CursorKind::Block, 3, 80, false, 0},
      {CursorKind::Underline, 255, 255, false, 0},
  };
  std::mt19937 rng(3);
  const Frame base = realistic_frame(rng);
  // Each case on a fresh writer, and all of them in a row on one writer.
  AnsiWriter shared(ColourMode::Ansi16);
  VtermScreen shared_term;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cursor at " << c.row << "," << c.column);
    Frame f = base;
    f.cursor = c.kind;
    f.cursor_row = static_cast<uint8_t>(c.row);
    f.cursor_column = static_cast<uint8_t>(c.column);
    AnsiWriter fresh(ColourMode::Ansi16);
    VtermScreen fresh_term;
    for (auto [w, term] : {std::pair{&fresh, &fresh_term}, std::pair{&shared, &shared_term}}) {
      std::string out;
      w->render(f, out);
      term->feed(out);
      EXPECT_EQ(term->cursor_visible(), c.visible);
      if (c.visible) {
        EXPECT_EQ(term->cursor_row(), c.row);
        EXPECT_EQ(term->cursor_column(), c.column);
        EXPECT_EQ(term->cursor_shape(), c.shape);
      }
      EXPECT_TRUE(shows(*term, f, ColourMode::Ansi16));
      out.clear();
      w->render(f, out);
      EXPECT_EQ(out, "");
    }
  }
}

TEST(AnsiWriter, CursorChangesSendOnlyCursorCodes) {
  std::mt19937 rng(11);
  Frame f = realistic_frame(rng);
  f.cursor = CursorKind::Underline;
  f.cursor_row = 10;
  f.cursor_column = 10;
  AnsiWriter w(ColourMode::Ansi16);
  VtermScreen term;
  std::string out;
  w.render(f, out);
  term.feed(out);
  struct Step {
    CursorKind kind;
    int row, column;
    const char* must_contain;
    bool shown_or_hidden;  // the visibility changes
  };
  const Step steps[] = {
      {CursorKind::Block, 10, 10, "\x1b[2 q", false},   {CursorKind::Underline, 10, 10, "\x1b[4 q", false},
      {CursorKind::Hidden, 10, 10, "\x1b[?25l", true},  {CursorKind::Underline, 20, 3, "\x1b[?25h", true},
      {CursorKind::Underline, 20, 70, "", false},        {CursorKind::Underline, 0, 0, "", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "cursor at " << s.row << "," << s.column);
    f.cursor = s.kind;
    f.cursor_row = static_cast<uint8_t>(s.row);
    f.cursor_column = static_cast<uint8_t>(s.column);
    out.clear();
    w.render(f, out);
    term.feed(out);
    EXPECT_NE(out.find(s.must_contain), std::string::npos);
    EXPECT_EQ(printed_text(out), "");
    EXPECT_EQ(out.find("?25") != std::string::npos, s.shown_or_hidden);
    EXPECT_EQ(out.find(" q") != std::string::npos, std::string(s.must_contain).find(" q") != std::string::npos);
    if (s.kind != CursorKind::Hidden) {
      EXPECT_EQ(term.cursor_row(), s.row);
      EXPECT_EQ(term.cursor_column(), s.column);
    }
  }
}

// ------------------------------------------------------------ terminal sizes

TEST(AnsiWriter, TerminalSizes) {
  struct Case {
    int rows, columns;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {10, 40}, {24, 80}, {25, 79}, {1, 80},
                        {3, 200}, {26, 79}, {25, 80}, {30, 100}, {60, 240}};
  const std::string notice = "Terminal too small: 80x25 needed";
  for (bool bce : kBce) {
    for (ColourMode mode : kModes) {
      for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << mode_name(mode) << ", " << bce_name(bce) << " " << c.rows << "x"
                                          << c.columns);
        const bool small = c.rows < 25 || c.columns < 80;
        const int picture_rows = std::min(small ? c.rows - 1 : c.rows, 25);
        const int picture_columns = std::min(c.columns, 80);
        std::mt19937 rng(c.rows * 1000 + c.columns);
        Frame f = realistic_frame(rng);
        f.cursor = CursorKind::Underline;
        f.cursor_row = 24;
        f.cursor_column = 79;
        AnsiWriter w(mode, pc::Charset::Utf8, bce);
        w.set_size(c.rows, c.columns);
        VtermScreen term(c.rows, c.columns, true, bce);
        term.feed("\x1b[1;1H\x1b[41mS\x1b[0m\x1b[99;1HS");  // left over from before
        for (int round = 0; round < 3; ++round) {
          std::string out;
          w.render(f, out);
          term.feed(out);
          EXPECT_TRUE(shows(term, f, mode, picture_rows, picture_columns)) << "round " << round;
          EXPECT_EQ(term.cursor_visible(), f.cursor != CursorKind::Hidden && picture_rows == 25 && picture_columns == 80);
          if (small) {
            const std::string expect = notice.substr(0, std::min<size_t>(c.columns, notice.size()));
            EXPECT_EQ(term.row_utf8(c.rows - 1).substr(0, expect.size()), expect);
            EXPECT_TRUE(term.cell(c.rows - 1, 0).reverse);
            if (c.columns > static_cast<int>(notice.size())) {
              EXPECT_EQ(term.char_at(c.rows - 1, static_cast<int>(notice.size())), uint32_t{' '});
            }
          }
          // Outside the picture and the notice: blank, default colours.
          for (int r = 0; r < c.rows - (small ? 1 : 0); ++r) {
            for (int col = r < picture_rows ? picture_columns : 0; col < c.columns; ++col) {
              const CellStyle s = term.cell(r, col);
              ASSERT_TRUE(s.ch == ' ' && s.bg_default && !s.reverse) << r << "," << col;
            }
          }
          // The next frame is a change, sent as a delta.
          f.cells[0] ^= 0x0101;
          f.cells[(picture_rows > 0 ? picture_rows - 1 : 0) * 80 + picture_columns - 1] ^= 0x0301;
          f.cells[pc::kCells - 1] ^= 0x0001;
          if (round == 1) f.cursor = CursorKind::Hidden;
        }
      }
    }
  }
}

TEST(AnsiWriter, NoCellsMeansNoOutput) {
  for (auto [rows, columns] : {std::pair{0, 0}, std::pair{0, 80}, std::pair{25, 0}, std::pair{-3, -7}}) {
    AnsiWriter w(ColourMode::Ansi16);
    w.set_size(rows, columns);
    std::string out;
    w.render(filled(0x1F41), out);
    EXPECT_EQ(out, "") << rows << "x" << columns;
  }
}

TEST(AnsiWriter, ResizingRedrawsForTheNewSize) {
  std::mt19937 rng(8);
  Frame f = realistic_frame(rng);
  AnsiWriter w(ColourMode::TrueColour);
  VtermScreen term;
  for (auto [rows, columns] : {std::pair{25, 80}, std::pair{10, 40}, std::pair{40, 120}, std::pair{25, 80}}) {
    SCOPED_TRACE(::testing::Message() << rows << "x" << columns);
    term.resize(rows, columns);
    w.set_size(rows, columns);
    f.cells[rows] ^= 0x0001;
    std::string out;
    w.render(f, out);
    term.feed(out);
    const bool small = rows < 25 || columns < 80;
    EXPECT_TRUE(shows(term, f, ColourMode::TrueColour, std::min(small ? rows - 1 : rows, 25),
                      std::min(columns, 80)));
  }
}

TEST(AnsiWriter, FrameFromView) {
  uint16_t cells[pc::kCells];
  for (int i = 0; i < pc::kCells; ++i) cells[i] = static_cast<uint16_t>(i * 31);
  const pc::ScreenView view{cells, 0x07, 7, 9, CursorKind::Block};
  const Frame f = Frame::from(view);
  EXPECT_TRUE(std::equal(std::begin(cells), std::end(cells), f.cells));
  EXPECT_EQ(f.mode, 0x07);
  EXPECT_EQ(f.cursor_row, 7);
  EXPECT_EQ(f.cursor_column, 9);
  EXPECT_EQ(f.cursor, CursorKind::Block);
}

// The terminal host hands the writer the machine's screen where it lies:
// the bytes are those of a copy of it, frame after frame, and a view with
// no cells is a screen of blanks.
TEST(AnsiWriter, ScreenReadInPlaceSendsWhatItsCopySends) {
  for (bool bce : kBce) {
    for (ColourMode mode : kModes) {
      SCOPED_TRACE(std::string(mode_name(mode)) + ", " + bce_name(bce));
      std::mt19937 rng(7);
      Frame f = realistic_frame(rng);
      AnsiWriter copied(mode, pc::Charset::Utf8, bce), in_place(mode, pc::Charset::Utf8, bce);
      std::uniform_int_distribution<size_t> pick(0, delta_cases().size() - 1);
      for (int step = 0; step < 30; ++step) {
        if (step > 0) delta_cases()[pick(rng)].change(f, rng);
        f.cursor_row = static_cast<uint8_t>(step % 25);
        std::string a, b;
        copied.render(f, a);
        in_place.render(pc::ScreenView{f.cells, f.mode, f.cursor_row, f.cursor_column, f.cursor}, b);
        ASSERT_EQ(a, b) << "step " << step;
      }
      std::string a, b;
      const Frame blank = filled(0x0720);
      copied.render(blank, a);
      in_place.render(pc::ScreenView{nullptr, blank.mode, blank.cursor_row, blank.cursor_column, blank.cursor}, b);
      EXPECT_EQ(a, b) << "no cells";
    }
  }
}

}  // namespace

// The test terminal itself, as the end-to-end tests rely on it.
namespace {

TEST(VtermScreen, ReportsAnswersAndModes) {
  VtermScreen term(25, 80);
  term.feed("\x1b[5;7H\x1b[6n");
  EXPECT_EQ(term.take_output(), "\x1b[5;7R");
  EXPECT_EQ(term.take_output(), "");
  EXPECT_FALSE(term.alt_screen());
  term.feed("\x1b[?1049h");
  EXPECT_TRUE(term.alt_screen());
  term.feed("\x1b[?1049l\x1b[?25l\x1b[4 q");
  EXPECT_FALSE(term.alt_screen());
  EXPECT_FALSE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), 2);
  term.feed("\x1b[H\xe2\x95\x94\xe2\x95\x90x\x1b[1;31;44my");
  EXPECT_EQ(term.row_utf8(0).substr(0, 9), "\xe2\x95\x94\xe2\x95\x90xy ");
  const CellStyle y = term.cell(0, 3);
  EXPECT_TRUE(y.bold);
  EXPECT_EQ(y.fg_index, 1);
  EXPECT_EQ(y.bg_index, 4);
  EXPECT_TRUE(term.cell(0, 0).fg_default);
  term.feed("\x1b[25;1H\n\n");
  EXPECT_EQ(term.scrolled_lines(), 2);
  // The DEC graphics set's blank (5Fh) is a blank, as on a VT100; its other
  // glyphs are libvterm's, and the ASCII set's 5Fh is an underscore.
  term.feed("\x1b[3;1H_\x1b(0_`\x1b");
  term.feed("(B_");
  EXPECT_EQ(term.row_utf8(2).substr(0, 6), "_ \xe2\x97\x86_");
  term.resize(10, 40);
  EXPECT_EQ(term.rows(), 10);
  EXPECT_EQ(term.columns(), 40);
}

// The terminal without bce that the writer's cases below are read back
// through: each erasing sequence leaves the default background in the
// cells it clears, and the pen and the cursor as they were.
TEST(VtermScreen, WithoutBceErasedCellsTakeTheDefaultColours) {
  struct Case {
    const char* name;
    std::vector<std::string> feeds;  // after a screen of x in white on red and SGR 44
    int row, column;                 // a cell the sequence cleared
  };
  const Case cases[] = {
      {"ED", {"\x1b[2J"}, 10, 40},
      {"EL", {"\x1b[3;5H\x1b[K"}, 2, 70},
      {"ECH", {"\x1b[3;5H\x1b[4X"}, 2, 7},
      {"IL", {"\x1b[3;5H\x1b[L"}, 2, 60},
      {"DL", {"\x1b[3;5H\x1b[2M"}, 23, 0},
      {"ICH", {"\x1b[3;5H\x1b[@"}, 2, 4},
      {"DCH", {"\x1b[3;5H\x1b[P"}, 2, 79},
      {"EL cut between two feeds", {"\x1b[3;5H\x1b", "[", "K"}, 2, 70},
  };
  for (const Case& c : cases) {
    for (bool bce : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (bce ? ", bce" : ", no bce"));
      VtermScreen term(25, 80, true, bce);
      term.feed("\x1b[37;41m");
      for (int r = 0; r < 25; ++r) {
        term.feed("\x1b[" + std::to_string(r + 1) + "H" + std::string(r < 24 ? 80 : 79, 'x'));
      }
      term.feed("\x1b[44m");
      for (const std::string& f : c.feeds) term.feed(f);
      const int row = term.cursor_row(), column = term.cursor_column();
      const CellStyle cleared = term.cell(c.row, c.column);
      EXPECT_EQ(cleared.ch, uint32_t{' '});
      if (bce) {
        EXPECT_EQ(cleared.bg_index, 4);
      } else {
        EXPECT_TRUE(cleared.bg_default);
      }
      term.feed("z");  // still the pen of before, where the cursor was
      const CellStyle z = term.cell(row, column);
      EXPECT_EQ(z.ch, uint32_t{'z'});
      EXPECT_EQ(z.fg_index, 7);
      EXPECT_EQ(z.bg_index, 4);
    }
  }
}

}  // namespace
