// Critical errors, Ctrl-Break and the out-of-memory stop.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace vx {

// The critical-error code of "anything else", the start value.
constexpr int16_t kUnknownDiskError = 13;
// The installer's "no critical error since it was reset".
constexpr int16_t kNoDiskError = -1;

struct ErrorState {
  // The remembered critical-error code: 0-12 the DOS codes,
  // kUnknownDiskError anything else; the installer also uses kNoDiskError.
  int16_t last_disk_error = kUnknownDiskError;
  // The vectors found at the first installation, put back at the exit.
  bool vectors_saved = false;
  pc::InterruptHandler saved_break = nullptr;
  bool timer_saved = false;
  pc::InterruptHandler saved_timer = nullptr;
};
extern ErrorState error_state;

// Interrupt 23h: returns at once, so Ctrl-Break and Ctrl-C do nothing.
void break_handler();
// Interrupt 24h: remembers the code in last_disk_error and answers "fail".
int critical_error_handler(uint16_t device_error, uint16_t error_code, void* device_header);
// Start-up: with interrupts disabled keep the 23h vector and point it at
// break_handler (and, when given, set 1Ch to `timer_handler`, keeping the
// old one in *old_timer); then hand critical_error_handler to the run
// time's hard-error hook.
void install_error_handlers(pc::InterruptHandler timer_handler = nullptr,
                            pc::InterruptHandler* old_timer = nullptr);
// Exit: puts 23h back (and 1Ch, when install_error_handlers set it).
void restore_error_vectors();

// The last-resort box for a failed allocation; ends the program (code 0).
[[noreturn]] void memory_error();


// Forgets the saved vectors and the last disk error (start-up state).
inline void reset_error_state() { error_state = {}; }

}  // namespace vx
