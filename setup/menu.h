// The setup console's menu engine: static menu tables run by run_menu.
//
// A MenuSpec names a framed box, its entries and an optional line of
// function-key buttons. run_menu draws the menu over the screen, moves the
// selection bar (arrows, hot letters, the mouse), shows the selected
// entry's help on row 24 and acts on a chosen entry: it opens a submenu,
// calls a handler (what happens around the call is the entry's mode) or
// edits a settings value in place. The screen under the menu comes back
// when it closes.
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"
#include "toolkit/menu_engine.h"
#include "toolkit/types.h"

namespace vx {

enum ValueType : int16_t {
  value_on_off = 0,   // 0 = Off, 1 = On
  value_number = 1,
};

// A settings field that a kind_value entry shows and changes.
struct ValueSpec {
  int16_t type;       // ValueType
  uint16_t* field;    // a 16-bit field of the settings record
  int16_t minimum;    // value_number only
  int16_t maximum;    // value_number only; its digits set the field width
};

struct MenuSpec;

// One entry; a list ends with an entry whose `at` is -1 (texts "").
struct MenuItem {
  CellOffset at;            // the entry's first character
  const char* text;         // one `~` before its hot letter; blanks set the bar's width
  const char* help;         // shown on row 24 while selected
  int16_t mode;             // MenuMode, for kind_handler
  int16_t kind;             // MenuKind
  const MenuSpec* submenu;  // kind_submenu
  void (*handler)();        // kind_handler
  const ValueSpec* value;   // kind_value, or null
};

struct MenuSpec {
  int16_t style;              // 1 = framed box (the only style)
  CellOffset origin;          // top-left interior cell
  int16_t rows;               // interior rows filled and framed
  int16_t width;              // interior columns
  const char* title;          // centred on the top frame line, or null
  const MenuItem* items;
  const ActionItem* actions;  // function-key buttons, or null
};

// The menus of the setup console.
extern const MenuSpec main_menu;
extern const MenuSpec settings_menu;
extern const MenuSpec printer_menu;
extern const MenuSpec colours_menu;
extern const MenuSpec passwords_menu;

// 1 after the main menu's Exit.
extern int16_t quit_requested;
// A handler left by a deferred entry; setup_entry calls it once when the
// menus have closed with -2, then clears it.
extern void (*deferred_action)();

// The entry index, -1 (Esc) or -2 (every menu closes).
int16_t run_menu(const MenuSpec& menu, int16_t selection);
// Waits for a choice: the index of a chosen submenu or handler entry, or
// -1 on Esc or a right click. Value entries are changed here.
int16_t select_item(const MenuSpec& menu, int16_t selection);
void draw_menu(const MenuSpec& menu);
void draw_menu_frame(const MenuSpec& menu);
void draw_menu_item(const MenuItem* items, int16_t index, uint16_t attribute);
// Writes a value so that it ends at end - 1; the number of cells written.
int16_t show_item_value(int16_t type, int16_t value, CellOffset end, uint16_t attribute);
// Edits a number entry in a field ending at end - 1; the new value, or -1
// when nothing changed.
int16_t edit_item_number(const ValueSpec& value, CellOffset end);
// Blanks skipped, then up to the sixth character digits until a blank or
// the end (16-bit arithmetic); -1 when another character comes first.
int16_t parse_number(const char* text);
// The entry under the last click (mouse_row, mouse_col), or -1.
int16_t item_under_mouse(const MenuSpec& menu, int16_t selection);

void quit_setup();
void no_action();

// Handlers of the printer menu: edit the initialize and reset code texts.
void edit_init_codes();
void edit_reset_codes();
extern const BoxSpec init_codes_box;
extern const BoxSpec reset_codes_box;


// Nothing requested or deferred (start-up state).
void reset_menu_state();

}  // namespace vx
