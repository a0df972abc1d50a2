// Placeholder: replaced by the password dialog and comparison.
#include "guard/passwords.h"

namespace vx {
uint8_t password_entry[kPasswordSize];
uint8_t password_confirm[kPasswordSize];
int16_t user_password_ok, master_password_ok;
const BoxSpec password_dialog{826, 2, 27, nullptr, nullptr, nullptr, nullptr};
int16_t enter_password(uint8_t*, int16_t) { return -1; }
int16_t compare_password(const uint8_t*, const uint8_t*, int16_t) { return 0; }
bool store_password(uint8_t*, const uint8_t*) { return false; }
void wipe_entry(void*, int) {}
void passwords_gate() {}
void change_user_password() {}
void change_master_password() {}
}  // namespace vx
