// Messages left by visitors: the text format and the editor.
#pragma once

#include <cstdint>

#include "guard/violations.h"
#include "toolkit/boxes.h"

namespace vx {

struct MessageState {
  // Messages that could not be saved, and the last such failure.
  int16_t message_save_errors = 0;
  SaveError last_message_error = no_save_error();
};
extern MessageState message_state;

extern const BoxSpec message_dialog;

void message_editor();
void wrap_message(uint8_t* text);
// Draws the first 10 lines (50 cells each); the index of the 10th line end.
int16_t show_message_text(const uint8_t* text, CellOffset at, uint16_t attribute);
int16_t message_line_start(const uint8_t* text, int16_t n);
int16_t message_cursor_cell(const uint8_t* text, int16_t index);
void insert_message_char(uint8_t* text, int16_t index, uint8_t c);

// No failed message save yet (start-up state).
void reset_message_state();

}  // namespace vx
