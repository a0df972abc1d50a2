// The menu engine of every menu the programs have: the setup console's
// framed boxes and the editor's menu bar with its pull-downs.
//
// A menu is a static table: a MenuSpec names its kind (a bar, a pull-down
// or a framed box), where it stands, its entries (MenuItem) and an optional
// line of function-key buttons. run_menu draws a menu over the screen,
// moves the selection (arrows, hot letters, the mouse), shows the selected
// entry's help and acts on a chosen entry: it opens a further menu, calls a
// handler (what happens around the call is the entry's mode) or changes a
// value in place. The screen under the menu comes back when it closes.
//
// What differs between the programs' menus is data: the kind of each menu
// (how it is drawn, what the arrows do) and the program's MenuLook (its
// colours, its help line, what a click beside the entries does, what a bar
// shows under its entries, what a changed value sets off).
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"
#include "toolkit/types.h"

namespace vx {

// What a kind_handler entry does around its handler.
// The menu tables name the values as they are (`mode_stay`, `kind_submenu`,
// `value_on_off`), hence the using-declarations.
enum class MenuMode : int16_t {
  mode_stay,          // call it; the menu stays open
  mode_close_after,   // call it over the menu, then close
  mode_close_before,  // close, then call it
  mode_defer,         // leave it in deferred_action, to run once every menu is closed
  mode_close_all,     // call it while the menus are shown, then close them all
};
using enum MenuMode;

// What choosing an entry does.
enum class ItemKind : int16_t {
  kind_none,     // nothing
  kind_submenu,  // opens `submenu`
  kind_handler,  // calls `handler` as `mode` says
  kind_value,    // changes `value` in place
};
using enum ItemKind;

enum class ValueType : int16_t {
  value_on_off,  // 0 = Off, 1 = On
  value_number,
};
using enum ValueType;

// A 16-bit field that a kind_value entry shows and changes.
struct ValueSpec {
  ValueType type;
  uint16_t* field;
  int16_t minimum;  // value_number only
  int16_t maximum;  // value_number only; its digits set the field width
};

enum class MenuKind : int16_t {
  // One row of entries over row 0, drawn over what the look's draw_bar
  // shows; every arrow moves along it. When one of its pull-downs is left
  // with Left or Right, the neighbouring entry's pull-down opens at once;
  // when it is left with a click on another bar entry, that entry's does.
  bar,
  // A framed column of entries hanging from a bar; Up and Down move, Left
  // and Right leave it for the neighbouring pull-down. Frame and saved area
  // follow from the entries, which are all as wide as the first.
  pull_down,
  // A framed box of `rows` by `width` cells, blanked, with an optional
  // title and buttons; Down and Right step to the next entry, Up and Left
  // to the previous one.
  box,
};

struct MenuSpec;

// One entry; a list ends with an entry whose `at` is -1 (texts "").
struct MenuItem {
  CellOffset at;            // the entry's first character
  const char* text;         // one `~` before its hot letter; blanks set the bar's width
  const char* help;         // shown by the look's show_help while selected
  MenuMode mode;            // for kind_handler
  ItemKind kind;
  const MenuSpec* submenu;  // kind_submenu
  void (*handler)();        // kind_handler
  const ValueSpec* value;   // kind_value, or null
};

// Attribute variables a program's menus are drawn in, read at every draw
// (only their low byte counts), so that a colour changed in a menu shows
// at once.
struct MenuColours {
  const uint16_t* frame;     // the frame, a box's blank interior, the buttons
  const uint16_t* entry;     // the entries
  const uint16_t* selected;  // the selected entry
  const uint16_t* title;     // the title on the top frame line
  const uint16_t* input;     // the input field of a number entry
};

// How one program's menus look and answer.
struct MenuLook {
  MenuColours colours;
  void (*show_help)(const char* help);  // the selected entry's help line
  void (*value_changed)();              // after a value entry changed its field; or null
  void (*draw_bar)();                   // what a bar shows under its entries; or null
  // The cursor waits on the bottom line while a menu is open.
  bool park_cursor;
  // A left click on no entry of the menu closes it (clicked_out);
  // otherwise a button under it acts as its key, or nothing happens.
  bool click_outside_closes;
};

struct MenuSpec {
  MenuKind kind;
  CellOffset origin;          // box: the top-left interior cell; pull-down: the first entry; bar: 0
  int16_t rows;               // box: the interior rows blanked and framed
  int16_t width;              // box: the interior columns
  const char* title;          // centred on the top frame line, or null
  const MenuItem* items;
  const ActionItem* actions;  // function-key buttons, or null
  const MenuLook* look;
};

// How a menu closed.
enum class MenuResult : int16_t {
  chosen,       // an entry closed it (mode_close_after, mode_close_before)
  cancelled,    // Esc or the right button
  clicked_out,  // a left click on none of its entries (looks that close on it)
  close_all,    // every open menu closes: an entry's handler ran or was left to run
  step_left,    // Left in a pull-down: the bar opens the pull-down left of it
  step_right,   // Right in a pull-down: the bar opens the one right of it
};

constexpr int16_t kNoEntry = -1;

struct MenuChoice {
  MenuResult result = MenuResult::cancelled;
  int16_t index = kNoEntry;  // the entry, with `chosen`; otherwise kNoEntry
  bool operator==(const MenuChoice&) const = default;
};

// As the first selection of run_menu: the menu is drawn and closes at once
// with close_all (a menu whose submenu closed every menu goes on this way).
constexpr int16_t kCloseAtOnce = -2;

// A handler left by a mode_defer entry: run_root_menu calls it once every
// menu has closed, and clears it first.
struct MenuEngineState {
  void (*deferred_action)() = nullptr;
};
extern MenuEngineState menu_engine_state;

// Runs `menu` with entry `selection` selected first (0 for an index
// outside the list): `chosen` with the entry that closed it, or how else
// it closed. A submenu opens on its first entry; when it closes every
// menu, this one closes too; otherwise this menu goes on with the same
// entry selected.
MenuChoice run_menu(const MenuSpec& menu, int16_t selection);
// run_menu for a menu that no other menu is open under; once it has
// closed, the handler a mode_defer entry left.
MenuChoice run_root_menu(const MenuSpec& menu, int16_t selection);
// Waits for a choice in a drawn menu: `chosen` with the index of a chosen
// submenu or handler entry, `cancelled`, `clicked_out`, `step_left` or
// `step_right`. Value entries are changed here.
MenuChoice select_item(const MenuSpec& menu, int16_t selection);

void draw_menu(const MenuSpec& menu);
// A box's blank interior and frame, a pull-down's frame; a bar has none.
// The frame: the top line on the row above the origin, a separator wherever
// an entry lies more than one row below the one before, the sides, the
// bottom line, and the shadow (attribute 07h, characters kept) right of
// every frame row below the top line and under the bottom line.
void draw_menu_frame(const MenuSpec& menu);
// An entry's text, and its value when it has one, in `attribute`.
void draw_menu_item(const MenuItem* items, int16_t index, uint16_t attribute);
// Writes a value so that it ends at end - 1; the number of cells written.
int16_t show_item_value(ValueType type, int16_t value, CellOffset end, uint16_t attribute);
// Edits a number entry in a field ending at end - 1, in `attribute`; the
// new value, or -1 when nothing changed.
int16_t edit_item_number(const ValueSpec& value, CellOffset end, uint16_t attribute);
// Blanks skipped, then up to the sixth character digits until a blank or
// the end (16-bit arithmetic); -1 when another character comes first.
int16_t parse_number(const char* text);
// The next (direction 1) or previous (-1) entry in list order, wrapping;
// 0 for an index outside the list.
int16_t step_item(const MenuItem* items, int16_t index, int16_t direction);
// The entry whose visible cells the last click (mouse_row, mouse_col) hit,
// or kNoEntry.
int16_t item_under_mouse(const MenuSpec& menu);

// Nothing deferred (start-up state).
inline void reset_menu_engine_state() { menu_engine_state = {}; }

}  // namespace vx
