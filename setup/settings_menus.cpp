// The settings menus (timings and options, printer, colours, passwords),
// the printer code boxes and the parser of a printer code text.

#include "guard/passwords.h"
#include "guard/settings.h"
#include "records/settings_check.h"
#include "setup/menu.h"
#include "setup/password_menus.h"
#include "setup/printer_codes.h"
#include "toolkit/boxes.h"
#include "toolkit/colour_chart.h"
#include "toolkit/input.h"
#include "toolkit/keys.h"
#include "toolkit/line_input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx {

// One buffer serves both the initialize and the reset codes, and a parse overwrites what the last
// one left, so a caller must use the bytes before parsing again. The code boxes below parse into
// it too, just to test the text typed.
PrinterCodeState printer_code_state;

namespace {

// Closes the item tables below; the position -1 marks the end, since no screen cell has that
// offset.
constexpr MenuItem kEnd{-1, "", "", mode_stay, kind_none, nullptr, nullptr, nullptr};

constexpr MenuItem submenu(CellOffset at, const char* text, const char* help,
                           const MenuSpec* menu) {
  return {at, text, help, mode_stay, kind_submenu, menu, nullptr, nullptr};
}
// The mode settles what becomes of the menu once the routine has run. The Exit rows rely on this:
// their routine is no_action, and the closing comes from the mode alone.
constexpr MenuItem handler(CellOffset at, const char* text, const char* help, MenuMode mode,
                           void (*routine)()) {
  return {at, text, help, mode, kind_handler, nullptr, routine, nullptr};
}
// The item keeps a pointer to the spec, not a copy, so the spec must live as long as the table;
// those used here are at namespace scope.
constexpr MenuItem value(CellOffset at, const char* text, const char* help, const ValueSpec* v) {
  return {at, text, help, mode_stay, kind_value, nullptr, nullptr, v};
}
// A value of the settings record in the range the plausibility check of a
// stored record allows as well.
constexpr ValueSpec ranged(ValueType type, uint16_t* field, ValueRange range) {
  return {type, field, range.minimum, range.maximum};
}

// ---- Settings: timings and on/off options (texts 24 cells wide).

const ValueSpec dissolve_value =
    ranged(value_number, &settings_state.record.dissolve_factor, kDissolveFactorRange);
const ValueSpec on_time_value = ranged(value_number, &settings_state.record.on_time, kOnTimeRange);
const ValueSpec off_time_value =
    ranged(value_number, &settings_state.record.off_time, kOffTimeRange);
const ValueSpec siren_value =
    ranged(value_number, &settings_state.record.siren_time, kSirenTimeRange);
const ValueSpec password_log_value =
    ranged(value_on_off, &settings_state.record.password_log, kOnOffRange);
const ValueSpec leave_messages_value =
    ranged(value_on_off, &settings_state.record.leave_messages, kOnOffRange);
const ValueSpec beep_value =
    ranged(value_on_off, &settings_state.record.beep_on_errors, kOnOffRange);

// The tilde stands before a different letter in each row, and a new row must keep that up: Printer
// settings marks its r because Password/LOG has the P, and Screen Off time an f because On time
// has the O. A tilde takes no cell, so the texts stay 24 wide without it.
const MenuItem settings_items[] = {
    submenu(at(9, 30), "  Screen ~Colors         ",
            "Change screen colors for menus, dialogs, screen saver, etc", &colours_menu),
    submenu(at(10, 30), "  P~rinter settings      ", "Set printer settings.", &printer_menu),
    value(at(12, 30), "  ~Dissolve factor       ", "Screen dissolve factor (1-80)",
          &dissolve_value),
    value(at(13, 30), "  Screen ~On time        ",
          "Time the screen will be displayed (1-1800) seconds", &on_time_value),
    value(at(14, 30), "  Screen O~ff time       ",
          "Time the screen will not be displayed (5-1800) seconds", &off_time_value),
    value(at(15, 30), "  ~Siren timer           ", "Time the siren will sound (0-1800) seconds",
          &siren_value),
    value(at(16, 30), "  ~Password/LOG          ", "Password protection on/off",
          &password_log_value),
    value(at(17, 30), "  ~Leave messages        ", "Leave message option on/off",
          &leave_messages_value),
    value(at(18, 30), "  ~Beep on errors        ", "Sound a beep when a error occurs", &beep_value),
    handler(at(19, 30), "  E~xit                  ", "Return to previous menu", mode_close_after,
            no_action),
    kEnd,
};

// ---- Printer settings (texts 23 cells wide).

const ValueSpec port_value =
    ranged(value_number, &settings_state.record.printer_port, kPrinterPortRange);
// Sets the page size of both printouts. With 60 lines, 7 go to the heading and 53 are left, which
// gives 53 violations or 53 / 13 = 4 messages a page; a value too small for that still gives one
// record.
const ValueSpec lines_value =
    ranged(value_number, &settings_state.record.lines_per_page, kLinesPerPageRange);
// A 0 leaves the line feed out of the record lines of a printout. The heading lines carry their
// own fixed CR and LF whatever is set here.
const ValueSpec line_feed_value =
    ranged(value_number, &settings_state.record.line_feed_code, kPrinterByteRange);
const ValueSpec carriage_return_value =
    ranged(value_number, &settings_state.record.carriage_return_code, kPrinterByteRange);
// With 0 here print_form_feed sends nothing, so pages follow each other without a feed.
const ValueSpec form_feed_value =
    ranged(value_number, &settings_state.record.form_feed_code, kPrinterByteRange);

const MenuItem printer_items[] = {
    value(at(8, 27), " ~Printer port     LPT  ", "Printer port LPT1, LPT2 or LPT3", &port_value),
    value(at(9, 27), " Lines per p~age        ", "Number of printable lines per page",
          &lines_value),
    value(at(10, 27), " ~Line feed             ", "Line feed character (normally 10)",
          &line_feed_value),
    value(at(11, 27), " ~Carriage return       ", "Carriage return character (normally 13)",
          &carriage_return_value),
    value(at(12, 27), " ~Form feed             ", "Form feed character (normally 12)",
          &form_feed_value),
    handler(at(14, 27), " Printer ~Initialize    ", "Printer initialize codes", mode_stay,
            edit_init_codes),
    handler(at(15, 27), " Printer ~Reset         ", "Printer reset codes", mode_stay,
            edit_reset_codes),
    handler(at(16, 27), " E~xit                  ", "Return to previous menu", mode_close_after,
            no_action),
    kEnd,
};

// ---- Passwords (texts 23 cells wide).

const ValueSpec case_value =
    ranged(value_on_off, &settings_state.record.case_sensitive, kOnOffRange);

const MenuItem password_items[] = {
    handler(at(14, 29), "  ~User password        ", "Change user password", mode_stay,
            change_user_password),
    handler(at(15, 29), "  ~Master password      ", "Change master password", mode_stay,
            change_master_password),
    value(at(17, 29), "  ~Case sensitive       ",
          "Check for case sensitive passwords; 'A' not the same as 'a'", &case_value),
    handler(at(18, 29), "  E~xit                 ", "Return to previous menu", mode_close_after,
            no_action),
    kEnd,
};

// ---- Colors: the 22 entries of the colour scheme in two columns (20 and
// 25 cells wide), the value being the attribute in decimal.

constexpr ValueSpec colour(int entry) {
  // One index picks both the field and its permitted range, so a menu row cannot be checked
  // against another entry's limits.
  return ranged(value_number, &settings_state.record.colors.entry[entry], colour_range(entry));
}

// Must stay in entry order: colour_items points into this table by number, so swapping two
// elements would make two menu rows change each other's colour.
const ValueSpec colour_values[kColourEntries] = {
    colour(0),  colour(1),  colour(2),  colour(3),  colour(4),  colour(5),
    colour(6),  colour(7),  colour(8),  colour(9),  colour(10), colour(11),
    colour(12), colour(13), colour(14), colour(15), colour(16), colour(17),
    colour(18), colour(19), colour(20), colour(21),
};

// Rows A to K are entries 0-10 and rows L to V entries 11-21. The left column covers cells 17-36
// and the right one 39-63, which together with the gap fills the 47 columns of the box. Exit takes
// X, outside the run of letters, and closes all the menus rather than this one.
const MenuItem colour_items[] = {
    value(at(6, 17), " ~A Menu box         ", "Menu box & background", &colour_values[0]),
    value(at(7, 17), " ~B Menu text        ", "Menu choices text", &colour_values[1]),
    value(at(8, 17), " ~C Menu bar         ", "Selections bar", &colour_values[2]),
    value(at(9, 17), " ~D Dialog box       ", "Dialog box & background", &colour_values[3]),
    value(at(10, 17), " ~E Dialog text      ", "Dialog normal text", &colour_values[4]),
    value(at(11, 17), " ~F Dialog data      ", "Dialog data (info placed in box)",
          &colour_values[5]),
    value(at(12, 17), " ~G Error box        ", "Error box & background", &colour_values[6]),
    value(at(13, 17), " ~H Error text       ", "Error text", &colour_values[7]),
    value(at(14, 17), " ~I Status box       ", "Status box & background", &colour_values[8]),
    value(at(15, 17), " ~J Status text      ", "Status normal text", &colour_values[9]),
    value(at(16, 17), " ~K Status data      ", "Status data (info placed in box)",
          &colour_values[10]),
    value(at(6, 39), " ~L View box              ", "View box & background", &colour_values[11]),
    value(at(7, 39), " ~M View text             ", "View normal text", &colour_values[12]),
    value(at(8, 39), " ~N View data             ", "View data (info placed in box)",
          &colour_values[13]),
    value(at(9, 39), " ~O Main background       ", "Setup main background", &colour_values[14]),
    value(at(10, 39), " ~P Hot key (0-15)        ", "Hot key character in selections",
          &colour_values[15]),
    value(at(11, 39), " ~Q Input                 ", "Data input color", &colour_values[16]),
    value(at(12, 39), " ~R Title                 ", "Title color on top of some dialogs",
          &colour_values[17]),
    value(at(13, 39), " ~S Setup helpline        ", "Bottom help line in setup",
          &colour_values[18]),
    value(at(14, 39), " ~T Display Helpline      ", "Botton help line in run", &colour_values[19]),
    value(at(15, 39), " ~U Screen saver box      ", "Screen saver box & text", &colour_values[20]),
    value(at(16, 39), " ~V Saver date/time       ", "Screen saver date and time color",
          &colour_values[21]),
    handler(at(18, 39), " ~X E~xit                  ", "Return to main menu", mode_close_all,
            no_action),
    kEnd,
};

// Shares row 18 with Exit: its 18 visible cells cover columns 18-35 and end before Exit starts at
// 39.
const ActionItem colour_actions[] = {
    {at(18, 18), "~< F5=Color Chart ~>", kKeyF5, colour_chart},
    {-1, "", 0, nullptr},
};

// ---- Printer code texts.

constexpr int kCodesLength = kCodesSize - 1;  // 60 characters; the NUL is never written
constexpr CellOffset kCodesField = at(19, 10);  // 1530

// Edits a copy in the message box's text buffer and writes it back to the settings record once the
// parser accepts it. Esc or a refused text therefore leaves the stored codes as they were.
void edit_codes(const BoxSpec& box, char* codes) {
  const uint16_t* c = settings_state.record.colors.entry;
  write_text("Enter decimal printer codes (0-255). Spaces between codes. Esc=Cancel", kBottomLine,
             pc::kColumns, 1, c[colour_setup_help] & 0xFF);
  SavedRegion region;
  open_box(region, box, c[colour_dialog_box] & 0xFF, c[colour_dialog_text] & 0xFF);
  // Copies by count, not up to a NUL, because a stored field that is full has no NUL within its 60
  // characters. The terminator is added to the copy afterwards.
  for (int i = 0; i < kCodesLength; ++i) message_box_state.text_buffer[i] = codes[i];
  message_box_state.text_buffer[kCodesLength] = '\0';
  for (;;) {
    if (input_field(message_box_state.text_buffer, kCodesField, kCodesLength, 1, c[colour_input] & 0xFF) != kKeyEnter)
      break;
    // A result of 0 passes as well: a blank text is a valid empty list, and storing it makes a
    // printout send no codes at that point.
    if (parse_printer_codes(message_box_state.text_buffer) != -1) {
      // Again exactly 60 characters, so nothing is written past the part of the field that holds
      // text.
      for (int i = 0; i < kCodesLength; ++i) codes[i] = message_box_state.text_buffer[i];
      settings_state.settings_changed = true;
      break;
    }
    // After the message the loop goes back to the input field; the way out is an accepted text or
    // a key other than Enter.
    beep(600, 2);
    message_box("Printer Codes are invalid!", kBoxTimed, 54, c[colour_error_box] & 0xFF,
                c[colour_error_text] & 0xFF);
  }
  restore_region(region);
}

// Both characters are skipped between codes and both end a code when its length is measured.
bool is_separator(char c) { return c == ' ' || c == ','; }

}  // namespace

const MenuSpec settings_menu{MenuKind::box, at(9, 30),      11,      24,
                             nullptr,       settings_items, nullptr, &console_menu_look};  // 750
const MenuSpec printer_menu{MenuKind::box, at(8, 27),     9,       23,
                            nullptr,       printer_items, nullptr, &console_menu_look};  // 667
const MenuSpec passwords_menu{MenuKind::box, at(14, 29),     5,       23,
                              nullptr,       password_items, nullptr, &console_menu_look};  // 1149
// The height must cover the items: rows 5 to 18 make 14, with Exit and the colour chart button on
// the last one.
const MenuSpec colours_menu{MenuKind::box,  at(5, 17),         14, 47, " Colors ", colour_items,
                            colour_actions, &console_menu_look};  // 417

// The box starts at the input field's own cell and is 60 wide, the length of a full code text.
const BoxSpec init_codes_box{kCodesField, 1,       60,     "Printer Initialize Codes",
                             nullptr,     nullptr, nullptr};
const BoxSpec reset_codes_box{kCodesField, 1, 60, "Printer Reset Codes", nullptr, nullptr, nullptr};

void edit_init_codes() { edit_codes(init_codes_box, settings_state.record.printer_init_codes); }
void edit_reset_codes() { edit_codes(reset_codes_box, settings_state.record.printer_reset_codes); }

// Fills the shared buffer as it goes. "27 64 ,13" leaves 27, 64, 13 and a closing 0 and returns 3;
// an empty text returns 0. After -1 the buffer may hold the codes read before the bad one, so its
// content counts only when the result is not negative.
int16_t parse_printer_codes(const char* source) {
  if (!source) return -1;
  // Only the 60 characters of a code field count, whether or not the
  // field holds its NUL.
  char text[kCodesLength + 1];
  int length = 0;
  // The length is tested before the character is read, so a full field without a NUL is not read
  // past its end.
  while (length < kCodesLength && source[length] != '\0') {
    text[length] = source[length];
    ++length;
  }
  text[length] = '\0';
  int i = 0;
  int16_t n = 0;
  for (;;) {
    while (is_separator(text[i])) ++i;
    if (text[i] == '\0') break;
    // A code is its digits up to the next blank or the end; a code that
    // parse_number cannot read whole (a seventh character) is refused.
    const int16_t v = parse_number(text + i);
    // Stopping at 30 codes keeps the closing 0 at index 30 or lower, inside the 32 bytes.
    if (v < 0 || v > 255 || n == kMaxPrinterCodes) return -1;
    int end = i;
    while (text[end] != '\0' && !is_separator(text[end])) ++end;
    // Leading zeros count towards the six characters, so 0000027 is refused although 27 is in
    // range.
    if (end - i > 6) return -1;
    printer_code_state.printer_code_bytes[n++] = static_cast<uint8_t>(v);
    i = end;
  }
  // 0 is itself a valid code, so this end mark cannot tell the length; send_codes goes by the
  // returned count instead.
  printer_code_state.printer_code_bytes[n] = 0;
  return n;
}

void reset_printer_code_state() { printer_code_state = {}; }

}  // namespace vx
