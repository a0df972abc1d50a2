// Printer code texts: decimal codes 0-255 separated by blanks or commas.
#pragma once

#include <cstdint>

namespace vx {

constexpr int kMaxPrinterCodes = 30;
extern uint8_t printer_code_bytes[kMaxPrinterCodes];

// The number of codes placed in printer_code_bytes (0-30), or -1 when the
// text is not such a list.
int16_t parse_printer_codes(const char* text);

}  // namespace vx
