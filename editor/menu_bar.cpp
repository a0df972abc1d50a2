/*
 * Describes the menus as constant tables and paints the note on row 0. The bar's entries point at
 * the pull-down specs, each spec points at its item table, and the shared look supplies colours
 * and drawing callbacks, so the menu engine can get from the bar to a handler by following
 * pointers. The note is drawn from the current screen letter and the directory's descriptions, and
 * the help text goes to row 24.
 */
#include "editor/menu_bar.h"

#include "editor/file_ops.h"
#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr CellOffset kNoteAt = at(0, 29);
// The note's text is 20 cells long from column 29, so its three trailing blanks cover columns
// 46-48; the letter goes into the middle one and the description starts right after, at 49.
constexpr CellOffset kNoteLetterAt = at(0, 47);
constexpr CellOffset kNoteDescriptionAt = at(0, 49);

// Closes every item table here; its cell of -1 cannot be a screen position.
constexpr MenuItem kEnd{-1, "", "", mode_stay, kind_none, nullptr, nullptr, nullptr};

constexpr MenuItem handler_item(CellOffset at, const char* text, const char* help, MenuMode mode,
                                void (*handler)()) {
  return {at, text, help, mode, kind_handler, nullptr, handler, nullptr};
}

const MenuItem kFileItems[] = {
    handler_item(at(2, 1), "  ~New       ", " Clear screen buffer", mode_close_all, file_new),  // 161
    handler_item(at(3, 1), "  ~Open      ", " Clear buffer and open a screen to edit", mode_close_all,
                 file_open),  // 241
    handler_item(at(5, 1), "  ~Save      ", " Save screen using current description", mode_close_all,
                 file_save),  // 401
    handler_item(at(6, 1), "  save ~As   ", " Save screen using another description", mode_close_all,
                 file_save_as),  // 481
    handler_item(at(8, 1), "  E~xit      ", " Exit editor and return to DOS", mode_close_all,
                 file_exit),  // 641
    kEnd,
};

// All deferred: smart_box and smart_line run their own key loop and repaint rows 0-23 through
// show_picture, which would paint over a menu still on the screen.
const MenuItem kDrawItems[] = {
    handler_item(at(2, 6), "  Smart B~ox        F2 ", " Draw a box", mode_defer, smart_box),  // 166
    handler_item(at(3, 6), "  Smart ~Line       F3 ", " Draw a line", mode_defer, smart_line),  // 246
    handler_item(at(4, 6), "  ~Character Chart  F4 ", " Select a character", mode_defer,
                 character_chart),  // 326
    handler_item(at(6, 6), "  ~Insert Line      F5 ", " Insert a line", mode_defer, insert_line),  // 486
    handler_item(at(7, 6), "  ~Delete Line      F6 ", " Delete a line", mode_defer, delete_line),  // 566
    kEnd,
};

const MenuItem kOptionsItems[] = {
    handler_item(at(2, 12), "  ~Background color    F7 ", " Select a background color", mode_close_all,
                 background_colour_change),  // 172
    handler_item(at(3, 12), "  Text ~Color          F8 ", " Select a text color", mode_close_all,
                 text_colour_change),  // 252
    handler_item(at(5, 12), "  ~Time insert/remove  F9 ", " Insert or remove time code on the screen",
                 mode_defer, time_field_toggle),  // 412
    handler_item(at(6, 12), "  ~Date insert/remove  F10", " Insert or remove date code on the screen",
                 mode_defer, date_field_toggle),  // 492
    kEnd,
};

// Takes the addresses of specs defined further down; the extern declarations in the header allow
// it, and an address does not depend on the order of initialisation.
const MenuItem kBarItems[] = {
    {at(0, 0), " ~File ", "<Esc=cancel> ", mode_stay, kind_submenu, &file_menu, nullptr, nullptr},
    {at(0, 6), " ~Draw ", "<Esc=cancel> ", mode_stay, kind_submenu, &draw_menu, nullptr, nullptr},
    {at(0, 12), " ~Options ", "<Esc=cancel> ", mode_stay, kind_submenu, &options_menu, nullptr, nullptr},
    kEnd,
};

// Fits show_help_line to the look's one-argument callback. The fixed width blanks out the rest of
// a longer earlier help text and stops short of the status corner at column 68.
void show_menu_help(const char* help) { show_help_line(help, kHelpWidth); }

}  // namespace

// Holds the addresses of the colour variables, not their values, so a colour changed at run time
// needs no new look.
const MenuLook editor_menu_look{
    {&bar_colour, &bar_colour, &select_colour, &title_colour, &input_colour},
    show_menu_help,
    nullptr,
    draw_screen_note,
    true,
    true,
};

const MenuSpec menu_bar{MenuKind::bar, 0, 0, 0, nullptr, kBarItems, nullptr, &editor_menu_look};
// The cell equals that of the first entry in kFileItems, and the two pull-downs below follow the
// same pattern, so move both together.
const MenuSpec file_menu{MenuKind::pull_down, at(2, 1), 0, 0, nullptr, kFileItems, nullptr,
                         &editor_menu_look};
const MenuSpec draw_menu{MenuKind::pull_down, at(2, 6), 0, 0, nullptr, kDrawItems, nullptr,
                         &editor_menu_look};
const MenuSpec options_menu{MenuKind::pull_down, at(2, 12), 0, 0, nullptr, kOptionsItems, nullptr,
                            &editor_menu_look};

void draw_screen_note() {
  const auto bar = static_cast<uint8_t>(bar_colour);
  for (int c = 0; c < pc::kColumns; ++c) put_cell(c, ' ', bar);
  write_text("\xB3 Current screen:   ", kNoteAt, 0, 1, bar_colour);
  const int16_t letter = editor_state.screen_letter;
  if (letter == 0) {
    write_text("Untitled                 ", kNoteDescriptionAt, 0, 1, bar_colour);
    return;
  }
  // Must follow the write of the note's text, whose trailing blanks cover this cell.
  put_cell(kNoteLetterAt, static_cast<uint8_t>(letter), bar);
  // 'A' gives index 0 and 'C' gives 2; the remainder changes nothing for 'A'-'Z'.
  const char* description = screens_file_state.screen_directory.description[(letter - 'A') % kScreenCount];
  for (int i = 0; i < kDescriptionSize; ++i) {
    put_cell(kNoteDescriptionAt + i, static_cast<uint8_t>(description[i]), bar);
  }
}

}  // namespace vx::paint
