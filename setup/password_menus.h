// The passwords menu: its gate (the master password) and the changes of
// the user and the master password.
#pragma once

namespace vx {

void passwords_gate();
void change_user_password();
void change_master_password();

}  // namespace vx
