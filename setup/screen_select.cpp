// Select screen and Screen Editor, two handlers of the main menu.
#include "setup/screen_select.h"

#include <cstring>

#include "records/screens_file.h"
#include "guard/clock.h"
#include "guard/settings.h"
#include "setup/setup_entry.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"
#include "toolkit/screen_list.h"

namespace vx {
namespace {

constexpr CellOffset kSelectionOrigin = at(4, 10);    // 330
constexpr CellOffset kHeaderLetter = at(4, 19);       // 339
constexpr CellOffset kHeaderDescription = at(4, 21);  // 341
constexpr CellOffset kListStart = at(6, 13);          // kSelectionOrigin + 163
constexpr CellOffset kSeparatorColumn = 39;
constexpr int kListRows = 13;
constexpr int kListColumnWidth = 30;

constexpr auto kRule = rule_line<59>();

const StaticText selection_texts[] = {
    {at(4, 11), "Screen: "},
    {at(5, 10), kRule.text},
    {at(19, 10), kRule.text},
    {-1, nullptr},
};

const HotItem selection_buttons[] = {
    {at(20, 11), "~<Esc=Cancel~>", kCancel},
    {at(20, 25), "~<Enter=Select~>", kKeyEnter},
    {-1, nullptr, 0},
};

constexpr const char* kLoadingLine = " Loading Vigilox Screen Editor -- One moment please ";

bool is_screen_letter(uint16_t letter) { return letter >= 'A' && letter <= 'Z'; }

// The screen the bar starts on: the current one, else the default one,
// else A. A letter outside A-Z (a damaged settings file) is passed over,
// so the bar never stands outside the list.
int start_index() {
  if (is_screen_letter(settings_state.record.current_screen))
    return settings_state.record.current_screen - 'A';
  if (is_screen_letter(settings_state.record.default_screen))
    return settings_state.record.default_screen - 'A';
  return 0;
}

// The 25 bytes of a description, each as the character it is: a CR, a `~`
// or a NUL is a cell like any other, and nothing past the entry is read.
void write_description(int n, CellOffset at, uint16_t attribute) {
  const char* text = screens_file_state.screen_directory.description[n];
  for (int i = 0; i < kDescriptionSize; ++i) {
    put_cell(at + i, static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attribute));
  }
}

// The list's column separators in the dialog's text colour.
void colour_separators() {
  for (int row = 0; row < kListRows; ++row) {
    put_attribute(at(kListStart / pc::kColumns + row, kSeparatorColumn),
                  static_cast<uint8_t>(profile_state.colours.dialog_text));
  }
}

void not_found(const char* text) {
  beep(600, 2);
  message_box(text, kBoxTimed, 54, profile_state.colours.error_box, profile_state.colours.error_text);
}

// Reads the directory again after the editor ran; a failed read keeps the
// copy as it was.
void reload_directory() {
  ScreenDirectory fresh;
  if (read_screen_directory(fresh) == static_cast<int>(sizeof fresh)) screens_file_state.screen_directory = fresh;
}

}  // namespace

const BoxSpec screen_selection_box{
    kSelectionOrigin, 17, 59, " Screen Selection ", selection_texts, selection_buttons, nullptr};

void select_screen() {
  uint16_t attributes = 0;
  const RecordPath path = make_record_path(screens_file);
  if (!path || pc::dos_get_attributes(path.text, &attributes) != 0) {
    not_found("Display screens not found!");
    return;
  }

  SavedRegion region;
  open_box(region, screen_selection_box, profile_state.colours.dialog_box, profile_state.colours.dialog_text);
  if (show_screen_list(kSelectionOrigin, profile_state.colours.dialog_data) == -1) {
    restore_region(region);
    return;
  }
  colour_separators();

  int n = start_index();
  int column = n / kListRows;
  int row = n % kListRows;
  for (;;) {
    n = kListRows * column + row;
    put_cell(kHeaderLetter, static_cast<uint8_t>('A' + n), static_cast<uint8_t>(profile_state.colours.dialog_data));
    write_description(n, kHeaderDescription, profile_state.colours.dialog_data);
    const CellOffset place =
        static_cast<CellOffset>(kListStart + kListColumnWidth * column + pc::kColumns * row);
    write_description(n, place, profile_state.colours.bar);

    KeyCode key = wait_input();
    write_description(n, place, profile_state.colours.dialog_data);

    if (key == kClick) {
      const KeyCode button = item_at_mouse(selection_buttons);
      if (button != kNoKey) {
        key = button;
      } else if (const char letter = screen_list_hit(kSelectionOrigin); is_screen_letter(letter)) {
        column = (letter - 'A') / kListRows;  // a click only moves the bar
        row = (letter - 'A') % kListRows;
      }
    }
    flash_item(selection_buttons, key, profile_state.colours.dialog_box);

    const int folded = key & ~0x20;
    if (key < kLastCharacter && folded >= 'A' && folded <= 'Z') {
      column = (folded - 'A') / kListRows;
      row = (folded - 'A') % kListRows;
    }

    if (key == kCancel) {
      restore_region(region);
      draw_status_boxes();
      return;
    }
    if (key == kKeyEnter) break;
    switch (key) {
      case kKeyUp:
        if (--row < 0) {
          row = kListRows - 1;
          column = 1 - column;
        }
        break;
      case kKeyDown:
        if (++row >= kListRows) {
          row = 0;
          column = 1 - column;
        }
        break;
      case kKeyLeft:
      case kKeyRight:
        column = 1 - column;
        break;
      default:
        break;
    }
  }

  settings_state.record.current_screen = static_cast<uint16_t>('A' + kListRows * column + row);
  settings_state.settings_changed = true;
  restore_region(region);
  draw_status_boxes();
}

void launch_editor() {
  // The tick handler keeps counting while the editor owns the screen, but
  // writes no fields into it.
  clock_state.time_field_pos = -1;
  clock_state.date_field_pos = -1;
  screen_state.insert_mode = 0;
  show_edit_cursor();

  char path[pc::kMaxPath];
  uint16_t attributes = 0;
  // Only the guard's own directory: without one (or with a path that does
  // not fit) no file of the current directory is started in its place.
  const bool located = record_file_state.program_drive[0] != '\0' &&
                       pc::make_path(path, record_file_state.program_drive, record_file_state.program_directory, kEditorProgram, "");
  if (!located || pc::dos_get_attributes(path, &attributes) != 0) {
    not_found("Vigilox Screen Editor not found!");
  } else {
    write_text(kLoadingLine, kBottomLine, pc::kColumns, 1, profile_state.colours.help_line);
    const char* const args[] = {path, kEditorAccessToken, nullptr};
    const int result = pc::dos_exec(path, args);
    if (result != 0) {
      beep(600, 2);
      message_box(result == pc::kDosNotEnoughMemory
                      ? "Not enough memory to load Vigilox Screen Editor!"
                      : "Unable to load Vigilox Screen Editor!",
                  kBoxTimed, 54, profile_state.colours.error_box, profile_state.colours.error_text);
    } else {
      reload_directory();
    }
  }

  set_cursor(kBottomLine);
  hide_cursor();
  draw_setup_background();
  draw_status_boxes();
}

}  // namespace vx
