// The guard's tick handler on the headless PC: the software clock against
// the timer, the live fields, the siren, the counters it serves, and the
// date reload after midnight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guard/clock.h"
#include "guard/settings.h"
#include "support/guard_fixture.h"
#include "pc/headless/headless_host.h"
#include "pc/pc.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace {

using vxtest::GuardPc;

pc::HeadlessHost::Options at_time(int year, int month, int day, int hour, int minute, int second) {
  pc::HeadlessHost::Options o = vxtest::guard_options();
  o.start = pc::LocalDateTime{year, month, day, 0, hour, minute, second, 0};
  o.idle_limit = 18 * 60 * 10;
  return o;
}

std::string field(const char text[8]) { return std::string(text, 8); }

// Seconds of the software clock since midnight.
int clock_seconds() {
  return (vx::clock_state.clock_hour * 60 + vx::clock_state.clock_minute) * 60 +
         vx::clock_state.clock_second;
}

// Runs ticks until the handler has just started a new second.
void to_second_boundary() {
  do {
    vx::delay_ticks(1);
  } while (vx::clock_state.tick_count != 0);
}

uint64_t ticks(GuardPc& g) { return g.host.machine().ticks_elapsed(); }

// ------------------------------------------------------------ field texts

struct TimeCase {
  int hour, minute, second;
  const char* text;
};

TEST(GuardClockFields, TimeFieldUsesTwelveHourDialAndBlinkingColon) {
  const TimeCase cases[] = {
      {0, 0, 7, "12 00 am"},  {13, 5, 8, "01:05 pm"}, {12, 0, 0, "12:00 pm"},
      {9, 5, 0, "09:05 am"},  {0, 30, 0, "12:30 am"}, {11, 59, 59, "11 59 am"},
      {23, 59, 58, "11:59 pm"}, {12, 1, 1, "12 01 pm"},
  };
  for (const auto& c : cases) {
    char out[8];
    vx::format_time_field(out, c.hour, c.minute, c.second);
    EXPECT_EQ(field(out), c.text) << c.hour << ":" << c.minute << ":" << c.second;
  }
}

struct DateCase {
  int year, month, day;
  const char* text;
};

TEST(GuardClockFields, DateFieldIsMonthDayTwoDigitYear) {
  const DateCase cases[] = {
      {94, 3, 7, "03/07/94"}, {100, 1, 1, "01/01/00"}, {126, 12, 31, "12/31/26"},
      {80, 10, 15, "10/15/80"}, {199, 2, 9, "02/09/99"},
  };
  for (const auto& c : cases) {
    char out[8];
    vx::format_date_field(out, c.year, c.month, c.day);
    EXPECT_EQ(field(out), c.text) << c.year << "-" << c.month << "-" << c.day;
  }
}

// The fields on the screen: written by the handler at each new second in
// their attributes, nothing else touched.
TEST(GuardClock, HandlerWritesBothFieldsEverySecond) {
  GuardPc g(at_time(1994, 3, 7, 0, 0, 6));
  g.host.run([&] {
    g.start_guard();
    vx::clear_screen(0x07);
    vx::clock_state.time_field_attr = 0x0E;
    vx::clock_state.time_field_pos = 150;
    vx::clock_state.date_field_attr = 0x1F;
    vx::clock_state.date_field_pos = 82;
    to_second_boundary();
    EXPECT_EQ(vx::clock_state.clock_second, 7);
    EXPECT_EQ(g.host.text(1, 70, 8), "12 00 am");
    EXPECT_EQ(g.host.text(1, 2, 8), "03/07/94");
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(g.host.attr_at(1, 70 + i), 0x0E);
      EXPECT_EQ(g.host.attr_at(1, 2 + i), 0x1F);
    }
    to_second_boundary();
    EXPECT_EQ(g.host.text(1, 70, 8), "12:00 am");
    // Outside the two fields the screen is as cleared.
    for (int i = 0; i < pc::kCells; ++i) {
      if ((i >= 150 && i < 158) || (i >= 82 && i < 90)) continue;
      ASSERT_EQ(g.host.cell(i), 0x0720) << "cell " << i;
    }
  });
}

TEST(GuardClock, NoFieldIsWrittenWhilePositionsAreMinusOne) {
  GuardPc g(at_time(2026, 12, 20, 10, 0, 0));
  g.host.run([&] {
    g.start_guard();
    for (int i = 0; i < pc::kCells; ++i) vx::put_cell(i, static_cast<uint8_t>('A' + i % 26), 0x17);
    std::vector<uint16_t> before;
    for (int i = 0; i < pc::kCells; ++i) before.push_back(g.host.cell(i));
    vx::clock_state.time_field_attr = 0x4F;
    vx::clock_state.date_field_attr = 0x4F;
    const int start = clock_seconds();
    vx::delay_ticks(5 * 18 + 3);
    EXPECT_GE(clock_seconds() - start, 5);  // the clock ran
    for (int i = 0; i < pc::kCells; ++i) ASSERT_EQ(g.host.cell(i), before[i]) << "cell " << i;
  });
}

TEST(GuardClock, ShowFieldsWriteAtOnceFromTheClock) {
  GuardPc g(at_time(2000, 1, 1, 13, 5, 8));
  g.host.run([&] {
    g.start_guard();
    vx::clock_state.time_field_attr = 0x0E;
    vx::clock_state.time_field_pos = 1000;
    vx::clock_state.date_field_attr = 0x0E;
    vx::clock_state.date_field_pos = 1010;
    const uint64_t t0 = ticks(g);
    vx::show_time_field();
    vx::show_date_field();
    EXPECT_EQ(ticks(g), t0);
    EXPECT_EQ(g.host.text(12, 40, 8), "01:05 pm");
    EXPECT_EQ(g.host.text(12, 50, 8), "01/01/00");
  });
}

// ------------------------------------------------------- clock and timer

// Any 60 seconds of the clock take 1092 ticks (12 of the seconds are
// 19-tick seconds); the real timer gives 1092.4 ticks in 60 seconds.
TEST(GuardClock, SixtySecondsOfClockAgainstTheTimer) {
  for (int start_second : {0, 3, 57}) {
    SCOPED_TRACE(start_second);
    GuardPc g(at_time(2026, 12, 20, 10, 20, start_second));
    g.host.run([&] {
      g.start_guard();
      to_second_boundary();
      const int start = clock_seconds();
      const uint64_t t0 = ticks(g);
      vx::delay_ticks(1091);
      EXPECT_EQ(clock_seconds() - start, 59);
      vx::delay_ticks(1);
      EXPECT_EQ(clock_seconds() - start, 60);
      EXPECT_EQ(ticks(g) - t0, 1092u);
      const double real_seconds = (ticks(g) - t0) * 65536.0 / 1193182.0;
      EXPECT_NEAR(real_seconds, 60.0, 0.06);
    });
  }
}

TEST(GuardClock, MinuteAndHourCarry) {
  GuardPc g(at_time(2026, 12, 20, 12, 59, 58));
  g.host.run([&] {
    g.start_guard();
    vx::delay_ticks(2 * 19 + 1);
    EXPECT_EQ(vx::clock_state.clock_hour, 13);
    EXPECT_EQ(vx::clock_state.clock_minute, 0);
    EXPECT_LE(vx::clock_state.clock_second, 1);
    EXPECT_EQ(vx::clock_state.clock_day, 20);
  });
}

// ------------------------------------------------------------- counters

TEST(GuardClock, WaitSecondsStopAtTheTimeout) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    vx::input_state.wait_timeout_seconds = 20;
    vx::input_state.wait_elapsed_seconds = 0;
    vx::delay_ticks(25 * 18);
    EXPECT_EQ(vx::input_state.wait_elapsed_seconds, 20);
    vx::input_state.wait_timeout_seconds = 0;
  });
}

TEST(GuardClock, TimedWaitEndsAfterTwentySecondsOfTheClock) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    const uint64_t t0 = ticks(g);
    vx::input_state.wait_timeout_seconds = 20;
    EXPECT_EQ(vx::wait_input(), -1);
    const uint64_t waited = ticks(g) - t0;
    EXPECT_GT(waited, 19u * 18u);
    EXPECT_LE(waited, 20u * 18u + 4u + 1u);
  });
}

TEST(GuardClock, OffSecondsCountOnlyWhileOffCounting) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    to_second_boundary();
    vx::clock_state.off_elapsed_seconds = 0;
    vx::clock_state.off_counting = 1;
    vx::delay_ticks(10 * 18 + 2);  // ten seconds: two of them 19 ticks long
    EXPECT_EQ(vx::clock_state.off_elapsed_seconds, 10);
    vx::clock_state.off_counting = 0;
    vx::delay_ticks(3 * 19);
    EXPECT_EQ(vx::clock_state.off_elapsed_seconds, 10);
  });
}

TEST(GuardClock, DelayCountsOneTickPerTick) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    for (uint16_t n : {1, 37, 400}) {
      const uint64_t t0 = ticks(g);
      vx::delay_ticks(n);
      EXPECT_EQ(ticks(g) - t0, n);
      EXPECT_EQ(vx::input_state.delay_counting, 0);
    }
  });
}

// The handler chains to the vector found at start before its own work:
// the earlier handler sees every tick, and sees the delay count before the
// guard's handler has added this tick.
std::vector<int> seen_delay_counts;
void earlier_handler() { seen_delay_counts.push_back(vx::input_state.delay_tick_count); }

TEST(GuardClock, ChainsToThePreviousHandlerFirst) {
  GuardPc g;
  g.host.run([&] {
    pc::dos_set_vector(pc::kVectorTimer, earlier_handler);
    g.start_guard();
    ASSERT_EQ(vx::clock_state.old_timer_vector, &earlier_handler);
    seen_delay_counts.clear();
    vx::delay_ticks(5);
    EXPECT_EQ(seen_delay_counts, (std::vector<int>{0, 1, 2, 3, 4}));
  });
}

// --------------------------------------------------------------- midnight

// The handler's clock passes midnight a little before DOS does (it runs
// fast); the date is reloaded by the main flow's waits, and the field shows
// the new date from the first second of the new day on.
TEST(GuardClock, DateFieldShowsTheNewDateFromMidnight) {
  GuardPc g(at_time(2026, 12, 31, 23, 59, 50));
  g.host.run([&] {
    g.start_guard();
    vx::clock_state.date_field_attr = 0x0E;
    vx::clock_state.date_field_pos = 82;
    vx::clock_state.time_field_attr = 0x0E;
    vx::clock_state.time_field_pos = 150;
    bool saw_old = false, saw_new = false;
    for (int i = 0; i < 20 * 18; ++i) {
      vx::delay_ticks(1);
      const pc::LocalDateTime now = g.host.local_time();
      const std::string shown = g.host.text(1, 2, 8);
      if (now.day == 31 && now.hour == 23 && now.second >= 51) {
        if (shown == "12/31/26") saw_old = true;
        ASSERT_EQ(shown, "12/31/26") << "at 23:59:" << now.second;
      }
      if (now.day == 1 && now.second >= 1) {
        saw_new = true;
        ASSERT_EQ(shown, "01/01/27") << "at 00:00:" << now.second;
        ASSERT_EQ(g.host.text(1, 70, 2), "12");
      }
    }
    EXPECT_TRUE(saw_old);
    EXPECT_TRUE(saw_new);
    EXPECT_EQ(vx::clock_state.clock_year, 127);
    EXPECT_EQ(vx::clock_state.clock_month, 1);
    EXPECT_EQ(vx::clock_state.clock_day, 1);
    EXPECT_EQ(vx::clock_state.clock_hour, 0);
  });
}

// At the handler's midnight the date field first gets the old date; the
// reload in the same wait round rewrites it with the new one at once.
TEST(GuardClock, ReloadAfterMidnightRewritesTheDateFieldAtOnce) {
  GuardPc g(at_time(1999, 12, 31, 23, 59, 57));
  g.host.run([&] {
    g.start_guard();
    vx::clock_state.date_field_attr = 0x0E;
    vx::clock_state.date_field_pos = 82;
    vx::delay_ticks(4 * 18);  // DOS is in the new year now
    to_second_boundary();
    // The handler's clock one second before its midnight, on the old day.
    vx::clock_state.clock_hour = 23;
    vx::clock_state.clock_minute = 59;
    vx::clock_state.clock_second = 59;
    vx::clock_state.clock_year = 99;
    vx::clock_state.clock_month = 12;
    vx::clock_state.clock_day = 31;
    vx::show_date_field();
    ASSERT_EQ(g.host.text(1, 2, 8), "12/31/99");
    vx::delay_ticks(18);  // exactly to the next second
    EXPECT_EQ(vx::clock_state.tick_count, 0);
    EXPECT_EQ(vx::clock_state.clock_year, 100);
    EXPECT_EQ(vx::clock_state.clock_month, 1);
    EXPECT_EQ(vx::clock_state.clock_day, 1);
    EXPECT_EQ(g.host.text(1, 2, 8), "01/01/00");
  });
}

// ------------------------------------------------------------------ siren

void start_siren() {
  vx::clock_state.siren_elapsed_seconds = 0;
  pc::port_out(0x43, 0xB6);
  pc::port_out(0x61, pc::port_in(0x61) | 0x03);
  vx::clock_state.siren_sounding = 1;
}

struct SirenCase {
  uint16_t siren_time;
};

TEST(GuardClockSiren, TonesAlternateAndTheSirenEndsAfterItsTime) {
  for (const SirenCase c : {SirenCase{20}, SirenCase{1}}) {
    SCOPED_TRACE(c.siren_time);
    GuardPc g;
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.record.siren_time = c.siren_time;
      vx::delay_ticks(7);  // somewhere inside a second
      g.host.clear_speaker_log();
      const uint64_t start = ticks(g);
      start_siren();
      vx::delay_ticks(static_cast<uint16_t>((c.siren_time + 3) * 18));
      EXPECT_EQ(vx::clock_state.siren_sounding, 0);
      EXPECT_EQ(vx::clock_state.siren_elapsed_seconds, 0);
      EXPECT_EQ(pc::port_in(0x61) & 0x03, 0);

      const auto& log = g.host.speaker_log();
      ASSERT_GE(log.size(), 3u);
      ASSERT_TRUE(log.front().on);  // the gate, before the first count
      std::vector<pc::SpeakerEvent> tones(log.begin() + 1, log.end() - 1);
      const pc::SpeakerEvent off = log.back();
      ASSERT_FALSE(off.on);
      ASSERT_FALSE(tones.empty());
      EXPECT_LE(tones.front().tick - start, 6u);
      uint32_t expect_hz = 1000;
      for (size_t i = 0; i < tones.size(); ++i) {
        ASSERT_TRUE(tones[i].on);
        EXPECT_EQ(tones[i].hz(), expect_hz) << "tone " << i;
        EXPECT_EQ(tones[i].divisor, expect_hz == 1000 ? 1193u : 1988u);
        expect_hz = expect_hz == 1000 ? 600 : 1000;
        if (i > 0) {
          const uint64_t gap = tones[i].tick - tones[i - 1].tick;
          // 6 ticks; 7 across the long tick of a 19-tick second
          EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap << " before tone " << i;
        }
      }
      const double sounded = (off.tick - start) * 65536.0 / 1193182.0;
      EXPECT_GE(sounded, c.siren_time - 0.06);
      EXPECT_LE(sounded, c.siren_time + 1.06);
    });
  }
}

TEST(GuardClockSiren, NoToneSwitchWhileSilent) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    vx::delay_ticks(3 * 18);
    EXPECT_TRUE(g.host.speaker_log().empty());
    EXPECT_EQ(vx::clock_state.siren_tone_hz, 0);
  });
}

}  // namespace
