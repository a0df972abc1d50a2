#include "editor/state.h"

#include "editor/undo.h"

namespace vx::paint {

ScreenRecord edit_screen;
int16_t screen_letter = 0;
int16_t screen_changed = 0;
int16_t cursor_row = 0;
int16_t cursor_column = 0;
int16_t exit_requested = 0;
int16_t last_char = 0;

void reset_editor_state() {
  new_screen_record(edit_screen);
  screen_letter = 0;
  screen_changed = 0;
  cursor_row = 0;
  cursor_column = 0;
  exit_requested = 0;
  last_char = 0;
  reset_undo_history();
}

}  // namespace vx::paint
