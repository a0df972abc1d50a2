/*
 * Decides whether a settings record can be used, by testing its id text, colours, numeric values,
 * screen choices, printer codes and password fields in turn. The first failed test ends the check,
 * and the record is only read, never corrected.
 */
#include "records/settings_check.h"

#include <cstring>

#include "records/password_field.h"

namespace vx {
namespace {

// The casts keep both comparisons unsigned. The ranges hold no negative bounds, so FFFFh counts as
// 65535 and fails, not as -1.
bool in(uint16_t value, ValueRange range) {
  return value >= static_cast<uint16_t>(range.minimum) && value <= static_cast<uint16_t>(range.maximum);
}

bool screen_choice(uint16_t value) { return value == 0 || (value >= 'A' && value <= 'Z'); }

// An empty text passes. The terminator must lie within the 61 bytes, and what follows it is not
// examined.
bool code_text(const char* text) {
  for (int i = 0; i < kCodesSize; ++i) {
    const char c = text[i];
    if (c == '\0') return true;
    if (!(c >= '0' && c <= '9') && c != ' ' && c != ',') return false;
  }
  return false;  // no terminator
}

// The hashed form (the marker first), or the older shifted form: each
// position a blank or a typed character c stored as c - position.
bool password_field(const uint8_t* field, uint8_t end) {
  if (end != 0) return false;
  // After the marker the remaining bytes are not examined.
  if (field[0] == kHashedMarker) return true;
  for (int i = 0; i < kPasswordSize; ++i) {
    const uint8_t b = field[i];
    // Adding the position undoes the shift: 'A' (65) at position 3 is stored as 62, and 62 + 3 is
    // 65 again. The sum is an int, so one above 255 is refused instead of wrapping.
    if (b != ' ' && b != 0 && !typed_password_char(b + i)) return false;
  }
  return true;
}

}  // namespace

bool plausible_settings(const SettingsRecord& r) {
  if (std::memcmp(r.id_text, builtin_id_text(), kIdTextSize) != 0) return false;
  for (int i = 0; i < kColourEntries; ++i) {
    if (!in(r.colors.entry[i], colour_range(i))) return false;
  }
  const struct {
    uint16_t value;
    ValueRange range;
  } values[] = {
      {r.case_sensitive, kOnOffRange},         {r.dissolve_factor, kDissolveFactorRange},
      {r.on_time, kOnTimeRange},               {r.off_time, kOffTimeRange},
      {r.password_log, kOnOffRange},           {r.siren_time, kSirenTimeRange},
      {r.leave_messages, kOnOffRange},         {r.new_messages, kNewRecordsRange},
      {r.new_violations, kNewRecordsRange},    {r.beep_on_errors, kOnOffRange},
      {r.printer_port, kPrinterPortRange},     {r.line_feed_code, kPrinterByteRange},
      {r.carriage_return_code, kPrinterByteRange}, {r.form_feed_code, kPrinterByteRange},
      {r.lines_per_page, kLinesPerPageRange},
  };
  for (const auto& v : values) {
    if (!in(v.value, v.range)) return false;
  }
  return screen_choice(r.current_screen) && screen_choice(r.default_screen) &&
         code_text(r.printer_init_codes) && code_text(r.printer_reset_codes) &&
         password_field(r.user_password, r.user_password_end) &&
         password_field(r.master_password, r.master_password_end) && r.owner_name_end == 0;
}

}  // namespace vx
