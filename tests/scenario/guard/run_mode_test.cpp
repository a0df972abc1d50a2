// Run mode on the headless PC: the help line, the display screen, keys
// during the on-time, the password dialog, violations and the siren.
#include "guard/run_mode.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "guard/clock.h"
#include "guard/passwords.h"
#include "guard/violations.h"
#include "support/every_module.h"
#include "support/guard_lock_helpers.h"
#include "pc/machine.h"
#include "toolkit/profile.h"

namespace {

using pc::keys::kEsc;
using vxtest::shows_text;

// Ticks from the start of run mode until the display screen stands: the
// 54-tick default-screen notice, then a 12-pass dissolve.
constexpr uint32_t kShown = 90;
// An error box stands after its two tones (8 ticks) and a 2-tick beep.
constexpr uint32_t kErrorShown = 12;

// Cases that run on a PC of their own start from the program's first state.
void fresh_state() {
  vx::run_mode_state.display_screen = vx::default_display_screen();
  vx::settings_state.violation_header = vx::LogHeader{};
  vx::settings_state.message_header = vx::LogHeader{};
  vx::violation_state.violation_save_errors = 0;
}

class RunMode : public ::testing::Test {
 protected:
  vxtest::GuardPc g;

  // run_mode on the state after start-up, with the built-in record changed
  // by `change`. False when the script ran out before run mode ended.
  bool run(const std::function<void(vx::SettingsRecord&)>& change = {}) {
    try {
      g.host.run([&] {
        g.start_guard();
        vx::settings_state.record = vx::builtin_settings();
        if (change) change(vx::settings_state.record);
        vx::apply_settings_colours();
        vx::run_mode();
      });
      return true;
    } catch (const pc::ProgramStopped&) {
      return false;
    }
  }
  // Ends run mode the plain way: Esc with the password log off.
  void then_leave() {
    g.host.checkpoint([] { vx::settings_state.record.password_log = 0; }).key(kEsc);
  }
  bool violation_logged() const {
    return g.exists("VIGILOX.003") || vx::settings_state.violation_header.record_count > 0;
  }
};

TEST_F(RunMode, HelpLineOfRow24) {
  struct Case {
    uint16_t leave_messages;
    const char* columns_11_to_33;
  } cases[] = {{1, "Space Bar=Leave message"}, {0, "                       "}};
  g.host.run([&] {
    g.start_guard();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.leave_messages);
      vx::settings_state.record.leave_messages = c.leave_messages;
      vx::settings_state.record.colors.entry[vx::colour_display_help] = 0x3A;
      std::fill(std::begin(vx::run_mode_state.display_screen.cells) + 1920,
                std::end(vx::run_mode_state.display_screen.cells), 0x4141);
      vx::build_help_line();
      std::string row;
      for (int col = 0; col < 80; ++col) {
        const uint16_t cell = vx::run_mode_state.display_screen.cells[1920 + col];
        EXPECT_EQ(cell >> 8, 0x3A) << "column " << col;
        row += static_cast<char>(cell & 0xFF);
      }
      EXPECT_EQ(row, std::string(" Esc=Exit  ") + c.columns_11_to_33 +
                         std::string(30, ' ') + "\xB3 Vigilox 2.0   ");
      EXPECT_EQ(g.host.row_text(24), std::string(80, ' ')) << "built in the buffer, not on the screen";
    }
  });
}

TEST_F(RunMode, EscWithPasswordLogOffEndsAtOnce) {
  bool shown = false;
  g.host.wait_ticks(kShown).checkpoint([&] {
    shown = vxtest::help_line_shown(g.host) && vxtest::display_screen_shown(g.host);
  });
  g.host.key(kEsc);
  ASSERT_TRUE(run([](vx::SettingsRecord& r) { r.password_log = 0; }));
  EXPECT_TRUE(shown) << "the default display screen with its help line";
  EXPECT_EQ(vx::password_state.user_password_ok, 0);
  EXPECT_EQ(vx::password_state.master_password_ok, 0);
  EXPECT_FALSE(violation_logged());
  // The running copy holds the record run mode ran with.
  const std::vector<uint8_t> copy = g.plain("VIGILOX.002");
  ASSERT_EQ(copy.size(), sizeof(vx::SettingsRecord));
  EXPECT_EQ(std::memcmp(copy.data(), &vx::settings_state.record, sizeof vx::settings_state.record),
            0);
}

TEST_F(RunMode, EscThenEscInTheDialogLogsNothing) {
  bool dialog_open = false, screen_back = false;
  g.host.wait_ticks(kShown).key(kEsc).wait_ticks(5).checkpoint([&] {
    dialog_open = !vxtest::display_screen_shown(g.host);
  });
  g.host.key(kEsc).wait_ticks(5).checkpoint([&] {
    screen_back = vxtest::display_screen_shown(g.host);
  });
  then_leave();
  ASSERT_TRUE(run());
  EXPECT_TRUE(dialog_open);
  EXPECT_TRUE(screen_back) << "the display screen stays after the cancelled dialog";
  EXPECT_FALSE(violation_logged());
  EXPECT_EQ(vx::password_state.user_password_ok + vx::password_state.master_password_ok, 0);
}

// With a 5-second on-time the display screen goes at about tick 156; a
// letter at tick 100 starts a new on-time without a redraw.
TEST(RunModeCases, LetterKeyExtendsTheOnTime) {
  struct Case {
    bool letter;
    uint32_t shown_through;  // help line shown at every tick up to here
    uint32_t gone_by;        // and no longer at this tick
  } cases[] = {{false, 150, 175}, {true, 185, 215}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter ? "letter at tick 100" : "no key");
    fresh_state();
    vxtest::GuardPc pc;
    std::vector<bool> shown(260, false);
    uint32_t tick = 70;
    pc.host.wait_ticks(tick);
    for (; tick < 260; ++tick) {
      if (c.letter && tick == 100) pc.host.type("a");
      pc.host.checkpoint([&, tick] { shown[tick] = vxtest::help_line_shown(pc.host); }).wait_ticks(1);
    }
    pc.host.checkpoint([] { vx::settings_state.record.password_log = 0; }).key(kEsc);
    pc.host.run([&] {
      pc.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::settings_state.record.on_time = 5;
      vx::run_mode();
    });
    for (uint32_t t = 70; t <= c.shown_through; ++t) EXPECT_TRUE(shown[t]) << "tick " << t;
    EXPECT_FALSE(shown[c.gone_by]) << "the off period follows";
  }
}

TEST_F(RunMode, TypeAheadIsDropped) {
  bool still_locked = false;
  // Two keys arrive together: 'a' is taken, the Esc behind it is dropped.
  g.host.wait_ticks(kShown).checkpoint([&] {
    g.host.machine().push_key(0x1E61);
    g.host.machine().push_key(kEsc);
  });
  g.host.wait_ticks(10).checkpoint([&] { still_locked = true; }).key(kEsc);
  ASSERT_TRUE(run([](vx::SettingsRecord& r) { r.password_log = 0; }));
  EXPECT_TRUE(still_locked);
  EXPECT_TRUE(g.host.script_done());
}

// A paste that comes right behind a typed key is for the dialog that key
// opens, while typed keys behind it are still dropped. A paste on its own
// is one key press, its first key, and the rest of it is dropped, whatever
// it holds.
TEST(RunModePaste, APasteBehindAKeyIsForTheDialogItOpens) {
  const std::string text = "pasted message of forty characters long!";
  const uint16_t space = pc::keys::kSpace, x = pc::keys::for_char('x');
  struct Case {
    const char* name;
    std::vector<uint16_t> typed;  // arriving together, just before the paste
    std::string paste;
    const char* editor_line;  // the message editor's first line, or nullptr: no editor
  } cases[] = {
      {"Space, then the paste", {space}, text, text.c_str()},
      {"Space and a typed x, then the paste", {space, x}, text, text.c_str()},
      {"a paste with blanks in it", {}, "hello world, and again", nullptr},
      {"a letter, then a paste with a blank", {x}, "x y", nullptr},
      {"a paste that begins with a blank", {}, " hello", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_state();
    vxtest::GuardPc g;
    bool editor_open = false, screen_stays = false;
    std::string first_line, second_line;
    g.host.wait_ticks(kShown).checkpoint([&] {
      for (uint16_t k : c.typed) g.host.machine().push_key(k);
    });
    g.host.paste(c.paste).wait_ticks(10).checkpoint([&] {
      editor_open = shows_text(g.host, " Enter Message ");
      screen_stays = vxtest::display_screen_shown(g.host);
      first_line = g.host.text(7, 14, 50);
      second_line = g.host.text(8, 14, 50);
    });
    if (c.editor_line) g.host.key(kEsc).wait_ticks(5);
    g.host.checkpoint([] { vx::settings_state.record.password_log = 0; }).key(kEsc);
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::run_mode();
    });
    EXPECT_EQ(editor_open, c.editor_line != nullptr);
    if (c.editor_line) {
      std::string expected = c.editor_line;
      expected.resize(50, ' ');
      EXPECT_EQ(first_line, expected);
      EXPECT_EQ(second_line, std::string(50, ' '));
    } else {
      EXPECT_TRUE(screen_stays);
    }
    EXPECT_TRUE(g.host.script_done());
  }
}

// A paste right behind Esc does not reach the password dialog: it is
// dropped as the dialog opens, so the pasted password does not unlock and
// the dialog waits for a typed one.
TEST_F(RunMode, APasteBehindEscIsDroppedAsTheDialogOpens) {
  bool dialog_waits = false;
  g.host.wait_ticks(kShown).key(kEsc).paste("VIGILOX\r").wait_ticks(10).checkpoint([&] {
    dialog_waits = shows_text(g.host, "Enter Password?") && vx::password_state.user_password_ok == 0;
  });
  g.host.type("VIGILOX\r");
  ASSERT_TRUE(run());
  EXPECT_TRUE(dialog_waits);
  EXPECT_EQ(vx::password_state.user_password_ok, 1) << "the typed password";
  EXPECT_FALSE(violation_logged());
}

TEST_F(RunMode, PasswordDialogTimesOutAfter20Seconds) {
  bool open_at_19 = false, closed_at_22 = false;
  g.host.wait_ticks(kShown).key(kEsc).wait_ticks(19 * 18).checkpoint([&] {
    open_at_19 = !vxtest::display_screen_shown(g.host);
  });
  g.host.wait_ticks(3 * 18).checkpoint([&] { closed_at_22 = vxtest::display_screen_shown(g.host); });
  then_leave();
  ASSERT_TRUE(run());
  EXPECT_TRUE(open_at_19);
  EXPECT_TRUE(closed_at_22);
  EXPECT_FALSE(violation_logged()) << "a time-out is no violation";
}

// A press whose release never comes, in the password dialog and in the
// message editor: Esc still closes the dialog at once, and without a key
// the 20-second time-out still closes it.
TEST(RunModeMouse, AHeldButtonBlocksNeitherEscNorTheTimeOut) {
  struct Case {
    const char* name;
    uint16_t opens;       // the key that opens the dialog
    const char* caption;  // shown while it is open
    bool esc;             // Esc after the press, or nothing
  } cases[] = {{"password dialog, Esc", kEsc, "Enter Password?", true},
               {"password dialog, time-out", kEsc, "Enter Password?", false},
               {"message editor, Esc", pc::keys::for_char(' '), " Enter Message ", true},
               {"message editor, time-out", pc::keys::for_char(' '), " Enter Message ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_state();
    vxtest::GuardPc pc;
    bool open = false, closed = false;
    // The press lands on the dialog's interior (row 11, column 40).
    pc.host.wait_ticks(kShown).key(c.opens).wait_ticks(5).press(11, 40).wait_ticks(5);
    pc.host.checkpoint([&] { open = shows_text(pc.host, c.caption); });
    if (c.esc) pc.host.key(kEsc);
    pc.host.wait_ticks(c.esc ? 5 : 21 * 18).checkpoint([&] { closed = !shows_text(pc.host, c.caption); });
    pc.host.checkpoint([] { vx::settings_state.record.password_log = 0; }).wait_ticks(40).key(kEsc);
    pc.host.run([&] {
      pc.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::apply_settings_colours();
      vx::run_mode();
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(closed);
    EXPECT_EQ(vx::settings_state.violation_header.record_count, 0) << "nothing was entered";
  }
}

// Presses without their releases on the locked screen (a terminal sends
// them when the button is let go outside its window), then Esc, the right
// password and a click: the click is a new press, so it closes the dialog
// as any click does, and the Enter after it finds the locked screen.
TEST(RunModeMouse, AfterPressesWithoutAReleaseTheNextClickStillCancels) {
  struct Case {
    const char* name;
    int presses;         // on the dialog's place, each without a release
    uint16_t held;       // the button of those presses
    uint16_t click;      // the button of the click after the password
    int row, column;     // of the click
  } cases[] = {
      {"left click on the dialog", 50, 1, 1, 11, 40},
      {"left click outside it", 50, 1, 1, 0, 0},
      {"right click on the dialog", 50, 2, 2, 11, 40},
      {"right click outside it", 50, 2, 2, 0, 0},
      {"left held, right click", 50, 1, 2, 0, 0},
      {"right held, left click", 50, 2, 1, 24, 79},
      {"one press, left click", 1, 1, 1, 0, 0},
      {"no presses before, left click", 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_state();
    vxtest::GuardPc pc;
    bool typed = false, closed = false, locked = false;
    pc.host.wait_ticks(kShown);
    for (int i = 0; i < c.presses; ++i) pc.host.press(11, 39, c.held);
    pc.host.wait_ticks(5).key(kEsc).wait_ticks(5).type("VIGILOX").wait_ticks(2);
    pc.host.checkpoint([&] { typed = shows_text(pc.host, "Enter Password?") && shows_text(pc.host, "*******"); });
    pc.host.click(c.row, c.column, c.click).wait_ticks(5);
    pc.host.checkpoint([&] { closed = !shows_text(pc.host, "Enter Password?"); });
    pc.host.key(pc::keys::kEnter).wait_ticks(30);
    pc.host.checkpoint([&] { locked = vx::password_state.user_password_ok == 0 && vxtest::help_line_shown(pc.host); });
    pc.host.checkpoint([] { vx::settings_state.record.password_log = 0; }).key(kEsc);
    pc.host.run([&] {
      pc.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::apply_settings_colours();
      vx::run_mode();
    });
    EXPECT_TRUE(typed) << "the dialog took the password";
    EXPECT_TRUE(closed) << "the click closed it";
    EXPECT_TRUE(locked) << "Enter found the locked screen";
    EXPECT_TRUE(pc.host.script_done());
    EXPECT_EQ(vx::password_state.user_password_ok, 0);
    EXPECT_EQ(vx::settings_state.violation_header.record_count, 0) << "nothing was entered";
  }
}

// A wrong password is logged and answered by the siren (or a box when the
// siren time is 0); the right one then ends run mode and the siren.
TEST(RunModeCases, WrongPasswordIsLoggedAndAnswered) {
  struct Case {
    uint16_t siren_time;
  } cases[] = {{20}, {0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.siren_time);
    fresh_state();
    vxtest::GuardPc pc;
    bool logged = false, answered = false, sounding = false;
    uint64_t checked_at = 0;
    pc.host.wait_ticks(kShown);
    vxtest::give_password(pc.host, "WRONG");
    pc.host.wait_ticks(8).checkpoint([&] {
      logged = vx::settings_state.violation_header.record_count == 1 &&
               vx::settings_state.record.new_violations == 1 && pc.exists("VIGILOX.003");
      sounding = vx::clock_state.siren_sounding == 1;
      answered = c.siren_time > 0 ? pc.host.text(12, 28, 23) == " *** Access Denied *** "
                                  : shows_text(pc.host, "*** Access Denied ***");
      checked_at = pc.host.machine().ticks_elapsed();
    });
    vxtest::give_password(pc.host, "VIGILOX");
    pc.host.run([&] {
      pc.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::settings_state.record.siren_time = c.siren_time;
      vx::apply_settings_colours();
      vx::run_mode();
    });
    EXPECT_TRUE(logged);
    EXPECT_TRUE(answered);
    EXPECT_EQ(sounding, c.siren_time > 0);
    EXPECT_EQ(vx::password_state.user_password_ok, 1);
    EXPECT_EQ(vx::clock_state.siren_sounding, 0);
    const auto& log = pc.host.speaker_log();
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(log.back().on) << "the speaker is silent when run mode ends";
    EXPECT_LT(log.back().tick, checked_at + 5 * 18) << "stopped by the password, not by the siren time";
    if (c.siren_time == 0) {
      const bool beeped = std::any_of(log.begin(), log.end(), [](const pc::SpeakerEvent& e) {
        return e.on && e.hz() >= 599 && e.hz() <= 601;
      });
      EXPECT_TRUE(beeped) << "600 Hz before the box";
    }
  }
}

TEST_F(RunMode, RunningCopyNotWrittenIsReportedAndRunModeGoesOn) {
  bool reported = false, running = false;
  g.host.wait_ticks(kErrorShown).checkpoint([&] {
    reported = shows_text(g.host, "Disk error!") && shows_text(g.host, "Current settings not saved") &&
               shows_text(g.host, "Continuing...");
  });
  g.host.wait_ticks(200).checkpoint([&] { running = vxtest::help_line_shown(g.host); });
  then_leave();
  g.host.fail_nth(pc::DosOp::create, 1, pc::Fault{EROFS});
  ASSERT_TRUE(run());
  EXPECT_TRUE(reported);
  EXPECT_TRUE(running);
  EXPECT_FALSE(g.exists("VIGILOX.002"));
}

// Which screen run mode shows for the current_screen setting and the
// screens file on the disk.
TEST(RunModeCases, DisplayScreenFromTheScreensFile) {
  struct Case {
    const char* name;
    int records;  // records in VIGILOX.SCR; -1: no file
    uint16_t current_screen;
    const char* notice;  // a line of the box shown first
    bool disk_error;
    int loaded;  // the record that is shown, or -1 for the default screen
  } cases[] = {
      {"screen B", 26, 'B', nullptr, false, 1},
      {"record behind the end", 1, 'C', "Using default display screen", true, -1},
      {"no screens file", -1, 'A', "Using default display screen", true, -1},
      {"default chosen", 26, 0, "Using default display screen", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_state();
    vxtest::GuardPc pc;
    std::vector<vx::ScreenRecord> records(std::max(c.records, 0));
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].header = {static_cast<int16_t>(1000 + i), 0x4E, -1, 0x07};
      std::fill(std::begin(records[i].cells), std::end(records[i].cells),
                static_cast<uint16_t>(0x2A00 | ('A' + i)));
    }
    if (c.records >= 0) {
      std::vector<uint8_t> file(sizeof(vx::ScreenDirectory), 0);
      for (const auto& r : records) {
        const auto* b = reinterpret_cast<const uint8_t*>(&r);
        file.insert(file.end(), b, b + sizeof r);
      }
      pc.write_plain("VIGILOX.SCR", file.data(), file.size());
    }
    bool notice = false, disk_error = false;
    pc.host.wait_ticks(kErrorShown).checkpoint([&] {
      notice = c.notice && shows_text(pc.host, c.notice);
      disk_error = shows_text(pc.host, "Disk error!");
    });
    pc.host.wait_ticks(kShown)
        .checkpoint([] { vx::settings_state.record.password_log = 0; })
        .key(kEsc);
    pc.host.run([&] {
      pc.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::settings_state.record.current_screen = c.current_screen;
      vx::run_mode();
    });
    EXPECT_EQ(notice, c.notice != nullptr);
    EXPECT_EQ(disk_error, c.disk_error);
    const vx::DisplayScreen& def = vx::default_display_screen();
    const vx::ScreenRecord* want = c.loaded >= 0 ? &records[c.loaded] : nullptr;
    const auto& header = want ? want->header : def.header;
    EXPECT_EQ(vx::run_mode_state.display_screen.header.time_pos, header.time_pos);
    EXPECT_EQ(vx::run_mode_state.display_screen.header.time_attr, header.time_attr);
    EXPECT_EQ(std::memcmp(vx::run_mode_state.display_screen.cells, want ? want->cells : def.cells,
                          sizeof(vx::ScreenRecord::cells)),
              0);
    EXPECT_EQ(vx::run_mode_state.display_screen.cells[1921] & 0xFF, 'E')
        << "row 24 stays the help line";
  }
}

}  // namespace

// A click made on the locked screen, where the main menu's Exit lies,
// neither cancels the password dialog nor acts when the main menu is back.
TEST(RunModeMouse, ClickWhileLockedDoesNotActInTheConsole) {
  vxtest::GuardPc g;
  vxtest::write_settings(g, "VIGILOX.001", [](vx::SettingsRecord& r) { vxtest::set_owner(r, "Ada"); });
  bool menu_open = false;
  g.host.wait_ticks(18 * 5);
  vxtest::give_password(g.host, "VIGILOX", false);
  g.host.wait_ticks(18 * 2).type("r").wait_ticks(18 * 6).click(16, 12).wait_ticks(18);
  vxtest::give_password(g.host, "VIGILOX");
  g.host.wait_ticks(18 * 3).checkpoint([&] { menu_open = vxtest::shows_text(g.host, "Run Vigilox"); });
  g.host.set_idle_limit(18 * 2);
  EXPECT_EQ(g.run_guard(), -1) << "the console is still open when the script ends";
  EXPECT_TRUE(menu_open);
}

// A display screen's live field that lies under a dialog of run mode is
// off while the dialog is open (the clock never writes into it); the
// field outside keeps running, and both are back when the dialog closes.
TEST(RunModeFields, DialogsKeepTheClockOutOfTheirBoxes) {
  struct Case {
    const char* dialog;
    uint16_t key;
    vx::CellOffset date_pos;  // under the dialog
  } cases[] = {
      {"message editor", pc::keys::for_char(' '), static_cast<vx::CellOffset>(574 + 7 * 80 + 10)},
      {"password dialog", pc::keys::kEsc, static_cast<vx::CellOffset>(826 + 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    fresh_state();
    vxtest::GuardPc g;
    auto date_at = [&](vx::CellOffset pos) { return g.host.text(pos / 80, pos % 80, 8); };
    std::string before, during, after, time1, time2;
    g.host.wait_ticks(18 * 6).checkpoint([&] { before = date_at(c.date_pos); });
    g.host.key(c.key).wait_ticks(18 * 2).checkpoint([&] {
      during = date_at(c.date_pos);
      time1 = date_at(150);
    });
    g.host.wait_ticks(18).checkpoint([&] { time2 = date_at(150); });
    g.host.key(pc::keys::kEsc).wait_ticks(18 * 2).checkpoint([&] { after = date_at(c.date_pos); });
    g.host.checkpoint([] { vx::settings_state.record.password_log = 0; }).key(pc::keys::kEsc);
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::run_mode_state.display_screen.header.date_pos = c.date_pos;
      vx::run_mode();
    });
    EXPECT_EQ(before, "12/20/26");
    EXPECT_EQ(during.find("12/20/26"), std::string::npos) << during;
    EXPECT_NE(time1, time2) << "the field outside the dialog keeps running";
    EXPECT_EQ(after, "12/20/26");
  }
}

namespace {

// Wrong passwords in a row: from the third on, the answer stays on the
// screen 2, 4, 8, 16, then 30 seconds, counted in the guard's ticks: a key
// typed meanwhile neither shortens it nor reaches the lock. The right
// password resets the count.
TEST(RunModeGuessing, EachWrongPasswordAfterTheThirdWaitsLonger) {
  EXPECT_EQ(vx::guess_delay_seconds(1), 0);
  EXPECT_EQ(vx::guess_delay_seconds(2), 0);
  for (int16_t n = 3, expected = 2; n <= 9; ++n, expected = std::min(expected * 2, 30)) {
    EXPECT_EQ(vx::guess_delay_seconds(n), expected) << n;
  }
  EXPECT_EQ(vx::guess_delay_seconds(INT16_MAX), 30);

  for (uint16_t siren : {uint16_t{0}, uint16_t{20}}) {
    SCOPED_TRACE(testing::Message() << "siren time " << siren);
    fresh_state();
    vxtest::GuardPc pc;
    const char* answer = siren > 0 ? " *** Access Denied *** " : "*** Access Denied ***";
    constexpr int kWrong = 7;
    struct Seen {
      bool before_end = false, after_end = false;
    } seen[kWrong + 1];
    // Each try ends with the password dialog open again for the next.
    pc.host.wait_ticks(kShown).key(kEsc).wait_ticks(2);
    for (int n = 1; n <= kWrong; ++n) {
      pc.host.type("WRONG\r");
      const uint32_t hold = 18u * vx::guess_delay_seconds(static_cast<int16_t>(n));
      if (hold == 0) {
        pc.host.wait_ticks(60).key(kEsc).wait_ticks(3);
        continue;
      }
      // Esc early in the hold would open the dialog: it is dropped.
      pc.host.wait_ticks(4).key(kEsc).wait_ticks(hold - 8).checkpoint([&pc, &seen, n, answer] {
        seen[n].before_end = shows_text(pc.host, answer) && !shows_text(pc.host, "Enter Password?");
      });
      pc.host.wait_ticks(8).key(kEsc).wait_ticks(3).checkpoint([&pc, &seen, n] {
        seen[n].after_end = shows_text(pc.host, "Enter Password?");
      });
    }
    int16_t wrong_before_right = 0;
    pc.host.checkpoint([&] { wrong_before_right = vx::run_mode_state.wrong_in_a_row; });
    pc.host.type("VIGILOX\r");
    pc.host.run([&] {
      pc.start_guard();
      vx::settings_state.record = vx::builtin_settings();
      vx::settings_state.record.siren_time = siren;
      vx::apply_settings_colours();
      vx::run_mode();
    });
    for (int n = 3; n <= kWrong; ++n) {
      EXPECT_TRUE(seen[n].before_end) << "still answering, the key dropped, try " << n;
      EXPECT_TRUE(seen[n].after_end) << "Esc opens the dialog after the hold, try " << n;
    }
    EXPECT_EQ(wrong_before_right, kWrong);
    EXPECT_EQ(vx::settings_state.violation_header.record_count, kWrong)
        << "every wrong password is logged";
    EXPECT_EQ(vx::password_state.user_password_ok, 1);
    EXPECT_EQ(vx::run_mode_state.wrong_in_a_row, 0) << "the right password resets the count";
  }
}

// How many ticks the box answering each of five wrong passwords in a row
// stands on the screen (siren time 0), nothing typed meanwhile. Without
// `delay` the count is reset before each try, so no answer has a guessing
// delay.
std::vector<uint64_t> answer_ticks(bool delay) {
  fresh_state();
  vxtest::GuardPc pc;
  const std::string answer = "*** Access Denied ***";
  std::vector<uint64_t> stood;
  bool showing = false;
  uint64_t since = 0;
  pc.host.on_present([&](const pc::ScreenView& view) {
    std::string screen;
    for (int cell = 0; cell < 2000; ++cell) {
      screen += static_cast<char>(view.cells[cell] & 0xFF);
      if (cell % 80 == 79) screen += '\n';
    }
    const bool shown = screen.find(answer) != std::string::npos;
    const uint64_t tick = pc.host.machine().ticks_elapsed();
    if (shown && !showing) since = tick;
    if (!shown && showing) stood.push_back(tick - since);
    showing = shown;
  });
  // Longer than any of the five answers (the fifth has 8 seconds).
  constexpr uint32_t kGap = 18 * 12;
  pc.host.wait_ticks(kShown);
  for (int n = 1; n <= 5; ++n) {
    pc.host.key(kEsc).wait_ticks(2);
    if (!delay) pc.host.checkpoint([] { vx::run_mode_state.wrong_in_a_row = 0; });
    pc.host.type("WRONG\r").wait_ticks(kGap);
  }
  pc.host.key(kEsc).wait_ticks(2).type("VIGILOX\r");
  pc.host.run([&] {
    pc.start_guard();
    vx::settings_state.record = vx::builtin_settings();
    vx::settings_state.record.siren_time = 0;
    vx::settings_state.record.on_time = 1800;  // no saver between the tries
    vx::apply_settings_colours();
    vx::run_mode();
  });
  EXPECT_EQ(vx::password_state.user_password_ok, 1) << "the script reached the right password";
  return stood;
}

// The guessing delay only ever lengthens an answer: with a siren time of 0
// each "*** Access Denied ***" box stands the longer of its 54 ticks and
// the delay.
TEST(RunModeGuessing, NoAnswerStandsShorterThanWithoutTheDelay) {
  const std::vector<uint64_t> with = answer_ticks(true);
  const std::vector<uint64_t> without = answer_ticks(false);
  ASSERT_EQ(with.size(), 5u);
  ASSERT_EQ(without.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "wrong password " << i + 1);
    EXPECT_GE(with[i], without[i]);
    EXPECT_GE(with[i], 18u * vx::guess_delay_seconds(static_cast<int16_t>(i + 1)));
  }
}

}  // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's address space in bytes.
size_t address_space() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A password check without memory for the hash: in a child process whose
// address space is capped a little above what it uses (the memory reserve
// handed back first), the right password cannot be checked. It is no wrong
// password: nothing is logged, no siren, the box says so and the lock holds.
TEST(RunModeMemory, APasswordThatCannotBeCheckedIsNoWrongPassword) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator needs address space of its own";
  fresh_state();
  vxtest::GuardPc pc;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct Seen {
      bool box = false, siren = true, locked = false, logged = true;
    } seen;
    pc.host.wait_ticks(kShown);
    vxtest::give_password(pc.host, "VIGILOX");
    pc.host.wait_ticks(10).checkpoint([&] {
      seen.box = shows_text(pc.host, "Password check failed!") && shows_text(pc.host, "Not enough memory");
      seen.siren = vx::clock_state.siren_sounding != 0;
      seen.locked = vx::password_state.user_password_ok == 0;
    });
    pc.host.wait_ticks(60).checkpoint([] { vx::settings_state.record.password_log = 0; }).key(kEsc);
    // The proof at start (with the memory then at hand) goes first.
    pc.host.run([&] { vx::ensure_password_checks(); });
    auto run = [](void* context) {
      auto* pc = static_cast<vxtest::GuardPc*>(context);
      const rlimit cap{address_space() + (4u << 20), RLIM_INFINITY};
      ::setrlimit(RLIMIT_AS, &cap);
      pc->host.run([&] {
        pc->start_guard();
        vx::settings_state.record = vx::builtin_settings();
        vx::apply_settings_colours();
        vx::run_mode();
      });
      return true;
    };
    pc::run_with_reserve(run, &pc);
    seen.logged = vx::settings_state.violation_header.record_count != 0 || pc.exists("VIGILOX.003");
    ::_exit((seen.box ? 0 : 1) | (seen.siren ? 2 : 0) | (seen.locked ? 0 : 4) | (seen.logged ? 8 : 0));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  EXPECT_EQ(code & 1, 0) << "the box says the check failed";
  EXPECT_EQ(code & 2, 0) << "no siren";
  EXPECT_EQ(code & 4, 0) << "the lock holds";
  EXPECT_EQ(code & 8, 0) << "nothing is logged";
}


// The lock's waits with long waits (as in a terminal) and without (a block
// per tick): every change of the picture and of the speaker comes at the
// same tick, and the long waits pass the time in far fewer blocks.
struct LockRun {
  std::vector<std::tuple<uint64_t, std::string>> changes;     // tick, picture and cursor
  std::vector<std::tuple<uint64_t, bool, uint32_t, int64_t>> speaker;  // tick, on, divisor, host time
  uint64_t ticks = 0;
};

// Run mode for `blocks` blocking polls, from the siren when `siren`.
LockRun run_lock(bool long_waits, uint64_t blocks, bool siren) {
  vxtest::reset_every_module();
  pc::HeadlessHost::Options o = vxtest::guard_options();
  o.long_waits = long_waits;
  o.idle_limit = blocks;
  vxtest::GuardPc g(o);
  LockRun run;
  g.host.on_present([&](const pc::ScreenView& v) {
    std::string shown = pc::video_dump(v);
    shown += {static_cast<char>(v.mode), static_cast<char>(v.cursor_row), static_cast<char>(v.cursor_column),
              static_cast<char>(v.cursor)};
    if (run.changes.empty() || std::get<1>(run.changes.back()) != shown) {
      run.changes.emplace_back(g.host.machine().ticks_elapsed(), std::move(shown));
    }
  });
  try {
    g.host.run([&] {
      g.start_guard();
      fresh_state();
      vx::settings_state.record = vx::builtin_settings();
      vx::settings_state.record.on_time = 4;
      vx::settings_state.record.off_time = 9;
      vx::settings_state.record.siren_time = 5;
      vx::apply_settings_colours();
      if (siren) {
        vx::settings_state.record.beep_on_errors = 0;  // no notice tone to stop it
        pc::port_out(0x43, 0xB6);
        pc::port_out(0x61, static_cast<uint8_t>(pc::port_in(0x61) | 0x03));
        vx::clock_state.siren_sounding = true;
      }
      vx::run_mode();
    });
  } catch (const pc::ProgramStopped&) {
  }
  run.ticks = g.host.machine().ticks_elapsed();
  for (const pc::SpeakerEvent& e : g.host.speaker_log()) run.speaker.emplace_back(e.tick, e.on, e.divisor, e.host_ns);
  return run;
}

// What came up to tick `last`.
template <class Event>
std::vector<Event> until(const std::vector<Event>& events, uint64_t last) {
  std::vector<Event> kept;
  for (const Event& e : events) {
    if (std::get<0>(e) <= last) kept.push_back(e);
  }
  return kept;
}

TEST(RunModeWaits, LongWaitsShowEveryChangeAtItsTick) {
  for (bool siren : {false, true}) {
    SCOPED_TRACE(siren ? "from the siren" : "display screen and off periods");
    const LockRun each_tick = run_lock(false, 2000, siren);
    const LockRun long_waits = run_lock(true, 2000, siren);
    ASSERT_GE(each_tick.ticks, 2000u);
    // The same blocks pass much more time: the waits slept through ticks.
    EXPECT_GT(long_waits.ticks, 3 * each_tick.ticks);
    const uint64_t last = each_tick.ticks - 1;
    const auto changes = until(each_tick.changes, last);
    // Display screens and off periods: the dissolves, the box's steps and
    // the clock's seconds.
    ASSERT_GT(changes.size(), 500u);
    EXPECT_TRUE(changes == until(long_waits.changes, last));
    const auto speaker = until(each_tick.speaker, last);
    // The tones of the siren (a change every few ticks), or the one beep.
    EXPECT_GE(speaker.size(), siren ? 15u : 1u);
    EXPECT_EQ(speaker, until(long_waits.speaker, last));
  }
}


// The guard's wait for input (a dialog's, the console's menus) wakes for
// its clock's seconds, not for every tick: a 5-second time-out takes a few
// blocks (the script allows 20), and ends within a tick of where the wait
// that looks every tick ends it.
TEST(RunModeWaits, AWaitForInputSleepsToTheSecondsAndTimesOutInItsTick) {
  for (bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "with mouse" : "without mouse");
    uint64_t spent[2] = {0, 0};
    for (bool long_waits : {false, true}) {
      vxtest::reset_every_module();
      pc::HeadlessHost::Options o = vxtest::guard_options(0x03, mouse);
      o.long_waits = long_waits;
      if (long_waits) o.idle_limit = 20;
      vxtest::GuardPc g(o);
      try {
        g.host.run([&] {
          g.start_guard();
          vx::input_state.wait_timeout_seconds = 5;
          const uint64_t t0 = g.host.machine().ticks_elapsed();
          EXPECT_EQ(vx::wait_input(), vx::kCancel);
          spent[long_waits] = g.host.machine().ticks_elapsed() - t0;
        });
      } catch (const pc::ProgramStopped&) {
        ADD_FAILURE() << "the wait took more than " << o.idle_limit << " blocks";
      }
    }
    EXPECT_GE(spent[0], 4u * 18u);
    EXPECT_LE(spent[1], spent[0] + 1);
    EXPECT_GE(spent[1] + 1, spent[0]);
  }
}

}  // namespace
