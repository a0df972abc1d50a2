/*
 * Runs the installation from the first question to the closing message, with the screen, question
 * and free-space helpers it relies on. install_flow settles the target path first, because the
 * space check, the deletion and the copying all work on that path. When a step reports -1, the
 * flow decides whether to ask about aborting, end the program or go on. Composed messages share
 * the one scratch buffer in installer_state, so each must be used before the next is composed.
 */
#include "installer/flow.h"

#include <cstring>
#include <initializer_list>

#include "installer/autoexec.h"
#include "installer/copying.h"
#include "installer/file_table.h"
#include "installer/old_versions.h"
#include "installer/paths.h"
#include "installer/settings_file.h"
#include "pc/pc.h"
#include "toolkit/boxes.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx::install {

InstallerState installer_state;

namespace {

constexpr const char* kTitle = "Vigilox 2.0 Install";

constexpr CellOffset kSourceField = at(7, 10);  // 570
constexpr int kPathWidth = 60;

const StaticText kPathsTexts[] = {{at(6, 10), "Source Drive/Path: "},  // 490
                                  {at(8, 10), "Target Drive/Path: "},  // 650
                                  {-1, nullptr}};
const InputArea kPathsFields[] = {{kSourceField, kPathWidth},
                                   {at(9, 10), kPathWidth},  // 730
                                   {-1, 0}};
const BoxSpec kPathsBox{at(6, 8), 4, 64, " Paths ", kPathsTexts, nullptr, kPathsFields};  // 488
const BoxSpec kCopyBox{at(14, 2), 7, 76, " Copy Files ", nullptr, nullptr, nullptr};     // 1122

const StaticText kAbortTexts[] = {{at(12, 30), "Abort Installation?"}, {-1, nullptr}};  // 990
const HotItem kAbortItems[] = {{at(13, 32), "~< ~Yes ~>", kYes},  // 1072
                               {at(13, 41), "~< ~No ~>", kNo},    // 1081
                               {-1, nullptr, kNoKey}};
const BoxSpec kAbortBox{at(12, 28), 2, 23, nullptr, kAbortTexts, kAbortItems, nullptr};  // 988
constexpr CellOffset kAbortHint = at(23, 1);  // 1841: "Esc=Abort"

// scratch = the parts in turn, cut where the next character does not fit.
const char* assemble(std::initializer_list<const char*> parts) {
  char* scratch = installer_state.scratch;
  // A part must not point into scratch itself, because this line empties the buffer before the
  // parts are read.
  scratch[0] = '\0';
  for (const char* part : parts) {
    if (part) append_text(scratch, part, kScratchSize);
  }
  return scratch;
}

// `value` with a comma between each group of three digits ("226,000").
void grouped_number(uint32_t value, char* out) {
  // A 32-bit value has at most ten digits; with three commas and the NUL, `out` needs 14 bytes.
  // The loop body runs before its test, so 0 gives "0".
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int at = 0;
  for (int i = count - 1; i >= 0; --i) {
    out[at++] = digits[i];
    // `i` is the number of digits still to come. For 226000 it is 3 once "226" is out, so the
    // comma goes there; the test for 0 keeps one from the end.
    if (i > 0 && i % 3 == 0) out[at++] = ',';
  }
  out[at] = '\0';
}

}  // namespace

const char* compose(const char* a, const char* b, const char* c, const char* d, const char* e) {
  return assemble({a, b, c, d, e});
}

void help_line(const char* text) { write_text(text, kBottomLine, pc::kColumns, 1, help_colour); }

void draw_screen() {
  const uint8_t shade = static_cast<uint8_t>(background_colour);
  for (int cell = at(1, 0); cell < kBottomLine; ++cell) put_cell(cell, 0xB1, shade);
  write_text("", 0, pc::kColumns, 1, title_colour);
  write_text(kTitle, static_cast<CellOffset>(pc::kColumns / 2 - text_length(kTitle) / 2), 0, 1,
             title_colour);
  help_line("");
}

void draw_boxes() {
  write_text("Esc=Abort", kAbortHint, 0, 1, background_colour);
  draw_box(kPathsBox, dialog_colour);
  draw_box(kCopyBox, dialog_colour);
  write_field_text(installer_state.source_path, kPathSize, false, kSourceField, kPathWidth, 1,
                   dialog_colour);
}

void warn(const char* text) {
  beep(600, 2);
  message_box(text, kBoxTimed, 54, error_colour);
}

void note(const char* text, uint16_t ticks) { message_box(text, kBoxTimed, ticks, dialog_colour); }

bool ask_yes(const char* text, uint16_t attribute) {
  return message_box(text, kBoxYesNo, 0, attribute) == kYes;
}

void ask_abort() {
  SavedRegion region;
  open_box(region, kAbortBox, error_colour);
  flush_keys();
  for (;;) {
    KeyCode key = wait_input();
    // A click and the letters y and n are turned into the keys of the two items, so one comparison
    // serves them all; another key goes round the loop again.
    if (key == kClick) key = item_at_mouse(kAbortItems);
    if (key == 'y') key = kYes;
    if (key == 'n') key = kNo;
    flash_item(kAbortItems, key, error_colour);
    if (key == kYes) {
      restore_region(region);
      pc::dos_exit(0);
    }
    if (key == kNo) break;
  }
  restore_region(region);
}

uint32_t free_disk_bytes(char drive_letter) {
  for (;;) {
    uint16_t free_clusters = 0, bytes_per_sector = 0, total_clusters = 0;
    // DOS counts drives from 1 here ('A' - 64 = 1), as 0 would mean the current drive.
    const uint16_t per_cluster = pc::dos_get_free_space(
        static_cast<uint8_t>(drive_letter - 64), &free_clusters, &bytes_per_sector, &total_clusters);
    if (per_cluster != 0xFFFF) {
      // The cast makes the product 32 bits wide: 4 sectors of 512 bytes and 1000 free clusters
      // give 2,048,000.
      return static_cast<uint32_t>(per_cluster) * bytes_per_sector * free_clusters;
    }
    if (!ask_yes("Error reading disk drive!\rRetry?", error_colour)) return 0xFFFFFFFFu;
  }
}

uint32_t space_needed() {
  uint64_t total = 0;
  for (int i = 0; file_table[i].expected_size != kTableEnd; ++i) total += file_table[i].expected_size;
  // The sum is kept in 64 bits so that it does not wrap before this cap, which holds the need
  // below FFFFFFFFh, the answer for an unknown free space. A table of 150,000 bytes still needs
  // kSpaceNeeded; one of 300,000 needs 300,000.
  if (total > 0xFFFFFFFEu) total = 0xFFFFFFFEu;
  return total > kSpaceNeeded ? static_cast<uint32_t>(total) : kSpaceNeeded;
}

bool space_too_small(uint32_t free_bytes) { return free_bytes < space_needed(); }

void install_flow() {
  screen_state.insert_mode = false;
  hide_cursor();
  draw_screen();
  const KeyCode start = message_box(
      "Vigilox v2.0 Installation Program\r\rDo you wish to install Vigilox now?", kBoxYesNo, 0,
      dialog_colour, -1, kCentre);
  if (start == kNo) pc::dos_exit(0);

  draw_boxes();

  // Esc in the target field asks about aborting; after No the whole Paths step starts again, with
  // its search offer.
  help_line("Enter complete target path. exp. C:\\VIGILOX\\");
  while (enter_paths() == -1) ask_abort();

  help_line("Checking target disk size");
  if (space_too_small(free_disk_bytes(installer_state.target_path[0]))) {
    beep(600, 2);
    char needed[16];
    grouped_number(space_needed(), needed);
    message_box(compose("Not enough free disk space on\rtarget disk to install Vigilox!\rNeed ", needed,
                        " bytes free."),
                kBoxOk, 0, error_colour);
    pc::dos_exit(0);
  }

  help_line("Delete old Vigilox files from target");
  // The result is not looked at: keeping the old files does not stop the installation.
  delete_old_files();

  help_line("Copying Vigilox Files");
  if (copy_files() == -1) pc::dos_exit(0);

  help_line("Personalize your copy of Vigilox");
  // After No the flow goes on to AUTOEXEC.BAT; the settings file is not tried a second time.
  if (write_settings_file() == -1) ask_abort();

  help_line("Change AUTOEXEC.BAT file");
  update_autoexec();

  help_line("Done!");
  message_box("Vigilox installation completed!", kBoxOk, 0, dialog_colour);
}

}  // namespace vx::install
