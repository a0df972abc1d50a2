// Message boxes and error boxes: a box sized to its text and centred on
// the screen, with no buttons (timed), Yes/No or OK buttons.
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/types.h"

namespace vx {

// No buttons (the box stands for its ticks), Yes and No, or OK.
enum class BoxKind : int16_t { timed, yes_no, ok };
constexpr BoxKind kBoxTimed = BoxKind::timed, kBoxYesNo = BoxKind::yes_no, kBoxOk = BoxKind::ok;
constexpr int kMaxMessageLines = 20;

// The program's scratch buffer in which message and error texts are
// composed; the guard's line inputs also edit in it. One user at a time.
constexpr int kTextBufferSize = 162;
struct MessageBoxState {
  char text_buffer[kTextBufferSize] = {};
};
extern MessageBoxState message_box_state;

// Where a message's box, lines and buttons go.
struct MessageLayout {
  int lines = 1;                       // 1-20
  int longest = 0;
  const char* line[kMaxMessageLines];  // each ends at CR or NUL
  int length[kMaxMessageLines];
  CellOffset centre = kCentre;
  BoxSpec box{};
  HotItem items[3]{};                  // Yes, No or OK, then the end mark
};

// Lays out text (null = empty) as a box of `kind` centred on `centre`.
// Lines past the 20th are not counted. A line is shown as it is (a `~` is
// an ordinary character, only the buttons have hot-key marks), so its
// length is the cells it takes. A box with buttons is widened when its
// text is narrower than the button row.
MessageLayout layout_message(const char* text, BoxKind kind, CellOffset centre = kCentre);
// Draws the box (nothing saved) and its lines.
void draw_message(const MessageLayout& layout, uint16_t attribute, uint16_t text_attribute);
// Waits for an answer to a box with `items` (null: any key or click ends
// it). ok_box folds Enter into kCancel where the OK item is keyed kCancel.
// With an end_key other than kNoKey only that key ends the wait; may_abort lets the installer's
// cancel ask its abort question.
KeyCode await_answer(const HotItem* items, bool ok_box, uint16_t attribute, KeyCode end_key,
                     bool may_abort);

// Shows text over the screen and restores it. A timed box waits `ticks`
// (guard: or until a key is pending, which stays); Yes/No and OK boxes wait
// for an answer: the key as typed, kYes/kNo for a click on Yes/No, kCancel
// for Esc, a right click, Enter or a click on OK (the installer's OK
// returns kKeyEnter).
// text_attribute < 0: the box attribute; only the guard uses a separate
// one. centre: the installer's centre cell (always 1000 in practice).
KeyCode message_box(const char* text, BoxKind kind, uint16_t ticks, uint16_t attribute,
                    int text_attribute = -1, CellOffset centre = kCentre);

// A timed box that stands the longer of `hold` and `ticks`: keys typed in
// the first `hold` ticks are dropped, the rest of `ticks` waits as
// message_box's timed box does (hold_then_delay).
void hold_message(const char* text, uint16_t hold, uint16_t ticks, uint16_t attribute,
                  int text_attribute = -1);

// The description of a critical-error code (out-of-range codes: the text
// for 13, "Unknown error").
const char* disk_error_text(int code);
// A timed error box: text, CR and the description of last_disk_error
// (installer: only when it is 0 or more), after the program's error tones.
KeyCode error_box(const char* text);



// Clears the shared text buffer.
inline void reset_message_box_state() { message_box_state = {}; }

}  // namespace vx
