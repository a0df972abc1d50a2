// The guard's live settings: the in-memory record, the two log headers and
// the start-up state, with the save of the record and its colours.
#pragma once

#include <cstdint>

#include "records/settings_record.h"

namespace vx {

struct SettingsState {
  // The in-memory record: the only live copy, read and changed directly.
  SettingsRecord record = builtin_settings();
  LogHeader message_header = empty_log_header();
  LogHeader violation_header = empty_log_header();

  // The record holds changes not yet in the settings file.
  bool settings_changed = false;
  // Start-up state.
  bool abnormal_end = false;
  // The settings file was read whole but is not plausibly ours (the
  // built-in record is used instead); the setup console reports it once.
  bool settings_damaged = false;
  bool lock_mode = false;
  bool auto_mode = false;
};
extern SettingsState settings_state;

// Puts the record's colours into the toolkit's colour table; call after
// the record is loaded or a colour has changed.
void apply_settings_colours();

// The attribute of colour entry `entry` (A-V in record order).
uint16_t scheme_colour(int entry);

// Writes the record to the settings file; clears settings_changed on
// success. A failure is reported with an error box.
void save_settings();

// The built-in record, empty log headers, nothing changed (start-up state).
void reset_settings_state();

}  // namespace vx
