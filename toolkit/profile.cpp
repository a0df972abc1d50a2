#include "toolkit/profile.h"

#include "records/record_file.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/menu_engine.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx {

namespace {

// Until a program hands over its profile: every flag off, every tone,
// key, position and text zero, no colours (not the programs' defaults).
constexpr Profile kNoProgram{
    .ok_key = kNoKey,
    .error_tone_hz = {0, 0},
    .error_tone_ticks = {0, 0},
    .bad_request_text = nullptr,
    .memory_tone_hz = {0, 0},
    .memory_tone_ticks = {0, 0},
    .memory_end_key = kNoKey,
    .mouse_start_y = 0,
    .shape_order = Profile::ShapeOrder::before_mode,
    .restore_break_vector = false,
};

}  // namespace

ProfileState profile_state;

void toolkit_reset() {
  reset_screen_state();
  reset_input_state();
  reset_message_box_state();
  reset_record_file_state();
  reset_error_state();
  reset_menu_engine_state();
  profile_state = {};
}

void toolkit_start(const Profile& program) {
  toolkit_reset();
  profile_state.program = &program;
  profile_state.colours = program.colours;
}

[[gnu::hot]] const Profile& profile() { return profile_state.program ? *profile_state.program : kNoProgram; }

}  // namespace vx
