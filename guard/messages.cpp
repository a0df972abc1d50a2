// Placeholder: replaced by the message editor.
#include "guard/messages.h"

namespace vx {
int16_t message_save_errors;
SaveError last_message_error;
const BoxSpec message_dialog{572, 12, 54, nullptr, nullptr, nullptr, nullptr};
void message_editor() {}
void wrap_message(uint8_t*) {}
int16_t show_message_text(const uint8_t*, CellOffset, uint16_t) { return 0; }
int16_t message_line_start(const uint8_t*, int16_t) { return 0; }
int16_t message_cursor_cell(const uint8_t*, int16_t) { return 0; }
void insert_message_char(uint8_t*, int16_t, uint8_t) {}
}  // namespace vx
