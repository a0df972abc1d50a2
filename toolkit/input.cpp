#include "toolkit/input.h"

#include "pc/pc.h"
#include "toolkit/profile.h"

namespace vx {

InputState input_state;

namespace {

constexpr uint16_t kMickeysPerCell = 8;  // the driver's units in a cell
constexpr uint16_t kRightButton = 2;     // the right button alone

[[gnu::hot]] bool timed_out() {
  const InputState& s = input_state;
  return profile().wait_timeout && s.wait_timeout_seconds > 0 &&
         s.wait_elapsed_seconds >= s.wait_timeout_seconds;
}

// Ticks since it was made: counted by the program's tick handler where it
// counts time (so the BIOS midnight flag stays the handler's), otherwise
// read from the BIOS tick count.
class TickCount {
 public:
  [[gnu::hot]] TickCount() : by_handler_(profile().handler_counts_time) {
    if (by_handler_) {
      input_state.delay_tick_count = 0;
      input_state.delay_counting = true;
    } else {
      start_ = pc::bios_get_tick_count(nullptr);
    }
  }
  [[gnu::hot]] ~TickCount() {
    if (by_handler_) input_state.delay_counting = false;
  }
  TickCount(const TickCount&) = delete;
  TickCount& operator=(const TickCount&) = delete;

  [[gnu::hot]] uint32_t passed() const {
    if (by_handler_) return input_state.delay_tick_count;
    const uint32_t now = pc::bios_get_tick_count(nullptr);
    return now >= start_ ? now - start_ : now + pc::kTicksPerDay - start_;
  }

 private:
  bool by_handler_;
  uint32_t start_ = 0;
};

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
[[gnu::hot]] uint16_t mouse_buttons_down(uint16_t* x, uint16_t* y) {
  uint16_t buttons = 0;
  pc::mouse_get_status(&buttons, x, y);
  input_state.stuck_buttons &= buttons;
  if (input_state.stuck_buttons) {
    input_state.stuck_buttons &= static_cast<uint16_t>(~pressed_since(input_state.stuck_buttons));
  }
  return static_cast<uint16_t>(buttons & ~input_state.stuck_buttons);
}

}  // namespace

KeyCode read_key() {
  // With a poll hook the wait for the key goes round it, a tick at a time.
  if (profile_state.hooks.poll) {
    while (!pc::bios_key_available(nullptr)) profile_state.hooks.poll();
  }
  uint16_t word = pc::bios_read_key();
  uint8_t character = word & 0xFF;
  if (character != 0) return character;
  return static_cast<KeyCode>(kExtendedKey + (word >> 8));
}

[[gnu::hot]] bool key_pending(uint32_t quiet_ticks) {
  // The hint holds for this one poll: the poll hook below, and whatever
  // follows, may wait on every tick.
  if (quiet_ticks > 1) [[unlikely]] pc::quiet_wait(quiet_ticks);
  const bool available = pc::bios_key_available(nullptr);
  if (quiet_ticks > 1) [[unlikely]] pc::quiet_wait(0);
  if (profile_state.hooks.poll) profile_state.hooks.poll();
  return available;
}

void flush_keys() {
  // Only what is already typed goes: a look at the buffer that waits for
  // nothing, so a program that drops type-ahead before it draws is not
  // held up by a tick.
  while (pc::bios_peek_key_waiting()) read_key();
}

// A wait for input has no end of its own but the time-out, which the
// program's tick handler counts: its key polls may sleep through the ticks
// the handler only counts. (The mouse poll after each waits a tick, so the
// time-out is seen within a tick of the second that ends it.)
constexpr uint32_t kUntilInput = UINT32_MAX;

[[gnu::hot]] KeyCode wait_input() {
  InputState& s = input_state;
  s.wait_elapsed_seconds = 0;
  KeyCode result = kClick;
  if (s.mouse_present) {
    if (!s.mouse_shown) mouse_show(true);
    for (;;) {
      if (key_pending(kUntilInput)) {
        result = read_key();
        break;
      }
      uint16_t x = 0, y = 0;
      const uint16_t buttons = mouse_buttons_down(&x, &y);
      if (buttons != 0) {
        s.mouse_row = static_cast<int16_t>(y / kMickeysPerCell);
        s.mouse_col = static_cast<int16_t>(x / kMickeysPerCell);
        s.mouse_buttons = static_cast<int16_t>(buttons);
        const ReleaseWait end = mouse_wait_release();
        if (end == ReleaseWait::key_first) {
          result = read_key();  // the press never became a click
        } else {
          result = end == ReleaseWait::timed_out || buttons == kRightButton ? kCancel : kClick;
        }
        break;
      }
      if (timed_out()) {
        result = kCancel;
        break;
      }
    }
    if (s.mouse_shown) mouse_show(false);
  } else if (!profile().wait_timeout) {
    result = read_key();
  } else {
    for (;;) {
      if (key_pending(kUntilInput)) {
        result = read_key();
        break;
      }
      if (timed_out()) {
        result = kCancel;
        break;
      }
    }
  }
  s.wait_timeout_seconds = 0;
  s.wait_elapsed_seconds = 0;
  return result == kKeyEsc ? kCancel : result;
}

void mouse_detect() {
  uint16_t buttons = 0;
  input_state.mouse_present = pc::mouse_reset(&buttons) != 0;
  input_state.mouse_shown = false;
  if (input_state.mouse_present) {
    pc::mouse_set_position(profile().mouse_start_x, profile().mouse_start_y);
  }
}

void mouse_show(bool on) {
  if (on) {
    pc::mouse_show_pointer();
  } else {
    pc::mouse_hide_pointer();
  }
  input_state.mouse_shown = on;
}

ReleaseWait mouse_wait_release() {
  // Two waits a round: for a key, then for the mouse. The buttons are read
  // right after the key's wait, so a release that came in it is seen before
  // a later press could be latched over it: two quick clicks stay two. The
  // time is read from the BIOS data area, which never waits. A press of a
  // held button meanwhile ends the wait as a release would: the release
  // was lost, and the button, still down, is the next press.
  uint16_t x = 0, y = 0;
  uint16_t buttons = mouse_buttons_down(&x, &y);
  if (profile_state.hooks.poll) profile_state.hooks.poll();
  if (buttons == 0) return ReleaseWait::released;
  const uint16_t pressed = buttons;
  pressed_since(pressed);  // this press itself
  const uint32_t start = pc::bios_peek_tick_count();
  for (;;) {
    const bool key = key_pending();
    buttons = mouse_buttons_down(&x, &y);
    if (profile_state.hooks.poll) profile_state.hooks.poll();
    if (buttons == 0 || pressed_since(buttons & pressed) != 0) return ReleaseWait::released;
    const uint32_t now = pc::bios_peek_tick_count();
    const uint32_t waited = now >= start ? now - start : now + pc::kTicksPerDay - start;
    if (key || timed_out() || waited >= kReleaseWaitTicks) {
      input_state.stuck_buttons = buttons;
      pressed_since(buttons);  // a button pressed during this hold is part of it
      return key           ? ReleaseWait::key_first
             : timed_out() ? ReleaseWait::timed_out
                           : ReleaseWait::released;
    }
  }
}

void mouse_drop_presses() {
  if (!input_state.mouse_present) return;
  uint16_t buttons = 0, x = 0, y = 0;
  pc::mouse_get_status(&buttons, &x, &y);
  pressed_since(3);
  input_state.stuck_buttons = buttons;
}

[[gnu::hot]] void delay_ticks(uint16_t ticks) {
  const bool ends_at_key = profile().handler_counts_time;
  if (ticks == 0 && !ends_at_key) return;
  TickCount waited;
  // The wait ends at a key or at the count of ticks: a poll may sleep
  // through the ticks the handler only counts.
  for (uint32_t passed = waited.passed(); passed < ticks; passed = waited.passed()) {
    if (ends_at_key && key_pending(ticks - passed)) break;
  }
}

void hold_ticks(uint16_t ticks) {
  TickCount waited;
  while (waited.passed() < ticks) {
    if (key_pending()) read_key();
  }
}

void hold_then_delay(uint16_t hold, uint16_t ticks) {
  hold_ticks(hold);
  if (ticks > hold) delay_ticks(static_cast<uint16_t>(ticks - hold));
}

uint16_t tone_divisor(uint16_t frequency) {
  if (frequency == 0) return 0;  // the PIT's longest count, 65536
  return static_cast<uint16_t>(pc::kPitHz / frequency);
}

void beep(uint16_t frequency, uint16_t ticks) {
  if (profile().beep_setting && profile_state.hooks.beep_on_errors &&
      !profile_state.hooks.beep_on_errors())
    return;
  pc::port_out(pc::kPortPitControl, pc::kPitChannel2SquareWave);
  uint16_t divisor = tone_divisor(frequency);
  pc::port_out(pc::kPortPitChannel2, static_cast<uint8_t>(divisor & 0xFF));
  pc::port_out(pc::kPortPitChannel2, static_cast<uint8_t>(divisor >> 8));
  pc::port_out(pc::kPortSpeaker, pc::port_in(pc::kPortSpeaker) | pc::kSpeakerOn);
  delay_ticks(ticks);
  pc::port_out(pc::kPortSpeaker, pc::port_in(pc::kPortSpeaker) & ~pc::kSpeakerOn);
}

}  // namespace vx
