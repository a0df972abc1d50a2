// Printing the logs on the parallel printer.
//
// A printout asks first (records and pages), waits until the printer is
// ready, sends the initialize codes, then page by page a heading, the
// records and a form feed, and at the end the reset codes. Every byte goes
// through the BIOS printer service on settings.printer_port; Esc while
// sending asks whether to cancel, and every printer error asks "Retry?".
#pragma once

#include <cstdint>

namespace vx {

// Handlers of Print in the viewers' menus.
void print_messages();
void print_violations();

// What is printed.
enum class PrintKind : int16_t { messages, violations };

// Asks "Print Messages?" / "Print Violations?" with the record and page
// counts, then waits for a ready printer: 0 = go ahead, -1 = not printing.
int16_t confirm_print(PrintKind kind);
// Printer status AND 6Fh; 0 = ready.
uint16_t printer_status();
// The Yes/No "Retry?" question for the first error among the status bits;
// the answer.
int16_t printer_error_question(uint16_t status);
// Sends bytes one at a time: count 0 sends up to the NUL, n > 0 exactly n
// bytes. 0, or -1 when the user cancelled or answered No to a retry.
int16_t send_to_printer(const void* bytes, uint16_t count);
// The five heading lines of page `page` (from 0).
int16_t print_heading(PrintKind kind, int16_t page);
// The message in the record buffer, 13 lines.
int16_t print_message_record();
int16_t print_form_feed();
// Overwrites characters 0-17 of a heading's date line with
// "MM/DD/YY  HH:MM am" from the software clock.
void format_print_time(char* line);

// Records on one printed page: messages take 13 lines each, violations one;
// a page keeps 7 lines for its heading. At least 1.
uint16_t print_records_per_page(PrintKind kind, uint16_t lines_per_page);

// Sending looks at the keyboard before the first byte, before the next byte
// after each tick of the clock handler, and at the latest after this many
// bytes. (A keyboard check with nothing new since the last one waits for the
// next tick, so a check before every byte would hold the printer to one byte
// a tick.)
constexpr uint16_t kBytesPerKeyCheck = 256;


// No printout in progress (start-up state).
void reset_printing_state();

}  // namespace vx
