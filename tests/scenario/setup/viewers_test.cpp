// The message and violation viewers: paging, the count box, the menu, the
// deletions, and logs that are missing, unreadable or shorter than their
// headers say.
#include "setup/viewers.h"

#include <cerrno>
#include <string>
#include <vector>

#include "guard/clock.h"
#include "support/guard_logs.h"
#include "support/screen_text.h"

namespace {

using pc::keys::kEnd;
using pc::keys::kEsc;
using pc::keys::kHome;
using pc::keys::kPgDn;
using pc::keys::kPgUp;
using vxtest::GuardPc;
using vxtest::shows_text;

// Drives the two log viewers from a script and checks the screen, the log files and the counters
// in vx::settings_state. A test typically writes a log through GuardPc, queues keys, waits and
// checkpoints on g.host, then calls open_viewer, which runs the viewer against that queue until it
// closes. The checkpoint lambdas therefore run inside open_viewer and store what they see in
// locals, which the expectations after the call compare. The order of the queue decides which
// screen a checkpoint sees, and the script must lead the viewer to its end, with Esc and x for the
// menu's Exit, unless it closes by itself.
enum class Log { Messages, Violations };

// Ticks after a key until its flash is over and any answer box is up.
constexpr uint32_t kAfterFlash = 8;
// Ticks of the error tones (and the beep) before a box shows.
constexpr uint32_t kAfterTones = 12;
// Ticks until such a box has gone.
constexpr uint32_t kBoxGone = 40;

// The record numbers the screen shows: the message's, or one per violation
// row (rows 6-17); a blank row stops the list.
std::vector<int> shown_numbers(const pc::HeadlessHost& host, Log log) {
  std::vector<int> numbers;
  const int rows = log == Log::Messages ? 1 : 12;
  for (int r = 0; r < rows; ++r) {
    // The record number is the first three columns of a row. std::stoi turns "007" into 7, and
    // throws if the cells hold neither a number nor blanks, so a garbled row cannot pass as a
    // short list.
    std::string n = host.text(6 + r, 14, 3);
    if (n == "   ") break;
    numbers.push_back(std::stoi(n));
  }
  return numbers;
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// Returns once the viewer has closed, so the whole script has to be queued before this call.
// Locals that a checkpoint captures by reference must live until it returns.
void open_viewer(GuardPc& g, Log log) {
  g.host.run([&] {
    g.start_guard();
    log == Log::Messages ? vx::view_messages() : vx::view_violations();
  });
}

// Filled in by checkpoints while the viewer runs, so the values count only after page_through has
// returned from open_viewer.
struct Seen {
  std::string answer;         // the "... shown!" box after the last key, or ""
  std::vector<int> numbers;   // the records shown at the end
};

// Presses the keys (each answered before the next), then leaves through
// the menu's Exit.
Seen page_through(GuardPc& g, Log log, const std::vector<uint16_t>& keys) {
  Seen seen;
  const std::string what = log == Log::Messages ? "message" : "violation";
  for (size_t i = 0; i < keys.size(); ++i) {
    g.host.key(keys[i]).wait_ticks(kAfterFlash);
    // Only the last key's answer is recorded. With no keys at all the loop is skipped, the answer
    // stays "" and the numbers are those of the first page.
    if (i + 1 == keys.size()) {
      // This lambda runs after the loop has ended, when i is gone. It may use g, what and seen,
      // which live to the end of the function, but not the loop variable.
      g.host.checkpoint([&] {
        for (const char* end : {"First ", "Last "}) {
          if (shows_text(g.host, end + what + " shown!")) seen.answer = end + what + " shown!";
        }
      });
    }
    // Waits until an answer box has gone, so that it neither covers the rows read later nor is
    // still up when the next key comes.
    g.host.wait_ticks(kBoxGone);
  }
  g.host.checkpoint([&] { seen.numbers = shown_numbers(g.host, log); });
  g.host.key(kEsc).type("x");
  open_viewer(g, log);
  return seen;
}

TEST(Viewers, PagingAnswersAtTheEndsAndClampsTheLastPage) {
  struct Case {
    Log log;
    int records;
    std::vector<uint16_t> keys;
    std::vector<int> shown;
    std::string answer;
  };
  // With 30 violations the last page starts at 30 - 12 + 1 = 19, so a second PgDn from 13 goes to
  // 19 and not to 25. PgUp from there gives 7, and the next one stops at 1 instead of -5. The
  // answer box comes only when the key cannot move the page: a second PgDn still moves, the third
  // one answers. A log that fits on one page answers to its first key.
  const Case cases[] = {
      {Log::Violations, 30, {}, range(1, 12), ""},
      {Log::Violations, 30, {kPgDn}, range(13, 24), ""},
      {Log::Violations, 30, {kPgDn, kPgDn}, range(19, 30), ""},
      {Log::Violations, 30, {kPgDn, kPgDn, kPgDn}, range(19, 30), "Last violation shown!"},
      {Log::Violations, 30, {kEnd}, range(19, 30), ""},
      {Log::Violations, 30, {kEnd, kPgUp}, range(7, 18), ""},
      {Log::Violations, 30, {kEnd, kPgUp, kPgUp}, range(1, 12), ""},
      {Log::Violations, 30, {kHome}, range(1, 12), "First violation shown!"},
      {Log::Violations, 30, {kEnd, kHome}, range(1, 12), ""},
      {Log::Violations, 5, {kPgUp}, range(1, 5), "First violation shown!"},
      {Log::Violations, 5, {kPgDn}, range(1, 5), "Last violation shown!"},
      {Log::Violations, 5, {kHome}, range(1, 5), "First violation shown!"},
      {Log::Violations, 5, {kEnd}, range(1, 5), "Last violation shown!"},
      {Log::Violations, 1, {kPgDn}, range(1, 1), "Last violation shown!"},
      {Log::Violations, 12, {kPgDn}, range(1, 12), "Last violation shown!"},
      {Log::Messages, 1, {kHome}, {1}, "First message shown!"},
      {Log::Messages, 1, {kEnd}, {1}, "Last message shown!"},
      {Log::Messages, 1, {kPgUp}, {1}, "First message shown!"},
      {Log::Messages, 1, {kPgDn}, {1}, "Last message shown!"},
      {Log::Messages, 5, {kPgDn, kPgDn}, {3}, ""},
      {Log::Messages, 5, {kEnd}, {5}, ""},
      {Log::Messages, 5, {kEnd, kPgDn}, {5}, "Last message shown!"},
      {Log::Messages, 5, {kEnd, kPgUp}, {4}, ""},
      {Log::Messages, 30, {kEnd, kPgUp, kHome}, {1}, ""},
      {Log::Messages, 30, {kPgDn, kHome, kPgUp}, {1}, "First message shown!"},
  };
  for (const Case& c : cases) {
    GuardPc g;
    if (c.log == Log::Messages) {
      vxtest::write_messages(g, c.records);
    } else {
      vxtest::write_violations(g, c.records);
    }
    Seen seen = page_through(g, c.log, c.keys);
    SCOPED_TRACE(testing::Message() << (c.log == Log::Messages ? "messages " : "violations ")
                                    << c.records << " records, " << c.keys.size() << " keys");
    EXPECT_EQ(seen.numbers, c.shown);
    EXPECT_EQ(seen.answer, c.answer);
    // The closing Esc and x are part of the script, so this also shows that the viewer stayed open
    // until they were taken.
    EXPECT_TRUE(g.host.script_done());
  }
}

TEST(Viewers, ViolationPageShowsStampAndPasswordAndBlanksTheRowsBelow) {
  GuardPc g;
  vxtest::write_violations(g, 5);
  // The low byte of the colour entry is the attribute expected on the password cells.
  const uint8_t data = vx::settings_state.record.colors.entry[vx::colour_view_data] & 0xFF;
  // Queued ahead of Esc, so it sees the first page before the menu opens over it.
  g.host.checkpoint([&] {
    for (int i = 0; i < 5; ++i) {
      // A row is made of the stamp in columns 14-36, two blanks in 37-38 and the password in
      // 39-63.
      EXPECT_EQ(g.host.text(6 + i, 14, 23), vxtest::stamp_of(i + 1).substr(0, 23));
      EXPECT_EQ(g.host.text(6 + i, 37, 2), "  ");
      EXPECT_EQ(g.host.text(6 + i, 39, 25), vxtest::tried_of(i + 1));
      EXPECT_EQ(g.host.attr_at(6 + i, 39), data);
    }
    // Five records fill rows 6-10, which leaves rows 11-17 of the twelve. The 51 columns from 14
    // reach column 64, one past the end of the password.
    for (int row = 11; row <= 17; ++row) EXPECT_EQ(g.host.text(row, 14, 51), std::string(51, ' '));
    EXPECT_EQ(g.host.row_text(24).substr(0, 56),
              "PageUp=Prev  PageDn=Next  Home=First  End=Last  Esc=Menu");
    EXPECT_TRUE(shows_text(g.host, " View Violations "));
    EXPECT_TRUE(shows_text(g.host, "Password Entered"));
  });
  g.host.key(kEsc).type("x");
  open_viewer(g, Log::Violations);
  EXPECT_TRUE(g.host.script_done());
}

// A typed `~` is part of the password, not a hot-key mark.
TEST(Viewers, PasswordWithTildeShowsAsTyped) {
  GuardPc g;
  vx::ViolationRecord r = vxtest::violation_of(1);
  // The literal is 25 characters and its terminator, so kPasswordSize must not exceed 26 or the
  // copy would read past it. The text fills all 25 columns compared below, so a swallowed `~`
  // would shift the rest and show up.
  std::memcpy(r.password_tried, "a~b~~c...................", vx::kPasswordSize);
  vxtest::write_log(g, "VIGILOX.003", 1, std::vector<vx::ViolationRecord>{r});
  std::string shown;
  g.host.checkpoint([&] { shown = g.host.text(6, 39, 25); });
  g.host.key(kEsc).type("x");
  open_viewer(g, Log::Violations);
  EXPECT_EQ(shown, "a~b~~c...................");
}

TEST(Viewers, MessageViewerShowsStampTextAndCountBox) {
  GuardPc g;
  std::vector<vx::MessageRecord> records;
  // The empty second line has to keep its own row: with the text starting on row 8, "Bye" belongs
  // on row 10 and not on row 9.
  for (int i = 1; i <= 7; ++i) records.push_back(vxtest::message_of(i, {"Hello " + std::to_string(i), "", "Bye"}));
  vxtest::write_log(g, "VIGILOX.004", 7, records);
  const uint8_t count_data = vx::settings_state.record.colors.entry[vx::colour_status_data] & 0xFF;
  // PgDn moves on to the second message, so the stamp and the text must both come from record 2.
  g.host.key(kPgDn).wait_ticks(kAfterFlash).checkpoint([&] {
    EXPECT_EQ(g.host.text(6, 14, 23), vxtest::stamp_of(2).substr(0, 23));
    EXPECT_EQ(g.host.text(8, 14, 50), "Hello 2" + std::string(43, ' '));
    EXPECT_EQ(g.host.text(9, 14, 50), std::string(50, ' '));
    EXPECT_EQ(g.host.text(10, 14, 3), "Bye");
    EXPECT_EQ(g.host.text(21, 27, 27), " Messages  : 007  Max: 250 ");
    // The box text starts at column 27 and its count after 13 characters, so column 40 is the
    // first digit of 007.
    EXPECT_EQ(g.host.attr_at(21, 40), count_data);
    EXPECT_TRUE(shows_text(g.host, " View Messages "));
  });
  g.host.key(kEsc).type("x");
  open_viewer(g, Log::Messages);
  EXPECT_TRUE(g.host.script_done());
  EXPECT_EQ(vx::settings_state.message_header.record_count, 7);
}

TEST(Viewers, ButtonsWorkWithTheMouse) {
  GuardPc g;
  vxtest::write_violations(g, 30);
  std::vector<int> after_pgdn, after_end;
  bool menu_open = false;
  // The three clicks on row 19 stand for PgDn, End and Menu. End is clicked from page 13-24, so
  // showing 19-30 proves that it moved.
  g.host.click(19, 28).wait_ticks(kAfterFlash).checkpoint([&] {
    after_pgdn = shown_numbers(g.host, Log::Violations);
  });
  g.host.click(19, 47).wait_ticks(kAfterFlash).checkpoint([&] {
    after_end = shown_numbers(g.host, Log::Violations);
  });
  g.host.click(19, 57).wait_ticks(kAfterFlash).checkpoint([&] {
    menu_open = g.host.text(20, 56, 4) == "Exit";
  });
  // The click has already opened the menu, so x alone leaves; an Esc here would close the menu
  // instead.
  g.host.type("x");
  open_viewer(g, Log::Violations);
  EXPECT_EQ(after_pgdn, range(13, 24));
  EXPECT_EQ(after_end, range(19, 30));
  EXPECT_TRUE(menu_open);
  EXPECT_TRUE(g.host.script_done());
}

// Print answered No returns to the menu; Esc there to the same page.
TEST(Viewers, MenuEscReturnsToTheSamePage) {
  GuardPc g;
  vxtest::write_violations(g, 30);
  std::vector<int> before, after;
  bool asked = false, menu_back = false;
  g.host.key(kPgDn).wait_ticks(kAfterFlash).checkpoint([&] {
    before = shown_numbers(g.host, Log::Violations);
  });
  // Esc opens the menu from the page and, further down, closes it again from the menu. The script
  // depends on this alternation: the last Esc before x has to open the menu once more.
  g.host.key(kEsc).type("p").checkpoint([&] { asked = shows_text(g.host, "Print Violations?"); });
  g.host.type("n").wait_ticks(kAfterFlash).checkpoint([&] {
    // Both halves are needed: the entry shows that the menu is there, the second test that the
    // question box has gone.
    menu_back = g.host.text(19, 56, 5) == "Print" && !shows_text(g.host, "Print Violations?");
  });
  g.host.key(kEsc).wait_ticks(kAfterFlash).checkpoint([&] {
    after = shown_numbers(g.host, Log::Violations);
    // The help line on row 24 must be the viewer's own again, not only the rows of the page.
    EXPECT_EQ(g.host.row_text(24).substr(0, 11), "PageUp=Prev");
  });
  g.host.key(kEsc).type("x");
  open_viewer(g, Log::Violations);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(menu_back);
  EXPECT_EQ(before, range(13, 24));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(g.host.script_done());
}

TEST(Viewers, MissingLogSaysSoAndCloses) {
  struct Case {
    Log log;
    const char* text;
  };
  for (const Case& c : {Case{Log::Messages, "No messages found!"},
                        Case{Log::Violations, "No password violations found!"}}) {
    GuardPc g;
    // A count that is not zero, so that a viewer which cleared it on a missing file would be
    // noticed.
    vx::settings_state.message_header.record_count = 4;
    vx::settings_state.violation_header.record_count = 4;
    bool said = false;
    // No key is queued: the box goes and the viewer returns by itself.
    g.host.wait_ticks(kAfterTones).checkpoint([&] { said = shows_text(g.host, c.text); });
    open_viewer(g, c.log);
    EXPECT_TRUE(said) << c.text;
    bool beeped = false;
    for (const auto& e : g.host.speaker_log()) beeped |= e.on && e.hz() == 600;
    EXPECT_TRUE(beeped) << c.text;
    // Nothing changed, and the screen is as before (the boxes are closed).
    EXPECT_EQ(vx::settings_state.message_header.record_count, 4);
    EXPECT_EQ(vx::settings_state.violation_header.record_count, 4);
    EXPECT_FALSE(shows_text(g.host, c.text));
    EXPECT_FALSE(shows_text(g.host, "View"));
  }
}

// The file's header replaces the in-memory one, so a log written after the
// program started is found; an unreadable header changes nothing.
TEST(Viewers, HeaderComesFromTheFileAndAFailedReadLeavesTheCountAlone) {
  {
    GuardPc g;
    // Differs from the 3 in the file, so the final count can only have come from reading the
    // header.
    vx::settings_state.message_header.record_count = 0;
    vxtest::write_messages(g, 3);
    g.host.key(kEsc).type("x");
    open_viewer(g, Log::Messages);
    EXPECT_EQ(vx::settings_state.message_header.record_count, 3);
  }
  {
    GuardPc g;
    vx::settings_state.violation_header.record_count = 2;
    vxtest::write_violations(g, 9);
    // The first read is the header. Memory says 2 and the file 9, so a count of 2 afterwards means
    // that nothing of the failed read was taken over. The viewer then closes without any key.
    g.host.fail_nth(pc::DosOp::read, 1, pc::Fault{EIO});
    bool said = false;
    g.host.wait_ticks(kAfterTones).checkpoint([&] {
      said = shows_text(g.host, "Error reading violation file!");
    });
    open_viewer(g, Log::Violations);
    EXPECT_TRUE(said);
    EXPECT_EQ(vx::settings_state.violation_header.record_count, 2);
    EXPECT_FALSE(shows_text(g.host, "View"));
  }
}

TEST(Viewers, RecordThatCannotBeReadIsReportedAndTheViewerStays) {
  GuardPc g;
  vxtest::write_messages(g, 3);
  // The header is the first read, the first record the second, the next
  // record the third.
  g.host.fail_nth(pc::DosOp::read, 3, pc::Fault{EIO});
  bool said = false;
  std::vector<int> shown;
  // The wait covers both delays, since the flash of the key comes before the error tones.
  g.host.key(kPgDn).wait_ticks(kAfterFlash + kAfterTones).checkpoint([&] {
    said = shows_text(g.host, "Error reading message file!");
  });
  // The second PgDn shows record 3, not 2: the position had already moved to the unreadable
  // record, so one bad record does not block the way to those behind it.
  g.host.wait_ticks(80).key(kPgDn).wait_ticks(kAfterFlash).checkpoint([&] {
    shown = shown_numbers(g.host, Log::Messages);
  });
  g.host.key(kEsc).type("x");
  open_viewer(g, Log::Messages);
  EXPECT_TRUE(said);
  EXPECT_EQ(shown, std::vector<int>{3});
  EXPECT_TRUE(g.host.script_done());
}

// A header that counts more records than the file holds: the viewer counts
// and shows the records that are there, nothing behind the end.
TEST(Viewers, HeaderCountingMoreThanTheFileHoldsShowsWhatIsThere) {
  struct Case {
    Log log;
    int records, counted;
    std::vector<int> last_page;
    const char* count_text;
  };
  // With 20 of 25 counted violations the last page is 20 - 12 + 1 = 9 up to 20, worked out from
  // the records present. The case with no records still opens the viewer, with an empty page and a
  // count of 000.
  const Case cases[] = {
      {Log::Violations, 4, 30, range(1, 4), " Violations: 004  Max: 250 "},
      {Log::Violations, 20, 25, range(9, 20), " Violations: 020  Max: 250 "},
      {Log::Messages, 2, 9, {2}, " Messages  : 002  Max: 250 "},
      {Log::Messages, 0, 3, {}, " Messages  : 000  Max: 250 "},
  };
  for (const Case& c : cases) {
    GuardPc g;
    if (c.log == Log::Messages) {
      vxtest::write_messages(g, c.records, c.counted);
    } else {
      vxtest::write_violations(g, c.records, c.counted);
    }
    // Half a record behind the last one.
    {
      // The inner block closes the stream, so the extra bytes are in the file before the viewer
      // reads it. They must not count as a record.
      std::ofstream tail(g.file(c.log == Log::Messages ? "VIGILOX.004" : "VIGILOX.003"),
                         std::ios::binary | std::ios::app);
      tail << std::string(20, '\xAA');
    }
    std::string count;
    Seen seen;
    // Queued before page_through adds its keys, so the count is read on the first page, before End
    // is pressed.
    g.host.checkpoint([&] { count = g.host.text(21, 27, 27); });
    seen = page_through(g, c.log, {kEnd});
    SCOPED_TRACE(c.count_text);
    EXPECT_EQ(count, c.count_text);
    EXPECT_EQ(seen.numbers, c.last_page);
    // End answers only if there is nowhere to go, that is if the records fit on one page: one
    // message or twelve violations. Two messages move from 1 to 2 without a box, four violations
    // answer.
    EXPECT_EQ(seen.answer, c.records <= (c.log == Log::Messages ? 1 : 12)
                               ? std::string("Last ") +
                                     (c.log == Log::Messages ? "message" : "violation") +
                                     " shown!"
                               : "");
    const auto& header = c.log == Log::Messages ? vx::settings_state.message_header
                                                : vx::settings_state.violation_header;
    // The count in memory is corrected too, not only the one on the screen.
    EXPECT_EQ(header.record_count, c.records);
  }
}

TEST(Viewers, DeleteAsksAndDeletesOnlyOnYes) {
  struct Case {
    Log log;
    uint16_t answer;
    bool deleted;
  };
  // The low byte is the character, 0x79 for y, 0x59 for Y and 0x6E for n; the high byte is the
  // scan code.
  const uint16_t y = 0x1579, big_y = 0x1559, n = 0x316E;
  const Case cases[] = {
      {Log::Messages, y, true},       {Log::Messages, big_y, true}, {Log::Messages, n, false},
      {Log::Messages, kEsc, false},   {Log::Violations, y, true},   {Log::Violations, n, false},
  };
  for (const Case& c : cases) {
    GuardPc g;
    const bool messages = c.log == Log::Messages;
    const char* name = messages ? "VIGILOX.004" : "VIGILOX.003";
    messages ? vxtest::write_messages(g, 6) : vxtest::write_violations(g, 6);
    const auto before = g.bytes(name);
    // Two different values that are not zero, so that clearing the wrong counter, or both, shows
    // in the checks at the end.
    vx::settings_state.record.new_messages = 2;
    vx::settings_state.record.new_violations = 3;
    bool asked = false, told = false;
    g.host.key(kEsc).type("d").checkpoint([&] {
      asked = shows_text(g.host, messages ? "Delete all messages saved?" : "Delete all violations saved?");
    });
    // No Esc and x follow: unlike the print question, this one does not lead back to the menu,
    // even when it is refused.
    g.host.key(c.answer).wait_ticks(4).checkpoint([&] {
      told = shows_text(g.host, messages ? "Message file deleted!" : "Violation file deleted!");
    });
    open_viewer(g, c.log);
    SCOPED_TRACE(testing::Message() << name << " answer " << std::hex << c.answer);
    EXPECT_TRUE(asked);
    EXPECT_EQ(told, c.deleted);
    // The viewer has closed whatever the answer.
    EXPECT_FALSE(shows_text(g.host, "View"));
    const auto& header =
        messages ? vx::settings_state.message_header : vx::settings_state.violation_header;
    if (c.deleted) {
      EXPECT_FALSE(g.exists(name));
      EXPECT_EQ(header.record_count, 0);
      EXPECT_EQ(messages ? vx::settings_state.record.new_messages
                         : vx::settings_state.record.new_violations,
                0);
    } else {
      EXPECT_EQ(g.bytes(name), before);
      EXPECT_EQ(header.record_count, 6);
    }
    // `&&` binds before `?:`, so this reads (messages && c.deleted) ? 0 : 2. Deleting the
    // violations must leave 2 here and 0 in the next line, and a refusal leaves 2 and 3.
    EXPECT_EQ(vx::settings_state.record.new_messages, messages && c.deleted ? 0 : 2);
    EXPECT_EQ(vx::settings_state.record.new_violations, !messages && c.deleted ? 0 : 3);
  }
}

TEST(Viewers, FailedDeletionKeepsFileAndCounts) {
  GuardPc g;
  vxtest::write_violations(g, 6);
  vx::settings_state.record.new_violations = 3;
  bool said = false;
  // Fails the deletion itself, after the question has been answered with y, so the counts may be
  // cleared only once the file is really gone.
  g.host.fail_nth(pc::DosOp::delete_file, 1, pc::Fault{EACCES});
  g.host.key(kEsc).type("dy").wait_ticks(kAfterFlash + kAfterTones).checkpoint([&] {
    said = shows_text(g.host, "Error deleting violation file!");
  });
  open_viewer(g, Log::Violations);
  EXPECT_TRUE(said);
  EXPECT_TRUE(g.exists("VIGILOX.003"));
  // The 6 comes from the file's header, read when the viewer opened.
  EXPECT_EQ(vx::settings_state.violation_header.record_count, 6);
  EXPECT_EQ(vx::settings_state.record.new_violations, 3);
}

}  // namespace
