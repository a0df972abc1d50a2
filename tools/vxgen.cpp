// vxgen: the build-time generator of the delivered data.
//
//   vxgen SETTINGS DEFAULT OUT_CPP OUT_SCR OUT_001 [SCREEN...]
//
// SETTINGS  content/settings.txt: the built-in settings record, one field a line
// DEFAULT   content/default.vxs: the guard's built-in default display screen
// OUT_CPP   the C++ source of builtin_settings() and default_display_screen()
// OUT_SCR   VIGILOX.SCR: the 26 slots, the sources' screens in their letters'
//           slots, every other slot as a new file has it
// OUT_001   VIGILOX.001: the built-in record, stored complemented
// SCREEN    content/screens/*.vxs
//
// The output depends only on the inputs: the password salts are fixed in
// the settings source, so two builds give the same bytes. An output is
// written under a temporary name and renamed into place, so a failed run
// never leaves a half file that looks up to date.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "records/display_screen.h"
#include "records/password_field.h"
#include "records/screens_file.h"
#include "records/settings_record.h"
#include "tools/generated_file.h"
#include "tools/screen_source.h"

namespace {

using vxcontent::read_file;
using vxcontent::write_file;
using vxcontent::hex_digit;
using vxcontent::trim;

// Hex bytes: pairs of digits, blanks between pairs allowed.
bool parse_hex_bytes(std::string_view s, std::vector<uint8_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return false;
    int high = hex_digit(s[i]), low = hex_digit(s[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<uint8_t>(high * 16 + low));
    i += 2;
  }
  return true;
}

bool parse_word(std::string_view s, uint16_t& value) {
  if (s.empty() || s.size() > 5) return false;
  uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > 0xFFFF) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

// A text field of the record: CP437 glyphs, at most `size` of them, the
// rest `fill`.
bool put_text(std::string_view value, char* field, int size, char fill) {
  std::memset(field, fill, static_cast<size_t>(size));
  size_t at = 0;
  int n = 0;
  while (at < value.size()) {
    int c = vxcontent::next_cp437(value, &at);
    if (c < 0 || n == size) return false;
    field[n++] = static_cast<char>(c);
  }
  return true;
}

// The position-shifted form of a typed password: character c at position i
// as c - i, blanks for the unused rest.
bool shifted_entry(std::string_view word, uint8_t entry[vx::kPasswordSize]) {
  if (word.empty() || word.size() > static_cast<size_t>(vx::kPasswordSize)) return false;
  std::memset(entry, ' ', vx::kPasswordSize);
  for (size_t i = 0; i < word.size(); ++i) {
    auto c = static_cast<uint8_t>(word[i]);
    if (c <= ' ' || c >= 0x7F) return false;
    entry[i] = static_cast<uint8_t>(c - i);
  }
  return true;
}

using vxcontent::fail;

vx::SettingsRecord parse_settings(const std::string& path, const std::string& text) {
  vx::SettingsRecord r{};
  using vx::SettingsRecord;
  const std::map<std::string_view, uint16_t SettingsRecord::*> words = {
      {"case_sensitive", &SettingsRecord::case_sensitive},
      {"dissolve_factor", &SettingsRecord::dissolve_factor},
      {"on_time", &SettingsRecord::on_time},
      {"off_time", &SettingsRecord::off_time},
      {"password_log", &SettingsRecord::password_log},
      {"siren_time", &SettingsRecord::siren_time},
      {"leave_messages", &SettingsRecord::leave_messages},
      {"current_screen", &SettingsRecord::current_screen},
      {"default_screen", &SettingsRecord::default_screen},
      {"new_messages", &SettingsRecord::new_messages},
      {"new_violations", &SettingsRecord::new_violations},
      {"beep_on_errors", &SettingsRecord::beep_on_errors},
      {"printer_port", &SettingsRecord::printer_port},
      {"line_feed_code", &SettingsRecord::line_feed_code},
      {"carriage_return_code", &SettingsRecord::carriage_return_code},
      {"form_feed_code", &SettingsRecord::form_feed_code},
      {"lines_per_page", &SettingsRecord::lines_per_page},
  };
  const std::vector<std::string_view> others = {
      "id_text", "colors", "printer_init_codes", "printer_reset_codes", "owner_name",
      "user_password", "user_salt", "master_password", "master_salt", "reserved"};
  std::map<std::string, std::string> given;

  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) fail(where, "expected \"name: value\"");
    std::string name(trim(line.substr(0, colon)));
    std::string_view value = trim(line.substr(colon + 1));
    bool known = words.count(name) != 0;
    for (std::string_view o : others) known = known || o == name;
    if (!known) fail(where, "unknown field \"" + name + "\"");
    if (!given.emplace(name, std::string(value)).second) fail(where, "field given twice");
    if (auto w = words.find(name); w != words.end()) {
      if (!parse_word(value, r.*(w->second))) fail(where, "a number 0-65535");
    }
  }
  for (const auto& [name, member] : words) {
    if (!given.count(std::string(name))) fail(path, "missing field " + std::string(name));
  }
  for (std::string_view name : others) {
    if (!given.count(std::string(name))) fail(path, "missing field " + std::string(name));
  }

  if (!put_text(given["id_text"], r.id_text, vx::kIdTextSize, ' ')) {
    fail(path, "id_text: at most 48 characters of code page 437");
  }
  std::vector<uint8_t> bytes;
  if (!parse_hex_bytes(given["colors"], bytes) || bytes.size() != vx::kColourEntries) {
    fail(path, "colors: 22 attributes in hex");
  }
  for (int i = 0; i < vx::kColourEntries; ++i) r.colors.entry[i] = bytes[static_cast<size_t>(i)];
  if (!put_text(given["printer_init_codes"], r.printer_init_codes, vx::kCodesSize - 1, '\0') ||
      !put_text(given["printer_reset_codes"], r.printer_reset_codes, vx::kCodesSize - 1, '\0')) {
    fail(path, "printer codes: at most 60 characters");
  }
  if (!put_text(given["owner_name"], r.owner_name, vx::kOwnerNameSize, '\0')) {
    fail(path, "owner_name: at most 30 characters");
  }
  if (r.owner_name[0] != '\0') {
    // A name is stored blank-padded, as the owner-name dialog leaves it.
    for (char& c : r.owner_name) c = c == '\0' ? ' ' : c;
  }
  if (!parse_hex_bytes(given["reserved"], bytes) || bytes.size() != 1) fail(path, "reserved: one hex byte");
  r.reserved = bytes[0];

  const struct {
    const char* word;
    const char* salt;
    uint8_t* field;
  } passwords[] = {{"user_password", "user_salt", r.user_password},
                   {"master_password", "master_salt", r.master_password}};
  for (const auto& p : passwords) {
    uint8_t entry[vx::kPasswordSize];
    if (!shifted_entry(given[p.word], entry)) {
      fail(path, std::string(p.word) + ": 1-25 printable ASCII characters");
    }
    if (!parse_hex_bytes(given[p.salt], bytes) || bytes.size() != vx::kSaltSize) {
      fail(path, std::string(p.salt) + ": 8 bytes in hex");
    }
    if (!vx::hash_password_field(p.field, entry, bytes.data())) fail(path, "hashing failed");
  }
  return r;
}

vxcontent::ScreenSource load_screen(const std::string& path) {
  std::string text;
  if (!read_file(path, text)) fail(path, "cannot read");
  vxcontent::ScreenSource source;
  std::string error;
  if (!vxcontent::parse_screen_source(text, source, error)) fail(path, error);
  return source;
}

template <class T>
std::string bytes_of(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string complemented(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(~static_cast<uint8_t>(c));
  return bytes;
}

std::string builtin_source(const vx::SettingsRecord& record, const vx::DisplayScreen& screen) {
  std::ostringstream s;
  char hex[8];
  s << "// Generated by tools/vxgen from content/settings.txt and content/default.vxs.\n"
       "// Do not edit: change the sources and rebuild.\n"
       "#include <cstdint>\n#include <cstring>\n\n"
       "#include \"records/display_screen.h\"\n#include \"records/settings_record.h\"\n\n"
       "namespace vx {\nnamespace {\n\n"
       "constexpr uint8_t kBuiltinRecord[" << sizeof record << "] = {";
  const auto* r = reinterpret_cast<const uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) {
    std::snprintf(hex, sizeof hex, "0x%02X,", r[i]);
    s << (i % 16 == 0 ? "\n    " : " ") << hex;
  }
  s << "\n};\n\nconstexpr uint16_t kDefaultScreen[" << sizeof screen / 2 << "] = {";
  uint16_t words[sizeof screen / 2];
  std::memcpy(words, &screen, sizeof screen);
  for (size_t i = 0; i < sizeof screen / 2; ++i) {
    std::snprintf(hex, sizeof hex, "0x%04X,", words[i]);
    s << (i % 10 == 0 ? "\n    " : " ") << hex;
  }
  s << "\n};\n\n"
       "static_assert(sizeof kBuiltinRecord == sizeof(SettingsRecord));\n"
       "static_assert(sizeof kDefaultScreen == sizeof(DisplayScreen));\n\n"
       "}  // namespace\n\n"
       "const SettingsRecord& builtin_settings() {\n"
       "  static const SettingsRecord record = [] {\n"
       "    SettingsRecord r;\n"
       "    std::memcpy(&r, kBuiltinRecord, sizeof r);\n"
       "    return r;\n"
       "  }();\n"
       "  return record;\n"
       "}\n\n"
       "const DisplayScreen& default_display_screen() {\n"
       "  static const DisplayScreen screen = [] {\n"
       "    DisplayScreen d;\n"
       "    std::memcpy(&d, kDefaultScreen, sizeof d);\n"
       "    return d;\n"
       "  }();\n"
       "  return screen;\n"
       "}\n\n"
       "}  // namespace vx\n";
  return s.str();
}

int generate(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: vxgen SETTINGS DEFAULT OUT_CPP OUT_SCR OUT_001 [SCREEN...]\n");
    return 2;
  }
  const std::string settings_path = argv[1], default_path = argv[2];
  const std::string out_cpp = argv[3], out_scr = argv[4], out_001 = argv[5];

  std::string text;
  if (!read_file(settings_path, text)) fail(settings_path, "cannot read");
  const vx::SettingsRecord record = parse_settings(settings_path, text);

  const vxcontent::ScreenSource picture = load_screen(default_path);
  if (picture.slot != 0) fail(default_path, "must be \"screen: default\"");
  vx::DisplayScreen screen{};
  screen.header = picture.record.header;
  std::memcpy(screen.cells, picture.record.cells, sizeof picture.record.cells);
  for (int i = vx::kPictureCells; i < pc::kCells; ++i) screen.cells[i] = 0x0720;

  vx::ScreenDirectory directory{};
  std::vector<vx::ScreenRecord> slots(vx::kScreenCount);
  for (auto& slot : slots) vx::new_screen_record(slot);
  std::vector<bool> taken(vx::kScreenCount, false);
  for (int i = 6; i < argc; ++i) {
    const vxcontent::ScreenSource source = load_screen(argv[i]);
    if (source.slot == 0) fail(argv[i], "a delivered screen needs a letter A-Z");
    const int n = source.slot - 'A';
    if (taken[static_cast<size_t>(n)]) fail(argv[i], std::string("screen ") + source.slot + " given twice");
    taken[static_cast<size_t>(n)] = true;
    std::memcpy(directory.description[n], source.description, vx::kDescriptionSize);
    slots[static_cast<size_t>(n)] = source.record;
  }

  std::string scr = bytes_of(directory);
  for (const auto& slot : slots) scr += bytes_of(slot);
  if (scr.size() != vx::kScreensFileSize) fail(out_scr, "wrong size");

  if (!write_file(out_cpp, builtin_source(record, screen))) fail(out_cpp, "cannot write");
  if (!write_file(out_scr, complemented(scr))) fail(out_scr, "cannot write");
  if (!write_file(out_001, complemented(bytes_of(record)))) fail(out_001, "cannot write");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return vxcontent::run_tool("vxgen", generate, argc, argv); }
