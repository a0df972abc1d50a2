// The menu engine: draws a menu table over the screen, moves its selection
// bar and acts on the chosen entry.
#include "setup/menu.h"

#include "guard/settings.h"
#include "toolkit/boxes.h"
#include "toolkit/input.h"
#include "toolkit/line_input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

int16_t quit_requested;
void (*deferred_action)();

namespace {

constexpr KeyCode kEnter = 13;

// The menu attributes of the settings record.
uint16_t box_colour() { return scheme_colour(colour_menu_box); }
uint16_t text_colour() { return scheme_colour(colour_menu_text); }
uint16_t bar_colour() { return scheme_colour(colour_menu_bar); }

int16_t text_size(const char* text) { return static_cast<int16_t>(text_length(text ? text : "")); }

// Where an entry's value ends: its last visible cell (the value's last
// digit lies one cell before it).
CellOffset value_end(const MenuItem& item) {
  return static_cast<CellOffset>(item.at + text_size(item.text) - 2);
}

int16_t field_value(const ValueSpec& value) { return static_cast<int16_t>(*value.field); }

// Every change of a value goes through here: the record is marked changed
// and the toolkit draws with its colours from now on.
void value_changed() {
  settings_changed = 1;
  apply_settings_colours();
}

void write_help(const MenuItem& item) {
  write_text(item.help, kBottomLine, 80, 1, scheme_colour(colour_setup_help));
}

// The next (direction 1) or previous (-1) entry in list order, wrapping.
int16_t step_item(const MenuItem* items, int16_t index, int16_t direction) {
  return step_entry(entry_count(items), index, direction);
}

}  // namespace

void quit_setup() { quit_requested = 1; }

void no_action() {}

int16_t parse_number(const char* text) {
  if (!text) return -1;
  int i = 0;
  while (text[i] == ' ') ++i;
  uint16_t value = 0;
  while (text[i] != '\0' && text[i] != ' ' && i < 6) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = static_cast<uint16_t>(value * 10 + (c - '0'));
    ++i;
  }
  return static_cast<int16_t>(value);
}

int16_t show_item_value(int16_t type, int16_t value, CellOffset end, uint16_t attribute) {
  if (type == value_on_off) {
    write_text(value == 0 ? "Off" : " On", static_cast<CellOffset>(end - 3), 0, 1, attribute);
    return 3;
  }
  if (type != value_number) return 0;
  char digits[8];
  const uint16_t v = static_cast<uint16_t>(value);
  const int n = format_number(digits, v, v, 0, 1);
  write_text(digits, static_cast<CellOffset>(end - n), static_cast<uint16_t>(n), 1, attribute);
  return static_cast<int16_t>(n);
}

void draw_menu_item(const MenuItem* items, int16_t index, uint16_t attribute) {
  if (!items || index < 0 || index >= entry_count(items)) return;
  const MenuItem& item = items[index];
  write_text(item.text, item.at, 0, 1, attribute);
  if (item.value) {
    show_item_value(item.value->type, field_value(*item.value), value_end(item), attribute);
  }
}

void draw_menu_frame(const MenuSpec& menu) {
  const uint16_t box = box_colour();
  for (int r = 0; r < menu.rows; ++r) {
    for (int c = 0; c < menu.width; ++c) {
      put_cell(menu.origin + r * 80 + c, ' ', static_cast<uint8_t>(box));
    }
  }
  draw_entry_frame(menu.origin, menu.width, menu.items, menu.rows, box);
}

void draw_menu(const MenuSpec& menu) {
  draw_menu_frame(menu);
  if (menu.title) {
    const int n = text_size(menu.title);
    write_text(menu.title, static_cast<CellOffset>(menu.origin - 80 + menu.width / 2 - n / 2),
               static_cast<uint16_t>(n), 1, scheme_colour(colour_title));
  }
  const uint16_t text = text_colour();
  for (int16_t i = 0; i < entry_count(menu.items); ++i) draw_menu_item(menu.items, i, text);
  if (menu.actions) {
    for (const ActionItem* a = menu.actions; a->at != -1; ++a) {
      write_text(a->text, a->at, 0, 1, box_colour());
    }
  }
}

int16_t item_under_mouse(const MenuSpec& menu, int16_t selection) {
  const int16_t i = entry_at_mouse(menu.items);
  if (i == -1) return -1;
  if (selection >= 0 && selection < entry_count(menu.items)) {
    write_text(menu.items[selection].text, menu.items[selection].at, 0, 1, text_colour());
  }
  write_text(menu.items[i].text, menu.items[i].at, 0, 1, bar_colour());
  return i;
}

int16_t edit_item_number(const ValueSpec& value, CellOffset end) {
  if (!value.field) return -1;
  const uint16_t maximum = value.maximum > 0 ? static_cast<uint16_t>(value.maximum) : 1;
  const int w = format_number(text_buffer, *value.field, maximum, 0, 1);
  const KeyCode r = input_field(text_buffer, static_cast<CellOffset>(end - w),
                                static_cast<int16_t>(w), 1, scheme_colour(colour_input));
  if (r != kEnter) return -1;
  text_buffer[w] = '\0';
  const int16_t v = parse_number(text_buffer);
  if (v == -1 || v < value.minimum || v > value.maximum) return -1;
  *value.field = static_cast<uint16_t>(v);
  return v;
}

int16_t select_item(const MenuSpec& menu, int16_t selection) {
  const MenuItem* items = menu.items;
  const int16_t count = entry_count(items);
  if (count == 0) return -1;
  if (selection < 0 || selection >= count) selection = 0;
  draw_menu_item(items, selection, bar_colour());
  for (;;) {
    write_help(items[selection]);
    const int16_t previous = selection;
    KeyCode key = wait_input();
    if (key == 0) {
      const int16_t r = item_under_mouse(menu, selection);
      if (r != -1) {
        selection = r;
        key = kEnter;
      } else {
        key = item_at_mouse(menu.actions);
      }
    }
    const int c = flash_action(menu.actions, key, text_colour());
    if (c != -1 && menu.actions[c].handler) {
      const ValueSpec* value = items[selection].value;
      if (value && value->type == value_number && value->field) {
        const int16_t v = menu.actions[c].handler(field_value(*value));
        if (v >= value->minimum && v <= value->maximum) {
          *value->field = static_cast<uint16_t>(v);
          value_changed();
        }
        draw_menu_item(items, selection, bar_colour());
      }
      continue;
    }
    if (key == -1) return -1;
    if (key >= 32 && key <= 254) {
      const int r = find_hot_key(menu, key);
      if (r != -1) {
        selection = static_cast<int16_t>(r);
        key = kEnter;
      }
    }
    if (key == kKeyRight || key == kKeyDown) selection = step_item(items, selection, 1);
    if (key == kKeyLeft || key == kKeyUp) selection = step_item(items, selection, -1);
    if (selection != previous) {
      draw_menu_item(items, previous, text_colour());
      draw_menu_item(items, selection, bar_colour());
    }
    if (key != kEnter) continue;
    const MenuItem& item = items[selection];
    write_help(item);
    if (item.kind != kind_value) return selection;
    const ValueSpec* value = item.value;
    if (value && value->field) {
      if (value->type == value_on_off) {
        *value->field = *value->field == 1 ? 0 : 1;
        value_changed();
      } else if (value->type == value_number) {
        if (edit_item_number(*value, value_end(item)) != -1) value_changed();
      }
    }
    draw_menu_item(items, selection, bar_colour());
  }
}

int16_t run_menu(const MenuSpec& menu, int16_t selection) {
  SavedRegion region;
  region.origin = static_cast<CellOffset>(menu.origin - 81);
  region.last_row = static_cast<int16_t>(menu.rows + 2);
  region.last_col = static_cast<int16_t>(menu.width + 2);
  save_region(region);
  draw_menu(menu);
  if (selection < -2 || selection >= entry_count(menu.items)) selection = 0;
  for (;;) {
    if (selection == -2) {
      restore_region(region);
      return -2;
    }
    selection = select_item(menu, selection);
    if (selection == -1) {
      restore_region(region);
      return -1;
    }
    const MenuItem& item = menu.items[selection];
    if (item.kind == kind_submenu && item.submenu) {
      if (run_menu(*item.submenu, 0) == -2) selection = -2;
      continue;
    }
    if (item.kind != kind_handler || !item.handler) continue;
    switch (item.mode) {
      case mode_stay:
        item.handler();
        break;
      case mode_close_after:
        item.handler();
        restore_region(region);
        return selection;
      case mode_close_before:
        restore_region(region);
        item.handler();
        return selection;
      case mode_defer:
        deferred_action = item.handler;
        restore_region(region);
        return -2;
      case mode_close_all:
        item.handler();
        restore_region(region);
        return -2;
      default:
        break;
    }
  }
}


void reset_menu_state() {
  quit_requested = 0;
  deferred_action = nullptr;
}

}  // namespace vx
