// The guard's timer-tick handler and its software clock.
//
// The handler is called by the PC layer once per timer tick, at a service
// point of the main flow. It never calls DOS: when its clock passes
// midnight it only raises a flag, and the main flow reloads the date and
// time from DOS on its next poll (service_midnight_reload).
#include "guard/clock.h"

#include <algorithm>

#include "guard/settings.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vx {

ClockState clock_state;

namespace {

constexpr int16_t kSirenHigh = 1000, kSirenLow = 600;
// The PC timer really ticks about 18.2 times a second; clock_tick_handler makes up the difference.
constexpr int kTicksPerSecond = 18;
constexpr int kTicksPerTone = 6;
constexpr int kFieldCells = 8;

// Two digits of a value, leading zero; anything outside 0-99 shows its
// last two digits.
void two_digits(char* out, int value) {
  // A negative value would leave a negative remainder and so characters below '0'. The year 2024,
  // held as 124, shows as 24.
  if (value < 0) value = -value;
  value %= 100;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

void write_field(CellOffset at, const char text[kFieldCells], uint16_t attribute) {
  put_cells(at, reinterpret_cast<const uint8_t*>(text), kFieldCells, static_cast<uint8_t>(attribute & 0xFF));
}

// Does not test the position itself: callers must have ruled out -1.
void write_time_field() {
  char text[kFieldCells];
  format_time_field(text, clock_state.clock_hour, clock_state.clock_minute,
                    clock_state.clock_second);
  write_field(clock_state.time_field_pos, text, clock_state.time_field_attr);
}

void write_date_field() {
  char text[kFieldCells];
  format_date_field(text, clock_state.clock_year, clock_state.clock_month, clock_state.clock_day);
  write_field(clock_state.date_field_pos, text, clock_state.date_field_attr);
}

// Takes the high tone unless it was the last one, so a siren starting from 0 Hz begins high.
// Channel 2 takes the divisor low byte first: 1000 Hz gives 1193 (04A9h), sent as A9h, then 04h.
// siren_busy keeps a tick arriving between the two writes from putting its own bytes into the
// pair.
void switch_siren_tone() {
  clock_state.siren_busy = true;
  clock_state.siren_tone_hz = clock_state.siren_tone_hz == kSirenHigh ? kSirenLow : kSirenHigh;
  const uint32_t divisor = pc::kPitHz / static_cast<uint32_t>(clock_state.siren_tone_hz);
  pc::port_out(pc::kPortPitChannel2, static_cast<uint8_t>(divisor & 0xFF));
  pc::port_out(pc::kPortPitChannel2, static_cast<uint8_t>((divisor >> 8) & 0xFF));
  clock_state.siren_busy = false;
}

// Carries seconds into minutes and hours but leaves the date alone; after 23:59:59 the date stays
// old until read_clock runs.
void advance_clock() {
  if (++clock_state.clock_second < 60) return;
  clock_state.clock_second = 0;
  if (++clock_state.clock_minute < 60) return;
  clock_state.clock_minute = 0;
  if (++clock_state.clock_hour < 24) return;
  clock_state.clock_hour = 0;
}

// clock_second_busy keeps a tick that arrives during this work from starting it again, and tells
// the main flow not to write the date field meanwhile.
void once_a_second() {
  clock_state.clock_second_busy = true;
  clock_state.tick_count = 0;
  if (clock_state.off_counting) ++clock_state.off_elapsed_seconds;
  advance_clock();
  if (clock_state.time_field_pos != -1) write_time_field();
  if (clock_state.date_field_pos != -1) write_date_field();
  if (clock_state.siren_sounding) {
    // Tested before counting: with a siren_time of 20, twenty calls count up and the next one
    // switches the speaker off.
    if (static_cast<uint16_t>(clock_state.siren_elapsed_seconds) >=
        settings_state.record.siren_time) {
      clock_state.siren_sounding = false;
      pc::port_out(pc::kPortSpeaker, pc::port_in(pc::kPortSpeaker) & ~pc::kSpeakerOn);
      clock_state.siren_elapsed_seconds = 0;
    } else {
      ++clock_state.siren_elapsed_seconds;
    }
  }
  // The count stops at the limit, and a limit of 0 means no timed wait is running.
  if (input_state.wait_timeout_seconds > 0 && input_state.wait_elapsed_seconds < input_state.wait_timeout_seconds) {
    ++input_state.wait_elapsed_seconds;
  }
  // Tested after the clock has advanced, so a clock reloaded at 0:00:00 already stands at 0:00:01
  // here and does not raise the flag twice.
  if (clock_state.clock_hour == 0 && clock_state.clock_minute == 0 &&
      clock_state.clock_second == 0) {
    clock_state.midnight_passed = true;
  }
  clock_state.clock_second_busy = false;
}

}  // namespace

// Fills exactly 8 characters with no terminator. Hours 0 and 12 both show as 12, and the colon
// gives way to a blank on odd seconds, so it blinks: 13:05:07 becomes "01 05 pm".
void format_time_field(char out[8], int hour, int minute, int second) {
  int dial = hour % 12;
  if (dial < 0) dial = -dial;
  if (dial == 0) dial = 12;
  two_digits(out, dial);
  out[2] = second % 2 == 0 ? ':' : ' ';
  two_digits(out + 3, minute);
  out[5] = ' ';
  out[6] = hour % 24 >= 12 ? 'p' : 'a';
  out[7] = 'm';
}

void format_date_field(char out[8], int year, int month, int day) {
  two_digits(out, month);
  out[2] = '/';
  two_digits(out + 3, day);
  out[5] = '/';
  two_digits(out + 6, year);
}

[[gnu::hot]] void clock_tick_handler() {
  if (clock_state.old_timer_vector) clock_state.old_timer_vector();
  ++clock_state.tick_count;
  // In a second divisible by 5 the 18th tick is taken back once, so that second lasts 19 ticks.
  // Five seconds then take 4 * 18 + 19 = 91 ticks, or 18.2 a second. tick_corrected lets the
  // following tick through to complete the second.
  if (!clock_state.tick_corrected) {
    if (clock_state.tick_count % kTicksPerSecond == 0 && clock_state.clock_second % 5 == 0) {
      --clock_state.tick_count;
      clock_state.tick_corrected = true;
    }
  } else {
    clock_state.tick_corrected = false;
  }
  if (input_state.delay_counting == 1) ++input_state.delay_tick_count;
  if (clock_state.siren_sounding && !clock_state.siren_busy &&
      clock_state.tick_count % kTicksPerTone == 0) {
    switch_siren_tone();
  }
  if (clock_state.tick_count % kTicksPerSecond == 0 && !clock_state.clock_second_busy) {
    once_a_second();
  }
  // Until the next second, or the siren's next tone, the calls only count:
  // a wait for a key may sleep through them. A handler chained below says
  // nothing of its own calls.
  int quiet = 0;
  // Counts the coming calls that have no work to do. At tick 7 that is 10, but with the siren on
  // only 4, since tick 12 changes the tone. A negative count would give a negative remainder and
  // too long a quiet time, so it reports 0.
  if (clock_state.old_timer_vector == nullptr && clock_state.tick_count >= 0) {
    quiet = kTicksPerSecond - 1 - clock_state.tick_count % kTicksPerSecond;
    if (clock_state.siren_sounding) {
      quiet = std::min(quiet, kTicksPerTone - 1 - clock_state.tick_count % kTicksPerTone);
    }
  }
  pc::handler_quiet(static_cast<uint32_t>(quiet));
}

void read_clock() {
  uint16_t year = 1900;
  uint8_t month = 1, day = 1, weekday = 0;
  pc::dos_get_date(&year, &month, &day, &weekday);
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
  pc::dos_get_time(&hour, &minute, &second, &hundredths);
  clock_state.clock_year = static_cast<int16_t>(year - 1900);
  clock_state.clock_month = month;
  clock_state.clock_day = day;
  clock_state.clock_hour = hour;
  clock_state.clock_minute = minute;
  clock_state.clock_second = second;
}

void show_time_field() {
  if (clock_state.time_field_pos != -1) write_time_field();
}

void show_date_field() {
  if (clock_state.date_field_pos != -1) write_date_field();
}

[[gnu::hot]] void service_midnight_reload() {
  if (!clock_state.midnight_passed) return;
  // Cleared before the clock is read, so a midnight raised by a tick during the DOS calls is kept
  // for the next poll.
  clock_state.midnight_passed = false;
  read_clock();
  if (clock_state.date_field_pos != -1 && !clock_state.clock_second_busy) show_date_field();
}

// This also forgets old_timer_vector, so the handler chains to nothing until it is set again.
void reset_clock_state() { clock_state = {}; }

}  // namespace vx
