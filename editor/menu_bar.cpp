#include "editor/menu_bar.h"

#include "editor/file_ops.h"
#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "toolkit/boxes.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr int kHelpWidth = 68;
constexpr KeyCode kChosen = 13;
constexpr int kNoteAt = 29;
constexpr int kNoteLetterAt = 47;
constexpr int kNoteDescriptionAt = 49;

constexpr PullItem kEnd{-1, "", "", 0, kind_none, nullptr, nullptr};

constexpr PullItem handler_item(CellOffset at, const char* text, const char* help, int16_t mode,
                      void (*handler)()) {
  return {at, text, help, mode, kind_handler, nullptr, handler};
}

const PullItem kFileItems[] = {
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

const PullItem kDrawItems[] = {
    handler_item(166, "  Smart B~ox        F2 ", " Draw a box", mode_defer, smart_box),
    handler_item(246, "  Smart ~Line       F3 ", " Draw a line", mode_defer, smart_line),
    handler_item(326, "  ~Character Chart  F4 ", " Select a character", mode_defer, character_chart),
    handler_item(486, "  ~Insert Line      F5 ", " Insert a line", mode_defer, insert_line),
    handler_item(566, "  ~Delete Line      F6 ", " Delete a line", mode_defer, delete_line),
    kEnd,
};

const PullItem kOptionsItems[] = {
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

const PullItem kBarItems[] = {
    {0, " ~File ", "<Esc=cancel> ", 0, kind_submenu, &file_menu, nullptr},
    {6, " ~Draw ", "<Esc=cancel> ", 0, kind_submenu, &draw_menu, nullptr},
    {12, " ~Options ", "<Esc=cancel> ", 0, kind_submenu, &options_menu, nullptr},
    kEnd,
};

bool is_bar(const PullMenu& menu) { return menu.kind == 0; }

void draw_entry(const PullItem& item, uint16_t attribute) {
  write_text(item.text, item.at, 0, 1, attribute);
}

// Moves the selection from `from` to `to`, redrawing both.
int16_t move_selection(const PullMenu& menu, int16_t from, int16_t to) {
  if (from != to) {
    draw_entry(menu.items[from], bar_colour);
    draw_entry(menu.items[to], select_colour);
  }
  return to;
}

// What the menu covers: for the bar rows 0 and 1; for a pull-down its
// frame and shadow, from one row above and one column left of its origin.
SavedRegion region_of(const PullMenu& menu) {
  SavedRegion region;
  if (is_bar(menu)) {
    region.origin = 0;
    region.last_row = 1;
    region.last_col = 80;
    return region;
  }
  int rows = 1, previous = menu.items[0].at / 80 - 1;
  for (const PullItem* item = menu.items; item->at != -1; ++item) {
    if (item->at / 80 > previous + 1) ++rows;
    ++rows;
    previous = item->at / 80;
  }
  region.origin = static_cast<CellOffset>(menu.origin >= 81 ? menu.origin - 81 : 0);
  region.last_row = static_cast<int16_t>(rows + 2 - 1);
  region.last_col = static_cast<int16_t>(text_length(menu.items[0].text) + 5 - 1);
  return region;
}

void draw_pull_menu(const PullMenu& menu) {
  if (is_bar(menu)) {
    draw_screen_note();
  } else {
    draw_entry_frame(menu.origin, visible_width(menu.items[0].text), menu.items,
                     entry_count(menu.items), bar_colour);
  }
  if (menu.title && menu.title[0]) write_text(menu.title, menu.origin, 0, 1, title_colour);
  for (const PullItem* item = menu.items; item->at != -1; ++item) draw_entry(*item, bar_colour);
}

}  // namespace

const PullMenu menu_bar{0, 0, "", kBarItems};
const PullMenu file_menu{1, 161, "", kFileItems};
const PullMenu draw_menu{1, 166, "", kDrawItems};
const PullMenu options_menu{1, 172, "", kOptionsItems};

void draw_screen_note() {
  const auto bar = static_cast<uint8_t>(bar_colour);
  for (int c = 0; c < 80; ++c) put_cell(c, ' ', bar);
  write_text("\xB3 Current screen:   ", kNoteAt, 0, 1, bar_colour);
  if (screen_letter == 0) {
    write_text("Untitled                 ", kNoteDescriptionAt, 0, 1, bar_colour);
    return;
  }
  put_cell(kNoteLetterAt, static_cast<uint8_t>(screen_letter), bar);
  const char* description = screen_directory.description[(screen_letter - 'A') % kScreenCount];
  for (int i = 0; i < kDescriptionSize; ++i) {
    put_cell(kNoteDescriptionAt + i, static_cast<uint8_t>(description[i]), bar);
  }
}

int16_t select_pull_item(const PullMenu& menu, int16_t index) {
  const PullItem* items = menu.items;
  const int16_t count = entry_count(items);
  if (count == 0) return kMenuCancelled;
  if (index < 0 || index >= count) index = 0;
  set_cursor(kBottomLine);
  draw_entry(items[index], select_colour);
  for (;;) {
    show_help_line(items[index].help, kHelpWidth);
    KeyCode key = wait_input();
    if (key == 0) {
      const int16_t hit = entry_at_mouse(items);
      if (hit == -1) return kMenuClickedOut;
      index = move_selection(menu, index, hit);
      key = kChosen;
    }
    if (key == -1) return kMenuCancelled;
    if (!is_bar(menu) && (key == kKeyLeft || key == kKeyRight)) return key;
    if (key >= 32 && key <= 254) {
      const int hit = find_hot_key(items, key);
      if (hit != -1) {
        index = move_selection(menu, index, static_cast<int16_t>(hit));
        key = kChosen;
      }
    }
    if (key == kChosen) {
      show_help_line(items[index].help, kHelpWidth);
      if (items[index].kind != kind_none) return index;
      continue;
    }
    const bool forward = key == kKeyDown || (is_bar(menu) && key == kKeyRight);
    const bool back = key == kKeyUp || (is_bar(menu) && key == kKeyLeft);
    if (forward || back) {
      index = move_selection(menu, index, step_entry(count, index, forward ? 1 : -1));
    }
  }
}

int16_t run_pull_menu(const PullMenu& menu, int16_t index) {
  set_cursor(kBottomLine);
  SavedRegion region = region_of(menu);
  save_region(region);
  draw_pull_menu(menu);
  const int16_t count = entry_count(menu.items);
  bool open_now = false;
  for (;;) {
    if (!open_now) index = select_pull_item(menu, index);
    open_now = false;
    if (index < 0 || index >= count) {  // -1, -2, Left or Right
      restore_region(region);
      return index;
    }
    const PullItem& item = menu.items[index];
    if (item.kind == kind_submenu && item.submenu) {
      const int16_t r = run_pull_menu(*item.submenu, 0);
      if (r == kMenuActed) {
        restore_region(region);
        return kMenuActed;
      }
      if (!is_bar(menu)) continue;
      int16_t next = -1;
      if (r == kKeyRight || r == kKeyLeft) {
        next = step_entry(count, index, r == kKeyRight ? 1 : -1);
      } else if (r == kMenuClickedOut) {
        next = entry_at_mouse(menu.items);
      }
      if (next != -1) {
        index = move_selection(menu, index, next);
        open_now = true;
      }
      continue;
    }
    if (item.kind != kind_handler || !item.handler) continue;
    if (item.mode == mode_defer) {
      deferred_action = item.handler;
      restore_region(region);
      return kMenuActed;
    }
    if (item.mode == mode_close_all) {
      item.handler();
      restore_region(region);
      return kMenuActed;
    }
  }
}

}  // namespace vx::paint
