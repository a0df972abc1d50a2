/*
 * Carries unsaved work over to the next start as one whole picture record. Saving does nothing
 * when the picture is unchanged; recovery brings the field positions and attributes into range
 * before the record becomes the current picture.
 */
#include "editor/recovery.h"

#include "editor/picture.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "pc/pc.h"
#include "records/screens_file.h"
#include "toolkit/message.h"

namespace vx::paint {

const FileSpec recovery_file{"VXPAINT", "SAV", sizeof(ScreenRecord), 0, 0, 0};

namespace {

// A field position of a picture from a file: -1, or a cell where the
// field's 8 cells fit in one row of the picture.
int16_t checked_position(int16_t position) {
  // The column test rejects a field that would wrap: column 72 fills 72-79 and passes, column 73
  // gives -1.
  if (position < 0 || position >= kPictureCells || position % pc::kColumns > pc::kColumns - kFieldWidth) {
    return -1;
  }
  return position;
}

}  // namespace

void save_recovery_file() {
  if (!editor_state.screen_changed) return;
  ScreenRecord copy = editor_state.edit_screen;
  write_header(recovery_file, &copy);
}

void offer_recovery() {
  ScreenRecord saved;
  if (read_header(recovery_file, &saved) == -1) return;
  const KeyCode answer = message_box("Recover the unsaved screen?", kBoxYesNo, 0, info_colour);
  if (!is_yes(answer) && !is_no(answer)) return;
  if (is_yes(answer)) {
    saved.header.time_pos = checked_position(saved.header.time_pos);
    saved.header.date_pos = checked_position(saved.header.date_pos);
    saved.header.time_attr &= 0xFF;
    saved.header.date_attr &= 0xFF;
    editor_state.edit_screen = saved;
    editor_state.screen_letter = 0;
    editor_state.screen_changed = true;
    // The old steps belong to the picture just replaced; undoing into them would lose the
    // recovered one.
    reset_undo_history();
    show_picture();
  }
  if (const RecordPath path = make_record_path(recovery_file)) pc::dos_delete(path.text);
}

}  // namespace vx::paint
