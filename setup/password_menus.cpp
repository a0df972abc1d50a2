/*
 * Guards the passwords menu with the master password and changes the user or master password in
 * the settings record. Entries are typed into the shared buffers of password_state, compared
 * there, and stored in the record only when both agree. A change marks the settings as changed;
 * nothing here writes them to a file.
 */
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
  if (enter_password(password_state.password_entry, 1) != kKeyEnter) return;
  if (enter_password(password_state.password_confirm, 2) == kKeyEnter) {
    // Only 1 counts as a match, so any other result refuses the change.
    if (compare_password(password_state.password_entry, password_state.password_confirm,
                         kPasswordSize) != 1) {
      access_denied(mismatch);
    } else if (!store_password(field, password_state.password_entry)) {
      access_denied("Error storing password!\rPassword not changed");
    } else {
      settings_state.settings_changed = true;
    }
  }
  // Reached after a change, a mismatch, a storing error or a cancelled second entry, so neither
  // buffer keeps the typed text.
  wipe_entry(password_state.password_entry, kPasswordSize);
  wipe_entry(password_state.password_confirm, kPasswordSize);
}

}  // namespace

void passwords_gate() {
  // Once accepted, the flag stays set here and later visits skip the question.
  if (!password_state.master_password_ok) {
    if (enter_password(password_state.password_entry, 0) == kKeyEnter) {
      const int16_t r = compare_password(password_state.password_entry,
                                         settings_state.record.master_password, kPasswordSize);
      if (r == 1) {
        password_state.master_password_ok = true;
      } else if (r == -1) {
        show_check_failed();
      } else {
        access_denied("*** Access Denied ***");
      }
    }
    wipe_entry(password_state.password_entry, kPasswordSize);
  }
  // Tested again because the block above may just have set the flag.
  if (password_state.master_password_ok) run_menu(passwords_menu, 0);
}

void change_user_password() {
  change_password(settings_state.record.user_password, "Passwords don't match");
}

void change_master_password() {
  change_password(settings_state.record.master_password, "Passwords don't match!");
}

}  // namespace vx
