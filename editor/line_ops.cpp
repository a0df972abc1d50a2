// Insert and delete line (F5, F6) with their row picker, the text and
// background colours (F8, F7) through the colour chart, and the date and
// time fields (F9, F10) with their placement.
#include <algorithm>

#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "toolkit/boxes.h"
#include "toolkit/colour_chart.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr int kLastColumn = pc::kColumns - 1;
// What pick_cell gives after Esc.
constexpr int kNotPicked = -1;

const HotItem kPickItems[] = {
    {at(24, 0), "~<Esc=Cancel~>", kCancel},       // 1920
    {at(24, 13), "~<Enter=Select~>", kKeyEnter},  // 1933
    {-1, nullptr, 0},
};

// How a cell is chosen: the row picker marks the cursor's row; the field
// placement previews its placeholder, keeps the field inside the row and
// lets F7 and F8 change the colours on the way.
struct CellPicker {
  int last_column;
  const char* placeholder;  // null: mark the row
  const char* instruction;  // shown again after a colour change (null: none)
};

void show_pick(const CellPicker& picker, int row, int column) {
  show_picture();
  const int cell = at(row, column);
  if (picker.placeholder) {
    write_text(picker.placeholder, static_cast<CellOffset>(cell), kFieldWidth, 1, text_colour);
    return;
  }
  const auto marked = static_cast<uint8_t>(bar_colour | 0x80);
  for (int i = at(row, 0); i < at(row + 1, 0); ++i) {
    put_cell(i, static_cast<uint8_t>(editor_state.edit_screen.cells[i] & 0xFF), marked);
  }
}

// The chosen CellOffset, or kNotPicked. The cursor starts at row 0, column 0.
int pick_cell(const CellPicker& picker) {
  int row = 0, column = 0;
  for (;;) {
    draw_status_line(false, row, column);
    set_cursor(at(row, column));
    show_pick(picker, row, column);
    KeyCode key = wait_input();
    if (key == kClick) {
      if (input_state.mouse_row >= 0 && input_state.mouse_row < kPictureRows && input_state.mouse_col >= 0) {
        row = input_state.mouse_row;
        column = std::min<int>(input_state.mouse_col, picker.last_column);
      } else {
        key = item_at_mouse(kPickItems);
      }
    }
    flash_item(kPickItems, key, bar_colour);
    if (key == kCancel) return kNotPicked;
    if (key == kKeyEnter) return at(row, column);
    if (picker.instruction && (key == kKeyF7 || key == kKeyF8)) {
      if (key == kKeyF7) background_colour_change();
      else text_colour_change();
      show_help_line(picker.instruction, kHelpWidth);
    }
    switch (key) {
      case kKeyUp: row = std::max(row - 1, 0); break;
      case kKeyDown: row = std::min(row + 1, kPictureRows - 1); break;
      case kKeyLeft: column = std::max(column - 1, 0); break;
      case kKeyRight: column = std::min(column + 1, picker.last_column); break;
      default: break;
    }
  }
}

// The row picker: the cell chosen, or kNotPicked.
int pick_line() { return pick_cell({kLastColumn, nullptr, nullptr}); }

// The first cell of an 8-cell field, chosen with its placeholder shown, or
// kNotPicked.
int place_code(const char* placeholder, const char* instruction) {
  show_help_line(instruction, kHelpWidth);
  return pick_cell({pc::kColumns - kFieldWidth, placeholder, instruction});
}

// Picks a row and gives the picked cell's attribute to the blank row that
// `shift` makes; nothing changes after Esc.
void change_rows(const char* instruction, void (*shift)(int row, uint16_t blank)) {
  show_help_line(instruction, kHelpWidth);
  const int p = pick_line();
  if (p != kNotPicked) {
    editor_state.screen_changed = true;
    shift(p / pc::kColumns, static_cast<uint16_t>((editor_state.edit_screen.cells[p] & 0xFF00) | kBlank));
  }
  show_picture();
}

void blank_row(int row, uint16_t blank) {
  std::fill_n(editor_state.edit_screen.cells + at(row, 0), pc::kColumns, blank);
}

void shift_down(int row, uint16_t blank) {
  uint16_t* cells = editor_state.edit_screen.cells;
  std::copy_backward(cells + at(row, 0), cells + at(kPictureRows - 1, 0), cells + kPictureCells);
  blank_row(row, blank);
}

void shift_up(int row, uint16_t blank) {
  uint16_t* cells = editor_state.edit_screen.cells;
  std::copy(cells + at(row + 1, 0), cells + kPictureCells, cells + at(row, 0));
  blank_row(kPictureRows - 1, blank);
}

// The blank margins left and right of each row's content take the
// attribute; blanks between characters keep theirs.
void recolour_margins(uint8_t attribute) {
  const auto blank = static_cast<uint16_t>(attribute << 8 | kBlank);
  for (int row = 0; row < kPictureRows; ++row) {
    uint16_t* cells = editor_state.edit_screen.cells + at(row, 0);
    int left = 0;
    for (; left < pc::kColumns && (cells[left] & 0xFF) == kBlank; ++left) cells[left] = blank;
    for (int c = kLastColumn; c > left && (cells[c] & 0xFF) == kBlank; --c) cells[c] = blank;
  }
}

// A live field of the screen: where it goes, its attribute, what the
// picture shows in its place and the placement's instruction line.
struct Field {
  int16_t ScreenHeader::*pos;
  uint16_t ScreenHeader::*attribute;
  const char* placeholder;
  const char* instruction;
};

constexpr Field kDateField{&ScreenHeader::date_pos, &ScreenHeader::date_attr, "MM/DD/YY",
                           "<Esc=Cancel> <Enter=Select> Insert date at cursor postion"};
constexpr Field kTimeField{&ScreenHeader::time_pos, &ScreenHeader::time_attr, "HH:MM pm",
                           "<Esc=Cancel> <Enter=Select> Insert time at cursor postion"};

// Removed at once when the screen has the field, else placed where the
// user chooses, in the text colour. Either is a change to save: the screen
// is marked changed, so the exit question and the recovery file keep it.
void toggle_field(const Field& field) {
  ScreenHeader& h = editor_state.edit_screen.header;
  if (h.*field.pos != -1) {
    h.*field.pos = -1;
    h.*field.attribute = 7;
    editor_state.screen_changed = true;
  } else {
    const int p = place_code(field.placeholder, field.instruction);
    if (p != kNotPicked) {
      h.*field.pos = static_cast<int16_t>(p);
      h.*field.attribute = text_colour;
      editor_state.screen_changed = true;
    }
  }
  show_picture();
}

}  // namespace

void insert_line() { change_rows("<Esc=Cancel> <Enter=Select> Insert line at cursor.", shift_down); }

void delete_line() { change_rows("<Esc=Cancel> <Enter=Select> Delete line at cursor.", shift_up); }

void text_colour_change() {
  hide_cursor();
  show_help_line(" Select a text color", kHelpWidth);
  const int16_t c = colour_chart(static_cast<int16_t>(text_colour));
  if (c != -1) text_colour = static_cast<uint16_t>(c);
  show_edit_cursor();
}

void background_colour_change() {
  hide_cursor();
  show_help_line(" Select a background color", kHelpWidth);
  const int16_t c = colour_chart(static_cast<int16_t>(background_colour));
  if (c != -1) {
    background_colour = static_cast<uint16_t>(c);
    recolour_margins(static_cast<uint8_t>(c));
    editor_state.screen_changed = true;  // the margins' cells changed: a change to save
  }
  show_picture();
  show_edit_cursor();
}

void date_field_toggle() { toggle_field(kDateField); }

void time_field_toggle() { toggle_field(kTimeField); }

}  // namespace vx::paint
