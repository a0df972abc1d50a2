// Ctrl-Break and critical-error handling: neither may stop a program. The
// break handler swallows Ctrl-Break and Ctrl-C; the critical-error handler
// remembers the cause for the next error box and lets the DOS call fail.
#include "toolkit/errors.h"

namespace vx {

namespace {
constexpr uint16_t kNotADisk = 0x8000;  // device error word: character device
constexpr int16_t kLastDosCode = 12;
}  // namespace

ErrorState error_state;

void break_handler() {}

int critical_error_handler(uint16_t device_error, uint16_t error_code, void* /*device_header*/) {
  int16_t code = kUnknownDiskError;
  if ((device_error & kNotADisk) == 0) {
    code = static_cast<int16_t>(error_code & 0xFF);
    if (code > kLastDosCode) code = kUnknownDiskError;
  }
  error_state.last_disk_error = code;
  return pc::kActionFail;
}

void install_error_handlers(pc::InterruptHandler timer_handler,
                            pc::InterruptHandler* old_timer) {
  ErrorState& s = error_state;
  pc::disable_interrupts();
  // A second installation keeps the vectors found the first time, so the
  // exit still puts back what was there before the program.
  if (!s.vectors_saved) {
    s.saved_break = pc::dos_get_vector(pc::kVectorBreak);
    s.vectors_saved = true;
  }
  pc::dos_set_vector(pc::kVectorBreak, break_handler);
  if (timer_handler) {
    pc::InterruptHandler current = pc::dos_get_vector(pc::kVectorTimer);
    if (!s.timer_saved) {
      s.saved_timer = current;
      s.timer_saved = true;
    }
    if (old_timer) *old_timer = s.saved_timer;
    pc::dos_set_vector(pc::kVectorTimer, timer_handler);
  }
  pc::enable_interrupts();
  pc::harderr(critical_error_handler);
}

void restore_error_vectors() {
  ErrorState& s = error_state;
  if (!s.vectors_saved && !s.timer_saved) return;
  pc::disable_interrupts();
  if (s.vectors_saved) pc::dos_set_vector(pc::kVectorBreak, s.saved_break);
  if (s.timer_saved) pc::dos_set_vector(pc::kVectorTimer, s.saved_timer);
  s.vectors_saved = s.timer_saved = false;
  s.saved_break = s.saved_timer = nullptr;
  pc::enable_interrupts();
}

}  // namespace vx
