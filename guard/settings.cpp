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
  colours.background = at('O');
  colours.flash = at('C');
  colours.dialog_box = at('D');
  colours.dialog_text = at('E');
  colours.dialog_data = at('F');
  colours.error_box = at('G');
  colours.error_text = at('H');
  colours.hot_key = at('P');
  colours.input = at('Q');
  colours.title = at('R');
  colours.help_line = at('S');
  colours.info = at('D');
  colours.bar = at('C');
}

uint16_t scheme_colour(int entry) {
  return static_cast<uint16_t>(settings_state.record.colors.entry[entry] & 0xFF);
}

void save_settings() {
  if (write_header(settings_file, &settings_state.record) == -1) {
    error_box("Error saving settings!\rSettings file not changed");
    return;
  }
  settings_state.settings_changed = false;
}

void reset_settings_state() { settings_state = {}; }

}  // namespace vx
