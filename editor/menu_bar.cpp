#include "editor/menu_bar.h"

#include "editor/file_ops.h"
#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr int kHelpWidth = 68;
constexpr int kNoteAt = 29;
constexpr int kNoteLetterAt = 47;
constexpr int kNoteDescriptionAt = 49;

constexpr MenuItem kEnd{-1, "", "", mode_stay, kind_none, nullptr, nullptr, nullptr};

constexpr MenuItem handler_item(CellOffset at, const char* text, const char* help, MenuMode mode,
                                void (*handler)()) {
  return {at, text, help, mode, kind_handler, nullptr, handler, nullptr};
}

const MenuItem kFileItems[] = {
    handler_item(161, "  ~New       ", " Clear screen buffer", mode_close_all, file_new),
    handler_item(241, "  ~Open      ", " Clear buffer and open a screen to edit", mode_close_all,
                 file_open),
    handler_item(401, "  ~Save      ", " Save screen using current description", mode_close_all,
                 file_save),
    handler_item(481, "  save ~As   ", " Save screen using another description", mode_close_all,
                 file_save_as),
    handler_item(641, "  E~xit      ", " Exit editor and return to DOS", mode_close_all, file_exit),
    kEnd,
};

const MenuItem kDrawItems[] = {
    handler_item(166, "  Smart B~ox        F2 ", " Draw a box", mode_defer, smart_box),
    handler_item(246, "  Smart ~Line       F3 ", " Draw a line", mode_defer, smart_line),
    handler_item(326, "  ~Character Chart  F4 ", " Select a character", mode_defer, character_chart),
    handler_item(486, "  ~Insert Line      F5 ", " Insert a line", mode_defer, insert_line),
    handler_item(566, "  ~Delete Line      F6 ", " Delete a line", mode_defer, delete_line),
    kEnd,
};

const MenuItem kOptionsItems[] = {
    handler_item(172, "  ~Background color    F7 ", " Select a background color", mode_close_all,
                 background_colour_change),
    handler_item(252, "  Text ~Color          F8 ", " Select a text color", mode_close_all,
                 text_colour_change),
    handler_item(412, "  ~Time insert/remove  F9 ", " Insert or remove time code on the screen",
                 mode_defer, time_field_toggle),
    handler_item(492, "  ~Date insert/remove  F10", " Insert or remove date code on the screen",
                 mode_defer, date_field_toggle),
    kEnd,
};

const MenuItem kBarItems[] = {
    {0, " ~File ", "<Esc=cancel> ", mode_stay, kind_submenu, &file_menu, nullptr, nullptr},
    {6, " ~Draw ", "<Esc=cancel> ", mode_stay, kind_submenu, &draw_menu, nullptr, nullptr},
    {12, " ~Options ", "<Esc=cancel> ", mode_stay, kind_submenu, &options_menu, nullptr, nullptr},
    kEnd,
};

void show_menu_help(const char* help) { show_help_line(help, kHelpWidth); }

}  // namespace

const MenuLook editor_menu_look{
    {&bar_colour, &bar_colour, &select_colour, &title_colour, &input_colour},
    show_menu_help,
    nullptr,
    draw_screen_note,
    true,
    true,
};

const MenuSpec menu_bar{MenuKind::bar, 0, 0, 0, nullptr, kBarItems, nullptr, &editor_menu_look};
const MenuSpec file_menu{MenuKind::pull_down, 161, 0, 0, nullptr, kFileItems, nullptr,
                         &editor_menu_look};
const MenuSpec draw_menu{MenuKind::pull_down, 166, 0, 0, nullptr, kDrawItems, nullptr,
                         &editor_menu_look};
const MenuSpec options_menu{MenuKind::pull_down, 172, 0, 0, nullptr, kOptionsItems, nullptr,
                            &editor_menu_look};

void draw_screen_note() {
  const auto bar = static_cast<uint8_t>(bar_colour);
  for (int c = 0; c < 80; ++c) put_cell(c, ' ', bar);
  write_text("\xB3 Current screen:   ", kNoteAt, 0, 1, bar_colour);
  if (screen_letter == 0) {
    write_text("Untitled                 ", kNoteDescriptionAt, 0, 1, bar_colour);
    return;
  }
  put_cell(kNoteLetterAt, static_cast<uint8_t>(screen_letter), bar);
  const char* description = screens_file_state.screen_directory.description[(screen_letter - 'A') % kScreenCount];
  for (int i = 0; i < kDescriptionSize; ++i) {
    put_cell(kNoteDescriptionAt + i, static_cast<uint8_t>(description[i]), bar);
  }
}

}  // namespace vx::paint
