/*
 * Edits text on the screen in two loops: one for a field as wide as its buffer, one for a longer
 * NUL-terminated line that scrolls under a window. Both redraw, place the cursor, wait for a key
 * and change the caller's buffer directly, so edits stay there even after a cancel. A typed
 * character is stored and then handled as Right; Backspace steps back and falls into Delete.
 */
#include "toolkit/line_input.h"

#include <algorithm>
#include <cstring>

#include "pc/pc.h"
#include "toolkit/input.h"
#include "toolkit/keys.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

namespace {

// A guard's field gives up after this long without input.
constexpr int16_t kFieldTimeoutSeconds = 20;

bool blank(char c) { return static_cast<uint8_t>(c) < '!'; }

// The cursor stands after the last non-blank character of the field.
int end_position(const char* buffer, int width) {
  // With width 8, AB gives 2 and an empty field 0; a full field gives 7, its last character, as
  // the cursor may not leave the field.
  int d = width - 1;
  while (d > 0 && blank(buffer[d - 1])) --d;
  return d;
}

// A character typed behind a NUL would be hidden by it (the display and
// every reader stop there): the NULs before it become blanks.
void close_gap(char* buffer, int position) {
  for (int i = 0; i < position; ++i) {
    if (buffer[i] == '\0') buffer[i] = ' ';
  }
}

bool click_on_field(CellOffset at, int width) {
  const int column = at % pc::kColumns;
  const InputState& s = input_state;
  return s.mouse_row == at / pc::kColumns && s.mouse_col >= column && s.mouse_col < column + width;
}

void toggle_insert() {
  screen_state.insert_mode = !screen_state.insert_mode;
  show_edit_cursor();
}

}  // namespace

// The buffer holds exactly width characters with no terminator behind them, so a full field has no
// NUL.
KeyCode input_field(char* buffer, CellOffset at, int16_t width, int16_t show,
                    uint16_t attribute) {
  const bool editor = profile().form_fields;
  KeyCode result = kCancel;
  if (buffer && width >= 1) {
    int d = end_position(buffer, width);
    if (!editor) show_edit_cursor();
    bool touched = false;
    for (;;) {
      write_field_text(buffer, width, false, at, static_cast<uint16_t>(width), editor ? 1 : show,
                       attribute);
      set_cursor(static_cast<CellOffset>(at + d));
      KeyCode key;
      if (editor) {
        if (profile_state.hooks.edit_status)
          profile_state.hooks.edit_status(static_cast<CellOffset>(at + d));
        key = wait_input();
        if (key == kClick) key = click_on_field(at, width) ? kKeyEnter : kCancel;
      } else {
        // wait_input clears the time-out when it returns, so it is set again for each key.
        input_state.wait_timeout_seconds = kFieldTimeoutSeconds;
        key = wait_input();
        if (key == kClick) key = kCancel;
      }
      if (key == kCancel) break;
      if (key == kKeyEnter) {
        // With the cursor on the first cell, the first Enter only marks the field touched; a
        // guard's second one accepts it.
        if (d > 0 || (touched && !editor)) {
          result = kKeyEnter;
          break;
        }
        touched = true;
        continue;
      }
      if (editor && (key == kKeyTab || key == kKeyUp || key == kKeyDown)) {
        result = key;
        break;
      }
      // The first character typed replaces the old contents. Backspace and Space do so in the
      // editor too, but in a guard's field they lie below kFirstClearingKey and edit what is
      // there.
      if (!touched &&
          (editor ? key < kExtendedKey : (key >= kFirstClearingKey && key < kExtendedKey))) {
        std::memset(buffer, ' ', static_cast<size_t>(width));
        d = 0;
      }
      if (is_character(key)) {
        // The last character drops out: width 5 with d = 1 moves cells 1-3 to 2-4.
        if (screen_state.insert_mode)
          std::memmove(buffer + d + 1, buffer + d, static_cast<size_t>(width - 1 - d));
        close_gap(buffer, d);
        buffer[d] = static_cast<char>(key);
        key = kKeyRight;
      }
      touched = true;
      switch (key) {
        case kKeyIns:
          toggle_insert();
          break;
        case kKeyBackspace:
          if (d == 0) break;
          --d;
          [[fallthrough]];
        case kKeyDel:
          std::memmove(buffer + d, buffer + d + 1, static_cast<size_t>(width - 1 - d));
          buffer[width - 1] = '\0';
          break;
        case kKeyHome: {
          d = 0;
          for (int i = 0; i < width; ++i) {
            if (!blank(buffer[i])) {
              d = i;
              break;
            }
          }
          break;
        }
        case kKeyEnd:
          d = end_position(buffer, width);
          break;
        case kKeyLeft:
          if (d > 0) --d;
          break;
        case kKeyRight:
          if (d < width - 1) ++d;
          break;
        default:
          break;
      }
    }
  }
  set_cursor(kBottomLine);
  if (!editor) hide_cursor();
  return result;
}

// d is the buffer index of the window's first cell and e the cursor's cell in the window, so d + e
// is the byte being edited. It never passes size - 1, and size counts the terminator.
KeyCode input_line(char* buffer, CellOffset at, int16_t width, int16_t size,
                   uint16_t attribute) {
  KeyCode result = kCancel;
  if (buffer && width >= 1 && size >= 1) {
    show_edit_cursor();
    auto length = [&] {
      int n = 0;
      while (n < size - 1 && buffer[n] != '\0') ++n;
      return n;
    };
    const int start = length();
    std::memset(buffer + start, 0, static_cast<size_t>(size - start));
    int e = std::min(start, width - 1);
    // With width 10, 25 characters give d = 15 and e = 9, on the last one; 4 give d = 0 and e = 4,
    // just after the text.
    int d = std::max(start - width, 0);
    for (;;) {
      write_field_text(buffer + d, size - d, false, at, static_cast<uint16_t>(width), 1, attribute);
      set_cursor(static_cast<CellOffset>(at + e));
      KeyCode key = wait_input();
      if (key == kClick) key = click_on_field(at, width) ? kKeyEnter : kCancel;
      if (key == kKeyEnter || key == kCancel) {
        result = key;
        break;
      }
      if (is_character(key)) {
        const int pos = d + e;
        if (pos >= size - 1) continue;  // the last byte keeps the terminator
        if (screen_state.insert_mode) {
          std::memmove(buffer + pos + 1, buffer + pos, static_cast<size_t>(size - 1 - pos));
          buffer[size - 1] = '\0';
        }
        close_gap(buffer, pos);
        buffer[pos] = static_cast<char>(key);
        key = kKeyRight;
      }
      switch (key) {
        case kKeyIns:
          toggle_insert();
          break;
        case kKeyBackspace:
          // At the window's left edge the text scrolls instead, and the character that was hidden
          // there is deleted.
          if (e > 0) {
            --e;
          } else if (d > 0) {
            --d;
          } else {
            break;
          }
          [[fallthrough]];
        case kKeyDel: {
          const int pos = d + e;
          if (pos < size - 1) {
            std::memmove(buffer + pos, buffer + pos + 1, static_cast<size_t>(size - 1 - pos));
          }
          buffer[size - 1] = '\0';
          break;
        }
        case kKeyHome:
          d = e = 0;
          break;
        case kKeyEnd: {
          const int n = length();
          if (n <= width - 1) {
            d = 0;
            e = n;
          } else {
            e = width - 1;
            d = n - width;
          }
          break;
        }
        case kKeyLeft:
          if (e > 0) {
            --e;
          } else if (d > 0) {
            --d;
          }
          break;
        case kKeyRight:
          if (d + e >= size - 1) break;  // the cursor stays inside the buffer
          // At the right edge the text scrolls only until the cursor stands just after it: with
          // width 10 and length 25, d goes from 15 to 16 and stops.
          if (e < width - 1) {
            ++e;
          } else if (d + width <= length()) {
            ++d;
          }
          break;
        default:
          break;
      }
    }
    // Trailing blanks become NULs, after a cancel too; an all-blank line leaves k = -1 and is
    // cleared whole.
    int k = size - 2;
    while (k >= 0 && blank(buffer[k])) --k;
    std::memset(buffer + k + 1, 0, static_cast<size_t>(size - 1 - k));
  }
  set_cursor(kBottomLine);
  hide_cursor();
  return result;
}

}  // namespace vx
