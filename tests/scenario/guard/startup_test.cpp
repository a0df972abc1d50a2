// The guard's start-up and exit: the command-line word, where the settings
// come from, the settings file's bytes, and the unsaved-settings question.
#include <cerrno>
#include <cstring>

#include "support/guard_fixture.h"
#include "guard/run_mode.h"

namespace {

using vxtest::GuardPc;

// Starts from the built-in record so that only two fields differ. Tests give each file its own
// on_time, and the value found after start-up then tells which source was loaded.
vx::SettingsRecord record_with(uint16_t on_time, uint16_t new_violations) {
  vx::SettingsRecord r = vx::builtin_settings();
  r.on_time = on_time;
  r.new_violations = new_violations;
  return r;
}

TEST(GuardStartup, FirstWordChoosesLockOrAutoByItsFirstFourLetters) {
  struct Case {
    std::vector<std::string> args;
    int lock, automatic;
  };
  // Case does not matter, and letters after the fourth are ignored, so LOCKDOWN counts as LOCK. LO
  // and LOC are too short, the slash in /LOCK takes up one of the four places, and with AUTO LOCK
  // the second word has no effect.
  const Case cases[] = {
      {{"lock"}, 1, 0},     {{"LOCKDOWN"}, 1, 0}, {{"Lock"}, 1, 0},
      {{"LO"}, 0, 0},       {{"/LOCK"}, 0, 0},    {{"AUTO", "LOCK"}, 0, 1},
      {{"Autoexec"}, 0, 1}, {{"LOC"}, 0, 0},      {{""}, 0, 0},
      {{"locx"}, 0, 0},
  };
  for (const Case& c : cases) {
    GuardPc g;
    // This state is global and outlives each GuardPc, so a flag set by the previous case would
    // otherwise still be standing here.
    vx::settings_state.lock_mode = vx::settings_state.auto_mode = 0;
    // The program may end, or wait in run mode or the setup console until
    // the script runs out; the word is read before either.
    g.host.set_idle_limit(18);
    g.run_guard(c.args);
    EXPECT_EQ(vx::settings_state.lock_mode, c.lock) << c.args[0];
    EXPECT_EQ(vx::settings_state.auto_mode, c.automatic) << c.args[0];
  }
}

TEST(GuardStartup, AutoWithoutRunningCopyEndsAtOnceOnAClearScreen) {
  GuardPc g;
  EXPECT_EQ(g.run_guard({"AUTO"}), 0);
  EXPECT_EQ(vx::settings_state.abnormal_end, 0);
  // 0x0720 is a blank (0x20) in the normal attribute (0x07), so a single leftover character or
  // colour in any cell fails the test.
  for (int i = 0; i < pc::kCells; ++i) ASSERT_EQ(g.host.cell(i), 0x0720) << i;
  EXPECT_FALSE(g.exists("VIGILOX.001"));
}

TEST(GuardStartup, RunningCopyMeansAnAbnormalEndAndRunModeAtOnce) {
  GuardPc g;
  const vx::SettingsRecord saved_file = record_with(30, 0);
  // The two files disagree on purpose: 77 in the final record can only come from VIGILOX.002,
  // which shows that the running copy wins over the saved 30.
  const vx::SettingsRecord running = record_with(77, 3);
  g.write_plain("VIGILOX.001", &saved_file, sizeof saved_file);
  g.write_plain("VIGILOX.002", &running, sizeof running);
  std::string help_line;
  // The help line is captured from inside the script, about eight seconds in at roughly 18 ticks a
  // second, while run mode still holds the screen. Without a running copy AUTO would already have
  // ended.
  g.host.wait_ticks(18 * 8).checkpoint([&] { help_line = g.host.row_text(24); });
  g.host.set_idle_limit(18);
  g.run_guard({"AUTO"});
  EXPECT_EQ(vx::settings_state.abnormal_end, 1);
  EXPECT_EQ(vx::settings_state.record.on_time, 77);
  EXPECT_NE(help_line.find("Esc=Exit"), std::string::npos) << help_line;
}

TEST(GuardStartup, WithoutRunningCopySettingsFileCountsStartAtZero) {
  GuardPc g;
  const vx::SettingsRecord saved_file = record_with(30, 5);
  g.write_plain("VIGILOX.001", &saved_file, sizeof saved_file);
  EXPECT_EQ(g.run_guard({"AUTO"}), 0);
  EXPECT_EQ(vx::settings_state.abnormal_end, 0);
  EXPECT_EQ(vx::settings_state.record.on_time, 30);
  // The file holds 5, yet the count must be 0 while on_time keeps its 30: the settings are taken
  // over but the count of new violations begins afresh.
  EXPECT_EQ(vx::settings_state.record.new_violations, 0);
}

// A running copy or settings file of the wrong size does not load: the
// next source (or the built-in record) is used, never part of a record.
TEST(GuardStartup, ShortOrLongSettingsFilesDoNotLoad) {
  // The sizes are an empty file, a single byte, and one byte less than the full 332-byte record.
  for (size_t size : {0, 1, 331}) {
    GuardPc g;
    // Reset on each pass, because a 30 left in the global record by the pass before would satisfy
    // the check even if nothing had loaded.
    vx::settings_state.record = vx::builtin_settings();
    vx::settings_state.abnormal_end = 0;
    const vx::SettingsRecord odd = record_with(99, 9);
    const vx::SettingsRecord saved_file = record_with(30, 0);
    g.write_plain("VIGILOX.002", &odd, size);
    g.write_plain("VIGILOX.001", &saved_file, sizeof saved_file);
    EXPECT_EQ(g.run_guard({"AUTO"}), 0) << size;
    // A running copy that does not load must not count as a sign of an abnormal end either.
    EXPECT_EQ(vx::settings_state.abnormal_end, 0) << size;
    EXPECT_EQ(vx::settings_state.record.on_time, 30) << size;
  }
  GuardPc g;
  vx::settings_state.record = vx::builtin_settings();
  const vx::SettingsRecord odd = record_with(99, 9);
  g.write_plain("VIGILOX.001", &odd, 200);
  EXPECT_EQ(g.run_guard({"AUTO"}), 0);
  EXPECT_EQ(vx::settings_state.record.on_time, vx::builtin_settings().on_time);
  // Comparing the whole record catches a partial load: if the 200 bytes had been read straight
  // into it, the fields they cover would differ even where on_time did not.
  EXPECT_EQ(0, std::memcmp(&vx::settings_state.record, &vx::builtin_settings(),
                           sizeof vx::settings_state.record));
}

TEST(GuardStartup, LogHeadersAndScreenDirectoryLoadWhenPresent) {
  GuardPc g;
  vx::LogHeader h{};
  std::memcpy(h.id_text, vx::builtin_id_text(), vx::kIdTextSize);
  // The two logs get different counts, 7 and 4, so that mixing up their headers would show.
  h.record_count = 7;
  g.write_plain("VIGILOX.003", &h, sizeof h);
  h.record_count = 4;
  g.write_plain("VIGILOX.004", &h, sizeof h);
  vx::ScreenDirectory d{};
  // Copies 12 letters and 13 blanks but no terminator, which is why the check below builds its
  // string with an explicit length.
  std::memcpy(d.description[2], "Third screen             ", 25);
  g.write_plain("VIGILOX.SCR", &d, sizeof d);
  EXPECT_EQ(g.run_guard({"AUTO"}), 0);
  EXPECT_EQ(vx::settings_state.violation_header.record_count, 7);
  EXPECT_EQ(vx::settings_state.message_header.record_count, 4);
  EXPECT_EQ(std::string(vx::screens_file_state.screen_directory.description[2], 12), "Third screen");
}

TEST(GuardSettings, SaveWritesTheRecordComplemented) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.settings_changed = 1;
    vx::save_settings();
  });
  EXPECT_EQ(vx::settings_state.settings_changed, 0);
  const auto bytes = g.bytes("VIGILOX.001");
  ASSERT_EQ(bytes.size(), 332u);
  // A fixed sample that does not depend on the loop below: 0x0C in the record becomes 0xF3 in the
  // file, and 0x00 becomes 0xFF.
  EXPECT_EQ(bytes[94], 0xF3);
  EXPECT_EQ(bytes[95], 0xFF);
  const auto* plain = reinterpret_cast<const uint8_t*>(&vx::settings_state.record);
  // The cast is needed because ~ works on int: ~0x0C is 0xFFFFFFF3, which would never equal the
  // byte 0xF3. The record is read after the save, so this also fails if saving left it
  // complemented in memory.
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(~plain[i])) << i;
}

TEST(GuardSettings, FailedSaveKeepsTheOldFileAndTheChangedFlag) {
  GuardPc g;
  const vx::SettingsRecord old_record = record_with(30, 0);
  g.write_plain("VIGILOX.001", &old_record, sizeof old_record);
  const auto before = g.bytes("VIGILOX.001");
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.record.on_time = 45;
    vx::settings_state.settings_changed = 1;
    // Armed only after start-up, so that the write that fails belongs to save_settings and not to
    // anything the guard does earlier.
    g.host.fail_nth(pc::DosOp::write, 1, pc::Fault{ENOSPC});
    vx::save_settings();
  });
  // The flag has to survive the failure, since the change exists only in memory and must still
  // count as unsaved.
  EXPECT_EQ(vx::settings_state.settings_changed, 1);
  EXPECT_EQ(g.bytes("VIGILOX.001"), before);
}

// A vector takes a plain function, which cannot capture a local, so the count lives at namespace
// scope and is reset for each word.
int before_timer_ticks = 0;
void timer_before_guard() { ++before_timer_ticks; }
void break_before_guard() {}

TEST(GuardExit, PutsTheTimerAndBreakVectorsBack) {
  for (const char* word : {"AUTO", "LOCK"}) {
    GuardPc g;
    // Installed before the guard starts, so these are the vectors it finds and must restore on
    // exit.
    g.host.run([&] {
      pc::dos_set_vector(pc::kVectorTimer, timer_before_guard);
      pc::dos_set_vector(pc::kVectorBreak, break_before_guard);
    });
    before_timer_ticks = 0;
    // LOCK: the built-in user password, once the screen is shown, ends run
    // mode and, with nothing logged, the program.
    if (std::string(word) == "LOCK") {
      g.host.wait_ticks(90).key(pc::keys::kEsc).wait_ticks(2).type("VIGILOX\r");
    }
    EXPECT_EQ(g.run_guard({word}), 0) << word << " " << g.host.stop_reason();
    g.host.run([&] {
      EXPECT_EQ(pc::dos_get_vector(pc::kVectorTimer), &timer_before_guard) << word;
      EXPECT_EQ(pc::dos_get_vector(pc::kVectorBreak), &break_before_guard) << word;
      // No tick reaches the guard's handler once it has gone.
      const int16_t second = vx::clock_state.clock_second, ticks = vx::clock_state.tick_count;
      const int chained = before_timer_ticks;
      bool midnight = false;
      // The calls let ticks pass. The last check needs the earlier handler's count to have grown,
      // which proves that the guard's clock stood still although ticks did arrive.
      for (int i = 0; i < 40; ++i) pc::bios_get_tick_count(&midnight);
      EXPECT_EQ(vx::clock_state.clock_second, second) << word;
      EXPECT_EQ(vx::clock_state.tick_count, ticks) << word;
      EXPECT_GT(before_timer_ticks, chained) << word;
    });
  }
}

// A program that changes a setting and exits: the exit hook's question.
int changed_then_exit(int argc, char** argv) {
  (void)argc;
  vx::guard_start(argv[0]);
  // The settings are changed after guard_start, which loads the record, and the hook must be in
  // place before dos_exit for the question to appear.
  pc::add_exit_hook(vx::exit_hook);
  vx::settings_state.record.on_time = 45;
  vx::settings_state.settings_changed = 1;
  pc::dos_exit(0);
}

TEST(GuardExit, UnsavedSettingsQuestionSavesOnlyOnYes) {
  struct Case {
    const char* answer;
    bool saved;
  };
  // Only y in either case saves; an unrelated key such as x counts as no.
  for (const Case c : {Case{"n", false}, Case{"N", false}, Case{"y", true}, Case{"Y", true},
                       Case{"x", false}}) {
    GuardPc g;
    vx::settings_state.record = vx::builtin_settings();
    std::string screen_at_question;
    // The rows are read before the answer is typed, because the exit clears the screen afterwards.
    g.host.wait_ticks(4).checkpoint([&] { screen_at_question = g.host.row_text(11) + g.host.row_text(12); })
        .type(c.answer);
    EXPECT_EQ(g.host.run_program(changed_then_exit, {vxtest::kGuardPath}), 0) << g.host.stop_reason();
    EXPECT_NE(screen_at_question.find("New settings not saved!"), std::string::npos);
    EXPECT_EQ(g.exists("VIGILOX.001"), c.saved) << c.answer;
    // The exit clears the screen and leaves the vectors as they were.
    EXPECT_EQ(g.host.cell(0), 0x0720);
    EXPECT_EQ(vx::clock_state.time_field_pos, -1);
  }
}

}  // namespace
