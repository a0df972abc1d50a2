#include "toolkit/profile.h"

namespace vx {

namespace {

constexpr Profile kGuard{
    .kind = ProgramKind::Guard,
    .handler_counts_time = true,
    .wait_timeout = true,
    .beep_setting = true,
    .two_attributes = true,
    .input_areas = false,
    .ok_key = -1,
    .flush_before_wait = false,
    .cancel_asks_abort = false,
    .fold_yes_no = false,
    .untimed_box_waits = false,
    .error_tone_hz = {800, 400},
    .error_tone_ticks = {2, 6},
    .error_tone_siren_check = true,
    .disk_text_needs_code = false,
    .bad_request_text = "Bad request struct",
    .memory_tone_hz = {800, 400},
    .memory_tone_ticks = {9, 9},
    .memory_end_key = -1,
    .mouse_start_x = 0,
    .mouse_start_y = 0,
    .restore_mode_always = true,
    .shape_order = Profile::ShapeOrder::AfterMode,
    .restore_break_vector = false,
};

constexpr Profile kEditor{
    .kind = ProgramKind::Editor,
    .handler_counts_time = false,
    .wait_timeout = false,
    .beep_setting = false,
    .two_attributes = false,
    .input_areas = false,
    .ok_key = -1,
    .flush_before_wait = false,
    .cancel_asks_abort = false,
    .fold_yes_no = false,
    .untimed_box_waits = false,
    .error_tone_hz = {1000, 400},
    .error_tone_ticks = {2, 2},
    .error_tone_siren_check = false,
    .disk_text_needs_code = false,
    .bad_request_text = "Bad request struct length",
    .memory_tone_hz = {1000, 400},
    .memory_tone_ticks = {2, 2},
    .memory_end_key = -1,
    .mouse_start_x = 0,
    .mouse_start_y = 192,
    .restore_mode_always = false,
    .shape_order = Profile::ShapeOrder::Last,
    .restore_break_vector = true,
};

constexpr Profile kInstaller{
    .kind = ProgramKind::Installer,
    .handler_counts_time = false,
    .wait_timeout = false,
    .beep_setting = false,
    .two_attributes = false,
    .input_areas = true,
    .ok_key = 13,
    .flush_before_wait = true,
    .cancel_asks_abort = true,
    .fold_yes_no = true,
    .untimed_box_waits = true,
    .error_tone_hz = {1000, 400},
    .error_tone_ticks = {2, 2},
    .error_tone_siren_check = false,
    .disk_text_needs_code = true,
    .bad_request_text = "Bad request struct length",
    .memory_tone_hz = {600, 0},
    .memory_tone_ticks = {2, 0},
    .memory_end_key = 13,
    .mouse_start_x = 0,
    .mouse_start_y = 192,
    .restore_mode_always = false,
    .shape_order = Profile::ShapeOrder::BeforeMode,
    .restore_break_vector = true,
};

const Profile* g_profile = &kGuard;

// The guard's built-in ColorScheme, as the toolkit uses it.
constexpr Colours kGuardColours{
    .hot_key = 0x0E, .flash = 0x5F, .title = 0x4F, .error_box = 0x4E, .error_text = 0x4F,
    .dialog_box = 0x1F, .dialog_text = 0x1B, .dialog_data = 0x1E, .input = 0x0F,
    .info = 0x1F, .background = 0x1F, .text = 0x07, .bar = 0x5F, .help_line = 0x1F};
constexpr Colours kGuardMono{
    .hot_key = 0x0F, .flash = 0x70, .title = 0x70, .error_box = 0x07, .error_text = 0x07,
    .dialog_box = 0x07, .dialog_text = 0x07, .dialog_data = 0x0F, .input = 0x70,
    .info = 0x07, .background = 0x70, .text = 0x07, .bar = 0x70, .help_line = 0x07};

// The editor has no dialog colours of its own: its questions use the
// information colour.
constexpr Colours kEditorColours{
    .hot_key = 0x0E, .flash = 0x5F, .title = 0x4F, .error_box = 0x4F, .error_text = 0x4F,
    .dialog_box = 0x1F, .dialog_text = 0x1F, .dialog_data = 0x1F, .input = 0x0F,
    .info = 0x1F, .background = 0x07, .text = 0x07, .bar = 0x70, .help_line = 0x70};
constexpr Colours kEditorMono{
    .hot_key = 0x0F, .flash = 0x0F, .title = 0x70, .error_box = 0x4F, .error_text = 0x4F,
    .dialog_box = 0x70, .dialog_text = 0x70, .dialog_data = 0x70, .input = 0x0F,
    .info = 0x70, .background = 0x07, .text = 0x07, .bar = 0x07, .help_line = 0x07};

constexpr Colours kInstallerColours{
    .hot_key = 0x0E, .flash = 0x5F, .title = 0x4F, .error_box = 0x4F, .error_text = 0x4F,
    .dialog_box = 0x1F, .dialog_text = 0x1F, .dialog_data = 0x1F, .input = 0x0F,
    .info = 0x1F, .background = 0x1B, .text = 0x07, .bar = 0x70, .help_line = 0x70};
constexpr Colours kInstallerMono{
    .hot_key = 0x0F, .flash = 0x0F, .title = 0x70, .error_box = 0x4F, .error_text = 0x4F,
    .dialog_box = 0x70, .dialog_text = 0x70, .dialog_data = 0x70, .input = 0x0F,
    .info = 0x70, .background = 0x07, .text = 0x07, .bar = 0x07, .help_line = 0x07};

}  // namespace

Colours colours = kGuardColours;
Hooks hooks;

void toolkit_start(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::Guard: g_profile = &kGuard; break;
    case ProgramKind::Editor: g_profile = &kEditor; break;
    case ProgramKind::Installer: g_profile = &kInstaller; break;
  }
  colours = default_colours(kind, false);
  hooks = Hooks{};
}

const Profile& profile() { return *g_profile; }

Colours default_colours(ProgramKind kind, bool monochrome) {
  switch (kind) {
    case ProgramKind::Editor: return monochrome ? kEditorMono : kEditorColours;
    case ProgramKind::Installer: return monochrome ? kInstallerMono : kInstallerColours;
    case ProgramKind::Guard: break;
  }
  return monochrome ? kGuardMono : kGuardColours;
}

void use_colour_scheme(const uint16_t entries[22]) {
  auto at = [&](char letter) -> uint16_t { return entries[letter - 'A'] & 0xFF; };
  colours.background = at('O');
  colours.flash = at('C');
  colours.dialog_box = at('D');
  colours.dialog_text = at('E');
  colours.dialog_data = at('F');
  colours.error_box = at('G');
  colours.error_text = at('H');
  colours.hot_key = at('P');
  colours.input = at('Q');
  colours.title = at('R');
  colours.help_line = at('S');
  colours.info = at('D');
  colours.bar = at('C');
}

}  // namespace vx
