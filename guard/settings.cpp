#include "guard/settings.h"

#include <cstring>

#include "toolkit/message.h"
#include "toolkit/profile.h"

namespace vx {

namespace {

// A log's header before its file exists: the id text and no records, so a
// log the guard creates starts with the same 48 bytes as the others.
LogHeader empty_log_header() {
  LogHeader h{};
  std::memcpy(h.id_text, builtin_id_text(), kIdTextSize);
  return h;
}

}  // namespace

SettingsRecord settings = builtin_settings();
LogHeader message_header = empty_log_header();
LogHeader violation_header = empty_log_header();

int16_t settings_changed = 0;
int16_t abnormal_end = 0;
int16_t lock_mode = 0;
int16_t auto_mode = 0;

const FileSpec settings_file{"VIGILOX", "001", sizeof(SettingsRecord), 0, 0, 0};
const FileSpec running_copy{"VIGILOX", "002", sizeof(SettingsRecord), 0, 0, 0};
const FileSpec violation_log{"VIGILOX", "003", sizeof(LogHeader), 50, 12, 1,
                             offsetof(LogHeader, record_count)};
const FileSpec message_log{"VIGILOX", "004", sizeof(LogHeader), 524, 1, 1,
                           offsetof(LogHeader, record_count)};

const ColorScheme monochrome_colors{{
    0x07, 0x07, 0x70, 0x07, 0x07, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x0F,
    0x07, 0x07, 0x0F, 0x70, 0x0F, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07,
}};

const char* builtin_id_text() { return builtin_settings().id_text; }

void apply_settings_colours() { use_colour_scheme(settings.colors.entry); }

void save_settings() {
  if (write_header(settings_file, &settings) == -1) {
    error_box("Error saving settings!\rSettings file not changed");
    return;
  }
  settings_changed = 0;
}

}  // namespace vx
