// The guard's timer-tick handler: the software clock, the live time and
// date fields, the siren's tones, and the counters that the toolkit's
// delays, the timed wait and the off period run on.
//
// The handler runs between any two steps of the main flow; every variable
// here is one 16-bit word. The main flow sets a field's attribute before
// its position, and a position to -1 before it redraws under the field.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "toolkit/types.h"

namespace vx {

// Software clock.
extern int16_t clock_hour, clock_minute, clock_second;
extern int16_t clock_year;   // year - 1900
extern int16_t clock_month, clock_day;
extern int16_t tick_count;
extern int16_t tick_corrected;
extern int16_t clock_second_busy;

// Live fields: -1 = no field.
extern CellOffset time_field_pos;
extern uint16_t time_field_attr;
extern CellOffset date_field_pos;
extern uint16_t date_field_attr;

// Siren.
extern int16_t siren_sounding;
extern int16_t siren_elapsed_seconds;
extern int16_t siren_tone_hz;
extern int16_t siren_busy;

// Off period (seconds counted while off_counting is 1).
extern int16_t off_elapsed_seconds;
extern int16_t off_counting;

// The vector found at start; the handler chains to it.
extern pc::InterruptHandler old_timer_vector;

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
