// What the programs' menu engines share: the kinds and modes of menu
// entries, stepping through an entry list, the entry under a click, and
// the frame of a pull-down box with its separators and shadow.
//
// An entry list is any array whose entries have `at` (the first cell of
// the entry) and `text` (with one `~` before the hot letter) and which
// ends with an entry whose `at` is -1. Colours are the caller's.
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"
#include "toolkit/types.h"

namespace vx {

// What a kind_handler entry does around its handler.
enum MenuMode : int16_t {
  mode_stay = 0,          // call it; the menu stays open
  mode_close_after = 1,   // call it over the menu, then close
  mode_close_before = 2,  // close, then call it
  mode_defer = 3,         // leave it for the caller to run once every menu is closed
  mode_close_all = 4,     // call it while the menus are shown, then close them all
};

enum MenuKind : int16_t {
  kind_none = 0,  // an entry that does nothing when chosen
  kind_submenu = 1,
  kind_handler = 2,
  kind_value = 3,
};

template <class Item>
int16_t entry_count(const Item* items) {
  int16_t n = 0;
  if (items) {
    while (items[n].at != -1) ++n;
  }
  return n;
}

// The next (direction 1) or previous (-1) entry of `count`, wrapping; 0
// for an index outside the list.
int16_t step_entry(int16_t count, int16_t index, int16_t direction);

// Whether the last click (mouse_row, mouse_col) lies on the entry's row
// between its first and its last visible cell.
bool click_on_entry(CellOffset at, const char* text);

template <class Item>
int16_t entry_at_mouse(const Item* items) {
  const int16_t count = entry_count(items);
  for (int16_t i = 0; i < count; ++i) {
    if (click_on_entry(items[i].at, items[i].text)) return i;
  }
  return -1;
}

// The frame of a pull-down box whose first entry is at `origin` and whose
// entries are `width` cells wide: the top line on the row above, a
// separator wherever an entry lies more than one row below the one before,
// the sides, the bottom line, and the shadow (attribute 07h, characters
// kept) right of every frame row below the top line and under the bottom
// line. `rows` holds the screen row of each of the `count` entries.
void draw_entry_frame(CellOffset origin, int width, const int* rows, int count, uint16_t attribute);

template <class Item>
void draw_entry_frame(CellOffset origin, int width, const Item* items, int most,
                      uint16_t attribute) {
  int rows[25];
  int count = 0;
  for (; items && count < most && count < 25 && items[count].at != -1; ++count) {
    rows[count] = items[count].at / 80;
  }
  draw_entry_frame(origin, width, rows, count, attribute);
}

}  // namespace vx
