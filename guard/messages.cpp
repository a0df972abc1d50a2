// Messages left by visitors: the text format and the Enter Message dialog.
//
// The text is 500 bytes: lines of printable characters (20h-FFh), each
// ended by a hard break (00h, Enter or an empty line) or a soft break (01h,
// placed by the wrap). Every scan below stops at the 500th byte, whatever
// the bytes hold, and the editor keeps byte 499 at 00h.
#include "guard/messages.h"

#include <sodium.h>

#include <cstring>

#include "guard/settings.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

MessageState message_state;

namespace {

constexpr int kSize = kMessageTextSize;
constexpr int kLast = kSize - 1;
constexpr int kLines = 10;
constexpr int kTextColumns = 50;
constexpr CellOffset kTextAt = at(7, 14);  // 574

// The line above the buttons.
constexpr auto rule = rule_line<54>();

const StaticText dialog_texts[] = {{at(17, 12), rule.text}, {-1, nullptr}};
const HotItem dialog_items[] = {
    {at(18, 25), "~< Esc=Cancel ~>", kCancel},
    {at(18, 41), "~< F10=Save ~>", kKeyF10},
    {-1, nullptr, 0},
};

bool printable(uint8_t c) { return c > 0x1F; }


// From `pos`, right over printable bytes at most `column` times.
int move_right(const uint8_t* text, int pos, int column) {
  for (int k = 0; k < column && pos < kLast && printable(text[pos]); ++k) ++pos;
  return pos;
}

int clamp_pos(int pos) { return pos < 0 ? 0 : (pos > kLast ? kLast : pos); }

// Stores the message; true when the dialog closes.
bool save_message(MessageRecord& record) {
  if (settings_state.message_header.record_count >= kLogLimit) {
    beep(600, 2);
    message_box("Message log is full!\rMessage not saved", kBoxTimed, 54, profile_state.colours.error_box,
                profile_state.colours.error_text);
    return true;
  }
  settings_state.message_header.record_count += 1;
  format_stamp(record.stamp, settings_state.message_header.record_count);
  if (append_records(message_log, &settings_state.message_header, &record) == -1) {
    settings_state.message_header.record_count -= 1;
    message_state.message_save_errors += 1;
    format_stamp(message_state.last_message_error.stamp, 0);
    message_state.last_message_error.code = static_cast<uint8_t>(error_state.last_disk_error);
    error_box("Disk Error!\rMessage not saved");
    return false;
  }
  settings_state.record.new_messages += 1;
  message_box("Message saved!", kBoxTimed, 54, profile_state.colours.dialog_box, profile_state.colours.dialog_text);
  return true;
}

}  // namespace

const BoxSpec message_dialog{at(7, 12),    12,           54,     " Enter Message ",
                             dialog_texts, dialog_items, nullptr};  // 572

int16_t message_line_start(const uint8_t* text, int16_t n) {
  int j = 0;
  for (int line = 0; line < n && j < kSize; ++line) {
    while (j < kSize && printable(text[j])) ++j;
    ++j;
  }
  return static_cast<int16_t>(j > kSize ? kSize : j);
}

int16_t message_cursor_cell(const uint8_t* text, int16_t index) {
  const int p = index < 0 ? 0 : (index > kSize ? kSize : index);
  int line = 0, column = 0;
  for (int k = 0; k < p; ++k) {
    if (printable(text[k])) {
      ++column;
    } else {
      ++line;
      column = 0;
    }
  }
  if (line > kLines - 1) line = kLines - 1;
  if (column > kTextColumns - 1) column = kTextColumns - 1;
  return at(line, column);
}

void insert_message_char(uint8_t* text, int16_t index, uint8_t c) {
  if (index < 0 || index > kLast) return;
  std::memmove(text + index + 1, text + index, static_cast<size_t>(kLast - index));
  text[index] = c;
  text[kLast] = hard_break;
}

int16_t show_message_text(const uint8_t* text, CellOffset at, uint16_t attribute) {
  int i = 0;
  int end = -1;
  for (int line = 0; line < kLines && i < kSize; ++line) {
    const int row = at + line * pc::kColumns;
    int column = 0;
    while (i < kSize && printable(text[i])) {
      if (column < kTextColumns) put_cell(row + column, text[i], static_cast<uint8_t>(attribute));
      ++column;
      ++i;
    }
    for (; column < kTextColumns; ++column)
      put_cell(row + column, ' ', static_cast<uint8_t>(attribute));
    end = i;  // the line end stepped over (or the end of the text)
    ++i;
  }
  if (end < 0) end = 0;
  return static_cast<int16_t>(end > kLast ? kLast : end);
}

void wrap_message(uint8_t* text) {
  int a = 0;
  for (int line = 0; line < kLines && a < kSize; ++line) {
    int j = 0, b = 0;
    while (j < kTextColumns && a + j < kSize && text[a + j] != hard_break) {
      if (text[a + j] == soft_break) text[a + j] = ' ';
      if (text[a + j] == ' ') b = j;
      ++j;
    }
    if (j < kTextColumns) {  // a hard break (or the end of the text) before 50 bytes
      a += j + 1;
      continue;
    }
    if (b > 0) {
      text[a + b] = soft_break;
      // The next line joins its own continuation when that was wrapped.
      int k = a + b + 1;
      for (int n = 0; n < kTextColumns - 1 && k < kSize && printable(text[k]); ++n) ++k;
      if (k < kLast && text[k] == soft_break && printable(text[k + 1])) text[k] = ' ';
      a += b + 1;
    } else {
      // A word longer than the line: a soft break is inserted behind its
      // 50th character, so nothing typed is lost. A line end already there
      // is kept as it is.
      const int cut = a + kTextColumns;
      if (cut < kLast && printable(text[cut])) {
        std::memmove(text + cut + 1, text + cut, static_cast<size_t>(kLast - 1 - cut));
        text[cut] = soft_break;  // the byte at 498 gives way; 499 stays as it is
      }
      a = cut + 1;
    }
  }
}

void message_editor() {
  SavedRegion region;
  open_box(region, message_dialog, scheme_colour(colour_view_box), scheme_colour(colour_view_text));
  MessageRecord record{};
  uint8_t* text = record.message_text;
  int pos = 0;
  int text_end = message_line_start(text, kLines);
  show_edit_cursor();

  for (;;) {
    wrap_message(text);
    text_end = show_message_text(text, kTextAt, profile_state.colours.input);
    if (pos > text_end) {
      beep(600, 2);
      for (int k = pos, n = 0; k < kLast && n < kTextColumns && printable(text[k]); ++k, ++n) {
        text[k] = hard_break;
      }
      pos = text_end;
    }
    const int cell = message_cursor_cell(text, static_cast<int16_t>(pos));
    const int line = cell / pc::kColumns, column = cell % pc::kColumns;
    set_cursor(static_cast<CellOffset>(kTextAt + cell));

    input_state.wait_timeout_seconds = 20;
    KeyCode key = wait_input();
    if (key == kClick) key = item_at_mouse(dialog_items);
    flash_item(dialog_items, key, scheme_colour(colour_view_box));

    if (key == kCancel) break;
    if (key == kKeyF10) {
      if (save_message(record)) break;
      continue;
    }
    if (key >= kKeySpace && key <= kLastCharacter) {
      if (screen_state.insert_mode == 1 || !printable(text[pos])) {
        insert_message_char(text, static_cast<int16_t>(pos), static_cast<uint8_t>(key));
      } else {
        text[pos] = static_cast<uint8_t>(key);
      }
      key = kKeyRight;
    }
    switch (key) {
      case kKeyEnter:
        insert_message_char(text, static_cast<int16_t>(pos), hard_break);
        if (line < kLines - 1) ++pos;
        break;
      case kKeyRight:
        if (printable(text[pos]) && pos < kLast) ++pos;
        break;
      case kKeyLeft:
        if (pos > 0) --pos;
        break;
      case kKeyIns:
        screen_state.insert_mode = screen_state.insert_mode == 1 ? 0 : 1;
        show_edit_cursor();
        break;
      case kKeyBackspace:
      case kKeyDel:
        if (key == kKeyBackspace) {
          if (pos == 0) break;
          --pos;
        }
        std::memmove(text + pos, text + pos + 1, static_cast<size_t>(kLast - pos));
        text[kLast] = hard_break;
        break;
      case kKeyHome:
        pos = clamp_pos(message_line_start(text, static_cast<int16_t>(line)));
        break;
      case kKeyEnd:
        pos = clamp_pos(message_line_start(text, static_cast<int16_t>(line + 1)) - 1);
        break;
      case kKeyUp:
        if (line > 0) {
          pos = move_right(text, clamp_pos(message_line_start(text, static_cast<int16_t>(line - 1))), column);
        }
        break;
      case kKeyDown:
        if (line < kLines - 1) {
          pos = move_right(text, clamp_pos(message_line_start(text, static_cast<int16_t>(line + 1))), column);
        }
        break;
      default:
        break;
    }
  }

  set_cursor(kBottomLine);
  hide_cursor();
  restore_region(region);
  sodium_memzero(&record, sizeof record);
}

void reset_message_state() { message_state = {}; }

}  // namespace vx
