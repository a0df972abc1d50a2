// The way into the setup console: LOCK and the running copy, the owner's
// name, the title box, the password gate, the warnings and the status.
#include "setup/setup_entry.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "guard/clock.h"
#include "guard/messages.h"
#include "guard/passwords.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "guard/violations.h"
#include "support/guard_lock_helpers.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"

namespace {

using pc::keys::kEnter;
using pc::keys::kEsc;
using vxtest::shows_text;

// These waits are in ticks and leave a margin over each box's own duration: 60 is 6 more than the
// title box's 54, 75 is 3 more than the reminder's 72. If a box is made to stay longer than its
// constant, the checkpoints behind it look at the wrong screen.
constexpr uint32_t kShown = 90;     // run mode: notice and dissolve done
constexpr uint32_t kTitleOver = 60;  // the 54-tick title box has closed
constexpr uint32_t kReminderOver = 75;  // the 72-tick built-in passwords reminder has closed

// The main-menu entry on a row is highlighted: the bar's colour under it.
bool highlighted(const pc::HeadlessHost& host, int row) {
  // Colour entries are 16 bits wide while a screen attribute is one byte, so only the low byte is
  // compared. Two cells well apart must both match, which a stray cell in the bar's colour would
  // not satisfy.
  const uint8_t bar = vx::settings_state.record.colors.entry[vx::colour_menu_bar] & 0xFF;
  return host.attr_at(row, 10) == bar && host.attr_at(row, 20) == bar;
}

// With an owner stored, the start skips the name dialog, so a script can count its ticks from the
// title box or run mode. The file name matters: VIGILOX.001 is the normal settings file, while
// VIGILOX.002 is the running copy, whose presence at a start means an abnormal end.
void settings_with_owner(const vxtest::GuardPc& g, const char* file = "VIGILOX.001") {
  vxtest::write_settings(g, file, [](vx::SettingsRecord& r) { vxtest::set_owner(r, "Tester"); });
}

TEST(SetupEntry, LockAndTheRightPasswordEndTheProgram) {
  vxtest::GuardPc g;
  settings_with_owner(g);
  bool copy_while_locked = false;
  // The script is queued first and plays while run_guard runs. The running copy exists only
  // between start and end, so it has to be looked at here, before the password is given, and the
  // result kept in a local for the expectation below.
  g.host.wait_ticks(kShown).checkpoint([&] { copy_while_locked = g.exists("VIGILOX.002"); });
  vxtest::give_password(g.host, "VIGILOX");
  EXPECT_EQ(g.run_guard({"LOCK"}), 0);
  EXPECT_TRUE(copy_while_locked);
  EXPECT_FALSE(g.exists("VIGILOX.002")) << "the running copy is deleted at the end";
  EXPECT_EQ(g.host.row_text(0), std::string(80, ' '));
  EXPECT_EQ(g.host.attr_at(0, 0), 0x07);
}

// No settings file is written, so this is a first use with the built-in passwords. The wrong
// password is logged as a violation, and that is why the right one then leads to the console
// instead of ending the program as in the test above.
TEST(SetupEntry, LockOneWrongThenRightOpensTheConsoleOnViolations) {
  vxtest::GuardPc g;
  bool status = false, on_violations = false;
  g.host.wait_ticks(kShown);
  vxtest::give_password(g.host, "WRONG");
  g.host.wait_ticks(8);
  vxtest::give_password(g.host, "VIGILOX");
  // First use: the name comes before the title box.
  g.host.wait_ticks(3).type("Tester Co\r").wait_ticks(3).type("Y").wait_ticks(kTitleOver + kReminderOver);
  // Both timed boxes have closed by now (60 + 75 = 135 ticks). In the status box column 57 holds
  // the count since the last use and column 63 the total, so one violation reads 001 in both while
  // the messages on row 7 stay at 000.
  g.host.checkpoint([&] {
    status = g.host.text(8, 44, 10) == "Violations" && g.host.text(8, 57, 3) == "001" &&
             g.host.text(8, 63, 3) == "001" && g.host.text(7, 57, 3) == "000";
    on_violations = highlighted(g.host, 8);
  });
  g.run_guard({"LOCK"});
  EXPECT_TRUE(status) << "Status box: one new violation of one";
  EXPECT_TRUE(on_violations);
  // The script gives no second password: the one that unlocked run mode also counts for the gate,
  // and this flag carries that over.
  EXPECT_EQ(vx::password_state.user_password_ok, 1);
}

TEST(SetupEntry, TerminalClosedWhileLockedLocksAgainAtTheNextStart) {
  // Two starts of the program on one drive C:, each on a PC of its own.
  const std::filesystem::path drive =
      std::filesystem::temp_directory_path() / ("vxlock." + std::to_string(::getpid()));
  // The directory is named after the process id so that test processes running side by side do not
  // share a drive. It has to outlive both simulated PCs, since the running copy left by the first
  // is what the second one finds.
  std::filesystem::create_directories(drive);
  pc::HeadlessHost::Options o = vxtest::guard_options();
  o.drive_c = drive.string();
  {
    vxtest::GuardPc g(o);
    settings_with_owner(g);
    g.host.wait_ticks(kShown);
    // Nothing more is typed, so the idle limit stops the run from outside. That gives -1 instead
    // of the 0 of a regular end, and the running copy stays on the drive.
    g.host.set_idle_limit(18);
    EXPECT_EQ(g.run_guard({"LOCK"}), -1) << "stopped from outside while locked";
    EXPECT_TRUE(g.exists("VIGILOX.002"));
  }
  // settings_state is global and survives the first run. Without this reset the second start could
  // be locked by the leftover flag, and the test would prove nothing about the file.
  vx::settings_state.lock_mode = 0;
  bool locked = false;
  {
    vxtest::GuardPc g(o);
    g.host.wait_ticks(kShown).checkpoint([&] { locked = vxtest::help_line_shown(g.host); });
    EXPECT_EQ(g.run_guard({}), -1);
  }
  EXPECT_EQ(vx::settings_state.abnormal_end, 1);
  EXPECT_TRUE(locked) << "the start without LOCK went straight into run mode";
  // The expectations above do not abort the test when they fail, so the directory is removed in
  // that case too.
  std::filesystem::remove_all(drive);
}

// After an abnormal end Esc in the run-mode dialog does not unlock; the
// password does, and the console opens with the abnormal-end box.
TEST(SetupEntry, AbnormalEndRunsFirstAndIsReported) {
  vxtest::GuardPc g;
  // Writing the settings as VIGILOX.002 stands for a running copy left behind, so a start without
  // LOCK goes into run mode first.
  settings_with_owner(g, "VIGILOX.002");
  bool still_locked = false, reported = false;
  g.host.wait_ticks(kShown).key(kEsc).wait_ticks(3).key(kEsc).wait_ticks(5).checkpoint([&] {
    still_locked = vxtest::display_screen_shown(g.host);
  });
  vxtest::give_password(g.host, "VIGILOX");
  // The abnormal-end box must follow directly on the title box: 60 ticks after the password there
  // would be no time for the 72-tick reminder to have come and gone before it.
  g.host.wait_ticks(kTitleOver).checkpoint([&] {
    reported = shows_text(g.host, "Vigilox terminated abnormaly") &&
               shows_text(g.host, "the last time it was used!") &&
               shows_text(g.host, "Possible a system ReBoot occured!");
  });
  g.host.key(kEnter);
  g.run_guard({});
  EXPECT_TRUE(still_locked);
  EXPECT_TRUE(reported);
}

TEST(SetupEntry, NoPasswordAtTheGateEndsTheProgramAndKeepsTheRunningCopy) {
  vxtest::GuardPc g;
  // An abnormal end with the password log off: Esc leaves run mode, and
  // the gate then asks.
  vxtest::write_settings(g, "VIGILOX.002", [](vx::SettingsRecord& r) {
    vxtest::set_owner(r, "Tester");
    r.password_log = 0;
  });
  bool denied = false;
  // The first Esc leaves run mode, the wait lets the title box close, and the second Esc refuses
  // the gate. With the password log on, the first Esc would not unlock, as the test above shows.
  g.host.wait_ticks(kShown).key(kEsc).wait_ticks(kTitleOver).key(kEsc).wait_ticks(3).checkpoint(
      [&] { denied = shows_text(g.host, "*** Access Denied ***"); });
  EXPECT_EQ(g.run_guard({}), 0);
  EXPECT_TRUE(denied);
  // Because the copy stays, refusing the gate does not clear the abnormal end: the next start
  // finds it again.
  EXPECT_TRUE(g.exists("VIGILOX.002"));
  EXPECT_FALSE(g.exists("VIGILOX.003")) << "a wrong gate password is not logged";
}

TEST(SetupEntry, OwnerNameIsRequiredAndConfirmed) {
  vxtest::GuardPc g;
  bool dialog = false, esc_refused = false, blanks_refused = false, asked = false,
       kept_after_no = false, in_title = false;
  g.host.wait_ticks(2).checkpoint([&] {
    dialog = shows_text(g.host, "     Personalize your copy of Vigilox!") && shows_text(g.host, " Name/Company? ");
  });
  // A refusal beeps before its message appears, hence 9 ticks before looking; the 60 ticks that
  // follow let the message close before more is typed.
  g.host.key(kEsc).wait_ticks(9).checkpoint([&] {
    esc_refused = shows_text(g.host, "You must enter your Name or Company!");
  });
  g.host.wait_ticks(60).type("   \r").wait_ticks(9).checkpoint([&] {
    blanks_refused = shows_text(g.host, "You must enter your Name or Company!");
  });
  g.host.wait_ticks(60).type("Acme Ltd\r").wait_ticks(3).checkpoint([&] {
    asked = shows_text(g.host, "Is this correct?");
  });
  // Answering no returns to the field with the name still in it, so the next step can confirm it
  // with Enter alone instead of typing it again.
  g.host.type("n").wait_ticks(8).checkpoint([&] {
    kept_after_no = !shows_text(g.host, "Is this correct?") && g.host.text(7, 32, 8) == "Acme Ltd";
  });
  g.host.type("\r").wait_ticks(3).type("Y").wait_ticks(5).checkpoint([&] {
    in_title = g.host.text(15, 35, 8) == "Acme Ltd";  // n = 7: column 23 + 15 - 3
  });
  // Calls the name and title step directly, without run mode or the password gate around it.
  g.host.run([&] {
    g.start_guard();
    vx::owner_name_and_title();
  });
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(esc_refused);
  EXPECT_TRUE(blanks_refused);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(kept_after_no);
  EXPECT_TRUE(in_title);
  const std::vector<uint8_t> file = g.plain("VIGILOX.001");
  // An assertion, not an expectation: the owner's name is read at byte 300 below, which would run
  // past the end of a shorter file.
  ASSERT_EQ(file.size(), sizeof(vx::SettingsRecord));
  EXPECT_EQ(std::string(file.begin() + 300, file.begin() + 308), "Acme Ltd");
  // The refusal tone is 600 Hz; the margin of 1 Hz on either side allows for rounding.
  const auto& log = g.host.speaker_log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const pc::SpeakerEvent& e) {
    return e.on && e.hz() >= 599 && e.hz() <= 601;
  })) << "the refusal beeps";
}

// A pasted name arrives up to the field's 30 characters; what comes after
// the last cell overwrites it, as typing does there.
TEST(SetupEntry, APastedOwnerNameFillsTheField) {
  const std::string thirty = "Holloway & Daughters Textiles";  // 29, and a full stop
  const struct {
    std::string paste;
    std::string name;
  } cases[] = {
      {thirty + ".", thirty + "."},
      {thirty + "Ltd. and more", thirty + "e"},
  };
  // In the second case the first 29 characters fill all but the last cell. Then L, t, d and the
  // rest each land in cell 30, and the final e of "more" is what remains.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    ASSERT_EQ(c.name.size(), 30u);
    vxtest::GuardPc g;
    std::string field;
    g.host.wait_ticks(2).paste(c.paste).wait_ticks(1).checkpoint([&] { field = g.host.text(7, 32, 30); });
    // The lower-case y is accepted like Y, and the last wait lets the title box close by itself.
    g.host.type("\r").wait_ticks(3).type("y").wait_ticks(60);
    g.host.run([&] {
      vx::settings_state.record = vx::builtin_settings();  // no name yet
      g.start_guard();
      vx::owner_name_and_title();
    });
    EXPECT_EQ(field, c.name);
    const std::vector<uint8_t> file = g.plain("VIGILOX.001");
    ASSERT_EQ(file.size(), sizeof(vx::SettingsRecord));
    EXPECT_EQ(std::string(file.begin() + 300, file.begin() + 330), c.name);
  }
}

// With n the index of the last non-blank character, the name starts at column 23 + 15 - n / 2,
// rounding down. Ten characters give 38 - 4 = 34, thirty give 38 - 14 = 24, and one or two both
// give 38.
TEST(SetupEntry, TitleBoxCentresTheName) {
  struct Case {
    std::string name;
    int column;  // of the first character on row 15
  } cases[] = {
      {"ABCDEFGHIJ", 34},
      {"X", 38},
      {"Mara Holloway Consulting Group", 24},  // 30 characters
      {"AB", 38},                               // blanks behind are not counted
  };
  vxtest::GuardPc g;
  g.host.run([&] {
    g.start_guard();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      vxtest::set_owner(vx::settings_state.record, c.name.c_str());
      // Dots everywhere make it visible both that the box blanks the cell before the name and that
      // row 15 is restored when it closes.
      for (int at = 0; at < 2000; ++at) vx::put_cell(at, '.', 0x07);
      bool name = false, fixed = false;
      g.host.wait_ticks(5).checkpoint([&] {
        name = g.host.text(15, c.column, static_cast<int>(c.name.size())) == c.name &&
               g.host.char_at(15, c.column - 1) == ' ' &&
               g.host.attr_at(15, c.column) ==
                   (vx::settings_state.record.colors.entry[vx::colour_dialog_data] & 0xFF);
        fixed = g.host.text(9, 22, 35) == "           V i g i l o x           " &&
                g.host.text(10, 22, 35) == "            Version 2.0            " &&
                g.host.text(13, 22, 35) == std::string(35, '\xC4') &&
                g.host.text(14, 22, 35) == "           Licensed To:            " &&
                g.host.text(11, 22, 35).find_first_not_of(' ') != std::string::npos &&
                g.host.text(12, 22, 35).find_first_not_of(' ') != std::string::npos;
      });
      // Blocks until the title box closes, so the checkpoint queued above has run by the time it
      // returns and its references to this round's locals are still valid.
      vx::owner_name_and_title();
      EXPECT_TRUE(name);
      EXPECT_TRUE(fixed);
      EXPECT_EQ(g.host.row_text(15), std::string(80, '.')) << "the box closes";
    }
  });
}

TEST(SetupEntry, DiskErrorSummaryNamesCountDateTimeAndError) {
  vxtest::GuardPc g;
  g.host.run([&] {
    g.start_guard();
    vx::message_state.message_save_errors = 3;
    // The stamp begins with a three-digit number and two blanks; the summary leaves these out and
    // shows from the date on.
    std::memcpy(vx::message_state.last_message_error.stamp, "000  12/20/26  09:31:05 ",
                vx::kStampSize);
    vx::message_state.last_message_error.code = 2;
    vx::violation_state.violation_save_errors = 12;
    std::memcpy(vx::violation_state.last_violation_error.stamp, "000  01/02/27  23:59:58 ",
                vx::kStampSize);
    vx::violation_state.last_violation_error.code = 10;
    // Showing the summary must not clear the counts or the errors, so the second round expects the
    // same two boxes.
    for (int round = 0; round < 2; ++round) {  // shown again at every redraw
      SCOPED_TRACE(round);
      bool messages = false, violations = false;
      g.host.wait_ticks(5).checkpoint([&] {
        messages = shows_text(g.host, "There were disk errors while") &&
                   shows_text(g.host, "attempting to save 3 messages.") &&
                   shows_text(g.host, "Last error: 12/20/26  09:31:05") &&
                   shows_text(g.host, vx::disk_error_text(2));
      });
      g.host.key(kEnter).wait_ticks(10).checkpoint([&] {
        violations = shows_text(g.host, "attempting to save 12 violations.") &&
                     shows_text(g.host, "Last error: 01/02/27  23:59:58") &&
                     shows_text(g.host, vx::disk_error_text(10));
      });
      g.host.key(kEnter);
      vx::disk_error_summary();
      EXPECT_TRUE(messages);
      EXPECT_TRUE(violations);
      // Both Enter keys were used up inside the call, one for each box.
      EXPECT_TRUE(g.host.script_done());
    }
  });
}

// A violation that could not be saved in a LOCK run opens the console,
// which reports it with the time of the failure and the disk error.
TEST(SetupEntry, FailedViolationSaveIsReportedAfterLock) {
  vxtest::GuardPc g;
  settings_with_owner(g);
  bool reported = false;
  // The fault is armed only once run mode is up, after the running copy has been made. The next
  // create is then the one for the violation file.
  g.host.wait_ticks(kShown).checkpoint([&] {
    g.host.fail_nth(pc::DosOp::create, 1, pc::Fault{EROFS});
  });
  vxtest::give_password(g.host, "WRONG");
  g.host.wait_ticks(8);
  vxtest::give_password(g.host, "VIGILOX");
  g.host.wait_ticks(kTitleOver + kReminderOver).checkpoint([&] {
    // The last digit of the minute is left out because the clock runs on during the test. The
    // read-only error reaches the summary as disk error 0.
    reported = shows_text(g.host, "attempting to save 1 violations.") &&
               shows_text(g.host, "Last error: 12/20/26  09:3") && shows_text(g.host, vx::disk_error_text(0));
  });
  g.host.key(kEnter);
  g.run_guard({"LOCK"});
  EXPECT_TRUE(reported);
  EXPECT_FALSE(g.exists("VIGILOX.003") && vx::settings_state.violation_header.record_count > 0);
}

// While either stored password is the built-in one, the console reminds
// the owner after the gate, once; changed passwords and run mode show no
// reminder.
TEST(SetupEntry, BuiltInPasswordsAreRemindedOnceAfterTheGate) {
  const std::string reminder = "You are using the built-in passwords!";
  struct Case {
    const char* name;
    bool change_user, change_master;
    bool reminded;
  };
  // One built-in password is enough for the reminder, even when the owner passes the gate with a
  // changed one.
  const Case cases[] = {
      {"both built in", false, false, true},
      {"the master still built in", true, false, true},
      {"both changed", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::GuardPc g;
    vxtest::write_settings(g, "VIGILOX.001", [&](vx::SettingsRecord& r) {
      vxtest::set_owner(r, "Tester");
      // One letter in the stored (shifted) form, blanks behind it.
      if (c.change_user) std::memset(r.user_password, ' ', sizeof r.user_password), r.user_password[0] = 'A';
      if (c.change_master) std::memset(r.master_password, ' ', sizeof r.master_password), r.master_password[0] = 'B';
    });
    bool shown = false, second_line = false, gone_later = false, menu_after = false;
    g.host.wait_ticks(kTitleOver);
    vxtest::give_password(g.host, c.change_user ? "A" : "VIGILOX", false);
    g.host.wait_ticks(10).checkpoint([&] {
      shown = shows_text(g.host, reminder);
      second_line = shows_text(g.host, "Change them with Change Passwords");
    });
    g.host.wait_ticks(kReminderOver).checkpoint([&] {
      gone_later = !shows_text(g.host, reminder);
      // Seeing the menu also proves that the script got this far, which matters for the case that
      // expects no reminder.
      menu_after = shows_text(g.host, "Run Vigilox");
    });
    g.run_guard({});
    EXPECT_EQ(shown, c.reminded);
    EXPECT_EQ(second_line, c.reminded);
    EXPECT_TRUE(gone_later) << "shown once, for a while";
    EXPECT_TRUE(menu_after);
  }
  // Locked, nothing reminds a visitor.
  vxtest::GuardPc g;
  settings_with_owner(g);
  // Starts as true so that a checkpoint that is not reached fails the test instead of passing it.
  bool locked_reminder = true;
  g.host.wait_ticks(kShown + kReminderOver).checkpoint([&] { locked_reminder = shows_text(g.host, reminder); });
  g.run_guard({"LOCK"});
  EXPECT_FALSE(locked_reminder);
}

TEST(SetupEntry, StatusBoxesShowScreensAndCounts) {
  vxtest::GuardPc g;
  g.host.run([&] {
    g.start_guard();
    // Descriptions are indexed from A, so slot 3 belongs to screen D. The text is padded to its
    // full 25 characters.
    std::memcpy(vx::screens_file_state.screen_directory.description[3], "Harbour at night         ", vx::kDescriptionSize);
    vx::settings_state.record.current_screen = 'D';
    vx::settings_state.record.default_screen = 0;
    // The Last column comes from the new counts in the settings record, the Total column from the
    // record counts in the log headers. Both are shown as three digits, so 4 reads 004 and 17
    // reads 017.
    vx::settings_state.record.new_messages = 4;
    vx::settings_state.record.new_violations = 0;
    vx::settings_state.message_header.record_count = 17;
    vx::settings_state.violation_header.record_count = 250;
    vx::draw_setup_background();
    vx::draw_status_boxes();
    const uint8_t data = vx::settings_state.record.colors.entry[vx::colour_status_data] & 0xFF;
    EXPECT_EQ(g.host.text(6, 43, 25), "             Last  Total ");
    EXPECT_EQ(g.host.text(7, 43, 25), " Messages     004   017  ");
    EXPECT_EQ(g.host.text(8, 43, 25), " Violations   000   250  ");
    EXPECT_EQ(g.host.attr_at(7, 57), data);
    EXPECT_EQ(g.host.text(14, 42, 27), "D Harbour at night         ");
    EXPECT_EQ(g.host.text(16, 44, 14), "Default Screen");
    EXPECT_EQ(g.host.text(0, 34, 11), "Vigilox 2.0");
    EXPECT_EQ(g.host.char_at(1, 0), 0xB1);
    EXPECT_EQ(g.host.attr_at(1, 0),
              vx::settings_state.record.colors.entry[vx::colour_main_background] & 0xFF);
    EXPECT_EQ(vx::clock_state.time_field_pos, 71);
    EXPECT_EQ(vx::clock_state.date_field_pos, 1);
    // A letter that names no screen shows no description.
    vx::settings_state.record.current_screen = 200;
    // Redrawn without the background, so the blanks have to overwrite the description of screen D
    // that is still on the screen.
    vx::draw_status_boxes();
    EXPECT_EQ(g.host.text(14, 44, 25), std::string(25, ' '));
  });
}

TEST(SetupEntry, MonochromeUsesTheMonochromeColours) {
  // 0x07 is the BIOS video mode of a monochrome adapter.
  vxtest::GuardPc g(vxtest::guard_options(0x07));
  settings_with_owner(g);
  bool mono = false;
  // After 5 ticks the title box is still open, so one look covers the background, a dialog cell at
  // row 10 and the title in the top line.
  g.host.wait_ticks(5).checkpoint([&] {
    const auto& m = vx::monochrome_colors.entry;
    mono = g.host.attr_at(1, 0) == (m[vx::colour_main_background] & 0xFF) &&
           g.host.attr_at(10, 30) == (m[vx::colour_dialog_text] & 0xFF) &&
           g.host.attr_at(0, 34) == (m[vx::colour_title] & 0xFF);
  });
  g.host.wait_ticks(kTitleOver).key(kEsc);
  EXPECT_EQ(g.run_guard({}), 0);
  EXPECT_TRUE(mono);
}

// Nearly full logs are announced after the password, and the menu opens on
// the log that is nearly full (violations first).
struct WarningCase {
  // Also becomes the suffix of the test's name, so it must be unique and may hold only letters,
  // digits and underscores.
  const char* name;
  uint16_t messages, violations;
  std::vector<std::string> boxes;  // the first line of each box, in order
  // Row 6 is where the bar stands without a warning, 7 is messages and 8 is violations.
  int highlighted_row;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WarningCase; otherwise a failure prints the raw bytes of the parameter.
void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class LogWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(LogWarnings, AnnouncedAndHighlighted) {
  const WarningCase& c = GetParam();
  vxtest::GuardPc g;
  settings_with_owner(g);
  vxtest::write_log_header(g, "VIGILOX.004", c.messages);
  vxtest::write_log_header(g, "VIGILOX.003", c.violations);
  std::vector<bool> seen(c.boxes.size(), false);
  bool on_row = false;
  g.host.wait_ticks(kTitleOver);
  vxtest::give_password(g.host, "VIGILOX", false);
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    // The index is captured by value because the checkpoint runs inside run_guard, long after this
    // loop has ended.
    g.host.wait_ticks(10).checkpoint([&, i] { seen[i] = shows_text(g.host, c.boxes[i]); });
    g.host.key(kEnter);
  }
  // The built-in passwords are in use, so the reminder follows the warnings and must close first.
  // That no "entries!" text is left shows that no box beyond the expected ones is open.
  g.host.wait_ticks(5 + kReminderOver).checkpoint([&] {
    on_row = highlighted(g.host, c.highlighted_row) && !shows_text(g.host, "entries!");
  });
  g.run_guard({});
  for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_TRUE(seen[i]) << c.boxes[i];
  EXPECT_TRUE(on_row);
}

const std::string kMessagesFull = "Message file has exceeded 240 entries!";
const std::string kViolationsFull = "Violation file has exceeded 240 entries!";

// The limit is exclusive: 241 entries warn and 240 do not. When both logs are over it the messages
// box comes first, yet the bar goes to violations.
INSTANTIATE_TEST_SUITE_P(
    SetupEntry, LogWarnings,
    ::testing::Values(WarningCase{"messages", 245, 3, {kMessagesFull}, 7},
                      WarningCase{"violations", 0, 245, {kViolationsFull}, 8},
                      WarningCase{"both", 241, 250, {kMessagesFull, kViolationsFull}, 8},
                      WarningCase{"none_at_240", 240, 240, {}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
