// The guard's timer-tick handler: the software clock, the live time and
// date fields, the siren's tones, and the counters that the toolkit's
// delays, the timed wait and the off period run on.
//
// The handler runs between any two steps of the main flow; every field of
// clock_state is one word or one flag, written in one store. The main flow
// sets a field's attribute before its position, and a position to -1
// before it redraws under the field.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "toolkit/types.h"

namespace vx {

// The clock's state, shared by the handler and the main flow.
struct ClockState {
  // Software clock.
  int16_t clock_hour = 0, clock_minute = 0, clock_second = 0;
  int16_t clock_year = 0;  // year - 1900
  int16_t clock_month = 0, clock_day = 0;
  int16_t tick_count = 0;
  bool tick_corrected = false;
  bool clock_second_busy = false;

  // Live fields: -1 = no field.
  CellOffset time_field_pos = -1;
  uint16_t time_field_attr = 0;
  CellOffset date_field_pos = -1;
  uint16_t date_field_attr = 0;

  // Siren.
  bool siren_sounding = false;
  int16_t siren_elapsed_seconds = 0;
  int16_t siren_tone_hz = 0;
  bool siren_busy = false;

  // Off period (seconds counted while off_counting is set).
  int16_t off_elapsed_seconds = 0;
  bool off_counting = false;

  // Set by the handler when its clock has just passed midnight; the main
  // flow clears it when it has read the clock again.
  bool midnight_passed = false;

  // The vector found at start; the handler chains to it.
  pc::InterruptHandler old_timer_vector = nullptr;
};
extern ClockState clock_state;

void clock_tick_handler();
// Sets the six clock variables from the DOS date and time.
void read_clock();
// Write the field now (callers check the position and clock_second_busy).
void show_time_field();
void show_date_field();

// The 8 characters of the fields for a clock value.
void format_time_field(char out[8], int hour, int minute, int second);
void format_date_field(char out[8], int year, int month, int day);

// Main flow: the handler asks for the date to be reloaded after midnight;
// every poll of the main flow's waits (and the start of run-mode steps)
// calls this, which does the DOS call outside the handler.
void service_midnight_reload();

// The software clock, the live fields, the siren and the off-period counters (start-up state).
void reset_clock_state();

}  // namespace vx
