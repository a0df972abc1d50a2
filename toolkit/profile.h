// Which program the toolkit runs in, and what differs between the three.
//
// The guard, the editor and the installer share every toolkit routine; the
// few places where their copies behave differently read the profile chosen
// at start-up by toolkit_start(). The colour table and the hooks are filled
// by the program: the toolkit never reaches into a program's own state.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace vx {

// Behaviour that differs between the programs. Fixed per program kind.
struct Profile {
  ProgramKind kind;
  // Delays and the timed wait count the program's own tick handler's
  // counters (guard); otherwise they read the BIOS tick count, and a
  // delay is not cut short by a key.
  bool handler_counts_time;
  // wait_input honours wait_timeout_seconds (guard only).
  bool wait_timeout;
  // beep consults the "Beep on errors" hook (guard only).
  bool beep_setting;
  // Boxes take a separate text attribute (guard); otherwise one attribute
  // serves for fill, frame, texts and items.
  bool two_attributes;
  // draw_box draws the InputArea list of a box (installer).
  bool input_areas;
  // Message boxes: the key of the OK item; whether keys are flushed before
  // an answer is awaited; whether a cancel asks the abort question and a
  // typed y/n is folded to Y/N; whether a box without buttons and without
  // ticks waits for a key (all installer).
  KeyCode ok_key;
  bool flush_before_wait;
  bool cancel_asks_abort;
  bool fold_yes_no;
  bool untimed_box_waits;
  // error_box: the two tones, whether they stay silent while the siren
  // sounds, and whether the disk error line needs last_disk_error >= 0.
  uint16_t error_tone_hz[2];
  uint16_t error_tone_ticks[2];
  bool error_tone_siren_check;
  bool disk_text_needs_code;
  const char* bad_request_text;  // disk error description 5
  // memory_error: its tones (a zero frequency is no tone) and the key
  // that ends it (-1: Enter, Esc, a right click or OK; 13: Enter or OK).
  uint16_t memory_tone_hz[2];
  uint16_t memory_tone_ticks[2];
  KeyCode memory_end_key;
  // Where mouse_detect places the pointer, in driver units (8 a cell).
  uint16_t mouse_start_x, mouse_start_y;
  // video_restore: set the start-up mode again even when it was 03h
  // (guard), and restore the cursor shape before the mode (installer) or
  // after the clear (editor); the guard restores it between the two.
  bool restore_mode_always;
  enum class ShapeOrder : uint8_t { BeforeMode, AfterMode, Last } shape_order;
  bool restore_break_vector;
};

// Attribute variables of the program. The editor and the installer start
// with their built-in values (replaced by their monochrome values when
// video_init finds mode 07h); the guard fills the table from its
// ColorScheme with use_colour_scheme after loading or changing it.
struct Colours {
  uint16_t hot_key;      // foreground 0-15 of `~`-marked characters
  uint16_t flash;        // a chosen hot item flashes in it
  uint16_t title;        // box titles
  uint16_t error_box;    // error boxes (the editor's and installer's error colour)
  uint16_t error_text;
  uint16_t dialog_box;   // dialogs and questions; the colour chart (guard)
  uint16_t dialog_text;
  uint16_t dialog_data;  // the colour chart's value digits (guard)
  uint16_t input;        // input fields, the installer's empty input areas
  uint16_t info;         // the editor's information boxes and charts
  uint16_t background;   // editor: blank cells; installer: screen fill
  uint16_t text;         // editor: typed and drawn characters
  uint16_t bar;          // editor: status line, menu bar
  uint16_t help_line;    // installer: row 24; guard: setup help line
};

// Hooks into state that a program owns. Null means the default.
struct Hooks {
  bool (*beep_on_errors)() = nullptr;    // guard's setting; default on
  bool (*siren_sounding)() = nullptr;    // guard's siren; default silent
  // Installer: asks "Abort Installation?"; returns only after No. Without
  // it a cancel in a message box is ignored.
  void (*ask_abort)() = nullptr;
  // Editor: redraws its status line for the cursor before a field waits.
  void (*edit_status)(CellOffset cursor) = nullptr;
  // Guard: work the main flow does while it waits (the clock's midnight
  // reload); called on every round of a toolkit wait.
  void (*poll)() = nullptr;
};

extern Colours colours;
extern Hooks hooks;

// Chooses the program's profile, loads its built-in colours and clears the
// hooks. Call once, first thing in main (before video_init).
void toolkit_start(ProgramKind kind);
const Profile& profile();
// The built-in colour values of a program, in colour or monochrome.
Colours default_colours(ProgramKind kind, bool monochrome);
// Guard: takes the attributes the toolkit draws with from the 22 entries
// A-V of a ColorScheme (low byte of each word).
void use_colour_scheme(const uint16_t entries[22]);

}  // namespace vx
