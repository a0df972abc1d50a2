// The settings record, the header of both logs and the data files of the
// guard's directory: the on-disk formats the guard and the installer share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/password_field.h"
#include "records/record_file.h"

namespace vx {

constexpr int kIdTextSize = 48;
constexpr int kOwnerNameSize = 30;
constexpr int kCodesSize = 61;
constexpr int kColourEntries = 22;

// The 22 attribute words A-V of the Colors menu (low byte = attribute).
struct ColorScheme {
  uint16_t entry[kColourEntries];
};
// Entry indices in record order.
enum ColourEntry : int {
  colour_menu_box, colour_menu_text, colour_menu_bar, colour_dialog_box, colour_dialog_text,
  colour_dialog_data, colour_error_box, colour_error_text, colour_status_box,
  colour_status_text, colour_status_data, colour_view_box, colour_view_text, colour_view_data,
  colour_main_background, colour_hot_key, colour_input, colour_title, colour_setup_help,
  colour_display_help, colour_saver_box, colour_saver_time
};

#pragma pack(push, 1)
// 332 bytes, little-endian words, stored complemented on disk.
struct SettingsRecord {
  char id_text[kIdTextSize];
  ColorScheme colors;
  uint16_t case_sensitive;
  uint16_t dissolve_factor;
  uint16_t on_time;
  uint16_t off_time;
  uint16_t password_log;
  uint16_t siren_time;
  uint16_t leave_messages;
  uint16_t current_screen;
  uint16_t default_screen;
  uint16_t new_messages;
  uint16_t new_violations;
  uint16_t beep_on_errors;
  uint16_t printer_port;
  uint16_t line_feed_code;
  uint16_t carriage_return_code;
  uint16_t form_feed_code;
  uint16_t lines_per_page;
  char printer_init_codes[kCodesSize];
  char printer_reset_codes[kCodesSize];
  uint8_t user_password[kPasswordSize];
  uint8_t user_password_end;
  uint8_t master_password[kPasswordSize];
  uint8_t master_password_end;
  char owner_name[kOwnerNameSize];
  char owner_name_end;
  uint8_t reserved;
};

// 50 bytes: the head of the message log and of the violation log.
struct LogHeader {
  char id_text[kIdTextSize];
  uint16_t record_count;
};
#pragma pack(pop)

static_assert(sizeof(SettingsRecord) == 332);
static_assert(offsetof(SettingsRecord, dissolve_factor) == 94);
static_assert(offsetof(SettingsRecord, printer_init_codes) == 126);
static_assert(offsetof(SettingsRecord, user_password) == 248);
static_assert(offsetof(SettingsRecord, master_password) == 274);
static_assert(offsetof(SettingsRecord, owner_name) == 300);
static_assert(sizeof(LogHeader) == 50);

// The data files, all VIGILOX.* in the program's directory.
extern const FileSpec settings_file;   // .001
extern const FileSpec running_copy;    // .002
extern const FileSpec violation_log;   // .003
extern const FileSpec message_log;     // .004

// Most logs may grow to: an append beyond it is refused.
constexpr uint16_t kLogLimit = 250;

// The record the programs carry (generated at build time; the installer
// writes the same bytes).
const SettingsRecord& builtin_settings();
// The 48 bytes that head the record and both log headers.
const char* builtin_id_text();
// A log's header before its file exists: the id text and no records.
LogHeader empty_log_header();
// The 22 colours substituted in monochrome mode 07h.
extern const ColorScheme monochrome_colors;

}  // namespace vx
