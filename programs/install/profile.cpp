/*
 * Builds one constant profile of colours, keys and tones, which installer_start hands to
 * toolkit_start before any other toolkit call.
 */
#include "programs/install/profile.h"

namespace vx {

namespace {

constexpr Colours kInstallerColours{
    .hot_key = 0x0E, .flash = 0x5F, .title = 0x4F, .error_box = 0x4F, .error_text = 0x4F,
    .dialog_box = 0x1F, .dialog_text = 0x1F, .dialog_data = 0x1F, .input = 0x0F,
    .info = 0x1F, .background = 0x1B, .text = 0x07, .bar = 0x70, .help_line = 0x70};

}  // namespace

// The header's extern declaration gives this const object external linkage; without that include
// it would stay local.
const Profile install_profile{
    .input_areas = true,
    .ok_key = kKeyEnter,
    .flush_before_wait = true,
    .cancel_asks_abort = true,
    .fold_yes_no = true,
    .untimed_box_waits = true,
    .disk_text_needs_code = true,
    .memory_tone_hz = {600, 0},
    .memory_tone_ticks = {2, 0},
    .memory_end_key = kKeyEnter,
    .shape_order = Profile::ShapeOrder::before_mode,
    .colours = kInstallerColours,
    .monochrome = &kMonochromeColours,
};

}  // namespace vx
