// Printer code texts: decimal codes 0-255 separated by blanks or commas.
#pragma once

#include <cstdint>

namespace vx {

// A 60-character text holds at most 30 codes.
constexpr int kMaxPrinterCodes = 30;
constexpr int kPrinterCodeBytes = 32;
struct PrinterCodeState {
  // The codes of the last text parsed, followed by a 00h (room for 32).
  uint8_t printer_code_bytes[kPrinterCodeBytes] = {};
};
extern PrinterCodeState printer_code_state;

// The number of codes placed in printer_code_state.printer_code_bytes (0-30), or -1 when the
// text is not such a list: a character other than a digit in a code, a
// comma right after digits, a code above 255 or longer than six
// characters. Blanks and commas separate codes; a comma must follow a
// blank. Only the first 60 characters are read (a code field's length).
int16_t parse_printer_codes(const char* text);

// Clears the parsed printer codes (start-up state).
void reset_printer_code_state();

}  // namespace vx
