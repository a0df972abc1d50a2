// What differs between the three programs' copies of the toolkit.
//
// The guard, the editor and the installer share every toolkit routine; the
// places where their copies behave differently read a named flag of the
// profile the program hands to toolkit_start(). The values of each program
// live with the program (programs/*/profile.cpp); the colour table and the
// hooks are filled by the program: the toolkit never reaches into a
// program's own state.
#pragma once

#include <cstdint>

#include "toolkit/keys.h"
#include "toolkit/types.h"

namespace vx {

// Attribute variables of the program. A program starts with the built-in
// values of its profile (replaced by the profile's monochrome values when
// video_init finds mode 07h, where it has them); the guard fills the table
// from its settings record after loading or changing it.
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

// The monochrome colours of the editor and the installer (mode 07h).
inline constexpr Colours kMonochromeColours{
    .hot_key = 0x0F, .flash = 0x0F, .title = 0x70, .error_box = 0x4F, .error_text = 0x4F,
    .dialog_box = 0x70, .dialog_text = 0x70, .dialog_data = 0x70, .input = 0x0F,
    .info = 0x70, .background = 0x07, .text = 0x07, .bar = 0x07, .help_line = 0x07};

// Behaviour that differs between the programs. Fixed per program. Each
// member's default is what most of the three programs do (where all three
// differ, the memory tones and the shape order, it is the editor's), so a
// program's profile states only where it departs from it.
struct Profile {
  // Delays and the timed wait count the program's own tick handler's
  // counters (guard); otherwise they read the BIOS tick count, and a
  // delay is not cut short by a key.
  bool handler_counts_time = false;
  // wait_input honours wait_timeout_seconds (guard only).
  bool wait_timeout = false;
  // beep consults the "Beep on errors" hook (guard only).
  bool beep_setting = false;
  // Boxes take a separate text attribute (guard); otherwise one attribute
  // serves for fill, frame, texts and items.
  bool two_attributes = false;
  // draw_box draws the InputArea list of a box (installer).
  bool input_areas = false;
  // Message boxes: the key of the OK item; whether keys are flushed before
  // an answer is awaited; whether a cancel asks the abort question and a
  // typed y/n is folded to Y/N; whether a box without buttons and without
  // ticks waits for a key (all installer).
  KeyCode ok_key = kCancel;
  bool flush_before_wait = false;
  bool cancel_asks_abort = false;
  bool fold_yes_no = false;
  bool untimed_box_waits = false;
  // error_box: the two tones, whether they stay silent while the siren
  // sounds, and whether the disk error line needs last_disk_error >= 0.
  uint16_t error_tone_hz[2] = {1000, 400};
  uint16_t error_tone_ticks[2] = {2, 2};
  bool error_tone_siren_check = false;
  bool disk_text_needs_code = false;
  const char* bad_request_text = "Bad request struct length";  // disk error description 5
  // memory_error: its tones (a zero frequency is no tone) and the key
  // that ends it (kCancel: Enter, Esc, a right click or OK; kKeyEnter:
  // Enter or OK).
  uint16_t memory_tone_hz[2] = {1000, 400};
  uint16_t memory_tone_ticks[2] = {2, 2};
  KeyCode memory_end_key = kCancel;
  // Where mouse_detect places the pointer, in driver units (8 a cell).
  uint16_t mouse_start_x = 0, mouse_start_y = 192;
  // video_restore: set the start-up mode again even when it was 03h
  // (guard), and restore the cursor shape before the mode (installer) or
  // after the clear (editor); the guard restores it between the two.
  bool restore_mode_always = false;
  enum class ShapeOrder : uint8_t { before_mode, after_mode, last } shape_order = ShapeOrder::last;
  bool restore_break_vector = true;
  // Line input as a field of a form (editor): the cursor stays shown, the
  // text is always drawn, no time-out, Tab/Up/Down leave the field with
  // their key, a click on the field accepts it and any other click cancels,
  // and the first key below 1000 clears an untouched field. Otherwise a
  // field times out after 20 s, a click cancels, an untouched field is
  // cleared by a character from 34 on and Enter accepts it even empty once
  // it was touched.
  bool form_fields = false;
  // The colour chart draws box, texts and digits in the information colour
  // alone (editor); otherwise in the dialog colours.
  bool chart_in_info_colour = false;
  // The built-in colours, and those video_init substitutes in monochrome
  // mode 07h (null: the program substitutes its own later).
  Colours colours{};
  const Colours* monochrome = nullptr;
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

// The program's profile (null until toolkit_start: every flag off, every
// tone, key, position and text zero), its colour table and its hooks.
struct ProfileState {
  const Profile* program = nullptr;
  Colours colours{};
  Hooks hooks{};
};
extern ProfileState profile_state;

// Puts every toolkit module back to its start state, takes the program's
// profile, loads its built-in colours and clears the hooks. Call once,
// first thing in main (before video_init); the profile must outlive the
// program.
void toolkit_start(const Profile& program);
// Every toolkit module back to its start state, with no program's profile.
void toolkit_reset();
const Profile& profile();

}  // namespace vx
