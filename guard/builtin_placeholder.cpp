// Placeholder for the generated built-in data: the defaults with the
// built-in passwords in the older shifted form.
#include <cstring>

#include "guard/run_mode.h"
#include "guard/settings.h"

namespace vx {
namespace {

// The result is a whole settings record in memory. Neither password field begins with the hashed
// marker, so compare_password reads both in the shifted form.
SettingsRecord make_builtin() {
  SettingsRecord r{};
  std::memcpy(r.id_text, "Vigilox 2.0 settings                            ", kIdTextSize);
  const uint16_t colours[kColourEntries] = {0x1B, 0x1F, 0x5F, 0x1F, 0x1B, 0x1E, 0x4E, 0x4F,
                                            0x1F, 0x1B, 0x1E, 0x1F, 0x1B, 0x1E, 0x1F, 0x0E,
                                            0x0F, 0x4F, 0x1F, 0x1F, 0x1F, 0x1E};
  std::memcpy(r.colors.entry, colours, sizeof colours);
  r.dissolve_factor = 12;
  r.on_time = 10;
  r.off_time = 10;
  r.password_log = 1;
  r.siren_time = 20;
  r.leave_messages = 1;
  r.beep_on_errors = 1;
  r.printer_port = 1;
  r.line_feed_code = 10;
  r.carriage_return_code = 13;
  r.form_feed_code = 12;
  r.lines_per_page = 66;
  // Stores each character less its position, so a 'C' at position 2 is kept as 'A'. The blanks
  // laid down first matter: folded() leaves a blank unshifted, so the unused rest matches the
  // blanks of a typed entry.
  auto shift = [](uint8_t* field, const char* word) {
    std::memset(field, ' ', kPasswordSize);
    for (int i = 0; word[i]; ++i) field[i] = static_cast<uint8_t>(word[i] - i);
  };
  shift(r.user_password, "VIGILOX");
  shift(r.master_password, "MASTER");
  r.reserved = 0xC0;
  return r;
}

DisplayScreen make_default_screen() {
  DisplayScreen s{};
  s.header = {150, 0x0E, 82, 0x0E};
  // The high byte is the attribute and the low byte the character: a blank in 1Fh.
  for (auto& cell : s.cells) cell = 0x1F20;
  return s;
}

}  // namespace

// Built on the first call; later calls return the same object.
const SettingsRecord& builtin_settings() {
  static const SettingsRecord record = make_builtin();
  return record;
}

const DisplayScreen& default_display_screen() {
  static const DisplayScreen screen = make_default_screen();
  return screen;
}

}  // namespace vx
