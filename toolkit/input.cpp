#include "toolkit/input.h"

#include "pc/pc.h"
#include "toolkit/profile.h"

namespace vx {

int16_t mouse_present = 0;
int16_t mouse_shown = 0;
int16_t mouse_row = 0, mouse_col = 0;
int16_t mouse_buttons = 0;
int16_t wait_timeout_seconds = 0;
int16_t wait_elapsed_seconds = 0;
uint16_t delay_tick_count = 0;
int16_t delay_counting = 0;

namespace {

bool timed_out() {
  return profile().wait_timeout && wait_timeout_seconds > 0 &&
         wait_elapsed_seconds >= wait_timeout_seconds;
}

// Ticks since it was made: counted by the program's tick handler where it
// counts time (so the BIOS midnight flag stays the handler's), otherwise
// read from the BIOS tick count.
class TickCount {
 public:
  TickCount() : by_handler_(profile().handler_counts_time) {
    if (by_handler_) {
      delay_tick_count = 0;
      delay_counting = 1;
    } else {
      start_ = pc::bios_get_tick_count(nullptr);
    }
  }
  ~TickCount() {
    if (by_handler_) delay_counting = 0;
  }
  TickCount(const TickCount&) = delete;
  TickCount& operator=(const TickCount&) = delete;

  uint32_t passed() const {
    if (by_handler_) return delay_tick_count;
    const uint32_t now = pc::bios_get_tick_count(nullptr);
    return now >= start_ ? now - start_ : now + pc::kTicksPerDay - start_;
  }

 private:
  bool by_handler_;
  uint32_t start_ = 0;
};

// Buttons held since a wait for their release gave up, or since their
// presses were dropped: they do not count as a new press until the driver
// reports them let go, or pressed again (a press of a button still held
// means its release was lost on the way).
uint16_t stuck_buttons = 0;

// Which of `buttons` the driver has counted presses of since the last look;
// their counts start again.
uint16_t pressed_since(uint16_t buttons) {
  uint16_t pressed = 0;
  for (uint16_t b = 0; b < 2; ++b) {
    const auto bit = static_cast<uint16_t>(1u << b);
    if ((buttons & bit) && pc::mouse_get_presses(b, nullptr, nullptr, nullptr) > 0) pressed |= bit;
  }
  return pressed;
}

// The buttons pressed now, leaving out stuck ones.
uint16_t mouse_buttons_down(uint16_t* x, uint16_t* y) {
  uint16_t buttons = 0;
  pc::mouse_get_status(&buttons, x, y);
  stuck_buttons &= buttons;
  if (stuck_buttons) stuck_buttons &= static_cast<uint16_t>(~pressed_since(stuck_buttons));
  return static_cast<uint16_t>(buttons & ~stuck_buttons);
}

}  // namespace

KeyCode read_key() {
  // With a poll hook the wait for the key goes round it, a tick at a time.
  if (hooks.poll) {
    while (!pc::bios_key_available(nullptr)) hooks.poll();
  }
  uint16_t word = pc::bios_read_key();
  uint8_t character = word & 0xFF;
  if (character != 0) return character;
  return static_cast<KeyCode>(1000 + (word >> 8));
}

int16_t key_pending() {
  const bool available = pc::bios_key_available(nullptr);
  if (hooks.poll) hooks.poll();
  return available ? 1 : 0;
}

void flush_keys() {
  // Only what is already typed goes: a look at the buffer that waits for
  // nothing, so a program that drops type-ahead before it draws is not
  // held up by a tick.
  while (pc::bios_peek_key_waiting()) read_key();
}

KeyCode wait_input() {
  wait_elapsed_seconds = 0;
  KeyCode result = 0;
  if (mouse_present == 1) {
    if (mouse_shown == 0) mouse_show(1);
    for (;;) {
      if (key_pending() == 1) {
        result = read_key();
        break;
      }
      uint16_t x = 0, y = 0;
      const uint16_t buttons = mouse_buttons_down(&x, &y);
      if (buttons != 0) {
        mouse_row = static_cast<int16_t>(y / 8);
        mouse_col = static_cast<int16_t>(x / 8);
        mouse_buttons = static_cast<int16_t>(buttons);
        const int16_t end = mouse_wait_release();
        if (end == 0) {
          result = read_key();  // the press never became a click
        } else {
          result = end == -1 || buttons == 2 ? -1 : 0;
        }
        break;
      }
      if (timed_out()) {
        result = -1;
        break;
      }
    }
    if (mouse_shown == 1) mouse_show(0);
  } else if (!profile().wait_timeout) {
    result = read_key();
  } else {
    for (;;) {
      if (key_pending() == 1) {
        result = read_key();
        break;
      }
      if (timed_out()) {
        result = -1;
        break;
      }
    }
  }
  wait_timeout_seconds = 0;
  wait_elapsed_seconds = 0;
  return result == 27 ? -1 : result;
}

void mouse_detect() {
  uint16_t buttons = 0;
  mouse_present = pc::mouse_reset(&buttons) != 0 ? 1 : 0;
  mouse_shown = 0;
  if (mouse_present == 1) {
    pc::mouse_set_position(profile().mouse_start_x, profile().mouse_start_y);
  }
}

void mouse_show(int16_t on) {
  if (on == 1) {
    pc::mouse_show_pointer();
  } else {
    pc::mouse_hide_pointer();
  }
  mouse_shown = on;
}

int16_t mouse_wait_release() {
  // Two waits a round: for a key, then for the mouse. The buttons are read
  // right after the key's wait, so a release that came in it is seen before
  // a later press could be latched over it: two quick clicks stay two. The
  // time is read from the BIOS data area, which never waits. A press of a
  // held button meanwhile ends the wait as a release would: the release
  // was lost, and the button, still down, is the next press.
  uint16_t x = 0, y = 0;
  uint16_t buttons = mouse_buttons_down(&x, &y);
  if (hooks.poll) hooks.poll();
  if (buttons == 0) return 1;
  const uint16_t pressed = buttons;
  pressed_since(pressed);  // this press itself
  const uint32_t start = pc::bios_peek_tick_count();
  for (;;) {
    const bool key = key_pending() == 1;
    buttons = mouse_buttons_down(&x, &y);
    if (hooks.poll) hooks.poll();
    if (buttons == 0 || pressed_since(buttons & pressed) != 0) return 1;
    const uint32_t now = pc::bios_peek_tick_count();
    const uint32_t waited = now >= start ? now - start : now + pc::kTicksPerDay - start;
    if (key || timed_out() || waited >= kReleaseWaitTicks) {
      stuck_buttons = buttons;
      pressed_since(buttons);  // a button pressed during this hold is part of it
      return key ? 0 : timed_out() ? -1 : 1;
    }
  }
}

void mouse_drop_presses() {
  if (mouse_present != 1) return;
  uint16_t buttons = 0, x = 0, y = 0;
  pc::mouse_get_status(&buttons, &x, &y);
  pressed_since(3);
  stuck_buttons = buttons;
}

void delay_ticks(uint16_t ticks) {
  const bool ends_at_key = profile().handler_counts_time;
  if (ticks == 0 && !ends_at_key) return;
  TickCount waited;
  while (waited.passed() < ticks && (!ends_at_key || key_pending() == 0)) {
  }
}

void hold_ticks(uint16_t ticks) {
  TickCount waited;
  while (waited.passed() < ticks) {
    if (key_pending() == 1) read_key();
  }
}

void hold_then_delay(uint16_t hold, uint16_t ticks) {
  hold_ticks(hold);
  if (ticks > hold) delay_ticks(static_cast<uint16_t>(ticks - hold));
}

uint16_t tone_divisor(uint16_t frequency) {
  if (frequency == 0) return 0;  // the PIT's longest count, 65536
  return static_cast<uint16_t>(1193180u / frequency);
}

void beep(uint16_t frequency, uint16_t ticks) {
  if (profile().beep_setting && hooks.beep_on_errors && !hooks.beep_on_errors()) return;
  pc::port_out(0x43, 0xB6);
  uint16_t divisor = tone_divisor(frequency);
  pc::port_out(0x42, static_cast<uint8_t>(divisor & 0xFF));
  pc::port_out(0x42, static_cast<uint8_t>(divisor >> 8));
  pc::port_out(0x61, pc::port_in(0x61) | 0x03);
  delay_ticks(ticks);
  pc::port_out(0x61, pc::port_in(0x61) & 0xFC);
}


void reset_input_state() {
  mouse_present = 0;
  mouse_shown = 0;
  mouse_row = 0;
  mouse_col = 0;
  mouse_buttons = 0;
  wait_timeout_seconds = 0;
  wait_elapsed_seconds = 0;
  delay_tick_count = 0;
  delay_counting = 0;
  stuck_buttons = 0;
}

}  // namespace vx
