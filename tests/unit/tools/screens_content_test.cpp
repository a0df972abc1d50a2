// The delivered data: the screen-source format, the generated VIGILOX.SCR
// and VIGILOX.001, and the compiled-in settings record and default screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/screens_file.h"
#include "records/password_field.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "tools/screen_source.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and raw data bytes as they are. A file that cannot be opened gives an
// empty string, which then fails the caller's size check or the parser.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generated files hold each byte complemented, so inverting once more gives the plain data: a
// stored F3h becomes 0Ch.
std::vector<uint8_t> read_plain(const fs::path& path) {
  std::string raw = read_text(path);
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  for (auto& b : bytes) b = static_cast<uint8_t>(~b);
  return bytes;
}

// A source with the given settings, picture rows and colour rows; missing
// rows are filled with an empty picture line and the key "a".
std::string source(const std::string& settings, std::vector<std::string> picture = {},
                   std::vector<std::string> colour_rows = {}) {
  // Both blocks always get 24 rows. With n setting lines, "picture:" is line n + 1, its rows are n
  // + 2 to n + 25, "colours:" is n + 26 and the colour rows run to n + 50. The line numbers
  // expected from malformed sources follow from this.
  picture.resize(24);
  // Only absent rows become "a". A row passed as an empty string stays empty, which the empty
  // colour line case needs.
  colour_rows.resize(24, "a");
  std::string s = settings + "picture:\n";
  for (const auto& line : picture) s += line + "\n";
  s += "colours:\n";
  for (const auto& line : colour_rows) s += line + "\n";
  return s;
}

const char* const kHead = "screen: B\ndescription: Box\ntime: 23 72 0E\ndate: none\nlegend: a 1F\nlegend: z 4E\n";

// The picture mixes box drawing, letters and characters outside ASCII, because each has to be
// turned from UTF-8 into its one-byte code page 437 value.
TEST(ScreenSource, PictureColoursAndFields) {
  vxcontent::ScreenSource s;
  std::string error;
  ASSERT_TRUE(vxcontent::parse_screen_source(
      source(kHead, {"╔═╗ Ab", "\u263a\u2302\u00a0"}, {"a", "zza"}), s, error))
      << error;
  EXPECT_EQ(s.slot, 'B');
  // A short description is padded with blanks to 25 characters and has no NUL, so the length is
  // given when the string is built.
  EXPECT_EQ(std::string(s.description, 25), "Box" + std::string(22, ' '));
  // Row 23, column 72: the last 8 cells of the picture.
  EXPECT_EQ(s.record.header.time_pos, 1912);
  EXPECT_EQ(s.record.header.time_attr, 0x0E);
  // "none" is stored as position -1 with attribute 7. Code that draws the field has to test the
  // position first.
  EXPECT_EQ(s.record.header.date_pos, -1);
  EXPECT_EQ(s.record.header.date_attr, 7);
  const uint16_t* c = s.record.cells;
  // Each cell is the attribute in the high byte and the code page 437 character in the low byte,
  // so the corner C9h under key "a", 1Fh, is 1FC9h.
  EXPECT_EQ(c[0], 0x1FC9);
  EXPECT_EQ(c[1], 0x1FCD);
  EXPECT_EQ(c[2], 0x1FBB);
  EXPECT_EQ(c[3], 0x1F20);
  EXPECT_EQ(c[4], 0x1F41);
  EXPECT_EQ(c[5], 0x1F62);
  EXPECT_EQ(c[6], 0x1F20);   // a short line is filled with blanks
  EXPECT_EQ(c[79], 0x1F20);
  EXPECT_EQ(c[80], 0x4E01);  // the face glyph, in the first key's colour
  EXPECT_EQ(c[81], 0x4E7F);
  EXPECT_EQ(c[82], 0x1FFF);  // the last key fills the rest of the row
  EXPECT_EQ(c[159], 0x1F20);
  EXPECT_EQ(c[1919], 0x1F20);
}

// The source has CR LF line ends and a comment line. A "#" starts a comment among the settings
// only; in the picture it is drawn, so cell 0 becomes 0723h.
TEST(ScreenSource, DefaultScreenAndComments) {
  vxcontent::ScreenSource s;
  std::string error;
  ASSERT_TRUE(vxcontent::parse_screen_source(
      source("# the built-in one\r\nscreen: default\r\ntime: 1 70 0E\r\ndate: 1 2 0E\r\nlegend: a 07\r\n",
             {"# not a comment here"}),
      s, error))
      << error;
  // The built-in screen has no letter, which the parser marks with slot 0.
  EXPECT_EQ(s.slot, 0);
  // Row 1, column 70 is cell 80 + 70 = 150, and the date at column 2 is cell 82.
  EXPECT_EQ(s.record.header.time_pos, 150);
  EXPECT_EQ(s.record.header.date_pos, 82);
  EXPECT_EQ(s.record.cells[0], 0x0723);
}

TEST(ScreenSource, MalformedSourcesAreRefusedWithTheLine) {
  const std::string head = "screen: A\ntime: none\ndate: none\nlegend: a 1F\n";
  struct Case {
    const char* what;
    std::string text;
    const char* line;  // "line N:" the error names
  };
  const std::vector<Case> cases = {
      {"no screen line", source("time: none\nlegend: a 1F\n"), "line 53:"},
      {"letter out of range", source("screen: a\nlegend: a 1F\n"), "line 1:"},
      {"screen twice", source("screen: A\nscreen: B\nlegend: a 1F\n"), "line 2:"},
      {"time field past column 72", source("screen: A\ntime: 23 73 0E\nlegend: a 1F\n"), "line 2:"},
      {"date field in row 24", source("screen: A\ndate: 24 0 0E\nlegend: a 1F\n"), "line 2:"},
      {"attribute not hex", source("screen: A\ntime: 1 1 G0\nlegend: a 1F\n"), "line 2:"},
      {"field without attribute", source("screen: A\ntime: 1 1\nlegend: a 1F\n"), "line 2:"},
      {"description of 26", source("screen: A\ndescription: " + std::string(26, 'x') + "\nlegend: a 1F\n"), "line 2:"},
      {"default with description", source("screen: default\ndescription: x\nlegend: a 1F\n"), "line 54:"},
      {"legend key twice", source("screen: A\nlegend: a 1F\nlegend: a 1E\n"), "line 3:"},
      {"legend key blank", source("screen: A\nlegend:   1F\n"), "line 2:"},
      {"unknown setting", source("screen: A\ncolour: 1F\nlegend: a 1F\n"), "line 2:"},
      {"setting behind the blocks", source(head) + "time: none\n", "line 55:"},
      {"picture line of 81", source(head, {std::string(81, 'x')}), "line 6:"},
      {"glyph code page 437 lacks", source(head, {"", "price: \u20ac"}), "line 7:"},
      {"tab in the picture", source(head, {"a\tb"}), "line 6:"},
      {"malformed UTF-8", source(head, {"a\xC3"}), "line 6:"},
      {"overlong UTF-8", source(head, {"\xC1\x81"}), "line 6:"},
      {"colour key not in legend", source(head, {}, {"a", "ab"}), "line 32:"},
      {"empty colour line", source(head, {}, {"a", ""}), "line 32:"},
      {"colour line of 81", source(head, {}, {std::string(81, 'a')}), "line 31:"},
      {"picture cut short", head + "picture:\nx\n", "line 5:"},
      {"no colours", head + "picture:\n" + std::string(24, '\n'), "line 30:"},
  };
  for (const auto& c : cases) {
    vxcontent::ScreenSource s;
    std::string error;
    EXPECT_FALSE(vxcontent::parse_screen_source(c.text, s, error)) << c.what;
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.what << ": " << error;
  }
}

fs::path content_dir() { return VX_CONTENT_SOURCE_DIR; }
fs::path dist_dir() { return VX_GENERATED_DIST_DIR; }

// A parse failure is recorded but does not stop the test, as the function returns a value. The
// path in the message tells which source was at fault.
vxcontent::ScreenSource load(const fs::path& path) {
  vxcontent::ScreenSource s;
  std::string error;
  EXPECT_TRUE(vxcontent::parse_screen_source(read_text(path), s, error)) << path << ": " << error;
  return s;
}

TEST(DeliveredScreens, ScreensFileHoldsTheSourcesInTheirSlots) {
  const auto file = read_plain(dist_dir() / "VIGILOX.SCR");
  // The size must be right before anything else, because the checks below read at fixed offsets
  // without looking at the length again.
  ASSERT_EQ(file.size(), vx::kScreensFileSize);
  vx::ScreenDirectory directory;
  std::memcpy(&directory, file.data(), sizeof directory);

  // Remembers which slots have a source, so that the second loop can demand that the others are
  // empty.
  std::vector<bool> delivered(vx::kScreenCount, false);
  int with_both_fields = 0;
  for (const auto& entry : fs::directory_iterator(content_dir() / "screens")) {
    if (entry.path().extension() != ".vxs") continue;
    const auto s = load(entry.path());
    // The letter becomes an array index two lines down, so a source without a slot letter has to
    // stop the test here.
    ASSERT_GE(s.slot, 'A');
    ASSERT_LE(s.slot, 'Z');
    const int n = s.slot - 'A';
    delivered[static_cast<size_t>(n)] = true;
    EXPECT_EQ(std::memcmp(directory.description[n], s.description, vx::kDescriptionSize), 0)
        << entry.path();
    EXPECT_NE(s.description[0], ' ') << entry.path();
    // The directory of 26 descriptions of 25 bytes takes the first 650 bytes. Records of 3848
    // bytes follow in slot order, so slot B starts at 650 + 3848 = 4498. Two sources that claim
    // one letter are compared with the same place, and fail unless they are equal.
    EXPECT_EQ(std::memcmp(file.data() + 650 + 3848 * n, &s.record, sizeof s.record), 0)
        << entry.path();
    // Position 0 is a real place on the screen and -1 means no field, hence the test for zero or
    // more.
    if (s.record.header.time_pos >= 0 && s.record.header.date_pos >= 0) ++with_both_fields;
  }
  EXPECT_GE(with_both_fields, 4);

  vx::ScreenRecord blank;
  vx::new_screen_record(blank);
  for (int n = 0; n < vx::kScreenCount; ++n) {
    if (delivered[static_cast<size_t>(n)]) continue;
    SCOPED_TRACE(n);
    // A slot without a source is not zeroed: it holds the same record that new_screen_record()
    // makes. Its description is NUL bytes, whereas a delivered one is padded with blanks.
    EXPECT_EQ(std::memcmp(file.data() + 650 + 3848 * n, &blank, sizeof blank), 0);
    for (char c : directory.description[n]) EXPECT_EQ(c, '\0');
  }
}

TEST(DeliveredScreens, DefaultDisplayScreenIsTheContentSource) {
  const auto s = load(content_dir() / "default.vxs");
  const vx::DisplayScreen& d = vx::default_display_screen();
  // The positions and attributes are written out here, so a change to them in the source file has
  // to be repeated in this test.
  EXPECT_EQ(d.header.time_pos, 150);
  EXPECT_EQ(d.header.date_pos, 82);
  EXPECT_EQ(d.header.time_attr, 0x0E);
  EXPECT_EQ(d.header.date_attr, 0x0E);
  EXPECT_EQ(std::memcmp(d.cells, s.record.cells, sizeof s.record.cells), 0);
  // A picture, not a plain fill: several colours and some box drawing.
  int colours = 0, box_cells = 0;
  bool seen[256] = {};
  for (int i = 0; i < vx::kPictureCells; ++i) {
    // Splits the cell word into attribute and character. An attribute is counted the first time it
    // turns up, so colours is the number of different ones.
    const uint8_t a = d.cells[i] >> 8, c = d.cells[i] & 0xFF;
    if (!seen[a]) ++colours;
    seen[a] = true;
    // B3h to DAh are the box-drawing characters of code page 437. The full and half blocks start
    // right after them and do not count.
    if (c >= 0xB3 && c <= 0xDA) ++box_cells;
  }
  EXPECT_GE(colours, 4);
  EXPECT_GE(box_cells, 40);
}

TEST(BuiltinRecord, SettingsFileIsTheCompiledInRecordComplemented) {
  const auto file = read_plain(dist_dir() / "VIGILOX.001");
  // Also protects the comparison below, which takes its length from the file and must not read
  // past the record in memory.
  ASSERT_EQ(file.size(), sizeof(vx::SettingsRecord));
  EXPECT_EQ(std::memcmp(file.data(), &vx::builtin_settings(), file.size()), 0);
  // The dissolve factor 12 at offset 94, as stored.
  const std::string raw = read_text(dist_dir() / "VIGILOX.001");
  // The word 12 is stored low byte first as 0Ch, 00h and then complemented, giving F3h, FFh.
  // Reading the raw file checks this without the help of read_plain().
  EXPECT_EQ(static_cast<uint8_t>(raw[94]), 0xF3);
  EXPECT_EQ(static_cast<uint8_t>(raw[95]), 0xFF);
}

// The values are written out rather than taken from the source of the record, so an accidental
// change of a default fails by name.
TEST(BuiltinRecord, DefaultsOfTheSettingsTable) {
  const vx::SettingsRecord& r = vx::builtin_settings();
  const struct {
    const char* name;
    uint16_t value, expected;
  } words[] = {
      {"case_sensitive", r.case_sensitive, 0}, {"dissolve_factor", r.dissolve_factor, 12},
      {"on_time", r.on_time, 10},             {"off_time", r.off_time, 10},
      {"password_log", r.password_log, 1},     {"siren_time", r.siren_time, 20},
      {"leave_messages", r.leave_messages, 1}, {"current_screen", r.current_screen, 0},
      {"default_screen", r.default_screen, 0}, {"new_messages", r.new_messages, 0},
      {"new_violations", r.new_violations, 0}, {"beep_on_errors", r.beep_on_errors, 1},
      {"printer_port", r.printer_port, 1},     {"line_feed_code", r.line_feed_code, 10},
      {"carriage_return_code", r.carriage_return_code, 13},
      {"form_feed_code", r.form_feed_code, 12}, {"lines_per_page", r.lines_per_page, 66},
  };
  for (const auto& w : words) EXPECT_EQ(w.value, w.expected) << w.name;
  const uint16_t colours[vx::kColourEntries] = {0x1B, 0x1F, 0x5F, 0x1F, 0x1B, 0x1E, 0x4E, 0x4F,
                                                0x1F, 0x1B, 0x1E, 0x1F, 0x1B, 0x1E, 0x1F, 0x0E,
                                                0x0F, 0x4F, 0x1F, 0x1F, 0x1F, 0x1E};
  for (int i = 0; i < vx::kColourEntries; ++i) {
    // Entries are shown by letter, so index 0 is reported as colour A and index 21 as colour V.
    EXPECT_EQ(r.colors.entry[i], colours[i]) << "colour " << static_cast<char>('A' + i);
  }
  for (char c : r.printer_init_codes) EXPECT_EQ(c, '\0');
  for (char c : r.printer_reset_codes) EXPECT_EQ(c, '\0');
  for (char c : r.owner_name) EXPECT_EQ(c, '\0');
  EXPECT_EQ(r.user_password_end, 0);
  EXPECT_EQ(r.master_password_end, 0);
  EXPECT_EQ(r.owner_name_end, 0);
  EXPECT_EQ(r.reserved, 0xC0);
  // Only printable ASCII is allowed in the text. It is compared by its fixed size below, so no
  // closing NUL is needed.
  for (char c : r.id_text) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
  EXPECT_EQ(std::string(vx::builtin_id_text(), vx::kIdTextSize), std::string(r.id_text, vx::kIdTextSize));
  // Stored hashed, never in a readable form.
  EXPECT_EQ(r.user_password[0], vx::kHashedMarker);
  EXPECT_EQ(r.master_password[0], vx::kHashedMarker);
  // The salt follows the marker byte. The two fields must not share one.
  EXPECT_NE(std::memcmp(r.user_password + 1, r.master_password + 1, vx::kSaltSize), 0);
}

// A typed word in the stored, position-shifted form.
void shifted(const std::string& word, uint8_t entry[vx::kPasswordSize]) {
  // Unused places hold plain blanks, which are not shifted.
  std::memset(entry, ' ', vx::kPasswordSize);
  // Each character is lowered by its position, so "ABC" becomes 41h, 41h, 41h. Characters after
  // the 25th are dropped.
  for (size_t i = 0; i < word.size() && i < 25; ++i) entry[i] = static_cast<uint8_t>(word[i] - i);
}

// Without case sensitivity any mix of cases must match, and with it only capitals do. The near
// misses, one letter short, one too many or a leading blank, show that the whole field counts and
// not just its beginning.
TEST(BuiltinRecord, PasswordsAreVigiloxAndMaster) {
  const vx::SettingsRecord& r = vx::builtin_settings();
  const struct {
    const char* typed;
    bool case_sensitive;
    bool user, master;
  } cases[] = {
      {"VIGILOX", false, true, false}, {"vigilox", false, true, false},
      {"ViGiLoX", false, true, false}, {"VIGILOX", true, true, false},
      {"vigilox", true, false, false}, {"MASTER", false, false, true},
      {"master", false, false, true},  {"MASTER", true, false, true},
      {"Master", true, false, false},  {"VIGILO", false, false, false},
      {"VIGILOXX", false, false, false}, {"MASTERS", false, false, false},
      {"", false, false, false},       {" VIGILOX", false, false, false},
  };
  for (const auto& c : cases) {
    uint8_t entry[vx::kPasswordSize];
    shifted(c.typed, entry);
    // Every entry is tried on both fields, so a word that opens the wrong one is noticed as well
    // as one that opens none.
    EXPECT_EQ(vx::hashed_field_matches(r.user_password, entry, c.case_sensitive), c.user)
        << '"' << c.typed << "\" case " << c.case_sensitive;
    EXPECT_EQ(vx::hashed_field_matches(r.master_password, entry, c.case_sensitive), c.master)
        << '"' << c.typed << "\" case " << c.case_sensitive;
  }
}

}  // namespace
