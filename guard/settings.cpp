/*
 * Holds the guard's one settings record and passes it on: its colours to the toolkit's table and
 * the record itself to the settings file. The toolkit gets copies, so a changed entry stays
 * without effect there until apply_settings_colours runs again.
 */
#include "guard/settings.h"

#include "toolkit/message.h"
#include "toolkit/profile.h"

namespace vx {

SettingsState settings_state;

void apply_settings_colours() {
  // The toolkit draws with the scheme's box/text pairs: entries A-V by
  // their letters (low byte of each word).
  auto at = [](char letter) -> uint16_t {
    return settings_state.record.colors.entry[letter - 'A'] & 0xFF;
  };
  profile_state.colours.background = at('O');
  profile_state.colours.flash = at('C');
  profile_state.colours.dialog_box = at('D');
  profile_state.colours.dialog_text = at('E');
  profile_state.colours.dialog_data = at('F');
  profile_state.colours.error_box = at('G');
  profile_state.colours.error_text = at('H');
  profile_state.colours.hot_key = at('P');
  profile_state.colours.input = at('Q');
  profile_state.colours.title = at('R');
  profile_state.colours.help_line = at('S');
  // Entry D also colours dialog_box and C also colours flash, so changing either entry alters two
  // places.
  profile_state.colours.info = at('D');
  profile_state.colours.bar = at('C');
}

uint16_t scheme_colour(int entry) {
  return static_cast<uint16_t>(settings_state.record.colors.entry[entry] & 0xFF);
}

void save_settings() {
  if (write_header(settings_file, &settings_state.record) == -1) {
    error_box("Error saving settings!\rSettings file not changed");
    // settings_changed stays set here, so the changes still count as unsaved.
    return;
  }
  settings_state.settings_changed = false;
}

void reset_settings_state() { settings_state = {}; }

}  // namespace vx
