// Placeholders of the setup console's handlers, replaced module by module.
#include "setup/printer_codes.h"
#include "setup/printing.h"
#include "setup/screen_select.h"
#include "setup/viewers.h"

namespace vx {
void view_messages() {}
void view_violations() {}
void delete_all_messages() {}
void delete_all_violations() {}
void print_messages() {}
void print_violations() {}
void select_screen() {}
void launch_editor() {}
uint8_t printer_code_bytes[kMaxPrinterCodes];
int16_t parse_printer_codes(const char*) { return -1; }
}  // namespace vx
