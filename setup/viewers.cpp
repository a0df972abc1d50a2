// The message and violation viewers, their Delete / Print / Exit menus and
// the deletion of a whole log.
//
// Both viewers are one routine: a page is one message or twelve violations,
// and what differs (box texts, messages, how a page is drawn) is the
// viewer's profile.
#include "setup/viewers.h"

#include <algorithm>
#include <cstring>

#include "guard/messages.h"
#include "guard/settings.h"
#include "guard/violations.h"
#include "pc/pc.h"
#include "setup/menu.h"
#include "setup/printing.h"
#include "toolkit/boxes.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx {
namespace {

// Shows a log on disk one page at a time and offers to print or delete it. An entry function hands
// run_viewer a constant profile; run_viewer refreshes the log's header from disk, turns keys and
// clicks into a new first record, reads that page into a static buffer and lets the profile's draw
// function paint it. Esc leads from the pages to the menu, whose result decides whether the viewer
// goes on or closes. The record counts live in settings_state, so a deletion here must reset them
// along with removing the file.
constexpr int kStampChars = 23;
// Fills rows 6 to 17, the space between the rules on rows 5 and 18 of the view box. A larger page
// would run over the lower rule and the buttons.
constexpr int kViolationsPerPage = 12;
constexpr CellOffset kViewOrigin = at(4, 12);   // 332
constexpr CellOffset kRecordArea = at(6, 14);   // 494
constexpr CellOffset kMessageText = at(8, 14);  // 654
// An offset of 25 from the start of a row in the record area: 23 stamp characters, then the two
// blanks that draw_violations writes.
constexpr CellOffset kPasswordAt = 39 - 14;     // column 39 of a row
constexpr int kViolationRowWidth = 51;
constexpr CellOffset kCountOrigin = at(21, 27);  // 1707
// Column 27 plus the 13 characters before the first "250" in the count texts, so the real count
// overwrites that number. Both texts must keep their label at 13 characters.
constexpr CellOffset kCountAt = at(21, 40);      // 1720
constexpr CellOffset kHelpLine = at(24, 0);
constexpr CellOffset kMenuOrigin = at(18, 54);  // 1494
// The index of Print in both item tables below. run_viewer compares the menu's result with it, so
// reordering the entries means changing this too.
constexpr int16_t kPrintEntry = 1;  // of the viewers' menus

constexpr auto kRule = rule_line<54>();

const char kHelp[] = "PageUp=Prev  PageDn=Next  Home=First  End=Last  Esc=Menu";

// A button carries the code of the key it stands for, so run_viewer can turn a click into that key
// and treat mouse and keyboard alike. Both view boxes, the mouse test and the flash share this
// table.
const HotItem view_buttons[] = {
    {at(19, 14), "~< PageUp ~>", kKeyPgUp},  {at(19, 25), "~< PageDn ~>", kKeyPgDn},
    {at(19, 36), "~< Home ~>", kKeyHome},    {at(19, 45), "~< End ~>", kKeyEnd},
    {at(19, 53), "~< Esc=Menu ~>", kCancel}, {-1, nullptr, 0},
};

const StaticText message_view_texts[] = {{kViewOrigin, "  No.    Date      Time"},
                                         {at(5, 12), kRule.text},
                                         {at(18, 12), kRule.text},
                                         {-1, nullptr}};
const StaticText violation_view_texts[] = {
    {kViewOrigin, "  No.    Date      Time        Password Entered"},
    {at(5, 12), kRule.text},
    {at(18, 12), kRule.text},
    {-1, nullptr}};
const BoxSpec message_view_box{kViewOrigin,        16,           54,     " View Messages ",
                               message_view_texts, view_buttons, nullptr};
const BoxSpec violation_view_box{kViewOrigin,          16,           54,     " View Violations ",
                                 violation_view_texts, view_buttons, nullptr};

const StaticText message_count_texts[] = {{kCountOrigin, " Messages  : 250  Max: 250 "},
                                          {-1, nullptr}};
const StaticText violation_count_texts[] = {{kCountOrigin, " Violations: 250  Max: 250 "},
                                            {-1, nullptr}};
const BoxSpec message_count_box{kCountOrigin,        1,       27,     nullptr,
                                message_count_texts, nullptr, nullptr};
const BoxSpec violation_count_box{kCountOrigin,          1,       27,     nullptr,
                                  violation_count_texts, nullptr, nullptr};

// Delete and Exit close the menu and with it the viewer, while Print stays in the menu. The delete
// handler returns nothing, so the menu is not told whether the user confirmed.
const MenuItem message_menu_items[] = {
    {kMenuOrigin, "  ~Delete  ", "Delete all messages in the file", mode_close_after, kind_handler,
     nullptr, delete_all_messages, nullptr},
    {at(19, 54), "  ~Print   ", "Print all messages in the file", mode_stay, kind_handler, nullptr,
     print_messages, nullptr},
    {at(20, 54), "  E~xit    ", "Return to previous menu", mode_close_after, kind_handler, nullptr,
     no_action, nullptr},
    {-1, "", "", mode_stay, kind_none, nullptr, nullptr, nullptr},
};
const MenuItem violation_menu_items[] = {
    {kMenuOrigin, "  ~Delete  ", "Delete all violations in the file", mode_close_after,
     kind_handler, nullptr, delete_all_violations, nullptr},
    {at(19, 54), "  ~Print   ", "Print all violations in the file", mode_stay, kind_handler,
     nullptr, print_violations, nullptr},
    {at(20, 54), "  E~xit    ", "Return to previous menu", mode_close_after, kind_handler, nullptr,
     no_action, nullptr},
    {-1, "", "", mode_stay, kind_none, nullptr, nullptr, nullptr},
};

// The record buffers: one message, one page of violations.
struct ViewerState {
  MessageRecord message_record{};
  ViolationRecord violation_records[kViolationsPerPage]{};
};
ViewerState viewer_state;

// The stored characters of a record field, `~` included (no hot-key marks).
void write_stored(const char* text, int length, CellOffset at) {
  write_field_text(text, length, false, at, static_cast<uint16_t>(length), 1,
                   scheme_colour(colour_view_data));
}

// `valid`: the records of the page that the last read brought.
void draw_message(uint16_t, int valid) {
  // Without a record, as in an empty log, the buffer is zeroed first so that the text of an
  // earlier message does not stay on the screen.
  if (valid < 1) std::memset(&viewer_state.message_record, 0, sizeof viewer_state.message_record);
  write_stored(viewer_state.message_record.stamp, kStampChars, kRecordArea);
  show_message_text(viewer_state.message_record.message_text, kMessageText,
                    scheme_colour(colour_view_data));
}

// Paints all twelve rows, whatever the count, so that rows left from a fuller page are blanked.
// With 5 records, rows 0 to 4 are written and 5 to 11 cleared. A row must lie within both the
// header's count and the records actually read.
void draw_violations(uint16_t count, int valid) {
  const int n = std::min<int>(count, kViolationsPerPage);
  for (int i = 0; i < kViolationsPerPage; ++i) {
    const CellOffset at = static_cast<CellOffset>(kRecordArea + i * pc::kColumns);
    if (i >= n || i >= valid) {
      write_text("", at, kViolationRowWidth, 1, scheme_colour(colour_view_data));
      continue;
    }
    write_stored(viewer_state.violation_records[i].stamp, kStampChars, at);
    write_text("", static_cast<CellOffset>(at + kStampChars), 2, 1, scheme_colour(colour_view_data));
    write_stored(viewer_state.violation_records[i].password_tried, kPasswordSize,
                 static_cast<CellOffset>(at + kPasswordAt));
  }
}

// What run_viewer needs to know about one log. The header is a reference into settings_state, so
// even through a const Viewer load_header updates the shared counts.
struct Viewer {
  const FileSpec& log;
  LogHeader& header;
  const BoxSpec& view_box;
  const BoxSpec& count_box;
  const MenuSpec& menu;
  int16_t page_size;  // records per page
  // Must have room for page_size records of record_size bytes, because read_page clears up to that
  // length.
  void* buffer;
  int record_size;
  const char* not_found;
  const char* read_error;
  const char* first_shown;
  const char* last_shown;
  void (*draw)(uint16_t count, int valid);
};

const Viewer message_viewer{message_log,
                            settings_state.message_header,
                            message_view_box,
                            message_count_box,
                            messages_menu,
                            1,
                            &viewer_state.message_record,
                            sizeof(MessageRecord),
                            "No messages found!",
                            "Error reading message file!",
                            "First message shown!",
                            "Last message shown!",
                            draw_message};
const Viewer violation_viewer{violation_log,
                              settings_state.violation_header,
                              violation_view_box,
                              violation_count_box,
                              violations_menu,
                              kViolationsPerPage,
                              viewer_state.violation_records,
                              sizeof(ViolationRecord),
                              "No password violations found!",
                              "Error reading violation file!",
                              "First violation shown!",
                              "Last violation shown!",
                              draw_violations};

// Shows a notice for 27 ticks, about a second and a half, and passes on the key code that
// message_box returns.
KeyCode tell(const char* text) {
  return message_box(text, kBoxTimed, 27, scheme_colour(colour_error_box), scheme_colour(colour_error_text));
}

void write_help_line() {
  write_text(kHelp, kHelpLine, pc::kColumns, 1, scheme_colour(colour_setup_help));
}

// Reads the header afresh; false when the viewer cannot open (it has said
// why). The in-memory header changes only when the file's header was read.
bool load_header(const Viewer& v) {
  uint16_t attributes = 0;
  const RecordPath path = make_record_path(v.log);
  // The file is looked up before it is read, so that a log that does not exist gives the "not
  // found" notice instead of a read error.
  if (!path || pc::dos_get_attributes(path.text, &attributes) != 0) {
    beep(600, 2);
    message_box(v.not_found, kBoxTimed, 54, scheme_colour(colour_error_box), scheme_colour(colour_error_text));
    return false;
  }
  LogHeader read{};
  if (read_header(v.log, &read) == -1) {
    error_box(v.read_error);
    return false;
  }
  // The header may claim more records than the file holds; the smaller number keeps paging within
  // the data. The correction is made in memory, not in the file.
  read.record_count = log_records_held(v.log, read.record_count);
  v.header = read;
  return true;
}

// The records of the page from `first` into the buffer; the records that
// came (the rest of the buffer is cleared), or `valid` unchanged after a
// failed read (the buffer keeps what it held).
int read_page(const Viewer& v, int first, uint16_t count, int valid) {
  if (count == 0) return 0;
  int bytes = read_records(v.log, v.buffer, static_cast<uint16_t>(first));
  if (bytes == -1) {
    error_box(v.read_error);
    return valid;
  }
  const int size = v.record_size * v.page_size;
  // A page near the end of the file can come back short. Clearing the rest removes records of the
  // previous page. The subtraction relies on the read bringing no more than one page.
  std::memset(static_cast<uint8_t*>(v.buffer) + bytes, 0, static_cast<size_t>(size - bytes));
  // Whole division, so a record cut off at the end of the file is not counted as valid.
  return bytes / v.record_size;
}

void run_viewer(const Viewer& v) {
  SavedRegion view;
  open_box(view, v.view_box, scheme_colour(colour_view_box), scheme_colour(colour_view_text));
  // The count box is not open yet at this point, so the view box is the one region to restore.
  if (!load_header(v)) {
    restore_region(view);
    return;
  }
  SavedRegion count_region;
  open_box(count_region, v.count_box, scheme_colour(colour_status_box), scheme_colour(colour_status_text));
  char digits[8];
  format_number(digits, v.header.record_count, 260, 1, 1);
  write_text(digits, kCountAt, 3, 1, scheme_colour(colour_status_data));

  // No page starts at -1, so the first pass is sure to read and draw.
  int first = 0, shown = -1;
  // Stays 0 until a read succeeds, so a failure on the very first page draws an empty one.
  int valid = 0;
  for (;;) {
    write_help_line();
    KeyCode key = 0;
    for (;;) {
      const uint16_t count = v.header.record_count;
      // The last page is a full one where the log allows it. With 30 violations it starts at 18,
      // so PageDn goes 0, 12, then 24 cut back to 18, and PageUp from there goes to 6 and then 0.
      // With 5 violations, 5 - 12 is negative and becomes 0.
      const int last = std::max(0, count - v.page_size);
      // The key branches below may step past either end; the range is restored here, before the
      // value is used for a read.
      first = std::clamp(first, 0, last);
      if (first != shown) {
        valid = read_page(v, first, count, valid);
        v.draw(count, valid);
        // Set after a failed read as well, so that page is not tried again until the position
        // changes.
        shown = first;
      }
      key = wait_input();
      if (key == kClick) key = item_at_mouse(view_buttons);
      flash_item(view_buttons, key, scheme_colour(colour_view_box));
      if (key == kCancel) break;
      // A key answered with a box is used up by it.
      if (key == kKeyHome) {
        if (first == 0) key = tell(v.first_shown);
        first = 0;
      } else if (key == kKeyEnd) {
        if (first == last) key = tell(v.last_shown);
        first = last;
      } else if (key == kKeyPgUp) {
        if (first == 0) key = tell(v.first_shown);
        first -= v.page_size;
      } else if (key == kKeyPgDn) {
        if (first == last) key = tell(v.last_shown);
        first += v.page_size;
      }
    }
    // Esc goes back to the pages (so would Print, were it to close the
    // menu); Delete and Exit close the viewer.
    const MenuChoice r = run_menu(v.menu, 0);
    // Leaving this loop closes the viewer. Otherwise the paging goes on at the same record, and
    // since shown still equals first, the page is not read again.
    if (r.result != MenuResult::cancelled && r != MenuChoice{MenuResult::chosen, kPrintEntry}) break;
  }
  // Restored in the reverse order of opening: the count region was saved with the view box already
  // on the screen, so putting it back last could leave parts of that box behind.
  restore_region(count_region);
  restore_region(view);
}

// True when the log was deleted.
bool delete_log(const FileSpec& log, LogHeader& header, uint16_t& new_count,
                const char* question, const char* failed, const char* done) {
  if (!is_yes(message_box(question, kBoxYesNo, 0, scheme_colour(colour_dialog_box),
                          scheme_colour(colour_dialog_text)))) {
    return false;
  }
  const RecordPath path = make_record_path(log);
  // The counts below are reset after the file is really gone. A refused question or a failed
  // delete leaves them as they were, still matching the log.
  if (!path || pc::dos_delete(path.text) != 0) {
    error_box(failed);
    return false;
  }
  message_box(done, kBoxTimed, 54, scheme_colour(colour_dialog_box), scheme_colour(colour_dialog_text));
  header.record_count = 0;
  new_count = 0;
  return true;
}

}  // namespace

const MenuSpec messages_menu{MenuKind::box, kMenuOrigin,        3,       10,
                             nullptr,       message_menu_items, nullptr, &console_menu_look};
const MenuSpec violations_menu{MenuKind::box, kMenuOrigin,          3,       10,
                               nullptr,       violation_menu_items, nullptr, &console_menu_look};

// Returns the smaller of the header's count and the number of whole records the file's size
// allows. With a 10-byte header and 50-byte records, a file of 135 bytes holds (135 - 10) / 50 =
// 2, so a count of 3 becomes 2. If the size cannot be found, the given count is returned
// unchanged.
uint16_t log_records_held(const FileSpec& log, uint16_t counted) {
  const RecordPath path = make_record_path(log);
  // A record size of zero would divide by zero further down.
  if (log.record_size == 0 || !path) return counted;
  pc::FindRecord found{};
  // DOS finds hidden and system files only when these attributes are asked for.
  if (pc::dos_find_first(path.text, pc::kAttrHidden | pc::kAttrSystem, &found) != 0) {
    return counted;
  }
  // Both sizes are taken as unsigned below, so a file shorter than its header would otherwise wrap
  // round to a huge number of records.
  if (found.size < log.header_size) return 0;
  const uint32_t held = (found.size - log.header_size) / log.record_size;
  return static_cast<uint16_t>(std::min<uint32_t>(held, counted));
}

void view_messages() { run_viewer(message_viewer); }
void view_violations() { run_viewer(violation_viewer); }

void delete_all_messages() {
  delete_log(message_log, settings_state.message_header, settings_state.record.new_messages,
             "Delete all messages saved?", "Error deleting message file!", "Message file deleted!");
}

void delete_all_violations() {
  // The count of violations a full log could not take goes with the log.
  if (delete_log(violation_log, settings_state.violation_header,
                 settings_state.record.new_violations, "Delete all violations saved?",
                 "Error deleting violation file!", "Violation file deleted!")) {
    violation_state.unrecorded_violations = 0;
  }
}

// Clears both record buffers, so no logged text stays in them. The headers and counts in
// settings_state are not touched.
void reset_viewer_state() { viewer_state = {}; }

}  // namespace vx
