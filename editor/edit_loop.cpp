#include "editor/edit_loop.h"

#include <algorithm>
#include <cstring>

#include "editor/file_ops.h"
#include "editor/menu_bar.h"
#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "editor/undo.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr int kLastRow = 23;
constexpr int kLastColumn = 79;
constexpr KeyCode kBackspace = 8, kTab = 9, kEnter = 13;
constexpr KeyCode kF2 = 1060, kF3 = 1061, kF4 = 1062, kF5 = 1063, kF6 = 1064, kF7 = 1065,
                  kF8 = 1066, kF9 = 1067;

// A cell counts as empty for Home and End when its character is below 21h.
bool visible(int column) {
  return (edit_screen.cells[cursor_row * 80 + column] & 0xFF) >= 0x21;
}

void picture_changed() {
  screen_changed = 1;
  show_picture();
}

void type_character(KeyCode key) {
  uint16_t* row = edit_screen.cells + cursor_row * 80;
  if (screen_state.insert_mode == 1) std::memmove(row + cursor_column + 1, row + cursor_column,
                                     (kLastColumn - cursor_column) * sizeof *row);
  row[cursor_column] = static_cast<uint16_t>((text_colour & 0xFF) << 8 | key);
  picture_changed();
}

void delete_character() {
  uint16_t* row = edit_screen.cells + cursor_row * 80;
  const uint16_t last = row[kLastColumn];
  std::memmove(row + cursor_column, row + cursor_column + 1,
               (kLastColumn - cursor_column) * sizeof *row);
  row[kLastColumn] = static_cast<uint16_t>((last & 0xFF00) | ' ');
  picture_changed();
}

void move_right() {
  if (cursor_column < kLastColumn) ++cursor_column;
}

void move_down() {
  if (cursor_row < kLastRow) ++cursor_row;
}

void run_menu_bar() {
  run_root_menu(menu_bar, 0);
  show_picture();
}

// The keys of the tools and of the key list; false for any other key.
bool function_key(KeyCode key) {
  switch (key) {
    case kKeyF1: show_key_list(); return true;
    case kF2: smart_box(); return true;
    case kF3: smart_line(); return true;
    case kF4: character_chart(); return true;
    case kF5: insert_line(); return true;
    case kF6: delete_line(); return true;
    case kF7: background_colour_change(); return true;
    case kF8: text_colour_change(); return true;
    case kF9: date_field_toggle(); return true;
    case kKeyF10: time_field_toggle(); return true;
    default: return false;
  }
}

void editing_key(KeyCode key) {
  if (key >= 32 && key <= 255) {
    type_character(key);
    move_right();
    return;
  }
  switch (key) {
    case kEnter:
      cursor_column = 0;
      move_down();
      break;
    case kTab:
      if (cursor_column < 71) cursor_column = static_cast<int16_t>(cursor_column / 5 * 5 + 5);
      break;
    case kKeyShiftTab:
      if (cursor_column > 0) cursor_column = static_cast<int16_t>((cursor_column - 1) / 5 * 5);
      break;
    case kBackspace:
      if (cursor_column > 0) {
        --cursor_column;
        delete_character();
      }
      break;
    case kKeyDel: delete_character(); break;
    case kKeyHome: {
      int column = 0;
      while (column < kLastColumn && !visible(column)) ++column;
      cursor_column = static_cast<int16_t>(column == kLastColumn ? 0 : column);
      break;
    }
    case kKeyEnd: {
      int column = kLastColumn;
      while (column > 0 && !visible(column)) --column;
      cursor_column = static_cast<int16_t>(column);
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
  if (key == -1) {
    run_menu_bar();
    return;
  }
  if (!function_key(key)) editing_key(key);
}

}  // namespace

const HotItem main_status_items[] = {
    {1920, "~<Esc=Menu~>", -1},
    {1931, "~<F1=Key List~>", kKeyF1},
    {-1, nullptr, 0},
};

void show_key_list() {
  message_box("Function Keys\r\rF2 Smart box          \rF3 Smart line         \r"
              "F4 Character chart    \r\rF5 Insert line        \rF6 Delete line        \r"
              "F7 Background color   \rF8 Text color         \r\rF9 Date insert/remove \r"
              "F10 Time insert/remove\r\r",
              kBoxOk, 0, info_colour);
}

void show_field_status(CellOffset cursor) { draw_status_line(0, cursor / 80, cursor % 80); }

void start_edit_loop() {
  screen_state.insert_mode = 0;
  clear_picture();
  reset_undo_history();
}

void edit_key(KeyCode key) {
  // Every write below goes to the cursor's row of the picture: the cursor
  // stays inside it whatever a tool left.
  cursor_row = std::clamp<int16_t>(cursor_row, 0, kLastRow);
  cursor_column = std::clamp<int16_t>(cursor_column, 0, kLastColumn);
  // The picture before the key: a step of the history when the key changed
  // it, unless the key began a fresh history (New, Open).
  static ScreenRecord before;
  before = edit_screen;
  const uint32_t generation = undo_history_generation();
  dispatch(key);
  if (undo_history_generation() == generation && std::memcmp(&before, &edit_screen, sizeof before) != 0 &&
      key != kKeyUndo && key != kKeyRedo) {
    record_undo_step(before);
  }
}

void run_edit_loop() {
  for (;;) {
    set_cursor(static_cast<CellOffset>(cursor_cell()));
    if (exit_requested == 1) return;
    draw_status_line(1, cursor_row, cursor_column);
    KeyCode key = wait_input();
    if (key == 0) {
      key = item_at_mouse(main_status_items);
      if (key == 0) {
        if (input_state.mouse_row >= 0 && input_state.mouse_row <= kLastRow) {
          cursor_row = input_state.mouse_row;
          cursor_column = input_state.mouse_col;
        }
        continue;
      }
    }
    flash_item(main_status_items, key, bar_colour);
    edit_key(key);
  }
}

}  // namespace vx::paint
