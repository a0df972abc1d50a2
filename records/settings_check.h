// The values the setup console lets the owner choose for the settings
// record, and the check that a record read from a file is plausibly ours.
// The console's menus take their ranges from here, so the check accepts
// every record the console can produce.
#pragma once

#include <cstdint>

#include "records/settings_record.h"

namespace vx {

struct ValueRange {
  int16_t minimum, maximum;
};

constexpr ValueRange kDissolveFactorRange{1, 80};
constexpr ValueRange kOnTimeRange{1, 1800};
constexpr ValueRange kOffTimeRange{5, 1800};
constexpr ValueRange kSirenTimeRange{0, 1800};
constexpr ValueRange kOnOffRange{0, 1};
constexpr ValueRange kPrinterPortRange{1, 3};
constexpr ValueRange kLinesPerPageRange{20, 132};
constexpr ValueRange kPrinterByteRange{0, 255};
// A colour entry's attribute; the hot-key entry is a foreground colour.
constexpr ValueRange kColourRange{1, 255};
constexpr ValueRange kHotKeyColourRange{0, 15};
// The counters of new messages and violations a running copy holds.
constexpr ValueRange kNewRecordsRange{0, static_cast<int16_t>(kLogLimit)};

constexpr ValueRange colour_range(int entry) {
  return entry == colour_hot_key ? kHotKeyColourRange : kColourRange;
}

// A typed character the line input takes into a password.
constexpr bool typed_password_char(int c) { return c >= 33 && c <= 255; }

// Whether a record read from the settings file or the running copy can be
// used: its id text is ours, every value lies in the range the console
// allows, the screen choices are the built-in screen or a letter, the
// printer code texts hold only codes and end within their field, the
// password fields have the hashed or the older shifted form, and the
// fields' terminators are in place.
bool plausible_settings(const SettingsRecord& record);

}  // namespace vx
