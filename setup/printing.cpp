// Printing the message log and the violation log through the BIOS printer
// service, one byte at a time.
#include "setup/printing.h"

#include <cstring>

#include "guard/clock.h"
#include "guard/messages.h"
#include "guard/settings.h"
#include "guard/violations.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "setup/printer_codes.h"
#include "toolkit/boxes.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {
namespace {

constexpr uint8_t kStatusErrors = 0x6F;  // time-out, I/O error, out of paper and the rest
constexpr uint8_t kWriteErrors = 0x29;   // time-out, I/O error, out of paper
constexpr int kStampChars = 23;
constexpr int kRuleLength = 50;

const char kHeadingRule[] = "--------------------------------------------------\r\n";
static_assert(sizeof kHeadingRule == kRuleLength + 3);

// Everything a printout works on.
struct PrintingState {
  // The heading texts whose date and records lines are overwritten in
  // place for every printout.
  char message_date_line[21] = "00/00/00  00:00 pm\r\n";
  char violation_date_line[21] = "00-00-00  00:00:00\r\n";
  char message_records_line[31] = "Records 000  Page 00 of 00\r\n\r\n";
  char violation_records_line[31] = "Records 000  Page 00 of 00\r\n\r\n";

  // The record the message printout is working on.
  MessageRecord message_buffer{};
  // One read of the violation log.
  ViolationRecord violation_page[12]{};

  // The printout in progress.
  uint16_t records_per_page = 1;
  uint16_t page_count = 0;

  // Keyboard checks while sending: the software clock's tick seen at the
  // last check and the bytes sent since.
  int16_t checked_tick = -1;
  uint16_t bytes_unchecked = 0;
};
PrintingState printing_state;

struct Heading {
  const char* title;
  char* date_line;
  char* records_line;
  const char* columns;
};
const Heading kHeadings[2] = {
    {"\r\nVigilox v2.0   Messages\r\n\r\n", printing_state.message_date_line,
     printing_state.message_records_line, "Num    Date      Time\r\n"},
    {"\r\nVigilox v2.0   Violations\r\n\r\n", printing_state.violation_date_line,
     printing_state.violation_records_line, "Num    Date      Time        Password Entered\r\n"},
};
// Fields of the records line.
constexpr int kRecordsAt = 8, kPageAt = 18, kPagesAt = 24;

constexpr CellOffset kPrintingAt = at(12, 27);  // 987
const StaticText printing_texts[] = {{kPrintingAt, "  Printing..."}, {-1, nullptr}};
const HotItem printing_items[] = {{at(14, 32), "~< Esc=Cancel ~>", kCancel}, {-1, nullptr, 0}};
const BoxSpec printing_box{kPrintingAt, 3, 25, nullptr, printing_texts, printing_items, nullptr};

uint16_t printer_number() { return static_cast<uint16_t>(settings_state.record.printer_port - 1); }

const Heading& heading(PrintKind kind) { return kHeadings[kind == PrintKind::violations ? 1 : 0]; }
const FileSpec& log_of(PrintKind kind) {
  return kind == PrintKind::violations ? violation_log : message_log;
}
uint16_t record_count_of(PrintKind kind) {
  return kind == PrintKind::violations ? settings_state.violation_header.record_count
                                       : settings_state.message_header.record_count;
}

void put_digits(char* at, uint16_t value, uint16_t maximum) {
  char digits[8];
  int n = format_number(digits, value, maximum, 1, 1);
  std::memcpy(at, digits, static_cast<size_t>(n));
}

// A record line's end: the line feed code, then the carriage return code;
// a code of 0 is left out. Returns the bytes added.
int add_line_end(char* out) {
  int n = 0;
  if (uint8_t lf = static_cast<uint8_t>(settings_state.record.line_feed_code))
    out[n++] = static_cast<char>(lf);
  if (uint8_t cr = static_cast<uint8_t>(settings_state.record.carriage_return_code)) {
    out[n++] = static_cast<char>(cr);
  }
  return n;
}

int16_t send_line(const char* line, int length) {
  if (length <= 0) return 0;
  return send_to_printer(line, static_cast<uint16_t>(length));
}

// Whether the keyboard is looked at before the next byte: after every tick
// of the clock handler, and after kBytesPerKeyCheck bytes in any case.
bool key_check_due() {
  return clock_state.tick_count != printing_state.checked_tick ||
         printing_state.bytes_unchecked >= kBytesPerKeyCheck;
}
// The next byte is preceded by a keyboard check.
void check_keys_next() { printing_state.bytes_unchecked = kBytesPerKeyCheck; }

// Initialize or reset codes: the codes sent when they parse to some;
// otherwise the parse result (0 none, -1 not a code list).
int16_t send_codes(const char* text) {
  int16_t n = parse_printer_codes(text);
  if (n > 0)
    return send_to_printer(printer_code_state.printer_code_bytes, static_cast<uint16_t>(n));
  return n;
}

// Reads records for a printout from `index`; the records read, or -1 (an
// error box has said so) when none came.
int read_for_print(PrintKind kind, void* buffer, uint16_t index) {
  const FileSpec& log = log_of(kind);
  int bytes = read_records(log, buffer, index);
  int got = bytes > 0 ? bytes / log.record_size : 0;
  if (got <= 0) {
    error_box(kind == PrintKind::violations ? "Error reading violation file!"
                                            : "Error reading message file!");
    return -1;
  }
  return got;
}

// The pages of records, after the initialize codes sent with result r.
int16_t print_pages(PrintKind kind, int16_t r) {
  const uint16_t count = record_count_of(kind);
  uint16_t record = 0;
  for (int16_t page = 0; page < static_cast<int16_t>(printing_state.page_count) && r != -1;
       ++page) {
    r = print_heading(kind, page);
    if (r == -1) break;
    uint16_t on_page = 0;
    while (on_page < printing_state.records_per_page && record < count) {
      if (kind == PrintKind::messages) {
        if (read_for_print(kind, &printing_state.message_buffer, record) == -1) return -1;
        r = print_message_record();
        if (r == -1) return -1;
        ++record;
        ++on_page;
        continue;
      }
      int got = read_for_print(kind, printing_state.violation_page, record);
      if (got == -1) return -1;
      for (int i = 0; i < got && on_page < printing_state.records_per_page && record < count; ++i) {
        char line[kStampChars + 2 + kPasswordSize + 2];
        std::memcpy(line, printing_state.violation_page[i].stamp, kStampChars);
        line[kStampChars] = ' ';
        line[kStampChars + 1] = ' ';
        std::memcpy(line + kStampChars + 2, printing_state.violation_page[i].password_tried,
                    kPasswordSize);
        int length = kStampChars + 2 + kPasswordSize;
        length += add_line_end(line + length);
        r = send_line(line, length);
        if (r == -1) return -1;
        ++record;
        ++on_page;
      }
    }
    r = print_form_feed();
  }
  return r;
}

void print_log(PrintKind kind) {
  if (confirm_print(kind) == -1) return;
  format_print_time(heading(kind).date_line);
  SavedRegion region;
  open_box(region, printing_box, scheme_colour(colour_dialog_box), scheme_colour(colour_dialog_text));
  check_keys_next();
  int16_t r = send_codes(settings_state.record.printer_init_codes);
  print_pages(kind, r);
  // The reset codes go out after every confirmed printout, also after a
  // cancel or a read error.
  send_codes(settings_state.record.printer_reset_codes);
  restore_region(region);
}

}  // namespace

uint16_t print_records_per_page(PrintKind kind, uint16_t lines_per_page) {
  int lines = static_cast<int>(lines_per_page) - 7;
  int n = kind == PrintKind::violations ? lines : lines / 13;
  return static_cast<uint16_t>(n < 1 ? 1 : n);
}

int16_t confirm_print(PrintKind kind) {
  const uint16_t count = record_count_of(kind);
  printing_state.records_per_page =
      print_records_per_page(kind, settings_state.record.lines_per_page);
  printing_state.page_count = static_cast<uint16_t>(
      count / printing_state.records_per_page + (count % printing_state.records_per_page ? 1 : 0));

  char* records_line = heading(kind).records_line;
  char records[8], pages[8];
  format_number(records, count, 255, 1, 1);
  format_number(pages, printing_state.page_count, 99, 1, 1);
  std::memcpy(records_line + kRecordsAt, records, 3);
  std::memcpy(records_line + kPagesAt, pages, 2);
  char question[64] = "";
  append_text(
      question,
      kind == PrintKind::violations ? "Print Violations?\rRecords: " : "Print Messages?\rRecords: ",
      sizeof question);
  append_text(question, records, sizeof question);
  append_text(question, "  Pages: ", sizeof question);
  append_text(question, pages, sizeof question);

  if (!is_yes(message_box(question, kBoxYesNo, 0, scheme_colour(colour_dialog_box),
                          scheme_colour(colour_dialog_text)))) {
    return -1;
  }
  for (;;) {
    uint16_t s = printer_status();
    if (s == 0) return 0;
    if (is_no(printer_error_question(s))) return -1;
  }
}

uint16_t printer_status() { return pc::bios_printer_status(printer_number()) & kStatusErrors; }

int16_t printer_error_question(uint16_t status) {
  const char* text = "Printer Error!\rRetry?";
  if (status & pc::kPrinterTimeout) {
    text = "Printer Not Responding!\rRetry?";
  } else if (status & pc::kPrinterIoError) {
    text = "Printer I/O Error!\rRetry?";
  } else if (status & pc::kPrinterOutOfPaper) {
    text = "Printer Out of Paper!\rRetry?";
  }
  return message_box(text, kBoxYesNo, 0, scheme_colour(colour_error_box), scheme_colour(colour_error_text));
}

int16_t send_to_printer(const void* bytes, uint16_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (uint16_t i = 0; count == 0 ? p[i] != 0 : i < count;) {
    if (key_check_due()) {
      const int16_t pending = key_pending();
      // Ticks that passed while the check waited do not call for another.
      printing_state.checked_tick = clock_state.tick_count;
      printing_state.bytes_unchecked = 0;
      if (pending == 1) {
        if (read_key() == kKeyEsc && is_yes(message_box("Cancel printing messages?", kBoxYesNo, 0,
                                                        scheme_colour(colour_error_box),
                                                        scheme_colour(colour_error_text)))) {
          return -1;
        }
        check_keys_next();  // any other key is dropped; look again
        continue;
      }
    }
    uint16_t s = pc::bios_printer_write(printer_number(), p[i]) & kWriteErrors;
    if (s != 0) {
      if (is_no(printer_error_question(s))) return -1;
      check_keys_next();
      continue;  // the same byte again
    }
    ++printing_state.bytes_unchecked;
    ++i;
  }
  return 0;
}

int16_t print_heading(PrintKind kind, int16_t page) {
  const Heading& h = heading(kind);
  put_digits(h.records_line + kPageAt, static_cast<uint16_t>(page + 1), 99);
  const char* lines[5] = {h.title, h.date_line, h.records_line, h.columns, kHeadingRule};
  for (const char* line : lines) {
    if (send_to_printer(line, 0) == -1) return -1;
  }
  return 0;
}

int16_t print_message_record() {
  // The longest line: every byte of the text without a line end.
  char line[kMessageTextSize + 3];
  int n = add_line_end(line);
  std::memcpy(line + n, printing_state.message_buffer.stamp, kStampChars);
  n += kStampChars;
  n += add_line_end(line + n);
  if (send_line(line, n) == -1) return -1;

  const uint8_t* text = printing_state.message_buffer.message_text;
  int j = 0;
  for (int l = 0; l < 10 && j < kMessageTextSize; ++l) {
    n = 0;
    while (j < kMessageTextSize && text[j] > 0x1F) line[n++] = static_cast<char>(text[j++]);
    ++j;  // over the line end
    n += add_line_end(line + n);
    if (send_line(line, n) == -1) return -1;
  }

  std::memset(line, '-', kRuleLength);
  n = kRuleLength + add_line_end(line + kRuleLength);
  return send_line(line, n);
}

int16_t print_form_feed() {
  const char feed[2] = {static_cast<char>(settings_state.record.form_feed_code & 0xFF), 0};
  if (feed[0] == 0) return 0;
  return send_to_printer(feed, 0);
}

void format_print_time(char* line) {
  // The date and the time as the live fields show them, the colon always on.
  format_date_field(line, clock_state.clock_year, clock_state.clock_month, clock_state.clock_day);
  format_time_field(line + 10, clock_state.clock_hour, clock_state.clock_minute, 0);
}

void print_messages() { print_log(PrintKind::messages); }
void print_violations() { print_log(PrintKind::violations); }

void reset_printing_state() { printing_state = {}; }

}  // namespace vx
