// Dissolves, the off period and the wandering saver box on the headless PC.
//
// A recording handler, installed before the guard's tick handler so that
// the guard chains to it, takes a copy of the screen at every tick: the
// copies show what the main flow had drawn by each tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "guard/clock.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "guard/transitions.h"
#include "support/guard_fixture.h"
#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "pc/pc.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace {

using vxtest::GuardPc;

std::vector<std::vector<uint16_t>> frames;  // the screen at each tick
std::vector<vx::CellOffset> box_places;     // saver_box_pos at each tick

std::vector<uint16_t> screen_now() {
  const uint16_t* v = pc::video_memory(vx::screen_state.video_segment);
  return {v, v + pc::kCells};
}

void record_tick() {
  frames.push_back(screen_now());
  box_places.push_back(vx::transition_state.saver_box_pos);
}

// The guard as after start-up, with the recorder chained in front of it.
void start_recording(GuardPc& g) {
  pc::dos_set_vector(pc::kVectorTimer, record_tick);
  g.start_guard();
  frames.clear();
  box_places.clear();
}

uint64_t ticks(GuardPc& g) { return g.host.machine().ticks_elapsed(); }

constexpr uint8_t kBoxAttr = 0x3B, kFieldAttr = 0x3E;

void use_box_colours() {
  vx::settings_state.record.colors.entry[vx::colour_saver_box] = kBoxAttr;
  vx::settings_state.record.colors.entry[vx::colour_saver_time] = kFieldAttr;
}

// A screen in which no cell is a blank in 07h and none equals the source
// pattern below.
void fill_screen() {
  for (int i = 0; i < pc::kCells; ++i) vx::put_cell(i, static_cast<uint8_t>('a' + i % 26), 0x47);
}
void fill_display_screen() {
  for (int i = 0; i < pc::kCells; ++i) {
    vx::run_mode_state.display_screen.cells[i] = static_cast<uint16_t>(0x1E00 | ('A' + i % 26));
  }
}

// The box picture as text rows (code page 437).
const std::string kBoxRows[vx::kSaverRows] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3        \xB3 Vigilox  \xB3        \xB3",
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xB3    Screen Saver Active     \xB3",
    "\xB3     \xF9 Press any key \xF9      \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};

// The screen a box at `at` on a black screen shows, fields left out: the
// picture in the box colour, every other cell a blank in 07h. Returns the
// cells of the two fields in `fields`.
std::vector<uint16_t> lone_box(int at, std::vector<int>* fields = nullptr) {
  std::vector<uint16_t> s(pc::kCells, 0x0720);
  for (int i = 0; i < vx::kSaverRows; ++i) {
    for (int j = 0; j < vx::kSaverCols; ++j) {
      s[at + i * 80 + j] = static_cast<uint16_t>(kBoxAttr << 8 | static_cast<uint8_t>(kBoxRows[i][j]));
    }
  }
  if (fields) {
    for (int j = 0; j < 8; ++j) {
      fields->push_back(at + 81 + j);
      fields->push_back(at + 101 + j);
    }
  }
  return s;
}

// Cells where `screen` differs from `expected`, the listed cells ignored.
int differences(const std::vector<uint16_t>& screen, const std::vector<uint16_t>& expected,
                const std::vector<int>& ignore = {}) {
  int n = 0;
  for (int i = 0; i < pc::kCells; ++i) {
    bool skip = false;
    for (int k : ignore) skip = skip || k == i;
    if (!skip && screen[i] != expected[i]) ++n;
  }
  return n;
}

// The places the run time's generator gives, from a machine of its own:
// the same sequence as the guard sees.
std::vector<std::pair<int, int>> generator_places(int count) {
  std::vector<std::pair<int, int>> places;
  pc::HeadlessHost probe;
  for (int i = 0; i < count; ++i) {
    const int r1 = pc::random_next();
    const int r2 = pc::random_next();
    places.emplace_back(r1 / 1820, r2 / 655);
  }
  return places;
}

// ------------------------------------------------------------- dissolves

struct DissolveCase {
  const char* name;
  bool in;  // dissolve_in from the display screen, else dissolve_out
  uint16_t factor;
  vx::CellOffset origin;
  int16_t rows, cols;
  int cells_per_pass;  // of the first pass
  // Whether rectangle cell (row, col) is drawn by the end of pass i.
  bool (*drawn_by)(int row, int col, int pass);
};

const DissolveCase kDissolves[] = {
    {"one pass", true, 1, 0, 25, 80, 2000, [](int, int, int) { return true; }},
    {"column wipe", true, 80, 0, 25, 80, 25, [](int, int col, int pass) { return col <= pass; }},
    {"diagonal stripes", true, 12, 0, 25, 80, 167,
     [](int row, int col, int pass) { return (row * 80 + col) % 12 <= pass; }},
    {"column wipe out", false, 80, 0, 25, 80, 25,
     [](int, int col, int pass) { return col <= pass; }},
    {"box out", false, 12, 902, 6, 30, 15,
     [](int row, int col, int pass) { return (row * 30 + col) % 12 <= pass; }},
    {"small rectangle", true, 7, 1234, 3, 10, 5,
     [](int row, int col, int pass) { return (row * 10 + col) % 7 <= pass; }},
};

TEST(GuardDissolve, CellsArriveInTheirPassesOneTickApart) {
  for (const auto& c : kDissolves) {
    SCOPED_TRACE(c.name);
    GuardPc g;
    g.host.run([&] {
      start_recording(g);
      vx::settings_state.record.dissolve_factor = c.factor;
      fill_display_screen();
      fill_screen();
      const std::vector<uint16_t> before = screen_now();
      auto target = [&](int k) -> uint16_t {
        return c.in ? vx::run_mode_state.display_screen.cells[k] : uint16_t{0x0720};
      };
      const uint64_t t0 = ticks(g);
      if (c.in) {
        vx::dissolve_in(c.origin, c.rows, c.cols, vx::DissolveSource::display_screen);
      } else {
        vx::dissolve_out(c.origin, c.rows, c.cols);
      }
      EXPECT_EQ(ticks(g) - t0, c.factor);
      ASSERT_EQ(frames.size(), c.factor);
      frames.push_back(screen_now());  // after the last pass
      for (int pass = 0; pass < c.factor; ++pass) {
        const auto& f = frames[pass];
        int drawn = 0;
        for (int i = 0; i < pc::kCells; ++i) {
          const int row = i / 80 - c.origin / 80, col = i % 80 - c.origin % 80;
          const bool inside = row >= 0 && row < c.rows && col >= 0 && col < c.cols;
          if (!inside) {
            ASSERT_EQ(f[i], before[i]) << "outside cell " << i << " in pass " << pass;
            continue;
          }
          const int k = row * c.cols + col;
          const bool expect = c.drawn_by(row, col, pass);
          ASSERT_EQ(f[i], expect ? target(k) : before[i])
              << "cell " << row << "," << col << " after pass " << pass;
          if (pass == 0 && expect) ++drawn;
        }
        if (pass == 0) {
          EXPECT_EQ(drawn, c.cells_per_pass);
        }
      }
    });
  }
}

TEST(GuardDissolve, SaverBoxFactorTwelveGivesTwelvePassesOfFifteen) {
  GuardPc g;
  g.host.run([&] {
    start_recording(g);
    use_box_colours();
    vx::settings_state.record.dissolve_factor = 12;
    vx::clear_screen(0x07);
    vx::dissolve_in(902, 6, 30, vx::DissolveSource::saver_box);
    ASSERT_EQ(frames.size(), 12u);
    frames.push_back(screen_now());
    const std::vector<uint16_t> box = lone_box(902);
    int previous = 0;
    for (int pass = 0; pass < 12; ++pass) {
      const int drawn = 180 - differences(frames[pass], box);
      EXPECT_EQ(drawn - previous, 15) << "pass " << pass;
      previous = drawn;
    }
    EXPECT_EQ(differences(frames.back(), box), 0);
  });
}

// A key during a dissolve: the remaining passes follow at once, all cells
// are drawn, and the key is left for the caller.
TEST(GuardDissolve, KeyPendingRunsTheRestWithoutPauses) {
  GuardPc g;
  g.host.wait_ticks(5).type("x");
  g.host.run([&] {
    start_recording(g);
    vx::settings_state.record.dissolve_factor = 80;
    fill_display_screen();
    fill_screen();
    const uint64_t t0 = ticks(g);
    vx::dissolve_in(0, 25, 80, vx::DissolveSource::display_screen);
    EXPECT_LT(ticks(g) - t0, 10u);
    for (int i = 0; i < pc::kCells; ++i)
      ASSERT_EQ(g.host.cell(i), vx::run_mode_state.display_screen.cells[i]);
    EXPECT_EQ(vx::key_pending(), 1);
    EXPECT_EQ(vx::read_key(), 'x');
  });
}

// The fields of the new picture are written when it is complete, without
// waiting for the next second; a field at -1 is not.
TEST(GuardDissolve, DissolveInShowsTheLiveFieldsAtTheEnd) {
  GuardPc g(vxtest::guard_options());
  g.host.run([&] {
    g.start_guard();
    vx::settings_state.record.dissolve_factor = 4;
    fill_display_screen();
    vx::clock_state.time_field_attr = 0x0E;
    vx::clock_state.time_field_pos = 150;
    vx::clock_state.date_field_pos = -1;
    vx::dissolve_in(0, 25, 80, vx::DissolveSource::display_screen);
    char expect[8];
    vx::format_time_field(expect, vx::clock_state.clock_hour, vx::clock_state.clock_minute,
                          vx::clock_state.clock_second);
    EXPECT_EQ(g.host.text(1, 70, 8), std::string(expect, 8));
    EXPECT_EQ(g.host.attr_at(1, 70), 0x0E);
    for (int i = 82; i < 90; ++i)
      EXPECT_EQ(g.host.cell(i), vx::run_mode_state.display_screen.cells[i]);
  });
}

// A damaged record's factor: the screen is still drawn, in one pass for 0
// and in 80 for anything above 80.
TEST(GuardDissolve, FactorOutsideItsRangeStillDrawsEveryCell) {
  const std::pair<uint16_t, uint64_t> cases[] = {{0, 1}, {81, 80}, {65535, 80}};
  for (const auto& [factor, passes] : cases) {
    SCOPED_TRACE(factor);
    GuardPc g;
    g.host.run([&] {
      g.start_guard();
      vx::settings_state.record.dissolve_factor = factor;
      fill_display_screen();
      fill_screen();
      const uint64_t t0 = ticks(g);
      vx::dissolve_in(0, 25, 80, vx::DissolveSource::display_screen);
      EXPECT_EQ(ticks(g) - t0, passes);
      for (int i = 0; i < pc::kCells; ++i)
        ASSERT_EQ(g.host.cell(i), vx::run_mode_state.display_screen.cells[i]);
    });
  }
}

// Rectangles that do not fit the screen or the source: cells off the
// screen and beyond the source are left alone, the other segment too.
TEST(GuardDissolve, OversizedRectanglesWriteOnlyScreenCells) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    use_box_colours();
    vx::settings_state.record.dissolve_factor = 3;
    uint16_t* other = pc::video_memory(vx::screen_state.video_segment == pc::kColourSegment ? pc::kMonoSegment
                                                                               : pc::kColourSegment);
    for (int i = 0; i < pc::kCells; ++i) other[i] = 0x5A5A;
    vx::clear_screen(0x07);
    // A box source dissolved into a 25 x 80 area at the bottom right.
    vx::dissolve_in(1998, 25, 80, vx::DissolveSource::saver_box);
    EXPECT_EQ(g.host.cell(1998), kBoxAttr << 8 | 0xDA);
    EXPECT_EQ(g.host.cell(1999), kBoxAttr << 8 | 0xC4);
    for (int i = 0; i < 1998; ++i) ASSERT_EQ(g.host.cell(i), 0x0720) << i;
    vx::dissolve_in(0, 100, 300, vx::DissolveSource::display_screen);
    vx::dissolve_out(-5, -3, 40);
    for (int i = 0; i < pc::kCells; ++i) ASSERT_EQ(other[i], 0x5A5A) << i;
  });
}

// ------------------------------------------------------------ saver box

TEST(GuardSaverBox, PictureAndFieldsInTheirColours) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    use_box_colours();
    vx::clear_screen(0x07);
    vx::draw_saver_box(902);
    EXPECT_EQ(vx::transition_state.saver_box_pos, 902);
    std::vector<int> fields;
    EXPECT_EQ(differences(screen_now(), lone_box(902, &fields), fields), 0);
    char time_text[8], date_text[8];
    vx::format_time_field(time_text, vx::clock_state.clock_hour, vx::clock_state.clock_minute,
                          vx::clock_state.clock_second);
    vx::format_date_field(date_text, vx::clock_state.clock_year, vx::clock_state.clock_month,
                          vx::clock_state.clock_day);
    EXPECT_EQ(g.host.text(12, 23, 8), std::string(date_text, 8));
    EXPECT_EQ(g.host.text(12, 43, 8), std::string(time_text, 8));
    EXPECT_EQ(g.host.attr_at(12, 23), kFieldAttr);
    EXPECT_EQ(g.host.attr_at(12, 50), kFieldAttr);
    EXPECT_EQ(vx::clock_state.time_field_pos, 902 + 101);
    EXPECT_EQ(vx::clock_state.date_field_pos, 902 + 81);
    EXPECT_EQ(vx::clock_state.time_field_attr, kFieldAttr);
  });
}

// Boxes against the screen's edges: the blanks around the box are written
// only on the screen and never wrap onto another row; the other segment is
// untouched.
TEST(GuardSaverBox, BoxAtTheEdgesWritesNothingOutsideTheScreen) {
  for (int at : {0, 50, 19 * 80, 19 * 80 + 50, 5 * 80}) {
    SCOPED_TRACE(at);
    GuardPc g;
    g.host.run([&] {
      g.start_guard();
      use_box_colours();
      uint16_t* other = pc::video_memory(pc::kMonoSegment);
      for (int i = 0; i < pc::kCells; ++i) other[i] = 0x5A5A;
      fill_screen();
      const std::vector<uint16_t> before = screen_now();
      vx::clock_state.time_field_pos = -1;
      vx::draw_saver_box(static_cast<vx::CellOffset>(at));
      const int row = at / 80, col = at % 80;
      for (int i = 0; i < pc::kCells; ++i) {
        const int r = i / 80 - row, c = i % 80 - col;
        const bool box = r >= 0 && r < 6 && c >= 0 && c < 30;
        const bool beside = r >= 0 && r < 6 && (c == -1 || c == 30);
        const bool above_below = (r == -1 || r == 6) && c >= 0 && c < 30;
        if (box) continue;
        if (beside || above_below) {
          ASSERT_EQ(g.host.cell(i), 0x0720) << "cell " << i;
        } else {
          ASSERT_EQ(g.host.cell(i), before[i]) << "cell " << i;
        }
      }
      for (int i = 0; i < pc::kCells; ++i) ASSERT_EQ(other[i], 0x5A5A) << i;
    });
  }
}

// The box goes to the generator's places, first vertically and then
// horizontally, one cell per tick; every step leaves only the box (and its
// fields) on the black screen.
TEST(GuardSaverBox, MovesToTheGeneratorsPlacesOneCellPerTick) {
  const auto places = generator_places(6);
  GuardPc g;
  g.host.run([&] {
    start_recording(g);
    use_box_colours();
    vx::clear_screen(0x07);
    vx::draw_saver_box(vx::kSaverBoxStart);
    int from = vx::kSaverBoxStart;
    for (const auto& [row, col] : places) {
      box_places.clear();
      frames.clear();
      const uint64_t t0 = ticks(g);
      vx::move_saver_box();
      EXPECT_EQ(vx::transition_state.saver_box_pos, row * 80 + col);
      const int distance = std::abs(from / 80 - row) + std::abs(from % 80 - col);
      EXPECT_EQ(ticks(g) - t0, static_cast<uint64_t>(distance + 1));
      // At tick j the box stands where the previous step drew it.
      int last = from;
      for (size_t j = 0; j < box_places.size(); ++j) {
        const int p = box_places[j];
        EXPECT_LE(std::abs(p / 80 - last / 80) + std::abs(p % 80 - last % 80), 1) << "tick " << j;
        if (j > 0 && p / 80 != row) {
          EXPECT_EQ(p % 80, from % 80) << "vertical first";
        }
        std::vector<int> fields;
        ASSERT_EQ(differences(frames[j], lone_box(p, &fields), fields), 0)
            << "trail left at tick " << j << " box at " << p;
        last = p;
      }
      std::vector<int> fields;
      EXPECT_EQ(differences(screen_now(), lone_box(row * 80 + col, &fields), fields), 0);
      from = row * 80 + col;
    }
  });
}

// ------------------------------------------------------------- off period

TEST(GuardOffPeriod, OffTimeFiveEndsAfterOneWaitAndOneMove) {
  const auto first = generator_places(1).front();
  GuardPc g;
  g.host.run([&] {
    start_recording(g);
    use_box_colours();
    vx::settings_state.record.dissolve_factor = 12;
    vx::settings_state.record.off_time = 5;
    fill_screen();
    const uint64_t t0 = ticks(g);
    vx::off_period();
    const int target = first.first * 80 + first.second;
    const int move = std::abs(11 - first.first) + std::abs(22 - first.second) + 1;
    // Two dissolves, one wait and one move; the look into the empty key
    // buffer at the start may wait for the next tick.
    const uint64_t expected = 12 + 90 + move + 12;
    EXPECT_GE(ticks(g) - t0, expected);
    EXPECT_LE(ticks(g) - t0, expected + 1);
    EXPECT_EQ(vx::transition_state.saver_box_pos, target);
    // The first box dissolved in at row 11, column 22 on a black screen.
    ASSERT_GE(frames.size(), 13u);
    std::vector<int> fields;
    EXPECT_EQ(differences(frames[12], lone_box(902, &fields), fields), 0);
    EXPECT_GE(vx::clock_state.off_elapsed_seconds, 5);
    EXPECT_EQ(vx::clock_state.off_counting, 0);
    EXPECT_EQ(vx::clock_state.time_field_pos, -1);
    EXPECT_EQ(vx::clock_state.date_field_pos, -1);
    // Dissolved out again: a black screen.
    for (int i = 0; i < pc::kCells; ++i) ASSERT_EQ(g.host.cell(i), 0x0720) << i;
  });
}

// The fields follow the box while the off period runs and show the clock.
TEST(GuardOffPeriod, FieldsInTheBoxDuringTheOffPeriod) {
  GuardPc g;
  g.host.wait_ticks(40).checkpoint([&] {
    char date_text[8];
    vx::format_date_field(date_text, vx::clock_state.clock_year, vx::clock_state.clock_month,
                          vx::clock_state.clock_day);
    EXPECT_EQ(vx::clock_state.date_field_pos, vx::transition_state.saver_box_pos + 81);
    EXPECT_EQ(vx::clock_state.time_field_pos, vx::transition_state.saver_box_pos + 101);
    EXPECT_EQ(vx::clock_state.off_counting, 1);
    EXPECT_EQ(g.host.text(12, 23, 8), std::string(date_text, 8));
    EXPECT_EQ(g.host.attr_at(12, 23), kFieldAttr);
  }).type("q");
  g.host.run([&] {
    g.start_guard();
    use_box_colours();
    vx::settings_state.record.off_time = 0;
    vx::off_period();
    EXPECT_EQ(vx::read_key(), 'q');
  });
}

// off_time 0: the off period lasts until a key comes, however long; the
// key is left pending.
TEST(GuardOffPeriod, KeyEndsAnOffPeriodWithoutTimeLimit) {
  GuardPc g;
  g.host.set_idle_limit(18 * 600);
  g.host.wait_ticks(18 * 60).type("k");
  g.host.run([&] {
    g.start_guard();
    use_box_colours();
    vx::settings_state.record.dissolve_factor = 12;
    vx::settings_state.record.off_time = 0;
    const uint64_t t0 = ticks(g);
    vx::off_period();
    EXPECT_GE(ticks(g) - t0, 18u * 60u);
    EXPECT_LT(ticks(g) - t0, 18u * 60u + 12u + 90u);
    EXPECT_EQ(vx::clock_state.off_counting, 0);
    EXPECT_EQ(vx::key_pending(), 1);
    EXPECT_EQ(vx::read_key(), 'k');
  });
}

// A second off period in the same run starts where the first one left the
// box.
TEST(GuardOffPeriod, NextOffPeriodStartsWhereTheBoxWasLeft) {
  GuardPc g;
  g.host.run([&] {
    start_recording(g);
    use_box_colours();
    vx::settings_state.record.dissolve_factor = 6;
    vx::settings_state.record.off_time = 5;
    vx::off_period();
    const vx::CellOffset left_at = vx::transition_state.saver_box_pos;
    ASSERT_NE(left_at, vx::kSaverBoxStart);
    frames.clear();
    vx::off_period();
    ASSERT_GE(frames.size(), 7u);
    std::vector<int> fields;
    EXPECT_EQ(differences(frames[6], lone_box(left_at, &fields), fields), 0);
  });
}

}  // namespace
