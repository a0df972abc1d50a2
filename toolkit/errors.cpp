// Ctrl-Break and critical-error handling: neither may stop a program. The
// break handler swallows Ctrl-Break and Ctrl-C; the critical-error handler
// remembers the cause for the next error box and lets the DOS call fail.
#include "toolkit/errors.h"

namespace vx {

namespace {
constexpr int16_t kUnknownDiskError = 13;
constexpr uint16_t kNotADisk = 0x8000;  // device error word: character device

bool vectors_saved = false;
pc::InterruptHandler saved_break = nullptr;
bool timer_saved = false;
pc::InterruptHandler saved_timer = nullptr;
}  // namespace

int16_t last_disk_error = kUnknownDiskError;

void break_handler() {}

int critical_error_handler(uint16_t device_error, uint16_t error_code, void* /*device_header*/) {
  int16_t code = kUnknownDiskError;
  if ((device_error & kNotADisk) == 0) {
    code = static_cast<int16_t>(error_code & 0xFF);
    if (code > 12) code = kUnknownDiskError;
  }
  last_disk_error = code;
  return pc::kActionFail;
}

void install_error_handlers(pc::InterruptHandler timer_handler,
                            pc::InterruptHandler* old_timer) {
  pc::disable_interrupts();
  // A second installation keeps the vectors found the first time, so the
  // exit still puts back what was there before the program.
  if (!vectors_saved) {
    saved_break = pc::dos_get_vector(pc::kVectorBreak);
    vectors_saved = true;
  }
  pc::dos_set_vector(pc::kVectorBreak, break_handler);
  if (timer_handler) {
    pc::InterruptHandler current = pc::dos_get_vector(pc::kVectorTimer);
    if (!timer_saved) {
      saved_timer = current;
      timer_saved = true;
    }
    if (old_timer) *old_timer = saved_timer;
    pc::dos_set_vector(pc::kVectorTimer, timer_handler);
  }
  pc::enable_interrupts();
  pc::harderr(critical_error_handler);
}

void restore_error_vectors() {
  if (!vectors_saved && !timer_saved) return;
  pc::disable_interrupts();
  if (vectors_saved) pc::dos_set_vector(pc::kVectorBreak, saved_break);
  if (timer_saved) pc::dos_set_vector(pc::kVectorTimer, saved_timer);
  vectors_saved = timer_saved = false;
  saved_break = saved_timer = nullptr;
  pc::enable_interrupts();
}


void reset_error_state() {
  vectors_saved = false;
  saved_break = nullptr;
  timer_saved = false;
  saved_timer = nullptr;
  last_disk_error = kUnknownDiskError;
}

}  // namespace vx
