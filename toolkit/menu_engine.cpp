// The menu engine: draws a menu table over the screen, moves its
// selection and acts on the chosen entry.
#include "toolkit/menu_engine.h"

#include "toolkit/input.h"
#include "toolkit/line_input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx {

// Holds a single handler: run_entry_handler fills it and run_root_menu empties it, so a second
// mode_defer choice before then would replace the first.
MenuEngineState menu_engine_state;

namespace {

constexpr uint8_t kShadow = 0x07;
constexpr uint8_t kHorizontal = 0xC4;
// An on/off value's field.
constexpr uint16_t kOff = 0, kOn = 1;

// How a menu goes on after a handler entry was chosen.
enum class HandlerOutcome : int16_t {
  stays,       // the menu waits for the next choice
  closed,      // this menu closed (mode_close_after, mode_close_before)
  closed_all,  // every open menu closes (mode_defer, mode_close_all)
};

uint16_t attribute_of(const uint16_t* colour) { return static_cast<uint16_t>(*colour & 0xFF); }

const MenuColours& colours_of(const MenuSpec& menu) { return menu.look->colours; }

// A null list counts as empty. In a real list the entry with `at` -1 is the only thing that stops
// the count.
int16_t entry_count(const MenuItem* items) {
  int16_t n = 0;
  if (items) {
    while (items[n].at != -1) ++n;
  }
  return n;
}

// Counts `~` marks along with the visible characters; a null text counts as empty.
int16_t text_size(const char* text) { return static_cast<int16_t>(text_length(text ? text : "")); }

// Where an entry's value ends: its last visible cell (the value's last
// digit lies one cell before it).
CellOffset value_end(const MenuItem& item) {
  // One of the 2 is for the `~` that takes no cell, the other steps back to the last cell. A
  // 9-character text with one `~` at cell 100 fills cells 100 to 107, so this gives 107 and the
  // value's last digit lands on 106.
  return static_cast<CellOffset>(item.at + text_size(item.text) - 2);
}

// The 16 bits are taken as signed, so a field above 32767 arrives negative. The field pointer must
// be set.
int16_t field_value(const ValueSpec& value) { return static_cast<int16_t>(*value.field); }

void value_changed(const MenuSpec& menu) {
  if (menu.look->value_changed) menu.look->value_changed();
}

// The interior width the frame encloses: a box's own, a pull-down's that
// of its entries.
int frame_width(const MenuSpec& menu) {
  if (menu.kind == MenuKind::box) return menu.width;
  return visible_width(menu.items[0].text);
}

// Acts on a chosen handler entry as its mode says: calls the handler
// before or after the menu's saved `region` is put back, or leaves it in
// deferred_action.
HandlerOutcome run_entry_handler(MenuMode mode, void (*handler)(), SavedRegion& region) {
  // An entry without a handler leaves the menu open, whatever its mode says.
  if (!handler) return HandlerOutcome::stays;
  switch (mode) {
    case mode_stay:
      handler();
      return HandlerOutcome::stays;
    case mode_close_after:
      handler();
      restore_region(region);
      return HandlerOutcome::closed;
    case mode_close_before:
      restore_region(region);
      handler();
      return HandlerOutcome::closed;
    case mode_defer:
      // Only noted here: closed_all makes run_menu return close_all, each menu above closes in
      // turn, and run_root_menu then makes the call.
      menu_engine_state.deferred_action = handler;
      restore_region(region);
      return HandlerOutcome::closed_all;
    case mode_close_all:
      handler();
      restore_region(region);
      return HandlerOutcome::closed_all;
  }
  return HandlerOutcome::stays;
}

// What the menu covers. A box: its frame from the cell above and left of
// the origin, without the shadow row. A bar: rows 0 and 1. A pull-down:
// its frame and shadow, from one row above and one column left of its
// origin (not below 0), as many columns as its first entry's text has
// (with its `~`) and five more.
SavedRegion region_of(const MenuSpec& menu) {
  SavedRegion region;
  switch (menu.kind) {
    case MenuKind::box:
      region.origin = static_cast<CellOffset>(menu.origin - kFrameCorner);
      region.last_row = static_cast<int16_t>(menu.rows + 2);
      region.last_col = static_cast<int16_t>(menu.width + 2);
      break;
    case MenuKind::bar:
      region.origin = 0;
      region.last_row = 1;
      region.last_col = pc::kColumns;
      break;
    case MenuKind::pull_down: {
      int rows = 1, previous = menu.items[0].at / pc::kColumns - 1;
      for (const MenuItem* item = menu.items; item->at != -1; ++item) {
        if (item->at / pc::kColumns > previous + 1) ++rows;
        ++rows;
        previous = item->at / pc::kColumns;
      }
      region.origin =
          static_cast<CellOffset>(menu.origin >= kFrameCorner ? menu.origin - kFrameCorner : 0);
      region.last_row = static_cast<int16_t>(rows + 2 - 1);
      // A 10-character text with one `~` has 9 visible cells: the frame takes columns 0 to 10 and
      // the shadow 11, while last_col is 14, so the drawing stays inside the saved area.
      region.last_col = static_cast<int16_t>(text_length(menu.items[0].text) + 5 - 1);
      break;
    }
  }
  return region;
}

// `p` is the first cell between the two ends, so the line covers width + 2 cells from p - 1 on.
void frame_line(int p, int width, uint8_t left, uint8_t right, uint8_t attribute) {
  put_cell(p - 1, left, attribute);
  for (int i = 0; i < width; ++i) put_cell(p + i, kHorizontal, attribute);
  put_cell(p + width, right, attribute);
}

// The frame around the first `most` entries (see draw_menu_frame).
void draw_entry_frame(CellOffset origin, int width, const MenuItem* items, int most,
                      uint8_t attribute) {
  // The rows are collected first, at most pc::kRows of them. An empty or null list leaves count at
  // 0, and only the top and bottom lines with their shadow are drawn.
  int rows[pc::kRows];
  int count = 0;
  for (; items && count < most && count < pc::kRows && items[count].at != -1; ++count) {
    rows[count] = items[count].at / pc::kColumns;
  }
  frame_line(origin - pc::kColumns, width, 0xDA, 0xBF, attribute);
  int p = origin;
  int previous = count > 0 ? rows[0] : origin / pc::kColumns;
  for (int i = 0; i < count; ++i) {
    // A gap gets one separator line however wide it is. `p` therefore stays level with the entries
    // only when grouped entries are two rows apart: rows 5, 6 and 8 put the separator on row 7.
    if (rows[i] > previous + 1) {
      frame_line(p, width, 0xC3, 0xB4, attribute);
      put_attribute(p + width + 1, kShadow);
      p += pc::kColumns;
    }
    put_cell(p - 1, 0xB3, attribute);
    put_cell(p + width, 0xB3, attribute);
    put_attribute(p + width + 1, kShadow);
    p += pc::kColumns;
    previous = rows[i];
  }
  frame_line(p, width, 0xC0, 0xD9, attribute);
  put_attribute(p + width + 1, kShadow);
  // Starts under the first interior cell, one right of the corner, and runs to the column of the
  // right-hand shadow, which gives the shadow its offset.
  for (int i = 0; i < width + 2; ++i) put_attribute(p + pc::kColumns + i, kShadow);
}

// Moves the selection from `from` to `to`, redrawing both.
int16_t move_selection(const MenuSpec& menu, int16_t from, int16_t to) {
  // Nothing is redrawn when the selection stays. `to` is returned so that a caller can assign and
  // redraw in one step.
  if (from != to) {
    draw_menu_item(menu.items, from, attribute_of(colours_of(menu).entry));
    draw_menu_item(menu.items, to, attribute_of(colours_of(menu).selected));
  }
  return to;
}

// A button's key: true when a button took it. On a number entry the
// button's handler gets the value, and a result within the range is
// stored; on any other entry the button only flashes.
bool use_button(const MenuSpec& menu, int16_t selection, KeyCode key) {
  const int c = flash_action(menu.actions, key, attribute_of(colours_of(menu).entry));
  // A button without a handler does not take the key, and select_item goes on to treat it as a
  // menu key.
  if (c == kNoItem || !menu.actions[c].handler) return false;
  const MenuItem& item = menu.items[selection];
  const ValueSpec* value = item.value;
  if (value && value->type == value_number && value->field) {
    const int16_t v = menu.actions[c].handler(field_value(*value));
    // A handler can decline by returning a number outside the range: the field keeps its value and
    // value_changed is not called.
    if (v >= value->minimum && v <= value->maximum) {
      *value->field = static_cast<uint16_t>(v);
      value_changed(menu);
    }
    draw_menu_item(menu.items, selection, attribute_of(colours_of(menu).selected));
  }
  return true;
}

// A chosen value entry: an on/off value switches, a number is edited in
// its field.
void change_value(const MenuSpec& menu, const MenuItem& item) {
  const ValueSpec* value = item.value;
  if (!value || !value->field) return;
  if (value->type == value_on_off) {
    *value->field = *value->field == kOn ? kOff : kOn;
    value_changed(menu);
  } else if (value->type == value_number) {
    // -1 covers a cancelled edit and a rejected number alike; accepting the same number again
    // still counts as a change.
    if (edit_item_number(*value, value_end(item), attribute_of(colours_of(menu).input)) != -1) {
      value_changed(menu);
    }
  }
}

}  // namespace

int16_t parse_number(const char* text) {
  if (!text) return -1;
  int i = 0;
  while (text[i] == ' ') ++i;
  // Text of blanks only, or none, gives 0, and the caller's range check decides whether that is
  // allowed. "  120 " gives 120.
  uint16_t value = 0;
  while (text[i] != '\0' && text[i] != ' ' && i < 6) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    // The sum wraps at 16 bits and is returned signed, so 40000 comes back as -25536 and fails a
    // check against a minimum of 0.
    value = static_cast<uint16_t>(value * 10 + (c - '0'));
    ++i;
  }
  return static_cast<int16_t>(value);
}

int16_t show_item_value(ValueType type, int16_t value, CellOffset end, uint16_t attribute) {
  if (type == value_on_off) {
    // Both words take three cells, so either one fully covers the other. Any value but 0 shows as
    // On.
    write_text(value == kOff ? "Off" : " On", static_cast<CellOffset>(end - 3), 0, 1, attribute);
    return 3;
  }
  if (type != value_number) return 0;
  char digits[8];
  // Undoes the signed passage through field_value: a field of 40000 arrives as -25536 and is shown
  // as 40000 again.
  const uint16_t v = static_cast<uint16_t>(value);
  const int n = format_number(digits, v, v, 0, 1);
  write_text(digits, static_cast<CellOffset>(end - n), static_cast<uint16_t>(n), 1, attribute);
  return static_cast<int16_t>(n);
}

int16_t edit_item_number(const ValueSpec& value, CellOffset end, uint16_t attribute) {
  if (!value.field) return -1;
  // A maximum of 0 or less would give no usable width, so the field then gets the width of the
  // number 1.
  const uint16_t maximum = value.maximum > 0 ? static_cast<uint16_t>(value.maximum) : 1;
  // The text is padded to the width of the maximum, leaving room for a longer number: with a
  // maximum of 999, a 5 is edited in three cells, end - 3 to end - 1. The buffer is the one
  // error_box builds its text in, so its former contents are lost.
  const int w = format_number(message_box_state.text_buffer, *value.field, maximum, 0, 1);
  const KeyCode r = input_field(message_box_state.text_buffer, static_cast<CellOffset>(end - w),
                                static_cast<int16_t>(w), 1, attribute);
  // Leaving the field with Tab, Up or Down drops the edit just as kCancel does.
  if (r != kKeyEnter) return -1;
  // input_field fills exactly `w` characters and need not end them; parse_number needs the NUL.
  message_box_state.text_buffer[w] = '\0';
  const int16_t v = parse_number(message_box_state.text_buffer);
  // -1 is tested on its own because a negative minimum would otherwise let parse_number's failure
  // result into the field.
  if (v == -1 || v < value.minimum || v > value.maximum) return -1;
  *value.field = static_cast<uint16_t>(v);
  return v;
}

int16_t step_item(const MenuItem* items, int16_t index, int16_t direction) {
  const int16_t count = entry_count(items);
  if (count <= 0 || index < 0 || index >= count) return 0;
  // A direction of 0 counts as forward. With three entries, index 2 steps forward to 0 and index 0
  // steps back to 2.
  if (direction >= 0) return static_cast<int16_t>(index + 1 < count ? index + 1 : 0);
  return static_cast<int16_t>(index > 0 ? index - 1 : count - 1);
}

int16_t item_under_mouse(const MenuSpec& menu) {
  const int16_t count = entry_count(menu.items);
  for (int16_t i = 0; i < count; ++i) {
    const MenuItem& item = menu.items[i];
    // The hit area is one row high and as wide as the visible text: an entry at column 10 with 6
    // visible cells takes columns 10 to 15.
    if (item.at < 0 || item.at / pc::kColumns != input_state.mouse_row) continue;
    const int column = item.at % pc::kColumns;
    if (input_state.mouse_col >= column &&
        input_state.mouse_col <= column + visible_width(item.text) - 1)
      return i;
  }
  return kNoEntry;
}

void draw_menu_item(const MenuItem* items, int16_t index, uint16_t attribute) {
  if (!items || index < 0 || index >= entry_count(items)) return;
  const MenuItem& item = items[index];
  // The text goes first because its trailing blanks wipe the old value: when 100 becomes 99, no
  // digit is left behind.
  write_text(item.text, item.at, 0, 1, attribute);
  if (item.value) {
    show_item_value(item.value->type, field_value(*item.value), value_end(item), attribute);
  }
}

void draw_menu_frame(const MenuSpec& menu) {
  if (menu.kind == MenuKind::bar) return;
  const auto frame = static_cast<uint8_t>(attribute_of(colours_of(menu).frame));
  if (menu.kind == MenuKind::box) {
    // The whole interior is blanked before the frame and entries go over it; draw_menu keeps to
    // that order.
    for (int r = 0; r < menu.rows; ++r) {
      for (int c = 0; c < menu.width; ++c) put_cell(menu.origin + r * pc::kColumns + c, ' ', frame);
    }
    draw_entry_frame(menu.origin, menu.width, menu.items, menu.rows, frame);
  } else {
    draw_entry_frame(menu.origin, frame_width(menu), menu.items, entry_count(menu.items), frame);
  }
}

void draw_menu(const MenuSpec& menu) {
  const MenuColours& colours = colours_of(menu);
  // The bar's background comes first, since the entries are written over it.
  if (menu.kind == MenuKind::bar && menu.look->draw_bar) menu.look->draw_bar();
  draw_menu_frame(menu);
  if (menu.title && menu.kind != MenuKind::bar) {
    // The title overwrites part of the top frame line, so it follows the frame. In a box 30 wide,
    // 11 characters start at interior column 15 - 5 = 10.
    const int n = text_size(menu.title);
    write_text(menu.title,
               static_cast<CellOffset>(menu.origin - pc::kColumns + frame_width(menu) / 2 - n / 2),
               static_cast<uint16_t>(n), 1, attribute_of(colours.title));
  }
  const uint16_t entry = attribute_of(colours.entry);
  for (int16_t i = 0; i < entry_count(menu.items); ++i) draw_menu_item(menu.items, i, entry);
  if (menu.actions) {
    for (const ActionItem* a = menu.actions; a->at != -1; ++a) {
      write_text(a->text, a->at, 0, 1, attribute_of(colours.frame));
    }
  }
}

MenuChoice select_item(const MenuSpec& menu, int16_t selection) {
  const MenuItem* items = menu.items;
  const MenuLook& look = *menu.look;
  const int16_t count = entry_count(items);
  // An empty list could never be left by choosing, so it ends at once as cancelled.
  if (count == 0) return {MenuResult::cancelled};
  if (selection < 0 || selection >= count) selection = 0;
  if (look.park_cursor) set_cursor(kBottomLine);
  draw_menu_item(items, selection, attribute_of(look.colours.selected));
  for (;;) {
    look.show_help(items[selection].help);
    const int16_t previous = selection;
    KeyCode key = wait_input();
    // A click on an entry is turned into a selection plus Enter and then takes the same path as
    // the keyboard.
    if (key == kClick) {
      const int16_t hit = item_under_mouse(menu);
      if (hit != kNoEntry) {
        selection = hit;
        key = kKeyEnter;
      } else if (look.click_outside_closes) {
        return {MenuResult::clicked_out};
      } else {
        // A click on a button becomes that button's key, so use_button handles both alike.
        key = item_at_mouse(menu.actions);
      }
    }
    // Buttons get the key first: one with a handler hides whatever that key would mean to the menu
    // below.
    if (use_button(menu, selection, key)) continue;
    if (key == kCancel) return {MenuResult::cancelled};
    // These two must return before the arrow steps further down, which would move the selection
    // instead.
    if (menu.kind == MenuKind::pull_down && key == kKeyLeft) return {MenuResult::step_left};
    if (menu.kind == MenuKind::pull_down && key == kKeyRight) return {MenuResult::step_right};
    if (key >= kKeySpace && key < kLastCharacter) {
      const int hit = find_hot_key(menu, key);
      // A hot letter both selects and chooses; no separate Enter is needed.
      if (hit != kNoItem) {
        selection = static_cast<int16_t>(hit);
        key = kKeyEnter;
      }
    }
    if (key == kKeyRight || key == kKeyDown) selection = step_item(items, selection, 1);
    if (key == kKeyLeft || key == kKeyUp) selection = step_item(items, selection, -1);
    // Redrawn before the choice is acted on, so that the chosen entry is already highlighted under
    // a submenu or handler.
    move_selection(menu, previous, selection);
    if (key != kKeyEnter) continue;
    const MenuItem& item = items[selection];
    // Shown again because a click or hot letter may have moved the selection since the top of the
    // loop.
    look.show_help(item.help);
    if (item.kind == kind_none) continue;
    if (item.kind != kind_value) return {MenuResult::chosen, selection};
    change_value(menu, item);
    // The number field was drawn in the input colour, and a refused edit may have left other
    // digits on the screen; this shows the stored value in the selected colour.
    draw_menu_item(items, selection, attribute_of(look.colours.selected));
  }
}

MenuChoice run_menu(const MenuSpec& menu, int16_t selection) {
  if (menu.look->park_cursor) set_cursor(kBottomLine);
  SavedRegion region = region_of(menu);
  // Must come before the first drawing. From here on each way out puts the region back once,
  // either here or inside run_entry_handler.
  save_region(region);
  draw_menu(menu);
  // kCloseAtOnce has to pass this check. -1 passes too, and select_item turns it into 0.
  if (selection < kCloseAtOnce || selection >= entry_count(menu.items)) selection = 0;
  // A bar entry chosen by leaving its neighbour's pull-down, or by a click
  // on it beside an open pull-down: its pull-down opens without a wait.
  bool open_at_once = false;
  for (;;) {
    // Reached through the caller's first selection or after a submenu closed everything. The menus
    // put their areas back innermost first, as each one was saved with the outer menus already
    // drawn.
    if (selection == kCloseAtOnce) {
      restore_region(region);
      return {MenuResult::close_all};
    }
    if (!open_at_once) {
      const MenuChoice choice = select_item(menu, selection);
      if (choice.result != MenuResult::chosen) {
        restore_region(region);
        return choice;
      }
      selection = choice.index;
    }
    // Cleared before the entry is acted on, so a neighbour is opened without a wait once, and the
    // next round waits for input again.
    open_at_once = false;
    const MenuItem& item = menu.items[selection];
    if (item.kind == kind_submenu && item.submenu) {
      // The submenu puts back the screen it covered, so this menu needs no redraw afterwards.
      const MenuChoice r = run_menu(*item.submenu, 0);
      if (r.result == MenuResult::close_all) {
        selection = kCloseAtOnce;
        continue;
      }
      // Only a bar has neighbours to move to; a box or pull-down goes back to waiting however its
      // submenu was left.
      if (menu.kind != MenuKind::bar) continue;
      int16_t next = kNoEntry;
      if (r.result == MenuResult::step_left || r.result == MenuResult::step_right) {
        // Wraps like the arrows: Right out of the last entry's pull-down leads to the first entry.
        next = step_item(menu.items, selection, r.result == MenuResult::step_right ? 1 : -1);
      } else if (r.result == MenuResult::clicked_out) {
        // The position is still that of the click that closed the pull-down, now tested against
        // the bar's own entries. A click on none of them leaves the bar waiting.
        next = item_under_mouse(menu);
      }
      if (next != kNoEntry) {
        selection = move_selection(menu, selection, next);
        open_at_once = true;
      }
      continue;
    }
    if (item.kind != kind_handler) continue;
    // The closing modes have already put the region back, so the returns below must not do it
    // again.
    switch (run_entry_handler(item.mode, item.handler, region)) {
      case HandlerOutcome::stays: break;
      case HandlerOutcome::closed: return {MenuResult::chosen, selection};
      case HandlerOutcome::closed_all: return {MenuResult::close_all};
    }
  }
}

MenuChoice run_root_menu(const MenuSpec& menu, int16_t selection) {
  const MenuChoice choice = run_menu(menu, selection);
  // close_all also comes from mode_close_all, whose handler has already run; then nothing is
  // deferred and nothing is called.
  if (choice.result == MenuResult::close_all && menu_engine_state.deferred_action) {
    // Taken out of the state before the call, so that the action can open a root menu of its own
    // and defer another handler.
    void (*action)() = menu_engine_state.deferred_action;
    menu_engine_state.deferred_action = nullptr;
    action();
  }
  return choice;
}

}  // namespace vx
