#include "setup/password_menus.h"

#include "guard/passwords.h"
#include "guard/settings.h"
#include "records/password_field.h"
#include "setup/menu.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"

namespace vx {

namespace {

void access_denied(const char* text) {
  beep(600, 2);
  message_box(text, kBoxTimed, 54, profile_state.colours.error_box, profile_state.colours.error_text);
}

// Both entries of a change, then the new password into `field`.
void change_password(uint8_t field[kPasswordSize], const char* mismatch) {
  if (enter_password(password_entry, 1) != 13) return;
  if (enter_password(password_confirm, 2) == 13) {
    if (compare_password(password_entry, password_confirm, kPasswordSize) != 1) {
      access_denied(mismatch);
    } else if (!store_password(field, password_entry)) {
      access_denied("Error storing password!\rPassword not changed");
    } else {
      settings_changed = 1;
    }
  }
  wipe_entry(password_entry, kPasswordSize);
  wipe_entry(password_confirm, kPasswordSize);
}

}  // namespace

void passwords_gate() {
  if (master_password_ok != 1) {
    if (enter_password(password_entry, 0) == 13) {
      const int16_t r = compare_password(password_entry, settings.master_password, kPasswordSize);
      if (r == 1) {
        master_password_ok = 1;
      } else if (r == -1) {
        show_check_failed();
      } else {
        access_denied("*** Access Denied ***");
      }
    }
    wipe_entry(password_entry, kPasswordSize);
  }
  if (master_password_ok == 1) run_menu(passwords_menu, 0);
}

void change_user_password() { change_password(settings.user_password, "Passwords don't match"); }

void change_master_password() {
  change_password(settings.master_password, "Passwords don't match!");
}

}  // namespace vx
