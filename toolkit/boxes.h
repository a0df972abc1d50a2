// Framed boxes over saved screen areas, and hot-key item lists.
//
// A box with interior origin (r, c), height h and width w has its frame on
// rows r-1 and r+h, columns c-1 and c+w; its shadow (attribute 07h, the
// characters kept) is column c+w+1 on rows r..r+h and row r+h+1 on columns
// c..c+w+1. open_box saves the (h+3) x (w+3) cells from origin-81 first.
// Boxes close with restore_region in the reverse order of opening. Parts
// of a box that fall off the 2000 cells are neither drawn nor saved.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "toolkit/keys.h"
#include "toolkit/types.h"

namespace vx {

// A static text of `N` horizontal line characters (C4h): the rules that
// divide boxes. rule_line<54>().text is NUL-terminated.
template <int N>
struct RuleLine {
  char text[N + 1];
};
template <int N>
constexpr RuleLine<N> rule_line() {
  RuleLine<N> r{};
  for (int i = 0; i < N; ++i) r.text[i] = static_cast<char>(0xC4);
  return r;
}

// From a box's interior origin back to its frame's top-left corner: one
// row up, one column left.
constexpr int kFrameCorner = pc::kColumns + 1;

struct SavedRegion {
  CellOffset origin = 0;
  int16_t last_row = 0;   // rows below the top row
  int16_t last_col = 0;   // columns right of the left column
  uint16_t* cells = nullptr;
};

struct StaticText {
  CellOffset at;
  const char* text;
};

struct HotItem {
  CellOffset at;
  const char* text;  // with `~` marks
  KeyCode key;       // an uppercase letter, kKeyEnter or kCancel
};

struct InputArea {
  CellOffset at;
  int16_t width;
};

// A function-key button of a menu: its handler takes the selected entry's
// value and returns the new one.
struct ActionItem {
  CellOffset at;
  const char* text;
  KeyCode key;
  int16_t (*handler)(int16_t value);
};

// Every list ends with an entry whose CellOffset is -1.
struct BoxSpec {
  CellOffset origin;   // top-left interior cell
  int16_t height;
  int16_t width;
  const char* title;   // centred on the top frame line, or null
  const StaticText* texts;
  const HotItem* items;
  const InputArea* fields;  // drawn by the installer only
};

// Allocates the copy (the out-of-memory box ends the program when it
// cannot) and fills it from video memory.
void save_region(SavedRegion& region);
// Writes the copy back and frees it; a region without a copy does nothing.
void restore_region(SavedRegion& region);
void draw_frame(const BoxSpec& box, uint16_t attribute);
// text_attribute < 0: the box attribute. Only the guard draws its static
// texts in the text attribute; the editor and the installer use one.
void draw_box(const BoxSpec& box, uint16_t attribute, int text_attribute = -1);
void open_box(SavedRegion& region, const BoxSpec& box, uint16_t attribute,
              int text_attribute = -1);

// Visible width of an item text: its characters other than `~` marks.
int visible_width(const char* text);

// Hot-key lists: entries have `at`, `text` and `key` and end at at == -1.
// The key of the entry under the last click (mouse_row, mouse_col), or
// kNoKey.
KeyCode item_at_mouse(const HotItem* list);
KeyCode item_at_mouse(const ActionItem* list);
// Flashes the entry keyed `key` (a lowercase letter finds its uppercase
// key) in the flash colour for 4 ticks, then redraws it in `attribute`.
// No match: nothing happens and no time passes.
void flash_item(const HotItem* list, KeyCode key, uint16_t attribute);
// The same on an action list; the index of the entry, or kNoItem.
int flash_action(const ActionItem* list, KeyCode key, uint16_t attribute);

// Menu entries: any list whose entries have `at` and `text` and end at
// at == -1. The index of the entry whose hot letter (the character after
// its first `~`) matches the key without regard to case, or kNoItem.
constexpr int kNoItem = -1;
bool hot_key_matches(const char* text, KeyCode key);
template <class Item>
int find_hot_key(const Item* items, KeyCode key) {
  if (!items) return kNoItem;
  for (int i = 0; items[i].at != -1; ++i) {
    if (hot_key_matches(items[i].text, key)) return i;
  }
  return kNoItem;
}
// A MenuSpec (anything with an `items` list).
template <class Menu>
  requires requires(const Menu& m) { m.items; }
int find_hot_key(const Menu& menu, KeyCode key) {
  return find_hot_key(menu.items, key);
}

}  // namespace vx
