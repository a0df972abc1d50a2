#include "programs/vigilox/profile.h"

namespace vx {

namespace {

// The built-in colour scheme, as the toolkit uses it until the settings
// record is loaded. In mode 07h the guard substitutes its monochrome
// scheme itself.
constexpr Colours kGuardColours{
    .hot_key = 0x0E, .flash = 0x5F, .title = 0x4F, .error_box = 0x4E, .error_text = 0x4F,
    .dialog_box = 0x1F, .dialog_text = 0x1B, .dialog_data = 0x1E, .input = 0x0F,
    .info = 0x1F, .background = 0x1F, .text = 0x07, .bar = 0x5F, .help_line = 0x1F};


}  // namespace

const Profile vigilox_profile{
    .handler_counts_time = true,
    .wait_timeout = true,
    .beep_setting = true,
    .two_attributes = true,
    .error_tone_hz = {800, 400},
    .error_tone_ticks = {2, 6},
    .error_tone_siren_check = true,
    .bad_request_text = "Bad request struct",
    .memory_tone_hz = {800, 400},
    .memory_tone_ticks = {9, 9},
    .mouse_start_y = 0,
    .restore_mode_always = true,
    .shape_order = Profile::ShapeOrder::after_mode,
    .restore_break_vector = false,
    .colours = kGuardColours,
};

}  // namespace vx
