// Keyboard, mouse, timing and sound. Every wait polls the PC layer, which
// blocks until the next tick or input: no loop here ever spins.
#pragma once

#include <cstdint>

#include "toolkit/keys.h"
#include "toolkit/types.h"

namespace vx {

// The mouse, the timed wait and the delay counters.
struct InputState {
  bool mouse_present = false;
  bool mouse_shown = false;
  int16_t mouse_row = 0, mouse_col = 0;  // cell of the last click
  int16_t mouse_buttons = 0;             // buttons of the last click
  // Timeout of the next wait_input in seconds (0 or less: none); the wait
  // clears it. Guard: its tick handler advances wait_elapsed_seconds once a
  // second while wait_timeout_seconds > 0 and it is below the timeout.
  int16_t wait_timeout_seconds = 0;
  int16_t wait_elapsed_seconds = 0;
  // Guard: its tick handler adds 1 to delay_tick_count on every tick while
  // delay_counting is set.
  uint16_t delay_tick_count = 0;
  bool delay_counting = false;
  // Buttons held since a wait for their release gave up: they do not count
  // as a new press until the driver reports them let go.
  uint16_t stuck_buttons = 0;
};
extern InputState input_state;

KeyCode read_key();
// Whether a key is waiting (after a poll that may wait a tick). A caller
// that, for the next `quiet_ticks` ticks, does nothing but wait for a key
// and for its tick handler's counts says so: the poll may then sleep
// through the ticks the handler only counts (pc::quiet_wait).
bool key_pending(uint32_t quiet_ticks = 0);
void flush_keys();
// A key, kClick for a left click at mouse_row/mouse_col (reported once
// released, at the position where it was pressed), kCancel for Esc, a right
// click alone or the timeout.
KeyCode wait_input();
// Resets the mouse driver; with a mouse, places the pointer where the
// program starts it.
void mouse_detect();
void mouse_show(bool on);
// Waits for the buttons of a press to be let go, but never holds up keys
// or time: `released` when they were let go or kReleaseWaitTicks passed
// (the press counts as released), `key_first` when a key came first (it
// stays pending), `timed_out` at the time-out of the wait_input under way.
// Buttons still held when the wait gives up count as a new press only
// after they have been let go, or pressed again (the driver saw a press
// without the release before it).
constexpr uint32_t kReleaseWaitTicks = 18;
enum class ReleaseWait : int16_t { timed_out = -1, key_first = 0, released = 1 };
ReleaseWait mouse_wait_release();
// Drops the presses the driver holds: a click not yet read, and buttons
// still down, which count as a new press only once let go or pressed again.
void mouse_drop_presses();
// Guard: ends early when a key is pending (the key stays). Editor and
// installer: the BIOS tick count, the full time.
void delay_ticks(uint16_t ticks);
// The full time, whatever is typed: keys that come meanwhile are dropped.
void hold_ticks(uint16_t ticks);
// The longer of `hold` and `ticks`: the first `hold` ticks as hold_ticks
// (keys dropped), then what is left of `ticks` as delay_ticks (the guard's
// ends at a pending key). A hold never makes the wait shorter than `ticks`
// alone would be.
void hold_then_delay(uint16_t hold, uint16_t ticks);
void beep(uint16_t frequency, uint16_t ticks);
// PIT channel 2 count for a tone (low 16 bits of pc::kPitHz / frequency).
uint16_t tone_divisor(uint16_t frequency);


// The mouse, the timed wait and the delay counters back to their start.
inline void reset_input_state() { input_state = {}; }

}  // namespace vx
