/*
 * Shows a text in a centred box over the screen, for a set time or until it is answered, and then
 * puts the screen back. layout_message splits the text and places the buttons, show_message saves
 * the covered area and draws, and await_answer turns keys and clicks into a result. Layout,
 * drawing and waiting can also be used on their own, as memory_error does because it cannot save
 * the screen. error_box builds its text in a shared buffer and ends in message_box. The profile
 * and its hooks supply what differs between programs.
 */
#include "toolkit/message.h"

#include <algorithm>
#include <cstring>

#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"

namespace vx {

// The text buffer is shared with the menu engine's edit_item_number, so neither user can expect
// its contents to survive the other.
MessageBoxState message_box_state;

namespace {

// Indexed by the disk error code; the last entry also serves codes outside the table, so order and
// length are tied to disk_error_text.
const char* const kDiskErrors[14] = {
    "Write-protected disk", "Unknown disk drive",   "Disk dive not ready",
    "Unknown command",      "CRC data error",       nullptr,  // 5: per program
    "Seek error",           "Unknown media type",   "Sector not found",
    "Printer out of paper", "Error writing to disk", "Error reading the disk",
    "General failure",      "Unknown error",
};

}  // namespace

// The lines are pointers into `text`, not copies, so the text must stay unchanged until the box is
// drawn. A null text gives one empty line.
MessageLayout layout_message(const char* text, BoxKind kind, CellOffset centre) {
  MessageLayout m;
  m.centre = centre;
  const char* p = text ? text : "";
  int n = 0;
  // Lines beyond kMaxMessageLines are dropped. A `\r` at the very end adds an empty line: "A\r"
  // has two.
  while (n < kMaxMessageLines) {
    int len = 0;
    while (p[len] != '\0' && p[len] != '\r') ++len;
    m.line[n] = p;
    m.length[n] = len;
    m.longest = std::max(m.longest, len);
    ++n;
    if (p[len] == '\0') break;
    p += len + 1;
  }
  m.lines = n;
  const bool buttons = kind == kBoxYesNo || kind == kBoxOk;
  const int height = buttons ? n + 1 : n;
  int width = m.longest + 2;
  // 14 is the width of the button row: "< Yes >" takes 7 cells from centre - 7 and "< No >" 6
  // cells from centre + 1. A lone "< OK >" needs 6.
  if (kind == kBoxYesNo) width = std::max(width, 14);
  if (kind == kBoxOk) width = std::max(width, 6);
  m.box.origin = static_cast<CellOffset>(centre - (height / 2) * pc::kColumns - width / 2);
  m.box.height = static_cast<int16_t>(height);
  m.box.width = static_cast<int16_t>(width);
  // This is always the box's last row: two lines give height 3, the box starts one row above the
  // centre, and the buttons land one row below it.
  const int button_row = (n / 2) * pc::kColumns;
  if (kind == kBoxYesNo) {
    m.items[0] = {static_cast<CellOffset>(centre - 7 + button_row), "~< ~Yes ~>", kYes};
    m.items[1] = {static_cast<CellOffset>(centre + 1 + button_row), "~< ~No ~>", kNo};
    m.items[2] = {-1, "", 0};
  } else if (kind == kBoxOk) {
    m.items[0] = {static_cast<CellOffset>(centre - 3 + button_row), "~< OK ~>", profile().ok_key};
    m.items[1] = {-1, "", 0};
  } else {
    m.items[0] = {-1, "", 0};
  }
  m.box.items = buttons ? m.items : nullptr;
  return m;
}

void draw_message(const MessageLayout& m, uint16_t attribute, uint16_t text_attribute) {
  draw_box(m.box, attribute, text_attribute);
  const uint16_t a = profile().two_attributes ? text_attribute : attribute;
  const int first_row = m.box.origin / pc::kColumns;
  // A message's lines are shown as they are, a `~` included (DOS short
  // names have one): only the buttons carry hot-key marks. So each line
  // takes as many cells as it has characters, as the layout counted.
  for (int i = 0; i < m.lines; ++i) {
    // Each line is centred on its own: 7 characters reach from 3 cells left of the centre column
    // to 3 right.
    write_field_text(m.line[i], m.length[i], false,
                     static_cast<CellOffset>((first_row + i) * pc::kColumns +
                                             m.centre % pc::kColumns - m.length[i] / 2),
                     0, 1, a);
  }
}

KeyCode await_answer(const HotItem* items, bool ok_box, uint16_t attribute, KeyCode end_key,
                     bool may_abort) {
  const Profile& p = profile();
  for (;;) {
    KeyCode k = wait_input();
    if (k == kClick) {
      if (!items) return kClick;  // a box without buttons ends on any click
      k = item_at_mouse(items);
    }
    if (k == kCancel && may_abort && p.cancel_asks_abort) {
      if (profile_state.hooks.ask_abort) profile_state.hooks.ask_abort();
      continue;  // after No the box goes on waiting
    }
    // When OK answers as kCancel, Enter is made the same key, so it flashes the button too. Coming
    // after the abort question, it never raises it.
    if (ok_box && p.ok_key == kCancel && k == kKeyEnter) k = kCancel;
    if (p.fold_yes_no) {
      if (k == 'y') k = kYes;
      if (k == 'n') k = kNo;
    }
    flash_item(items, k, attribute);
    // With an end key, other keys only flash their button and the wait goes on. Without one, the
    // first key ends it, while a click beside the buttons gives kNoKey and does not.
    if (end_key != kNoKey) {
      if (k == end_key) return k;
      continue;
    }
    if (k != kNoKey) return k;
  }
}

namespace {

// Saves what the box covers (frame and shadow), then draws it.
SavedRegion show_message(const MessageLayout& m, uint16_t attribute, int text_attribute) {
  // A negative text attribute means none was given, and the box attribute serves for both.
  const uint16_t text_attr = (profile().two_attributes && text_attribute >= 0)
                                 ? static_cast<uint16_t>(text_attribute)
                                 : attribute;
  SavedRegion region;
  region.origin = static_cast<CellOffset>(m.box.origin - kFrameCorner);
  // Counted from the frame corner: a height of 3 has the top line at 0, text at 1 to 3, the bottom
  // line at 4 and the shadow at 5.
  region.last_row = static_cast<int16_t>(m.box.height + 2);
  region.last_col = static_cast<int16_t>(m.box.width + 2);
  save_region(region);
  draw_message(m, attribute, text_attr);
  return region;
}

}  // namespace

void hold_message(const char* text, uint16_t hold, uint16_t ticks, uint16_t attribute,
                  int text_attribute) {
  SavedRegion region = show_message(layout_message(text, kBoxTimed), attribute, text_attribute);
  hold_then_delay(hold, ticks);
  restore_region(region);
}

KeyCode message_box(const char* text, BoxKind kind, uint16_t ticks, uint16_t attribute,
                    int text_attribute, CellOffset centre) {
  const Profile& p = profile();
  MessageLayout m = layout_message(text, kind, centre);
  SavedRegion region = show_message(m, attribute, text_attribute);
  KeyCode result = kNoKey;
  // A time limit wins over buttons: the box then returns kNoKey without asking. With no limit, no
  // buttons and untimed_box_waits off, it is put away at once.
  if (ticks > 0) {
    delay_ticks(ticks);
  } else if (m.box.items || p.untimed_box_waits) {
    if (p.flush_before_wait) flush_keys();
    result = await_answer(m.box.items, kind == kBoxOk, attribute, 0, true);
  }
  restore_region(region);
  return result;
}

const char* disk_error_text(int code) {
  if (code < 0 || code > 13) code = 13;
  if (code == 5) return profile().bad_request_text;
  return kDiskErrors[code];
}

KeyCode error_box(const char* text) {
  const Profile& p = profile();
  // A caller may have built its text in the shared buffer already; clearing it first would erase
  // that text.
  if (text != message_box_state.text_buffer) {
    message_box_state.text_buffer[0] = '\0';
    append_text(message_box_state.text_buffer, text, kTextBufferSize);
  }
  // Where no code is needed the line is added even with none recorded, and a negative code reads
  // "Unknown error".
  if (!p.disk_text_needs_code || error_state.last_disk_error >= 0) {
    append_text(message_box_state.text_buffer, "\r", kTextBufferSize);
    append_text(message_box_state.text_buffer, disk_error_text(error_state.last_disk_error),
                kTextBufferSize);
  }
  const bool siren = p.error_tone_siren_check && profile_state.hooks.siren_sounding &&
                     profile_state.hooks.siren_sounding();
  if (!siren) {
    beep(p.error_tone_hz[0], p.error_tone_ticks[0]);
    beep(p.error_tone_hz[1], p.error_tone_ticks[1]);
  }
  // Being timed, the box returns kNoKey.
  return message_box(message_box_state.text_buffer, kBoxTimed, 72, profile_state.colours.error_box,
                     profile_state.colours.error_text);
}

}  // namespace vx
