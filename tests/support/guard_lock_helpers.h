// Small helpers of the run-mode and setup-gate scenarios: data files with
// chosen settings, what run mode shows, and the script of a password entry.
#pragma once

#include <cstring>
#include <functional>
#include <string>

#include "guard/run_mode.h"
#include "guard/settings.h"
#include "support/guard_fixture.h"
#include "support/screen_text.h"
#include "pc/keymap.h"

namespace vxtest {

// The built-in record, changed by `change`, stored as `name` (.001 or .002).
inline void write_settings(const GuardPc& g, const std::string& name,
                           const std::function<void(vx::SettingsRecord&)>& change = {}) {
  vx::SettingsRecord r = vx::builtin_settings();
  if (change) change(r);
  g.write_plain(name, &r, sizeof r);
}

inline void set_owner(vx::SettingsRecord& r, const char* name) {
  std::memset(r.owner_name, ' ', sizeof r.owner_name);
  std::memcpy(r.owner_name, name, std::strlen(name));
  r.owner_name_end = 0;
}

// A log header claiming `count` records.
inline void write_log_header(const GuardPc& g, const std::string& name, uint16_t count) {
  vx::LogHeader h{};
  std::memcpy(h.id_text, vx::builtin_id_text(), sizeof h.id_text);
  h.record_count = count;
  g.write_plain(name, &h, sizeof h);
}

// Row 24 as run mode builds it.
inline bool help_line_shown(const pc::HeadlessHost& host) {
  const std::string row = host.row_text(24);
  return row.substr(1, 8) == "Esc=Exit" && row.substr(64, 13) == "\xB3 Vigilox 2.0";
}

// Whether the screen holds display_screen, apart from the two live fields.
inline bool display_screen_shown(const pc::HeadlessHost& host) {
  const vx::ScreenHeader& h = vx::run_mode_state.display_screen.header;
  auto in_field = [](int at, int pos) { return pos >= 0 && at >= pos && at < pos + 8; };
  for (int at = 0; at < 2000; ++at) {
    if (in_field(at, h.time_pos) || in_field(at, h.date_pos)) continue;
    if (host.cell(at) != vx::run_mode_state.display_screen.cells[at]) return false;
  }
  return true;
}

// Esc in run mode (or nothing at the gate), then a password and Enter.
inline void give_password(pc::HeadlessHost& host, const std::string& password, bool esc_first = true) {
  if (esc_first) host.key(pc::keys::kEsc).wait_ticks(2);
  host.type(password + "\r");
}

}  // namespace vxtest
