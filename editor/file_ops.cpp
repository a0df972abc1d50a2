#include "editor/file_ops.h"

#include <cstring>

#include "editor/picture.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "records/screens_file.h"
#include "toolkit/input.h"
#include "toolkit/line_input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"
#include "toolkit/screen_list.h"

namespace vx::paint {

namespace {

// The rules across the box's interior above and below the list.
constexpr auto kSelectionRule = rule_line<59>();

constexpr StaticText kSelectionTexts[] = {
    {at(4, 11), "Screen: "},            // 331
    {at(5, 10), kSelectionRule.text},   // 410
    {at(19, 10), kSelectionRule.text},  // 1530
    {-1, nullptr},
};

constexpr CellOffset kLetterAt = at(4, 19);       // 339
constexpr CellOffset kDescriptionAt = at(4, 21);  // 341
constexpr int kRowsPerColumn = 13;
// From the interior origin to the first description of each list column.
constexpr int kListColumnOffset[2] = {at(2, 3), at(2, 33)};  // 163, 193

// The entry a typed letter selects, in either case; -1 for any other key.
int letter_entry(KeyCode key) {
  const int letter = key & ~0x20;
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

KeyCode ask(const char* question, uint16_t attribute) {
  return message_box(question, kBoxYesNo, 0, attribute);
}

// The entry's 25 description cells in the list, in `attribute`.
void mark_entry(int k, uint16_t attribute) {
  const int column = k / kRowsPerColumn, row = k % kRowsPerColumn;
  const int p = kSelectionOrigin + kListColumnOffset[column] + pc::kColumns * row;
  for (int i = 0; i < kDescriptionSize; ++i) put_attribute(p + i, static_cast<uint8_t>(attribute));
}

// The header field: the entry's letter and its description.
void show_header(int k, const char* description) {
  put_cell(kLetterAt, static_cast<uint8_t>('A' + k), static_cast<uint8_t>(info_colour));
  write_field_text(description, kDescriptionSize, false, kDescriptionAt, kDescriptionSize, 1,
                   info_colour);
}

// Edits entry k's description in the header field; true when it was
// accepted (Enter, or a click on <Enter=Select>), the new text then in the
// directory.
bool edit_description(int k) {
  char work[kDescriptionSize];
  std::memcpy(work, screens_file_state.screen_directory.description[k], sizeof work);
  put_cell(kLetterAt, static_cast<uint8_t>('A' + k), static_cast<uint8_t>(info_colour));
  mark_entry(k, select_colour);
  input_state.mouse_row = -1;  // tells a click that ends the field from a cancel by key
  const KeyCode result = input_field(work, kDescriptionAt, kDescriptionSize, input_colour);
  const bool on_select =
      result == kCancel && input_state.mouse_buttons == 1 && item_at_mouse(screen_selection_items) == kKeyEnter;
  mark_entry(k, info_colour);
  if (result != kKeyEnter && !on_select) return false;
  std::memcpy(screens_file_state.screen_directory.description[k], work, sizeof work);
  return true;
}

// Saves the picture to slot k with the directory; reports the outcome.
void store(int16_t k, const char* failure) {
  // A copy goes to the file: the picture itself is never seen complemented.
  ScreenRecord copy = editor_state.edit_screen;
  if (save_screen(static_cast<uint16_t>(k), screens_file_state.screen_directory, copy) == -1) {
    beep(600, 9);
    error_box(failure);
    return;
  }
  editor_state.screen_changed = false;
  message_box("Display screen saved!", kBoxTimed, 54, info_colour);
}

}  // namespace

const BoxSpec screen_selection_box{kSelectionOrigin, 17, 59, " Screen Selection ", kSelectionTexts,
                                   screen_selection_items, nullptr};

const HotItem screen_selection_items[] = {
    {at(20, 10), "~<Esc=Cancel~>", kCancel},     // 1610
    {at(20, 24), "~<Tab=Next~>", kKeyTab},       // 1624
    {at(20, 36), "~<Enter=Select~>", kKeyEnter},  // 1636
    {-1, nullptr, 0},
};

void clear_picture() {
  editor_state.screen_changed = false;
  background_colour = 0x07;
  text_colour = 0x07;
  editor_state.edit_screen = blank_picture();  // blanks in 07h, no fields
  editor_state.screen_letter = 0;
  editor_state.cursor_row = 0;
  editor_state.cursor_column = 0;
  show_picture();
}

void file_new() {
  if (editor_state.screen_changed &&
      is_yes(ask("Display screen has been changed!\rSave screen?", error_colour))) {
    file_save();
  }
  clear_picture();
  reset_undo_history();
}

void file_open() {
  if (editor_state.screen_changed &&
      is_yes(ask("This screen has been changed\rSave screen before opening?", info_colour))) {
    file_save();
  }
  const int16_t letter_before = editor_state.screen_letter;
  const int16_t k = choose_screen();
  if (k == kNothingChosen) return;
  // The screen is read aside and taken only when it came whole: a failed
  // or short read leaves the picture, its letter and its changed flag.
  ScreenRecord read;
  if (read_screen(static_cast<uint16_t>(k), read) != static_cast<int>(sizeof read)) {
    editor_state.screen_letter = letter_before;
    beep(600, 9);
    error_box("Error reading display screen!");
    return;
  }
  editor_state.edit_screen = read;
  editor_state.screen_changed = false;
  reset_undo_history();
}

void file_save() {
  if (editor_state.screen_letter == 0) {
    file_save_as();
    return;
  }
  store(static_cast<int16_t>(editor_state.screen_letter - 'A'), "Error saving display screen!");
}

void file_save_as() {
  show_help_line(" Select a discription to save screen as.", kHelpWidth);
  const int16_t k = choose_screen();
  if (k == kNothingChosen) return;
  store(k, "Error saving display screen");
}

void file_exit() { editor_state.exit_requested = true; }

int16_t choose_screen() {
  uint16_t attributes = 0;
  const RecordPath path = make_record_path(screens_file);
  if (!path || pc::dos_get_attributes(path.text, &attributes) != 0) {
    beep(600, 9);
    message_box("Display screens not found!", kBoxTimed, 54, error_colour);
    return kNothingChosen;
  }
  SavedRegion region;
  open_box(region, screen_selection_box, info_colour);
  if (show_screen_list(kSelectionOrigin, info_colour) == -1) {
    restore_region(region);
    return kNothingChosen;
  }
  const int16_t letter = editor_state.screen_letter;
  int k = letter >= 'A' && letter <= 'Z' ? letter - 'A' : 0;
  int column = k / kRowsPerColumn, row = k % kRowsPerColumn;
  for (;;) {
    k = kRowsPerColumn * column + row;
    show_header(k, screens_file_state.screen_directory.description[k]);
    mark_entry(k, select_colour);
    KeyCode key = wait_input();
    mark_entry(k, info_colour);
    if (key == kClick) {
      key = item_at_mouse(screen_selection_items);
      if (key == kClick) {
        const char hit = screen_list_hit(kSelectionOrigin);
        if (hit != 0) {
          column = (hit - 'A') / kRowsPerColumn;
          row = (hit - 'A') % kRowsPerColumn;
        }
        continue;
      }
    }
    flash_item(screen_selection_items, key, info_colour);
    if (const int entry = letter_entry(key); entry >= 0) {
      column = entry / kRowsPerColumn;
      row = entry % kRowsPerColumn;
      continue;
    }
    if (key == kCancel) {
      restore_region(region);
      return kNothingChosen;
    }
    if (key == kKeyEnter) {
      if (edit_description(k)) {
        editor_state.screen_letter = static_cast<int16_t>('A' + k);
        restore_region(region);
        return static_cast<int16_t>(k);
      }
      continue;
    }
    if (key == kKeyUp && --row < 0) {
      row = kRowsPerColumn - 1;
      column = 1 - column;
    } else if (key == kKeyDown && ++row >= kRowsPerColumn) {
      row = 0;
      column = 1 - column;
    } else if (key == kKeyLeft || key == kKeyRight) {
      column = 1 - column;
    }
  }
}

}  // namespace vx::paint
