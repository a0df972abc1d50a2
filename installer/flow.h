// The installer's flow: its screen, its program-wide state, the order of
// the steps, the abort question and the free-space rule.
#pragma once

#include <cstdint>

#include "toolkit/profile.h"
#include "toolkit/types.h"

namespace vx::install {

constexpr int kPathSize = 144;
constexpr int kScratchSize = 512;

struct InstallerState {
  // The drive and directory the installer was started from, with a
  // trailing backslash: the distribution directory. Shown, never edited.
  char source_path[kPathSize] = {};
  // Where the files go; "C:\VIGILOX\" until the Paths step or the
  // old-version search changes it.
  char target_path[kPathSize] = "C:\\VIGILOX\\";
  // The directory the old-version search is in, ending in a backslash.
  char search_directory[kPathSize] = {};
  // Messages are assembled here.
  char scratch[kScratchSize] = {};
};
extern InstallerState installer_state;

// Bytes the target drive must have free at the least; more when the files
// of the file table add up to more (space_needed).
constexpr uint32_t kSpaceNeeded = 226000;

// The colour variables: the toolkit's colour table under the installer's
// names. The profile starts them at their colour or monochrome values.
inline uint16_t& background_colour = profile_state.colours.background;
inline uint16_t& help_colour = profile_state.colours.help_line;
inline uint16_t& dialog_colour = profile_state.colours.dialog_box;
inline uint16_t& error_colour = profile_state.colours.error_box;
inline uint16_t& flash_colour = profile_state.colours.flash;
inline uint16_t& input_colour = profile_state.colours.input;
inline uint16_t& title_colour = profile_state.colours.title;

// The installer's state back to its start value. Called by the installer's
// start-up and by every test that runs installer code.
inline void reset_installer_state() { installer_state = {}; }

// The whole installation, step by step; returns after "Done!".
void install_flow();
// "Abort Installation?": returns only after No; Yes ends the program.
void ask_abort();
// Free bytes of the target drive ('A'-'Z'), or FFFFFFFFh when the drive
// cannot say and the user declines a retry.
uint32_t free_disk_bytes(char drive_letter);
// Bytes the installation needs: kSpaceNeeded, or the sum of the file
// table's sizes when that is more.
uint32_t space_needed();
// Whether `free_bytes` is below space_needed() (an unsigned 32-bit
// comparison, so FFFFFFFFh is always enough).
bool space_too_small(uint32_t free_bytes);

// Replaces the help line on row 24.
void help_line(const char* text);
// Draws the installer's screen: shaded rows 1-23, the title bar and an
// empty help line.
void draw_screen();
// Writes "Esc=Abort", draws the Paths and Copy Files boxes and shows the
// source path.
void draw_boxes();
// A rejection: a short beep, then `text` for 54 ticks in the error colour.
void warn(const char* text);
// A timed note in the dialog colour.
void note(const char* text, uint16_t ticks);
// A Yes/No question; true for Yes.
bool ask_yes(const char* text, uint16_t attribute);

// scratch = the texts in turn, cut to fit; returns scratch. Message boxes
// and progress lines show it as it is, so a `~` of a DOS short name shows
// as itself.
const char* compose(const char* a, const char* b = nullptr, const char* c = nullptr,
                    const char* d = nullptr, const char* e = nullptr);

}  // namespace vx::install
