/*
 * Turns keys and mouse clicks into changes of the picture and keeps the undo history in step with
 * them. The loop waits for input, translates a click on the status line into that item's key, and
 * hands each key to edit_key. That function copies the picture, lets the key go to the menu bar, a
 * tool or the plain editing code, and records the copy as an undo step if the cells differ
 * afterwards. Cursor, cells and the exit request live in editor_state, which the tools share, so
 * the cursor is clamped before each key.
 */
#include "editor/edit_loop.h"

#include <algorithm>
#include <cstring>

#include "editor/file_ops.h"
#include "editor/menu_bar.h"
#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "editor/undo.h"
#include "pc/pc.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr int kLastRow = kPictureRows - 1;
constexpr int kLastColumn = pc::kColumns - 1;
// Tab steps to the next multiple of kTabWidth, from columns below kNoTabFrom.
constexpr int kTabWidth = 5;
// Column 70 still steps to 75; from 71 on Tab does nothing, so 75 is the last stop it reaches.
constexpr int kNoTabFrom = 71;

// A cell counts as empty for Home and End when its character is below 21h.
bool visible(int column) {
  // The mask drops the colour byte, so a blank on a coloured background is still empty.
  return (editor_state.edit_screen.cells[at(editor_state.cursor_row, column)] & 0xFF) >= 0x21;
}

void picture_changed() {
  editor_state.screen_changed = true;
  show_picture();
}

// The key is stored unmasked beside the colour, so this relies on the range test in editing_key.
// The cursor is left for the caller to move.
void type_character(KeyCode key) {
  uint16_t* row = editor_state.edit_screen.cells + at(editor_state.cursor_row, 0);
  const int cursor_column = editor_state.cursor_column;
  // Inserting pushes the rest of the row right and drops its last cell; rows below are untouched.
  // The ranges overlap, hence memmove. In the last column the length is zero and the cell is
  // simply overwritten.
  if (screen_state.insert_mode == 1) std::memmove(row + cursor_column + 1, row + cursor_column,
                                     (kLastColumn - cursor_column) * sizeof *row);
  row[cursor_column] = static_cast<uint16_t>((text_colour & 0xFF) << 8 | key);
  picture_changed();
}

void delete_character() {
  uint16_t* row = editor_state.edit_screen.cells + at(editor_state.cursor_row, 0);
  const int cursor_column = editor_state.cursor_column;
  const uint16_t last = row[kLastColumn];
  std::memmove(row + cursor_column, row + cursor_column + 1,
               (kLastColumn - cursor_column) * sizeof *row);
  // The cell freed at the row's end becomes a space but keeps its colour: 1E41h turns into 1E20h.
  row[kLastColumn] = static_cast<uint16_t>((last & 0xFF00) | ' ');
  picture_changed();
}

// Stops at the edge without wrapping, so further typing in the last column replaces the same cell.
void move_right() {
  if (editor_state.cursor_column < kLastColumn) ++editor_state.cursor_column;
}

void move_down() {
  if (editor_state.cursor_row < kLastRow) ++editor_state.cursor_row;
}

void run_menu_bar() {
  run_root_menu(menu_bar, 0);
  show_picture();
}

// The keys of the tools and of the key list; false for any other key.
bool function_key(KeyCode key) {
  switch (key) {
    case kKeyF1: show_key_list(); return true;
    case kKeyF2: smart_box(); return true;
    case kKeyF3: smart_line(); return true;
    case kKeyF4: character_chart(); return true;
    case kKeyF5: insert_line(); return true;
    case kKeyF6: delete_line(); return true;
    case kKeyF7: background_colour_change(); return true;
    case kKeyF8: text_colour_change(); return true;
    case kKeyF9: date_field_toggle(); return true;
    case kKeyF10: time_field_toggle(); return true;
    default: return false;
  }
}

void editing_key(KeyCode key) {
  // References to the shared cursor, so changes made here and by move_right and move_down act on
  // the same values.
  int16_t& cursor_row = editor_state.cursor_row;
  int16_t& cursor_column = editor_state.cursor_column;
  if (key >= kKeySpace && key <= kLastCharacter) {
    type_character(key);
    move_right();
    return;
  }
  switch (key) {
    case kKeyEnter:
      cursor_column = 0;
      move_down();
      break;
    case kKeyTab:
      if (cursor_column < kNoTabFrom) {
        // Integer division finds the stop at or before the cursor: 7 goes to 10, and 10 goes on to
        // 15.
        cursor_column = static_cast<int16_t>(cursor_column / kTabWidth * kTabWidth + kTabWidth);
      }
      break;
    case kKeyShiftTab:
      if (cursor_column > 0) {
        // Subtracting one first makes a cursor already on a stop go to the one before: 10 goes to
        // 5, as does 7.
        cursor_column = static_cast<int16_t>((cursor_column - 1) / kTabWidth * kTabWidth);
      }
      break;
    case kKeyBackspace:
      if (cursor_column > 0) {
        // Steps back first, so that the cell deleted is the one left of the old position. The rest
        // of the row closes up in overwrite mode too.
        --cursor_column;
        delete_character();
      }
      break;
    case kKeyDel: delete_character(); break;
    case kKeyHome: {
      int column = 0;
      while (column < kLastColumn && !visible(column)) ++column;
      // A scan that reaches the last column counts as having found nothing, so an empty row sends
      // the cursor to column 0.
      cursor_column = static_cast<int16_t>(column == kLastColumn ? 0 : column);
      break;
    }
    case kKeyEnd: {
      int column = kLastColumn;
      while (column > 0 && !visible(column)) --column;
      cursor_column = static_cast<int16_t>(column);
      // The cursor goes one past the last visible character, 10 for text ending in column 9, but
      // stays put if that character fills the last column.
      move_right();
      break;
    }
    case kKeyLeft:
      if (cursor_column > 0) --cursor_column;
      break;
    case kKeyRight: move_right(); break;
    case kKeyUp:
      if (cursor_row > 0) --cursor_row;
      break;
    case kKeyDown: move_down(); break;
    case kKeyIns:
      screen_state.insert_mode = screen_state.insert_mode == 1 ? 0 : 1;
      show_edit_cursor();
      break;
    case kKeyUndo:
      if (undo_step()) show_picture();
      break;
    case kKeyRedo:
      if (redo_step()) show_picture();
      break;
    default: break;
  }
}

void dispatch(KeyCode key) {
  if (key == kCancel) {
    run_menu_bar();
    return;
  }
  if (!function_key(key)) editing_key(key);
}

}  // namespace

const HotItem main_status_items[] = {
    {at(24, 0), "~<Esc=Menu~>", kCancel},      // 1920
    {at(24, 11), "~<F1=Key List~>", kKeyF1},   // 1931
    {-1, nullptr, 0},
};

void show_key_list() {
  message_box("Function Keys\r\rF2 Smart box          \rF3 Smart line         \r"
              "F4 Character chart    \r\rF5 Insert line        \rF6 Delete line        \r"
              "F7 Background color   \rF8 Text color         \r\rF9 Date insert/remove \r"
              "F10 Time insert/remove\r\r",
              kBoxOk, 0, info_colour);
}

// Splits a cell offset into row and column: 165 is row 2, column 5.
void show_field_status(CellOffset cursor) {
  draw_status_line(false, cursor / pc::kColumns, cursor % pc::kColumns);
}

void start_edit_loop() {
  // Typing starts in overwrite mode, as type_character shifts the row only when this is 1.
  screen_state.insert_mode = 0;
  clear_picture();
  reset_undo_history();
}

void edit_key(KeyCode key, bool pasted) {
  // Every write below goes to the cursor's row of the picture: the cursor
  // stays inside it whatever a tool left.
  editor_state.cursor_row = std::clamp<int16_t>(editor_state.cursor_row, 0, kLastRow);
  // A column past the last would make the memmove length in type_character and delete_character
  // negative, which turns into a huge unsigned size.
  editor_state.cursor_column = std::clamp<int16_t>(editor_state.cursor_column, 0, kLastColumn);
  // The picture before the key: a step of the history when the key changed
  // it, unless the key began a fresh history (New, Open).
  const ScreenRecord before = editor_state.edit_screen;
  const uint32_t generation = undo_history_generation();
  // The loop has already done this for its own keys; here it covers callers that enter at edit_key
  // directly.
  if (!pasted) end_paste_step();
  dispatch(key);
  // The cells are compared, not the key, so retyping the same character in the same colour records
  // nothing. Undo and redo are left out because the change they make comes from the history itself
  // and must not become a new step.
  if (undo_history_generation() == generation &&
      std::memcmp(&before, &editor_state.edit_screen, sizeof before) != 0 &&
      key != kKeyUndo && key != kKeyRedo) {
    record_undo_step(before, pasted);
  }
}

void run_edit_loop() {
  for (;;) {
    set_cursor(static_cast<CellOffset>(cursor_cell()));
    // Tested before each wait, so an exit requested while the last key was handled ends the loop
    // without another key press.
    if (editor_state.exit_requested) return;
    draw_status_line(true, editor_state.cursor_row, editor_state.cursor_column);
    KeyCode key = wait_input();
    // Only a key read from the keyboard can be pasted: a click (0) or a
    // right click (-1) is not, and a pasted Esc (-1) opens the menu bar as
    // a key of its own.
    const bool pasted = key > kClick && pc::keyboard_key_pasted();
    // Needed here as well as in edit_key, since a click that only moves the cursor never gets that
    // far.
    if (!pasted) end_paste_step();
    if (key == kClick) {
      key = item_at_mouse(main_status_items);
      // Still kClick means that no status item was hit. Such a click moves the cursor if it lies
      // on a picture row, and is otherwise ignored.
      if (key == kClick) {
        if (input_state.mouse_row >= 0 && input_state.mouse_row <= kLastRow) {
          editor_state.cursor_row = input_state.mouse_row;
          editor_state.cursor_column = input_state.mouse_col;
        }
        continue;
      }
    }
    flash_item(main_status_items, key, bar_colour);
    edit_key(key, pasted);
  }
}

}  // namespace vx::paint
