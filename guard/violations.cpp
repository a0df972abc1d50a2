// Placeholder: replaced by the violation log.
#include "guard/violations.h"

namespace vx {
int16_t violation_save_errors;
SaveError last_violation_error;
void format_stamp(char*, uint16_t) {}
void log_violation() {}
}  // namespace vx
