/*
 * Defines the file specs of the settings, the running copy and both logs, and the monochrome
 * colours.
 */
#include "records/settings_record.h"

namespace vx {

const FileSpec settings_file{"VIGILOX", "001", sizeof(SettingsRecord), 0, 0, 0};
const FileSpec running_copy{"VIGILOX", "002", sizeof(SettingsRecord), 0, 0, 0};
const FileSpec violation_log{"VIGILOX", "003", sizeof(LogHeader), 50, 12, 1,
                             offsetof(LogHeader, record_count)};
const FileSpec message_log{"VIGILOX", "004", sizeof(LogHeader), 524, 1, 1,
                           offsetof(LogHeader, record_count)};

// Values follow the order of ColourEntry: index 15, the hot key, is 0Fh, within its 0-15 range.
const ColorScheme monochrome_colors{{
    0x07, 0x07, 0x70, 0x07, 0x07, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x0F,
    0x07, 0x07, 0x0F, 0x70, 0x0F, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07,
}};

}  // namespace vx
