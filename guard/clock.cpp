// Placeholder: replaced by the tick handler's implementation.
#include "guard/clock.h"

namespace vx {
int16_t clock_hour, clock_minute, clock_second, clock_year, clock_month, clock_day;
int16_t tick_count, tick_corrected, clock_second_busy;
CellOffset time_field_pos = -1;
uint16_t time_field_attr;
CellOffset date_field_pos = -1;
uint16_t date_field_attr;
int16_t siren_sounding, siren_elapsed_seconds, siren_tone_hz, siren_busy;
int16_t off_elapsed_seconds, off_counting;
pc::InterruptHandler old_timer_vector;
void clock_tick_handler() {}
void read_clock() {}
void show_time_field() {}
void show_date_field() {}
void format_time_field(char*, int, int, int) {}
void format_date_field(char*, int, int, int) {}
void service_midnight_reload() {}
}  // namespace vx
