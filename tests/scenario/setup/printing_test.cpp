// Printing the logs: the question, the page layout and headings, the
// printer codes, the retry questions, Esc to cancel, and the date line.
#include "setup/printing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "guard/clock.h"
#include "support/guard_logs.h"
#include "support/screen_text.h"

namespace {

using pc::keys::kEsc;
using vxtest::GuardPc;
using vxtest::shows_text;

enum class Log { Messages, Violations };

// Ticks after an answer until the button's flash is over.
constexpr uint32_t kAfterAnswer = 8;

struct Codes {
  int lf = 10, cr = 13, ff = 12;
};

std::string record_end(const Codes& c) {
  std::string s;
  if (c.lf) s += static_cast<char>(c.lf);
  if (c.cr) s += static_cast<char>(c.cr);
  return s;
}

// What the printer should get, built from the layout of a printout: a
// heading of five CR LF lines, the records with the line-end codes, a form
// feed after each page.
std::string heading(Log log, const std::string& date, int records, int page, int pages) {
  const bool m = log == Log::Messages;
  char counts[64];
  std::snprintf(counts, sizeof counts, "Records %03d  Page %02d of %02d\r\n\r\n", records, page,
                pages);
  return std::string("\r\nVigilox v2.0   ") + (m ? "Messages" : "Violations") + "\r\n\r\n" +
         date + "\r\n" + counts +
         (m ? "Num    Date      Time\r\n" : "Num    Date      Time        Password Entered\r\n") +
         std::string(50, '-') + "\r\n";
}

std::string printed_message(int n, const Codes& c) {
  const std::string e = record_end(c);
  std::string s = e + vxtest::stamp_of(n).substr(0, 23) + e;
  s += "Message " + std::to_string(n) + e + "second line" + e;
  for (int i = 0; i < 8; ++i) s += e;
  return s + std::string(50, '-') + e;
}

std::string printed_violation(int n, const Codes& c) {
  return vxtest::stamp_of(n).substr(0, 23) + "  " + vxtest::tried_of(n) + record_end(c);
}

std::string expected_printout(Log log, int records, int lines_per_page, const Codes& c,
                              const std::string& date) {
  const int per_page = log == Log::Messages ? (lines_per_page - 7) / 13 : lines_per_page - 7;
  const int pages = (records + per_page - 1) / per_page;
  std::string out;
  for (int p = 0; p < pages; ++p) {
    out += heading(log, date, records, p + 1, pages);
    for (int r = p * per_page + 1; r <= std::min(records, (p + 1) * per_page); ++r) {
      out += log == Log::Messages ? printed_message(r, c) : printed_violation(r, c);
    }
    if (c.ff) out += static_cast<char>(c.ff);
  }
  return out;
}

constexpr const char* kDate = "12/20/26  09:30 am";  // the headless host's start

void set_codes(const char* init, const char* reset) {
  std::memset(vx::settings_state.record.printer_init_codes, 0, vx::kCodesSize);
  std::memset(vx::settings_state.record.printer_reset_codes, 0, vx::kCodesSize);
  std::strncpy(vx::settings_state.record.printer_init_codes, init, vx::kCodesSize - 1);
  std::strncpy(vx::settings_state.record.printer_reset_codes, reset, vx::kCodesSize - 1);
}

// A log of `records` on file and counted in memory, as the viewer leaves it.
void prepare(GuardPc& g, Log log, int records) {
  if (log == Log::Messages) {
    vxtest::write_messages(g, records);
    vx::settings_state.message_header.record_count = static_cast<uint16_t>(records);
  } else {
    vxtest::write_violations(g, records);
    vx::settings_state.violation_header.record_count = static_cast<uint16_t>(records);
  }
}

const std::string& print(GuardPc& g, Log log) {
  g.host.run([&] {
    g.start_guard();
    log == Log::Messages ? vx::print_messages() : vx::print_violations();
  });
  return g.host.printer_output(0);
}

// Runs `then` at the first keyboard check at which the printer has `what`;
// fails when a minute of printing has not brought it.
struct Watch {
  GuardPc* g;
  std::string what;
  std::function<void()> then;
  int ticks_left = 18 * 60;
  void operator()() const {
    if (g->host.printer_output(0).find(what) != std::string::npos) {
      then();
    } else if (ticks_left > 0) {
      Watch next = *this;
      --next.ticks_left;
      g->host.wait_ticks(1).checkpoint(next);
    } else {
      ADD_FAILURE() << "never printed: " << what;
    }
  }
};
void when_printed(GuardPc& g, const std::string& what, std::function<void()> then) {
  g.host.checkpoint(Watch{&g, what, std::move(then)});
}

TEST(Printing, NineMessagesOnThreePagesOfSixtySixLines) {
  GuardPc g;
  prepare(g, Log::Messages, 9);
  bool question = false;
  g.host.checkpoint([&] {
    question = shows_text(g.host, "Print Messages?") && shows_text(g.host, "Records: 009  Pages: 03");
  });
  g.host.type("y");
  const std::string& out = print(g, Log::Messages);
  EXPECT_TRUE(question);
  EXPECT_EQ(out, expected_printout(Log::Messages, 9, 66, Codes{}, kDate));
  // Pages of 4, 4 and 1 messages, each closed by a form feed.
  EXPECT_NE(out.find("Page 01 of 03"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 3);
  EXPECT_EQ(out.back(), '\f');
  EXPECT_FALSE(shows_text(g.host, "Printing..."));
}

TEST(Printing, PageSizesAndLineEndCodes) {
  struct Case {
    Log log;
    int records, lines_per_page;
    Codes codes;
    const char* pages_text;
  };
  const Case cases[] = {
      {Log::Messages, 3, 20, {}, "Records: 003  Pages: 03"},
      {Log::Messages, 9, 66, {10, 0, 12}, "Records: 009  Pages: 03"},
      {Log::Messages, 5, 66, {10, 13, 0}, "Records: 005  Pages: 02"},
      {Log::Messages, 8, 66, {13, 10, 12}, "Records: 008  Pages: 02"},
      {Log::Violations, 26, 20, {}, "Records: 026  Pages: 02"},
      {Log::Violations, 60, 66, {}, "Records: 060  Pages: 02"},
      {Log::Violations, 59, 66, {}, "Records: 059  Pages: 01"},
      {Log::Violations, 14, 20, {0, 13, 12}, "Records: 014  Pages: 02"},
      {Log::Violations, 30, 132, {10, 13, 0}, "Records: 030  Pages: 01"},
  };
  for (const Case& c : cases) {
    GuardPc g;
    prepare(g, c.log, c.records);
    vx::settings_state.record.lines_per_page = static_cast<uint16_t>(c.lines_per_page);
    vx::settings_state.record.line_feed_code = static_cast<uint16_t>(c.codes.lf);
    vx::settings_state.record.carriage_return_code = static_cast<uint16_t>(c.codes.cr);
    vx::settings_state.record.form_feed_code = static_cast<uint16_t>(c.codes.ff);
    bool question = false;
    g.host.checkpoint([&] { question = shows_text(g.host, c.pages_text); });
    g.host.type("y");
    const std::string& out = print(g, c.log);
    SCOPED_TRACE(c.pages_text);
    EXPECT_TRUE(question);
    EXPECT_EQ(out, expected_printout(c.log, c.records, c.lines_per_page, c.codes, kDate));
  }
}

TEST(Printing, NoToThePrintQuestionSendsNothing) {
  for (const char* answer : {"n", "N", "q", "\x1b"}) {
    GuardPc g;
    prepare(g, Log::Violations, 3);
    set_codes("27 64", "27 69");
    g.host.type(answer);
    EXPECT_EQ(print(g, Log::Violations), "") << answer;
  }
}

TEST(Printing, PrinterNotReadyAsksBeforeAnyByte) {
  struct Case {
    uint8_t status;
    const char* text;
  };
  const Case cases[] = {
      {0x01, "Printer Not Responding!"}, {0x09, "Printer Not Responding!"},
      {0x08, "Printer I/O Error!"},      {0x28, "Printer I/O Error!"},
      {0x20, "Printer Out of Paper!"},   {0x40, "Printer Error!"},
      {0x02, "Printer Error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No: nothing at all is sent, not even the codes.
    {
      GuardPc g;
      prepare(g, Log::Violations, 3);
      set_codes("27 64", "27 69");
      g.host.set_printer_status(0, c.status);
      bool asked = false;
      g.host.type("y").wait_ticks(kAfterAnswer).checkpoint([&] {
        asked = shows_text(g.host, c.text) && shows_text(g.host, "Retry?");
      });
      g.host.type("n");
      EXPECT_EQ(print(g, Log::Violations), "");
      EXPECT_TRUE(asked);
      EXPECT_FALSE(shows_text(g.host, c.text));
    }
    // Any other answer looks again; once the printer is ready it prints.
    {
      GuardPc g;
      prepare(g, Log::Violations, 3);
      set_codes("", "");
      g.host.set_printer_status(0, c.status);
      g.host.type("y").type("y").checkpoint([&] { g.host.set_printer_status(0, 0x90); });
      g.host.key(pc::keys::kEnter);
      EXPECT_EQ(print(g, Log::Violations), expected_printout(Log::Violations, 3, 66, Codes{}, kDate));
    }
  }
}

TEST(Printing, EscOnPageTwoAnsweredYesStopsAndStillSendsResetCodes) {
  GuardPc g;
  prepare(g, Log::Messages, 9);
  set_codes("27 64", "27 69 13");
  std::string at_esc;
  bool asked = false;
  g.host.type("y");
  when_printed(g, "Page 02 of 03", [&] {
    at_esc = g.host.printer_output(0);
    g.host.key(kEsc).wait_ticks(kAfterAnswer).checkpoint([&] {
      asked = shows_text(g.host, "Cancel printing messages?");
    });
    g.host.type("y");
  });
  const std::string& out = print(g, Log::Messages);
  EXPECT_TRUE(asked);
  ASSERT_FALSE(at_esc.empty());
  // Initialize codes first, then the printout up to the Esc, then only the
  // reset codes.
  EXPECT_EQ(out.substr(0, 2), "\x1b@");
  EXPECT_EQ(out, at_esc + "\x1b" "E\r");
  EXPECT_EQ(out.find(vxtest::stamp_of(9).substr(0, 23)), std::string::npos);
  EXPECT_EQ(out.find("Page 03"), std::string::npos);
  EXPECT_FALSE(shows_text(g.host, "Printing..."));
}

TEST(Printing, EscAnsweredNoGoesOnWithNothingLost) {
  GuardPc g;
  prepare(g, Log::Violations, 30);
  vx::settings_state.record.lines_per_page = 20;
  g.host.type("y");
  when_printed(g, "Page 02", [&] { g.host.key(kEsc).type("n"); });
  EXPECT_EQ(print(g, Log::Violations), expected_printout(Log::Violations, 30, 20, Codes{}, kDate));
}

// The printer fails in the middle of a job: the question; No ends the job
// with nothing more sent, Yes (once it works again) sends the same byte
// again, so the printout is whole.
TEST(Printing, PrinterFailingMidJobAsksAndRetriesTheSameByte) {
  struct Case {
    uint8_t status;
    const char* text;
    bool retry;
  };
  const Case cases[] = {
      {0x08, "Printer I/O Error!", false},
      {0x08, "Printer I/O Error!", true},
      {0x01, "Printer Not Responding!", true},
      {0x20, "Printer Out of Paper!", false},
  };
  for (const Case& c : cases) {
    GuardPc g;
    prepare(g, Log::Messages, 5);
    std::string at_failure;
    bool asked = false;
    g.host.type("y");
    when_printed(g, "Page 01", [&] {
      at_failure = g.host.printer_output(0);
      g.host.set_printer_status(0, c.status);
      // The next byte fails and asks.
      g.host.wait_ticks(1).checkpoint([&] { asked = shows_text(g.host, c.text) && shows_text(g.host, "Retry?"); });
      if (c.retry) {
        g.host.checkpoint([&] { g.host.set_printer_status(0, 0x90); }).type("y");
      } else {
        g.host.type("n");
      }
    });
    const std::string& out = print(g, Log::Messages);
    SCOPED_TRACE(testing::Message() << c.text << (c.retry ? " retried" : " cancelled"));
    EXPECT_TRUE(asked);
    if (c.retry) {
      EXPECT_EQ(out, expected_printout(Log::Messages, 5, 66, Codes{}, kDate));
    } else {
      EXPECT_EQ(out, at_failure);
    }
    EXPECT_FALSE(shows_text(g.host, "Printing..."));
    EXPECT_TRUE(g.host.script_done());
  }
}

TEST(Printing, InitializeAndResetCodes) {
  struct Case {
    const char* init;
    const char* reset;
    const char* before;  // what precedes the printout
    const char* after;   // what follows it
    bool pages;          // whether the pages are printed
  };
  const Case cases[] = {
      {"27 64", "", "\x1b@", "", true},
      {"", "27 69", "", "\x1b" "E", true},
      {"27 64  15", " 18 27 64 ", "\x1b@\x0f", "\x12\x1b@", true},
      {"27 x", "27 69", "", "\x1b" "E", false},
      {"27 x", "300", "", "", false},
  };
  for (const Case& c : cases) {
    GuardPc g;
    prepare(g, Log::Violations, 2);
    set_codes(c.init, c.reset);
    g.host.type("y");
    const std::string body = c.pages ? expected_printout(Log::Violations, 2, 66, Codes{}, kDate) : "";
    EXPECT_EQ(print(g, Log::Violations), std::string(c.before) + body + c.after)
        << c.init << " / " << c.reset;
  }
}

// A record that cannot be read ends the printout after the records sent so
// far; the reset codes still go out. A log shorter than its header's count
// (an interrupted write) ends the same way at its end.
TEST(Printing, UnreadableOrMissingRecordEndsThePrintout) {
  struct Case {
    Log log;
    bool short_log;  // else a read fault on the third record read
    const char* text;
  };
  const Case cases[] = {
      {Log::Messages, false, "Error reading message file!"},
      {Log::Messages, true, "Error reading message file!"},
      {Log::Violations, true, "Error reading violation file!"},
  };
  for (const Case& c : cases) {
    GuardPc g;
    set_codes("", "27 69");
    if (c.log == Log::Messages) {
      vxtest::write_messages(g, c.short_log ? 2 : 6);
      vx::settings_state.message_header.record_count = 6;
      if (!c.short_log) g.host.fail_nth(pc::DosOp::read, 3, pc::Fault{EIO});
    } else {
      vxtest::write_violations(g, 2);
      vx::settings_state.violation_header.record_count = 6;
    }
    bool said = false;
    g.host.type("y");
    when_printed(g, vxtest::stamp_of(2).substr(0, 23), [&] {
      g.host.wait_ticks(12).checkpoint([&] { said = shows_text(g.host, c.text); });
    });
    const std::string& out = print(g, c.log);
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(said);
    // Records 1 and 2 are printed whole, nothing after them but the codes.
    const std::string tail = c.log == Log::Messages ? printed_message(2, Codes{})
                                                    : printed_violation(2, Codes{});
    ASSERT_GE(out.size(), tail.size() + 2);
    EXPECT_EQ(out.substr(out.size() - tail.size() - 2), tail + "\x1b" "E");
    EXPECT_EQ(out.find(vxtest::stamp_of(3).substr(0, 23)), std::string::npos);
  }
}

// The date line reads the 12-hour dial of the live time field: 12 at noon
// and midnight, pm from noon on.
TEST(Printing, DateLineUsesTheTwelveHourDial) {
  struct Case {
    int hour, minute;
    const char* line;
  };
  const Case cases[] = {
      {13, 5, "12/20/26  01:05 pm"}, {12, 30, "12/20/26  12:30 pm"},
      {0, 10, "12/20/26  12:10 am"}, {23, 59, "12/20/26  11:59 pm"},
      {11, 59, "12/20/26  11:59 am"}, {1, 0, "12/20/26  01:00 am"},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost::Options o = vxtest::guard_options();
    o.start = {2026, 12, 20, 0, c.hour, c.minute, 0, 0};
    GuardPc g(o);
    prepare(g, Log::Violations, 1);
    g.host.type("y");
    const std::string& out = print(g, Log::Violations);
    const std::string expected = heading(Log::Violations, c.line, 1, 1, 1);
    EXPECT_EQ(out.substr(0, expected.size()), expected) << c.line;
  }
}

// format_print_time writes characters 0-17 and nothing else.
TEST(Printing, FormatPrintTimeKeepsTheRestOfTheLine) {
  char line[] = "00-00-00 X00:00:00\r\nZ";
  vx::clock_state.clock_month = 7;
  vx::clock_state.clock_day = 4;
  vx::clock_state.clock_year = 100;
  vx::clock_state.clock_hour = 0;
  vx::clock_state.clock_minute = 0;
  vx::format_print_time(line);
  EXPECT_STREQ(line, "07/04/00 X12:00 am\r\nZ");
}

TEST(Printing, RecordsPerPageIsNeverZero) {
  struct Case {
    vx::PrintKind kind;
    uint16_t lines;
    uint16_t per_page;
  };
  const Case cases[] = {
      {vx::PrintKind::messages, 66, 4},    {vx::PrintKind::messages, 20, 1},
      {vx::PrintKind::messages, 132, 9},   {vx::PrintKind::messages, 0, 1},
      {vx::PrintKind::messages, 19, 1},    {vx::PrintKind::violations, 20, 13},
      {vx::PrintKind::violations, 7, 1},   {vx::PrintKind::violations, 0, 1},
      {vx::PrintKind::violations, 66, 59},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vx::print_records_per_page(c.kind, c.lines), c.per_page)
        << static_cast<int>(c.kind) << " " << c.lines;
  }
}

// A settings record from elsewhere with a page size below the range prints
// one message a page instead of failing.
TEST(Printing, TinyPageSizeFromAForeignRecordStillPrints) {
  GuardPc g;
  prepare(g, Log::Messages, 2);
  vx::settings_state.record.lines_per_page = 3;
  g.host.type("y");
  const std::string& out = print(g, Log::Messages);
  EXPECT_EQ(out, heading(Log::Messages, kDate, 2, 1, 2) + printed_message(1, Codes{}) + "\f" +
                     heading(Log::Messages, kDate, 2, 2, 2) + printed_message(2, Codes{}) + "\f");
}

}  // namespace
