// The two-column list of the screens file's descriptions on the headless
// PC, as the editor shows it: drawing, an unreadable directory, the letter
// under a click.
#include "toolkit/screen_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "pc/headless/headless_host.h"
#include "records/screens_file.h"
#include "support/editor_fixture.h"
#include "support/screen_text.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace {

// Stores a complemented screens file on the headless PC, draws the list at kOrigin and compares
// screen cells, then asks which entry lies under the pointer. Drawing runs inside host.run after
// start(), and the cells are read once that run is over. Drawing and hit test share one geometry:
// the first description cell is kOrigin + 163, and the second column's lies 30 cells further
// right.
struct EditorPc : vxtest::EditorPc {
  // Writes the bytes unchanged, unlike write_plain of the base, so the caller has to complement
  // them first.
  void write_bytes(const std::vector<uint8_t>& b) const {
    std::ofstream out(scr(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
};

constexpr vx::CellOffset kOrigin = 3 * 80 + 11;  // the interior of a selection box

TEST(ScreenList, TwoColumnsOfThirteen) {
  EditorPc e;
  vx::ScreenDirectory d{};
  for (int n = 0; n < 26; ++n) std::memset(d.description[n], 'a' + n, 25);
  d.description[4][24] = '\0';
  std::vector<uint8_t> b(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&d) + 650);
  // The padding comes before the complement, so everything after the directory is stored as FFh
  // and stands for zeros.
  b.resize(vx::kScreensFileSize, 0);
  for (auto& x : b) x = static_cast<uint8_t>(~x);
  e.write_bytes(b);
  int result = 0;
  e.host.run([&] {
    e.start();
    vx::clear_screen(0x07);
    result = vx::show_screen_list(kOrigin, 0x1F);
  });
  EXPECT_GT(result, 0);
  const struct {
    char letter;
    int p;  // first description cell
  } entries[] = {{'A', kOrigin + 163}, {'M', kOrigin + 163 + 80 * 12}, {'N', kOrigin + 193},
                 {'Z', kOrigin + 193 + 80 * 12}, {'E', kOrigin + 163 + 80 * 4}};
  for (const auto& en : entries) {
    SCOPED_TRACE(en.letter);
    EXPECT_EQ(e.host.cell(en.p - 2), 0x1F00 | en.letter);
    EXPECT_EQ(e.host.cell(en.p - 1), 0x1F20);
    EXPECT_EQ(e.host.cell(en.p), 0x1F00 | ('a' + en.letter - 'A'));
    const bool column0 = en.letter <= 'M';
    // For entry A, p + 26 is column 40, where the dividing line stands; for N it is column 70,
    // which keeps the blank left by clear_screen.
    EXPECT_EQ(e.host.cell(en.p + 26), column0 ? 0x1FB3 : 0x0720);
  }
  EXPECT_EQ(e.host.cell(kOrigin + 163 + 80 * 4 + 24), 0x1F00);  // a NUL byte shows as it is
  EXPECT_EQ(e.host.cell(kOrigin + 163 + 80 * 13 - 2), 0x0720);  // nothing below the 13th row
  EXPECT_EQ(std::memcmp(&vx::screens_file_state.screen_directory, &d, sizeof d), 0);
}

TEST(ScreenList, UnreadableDirectoryDrawsNothing) {
  EditorPc e;
  bool reported = false;
  int result = 0;
  // Queued before the run, so that the screen is examined while the program is still going.
  e.host.wait_ticks(6).checkpoint([&] { reported = vxtest::shows_text(e.host, "Error reading display screens list!"); });
  e.host.run([&] {
    e.start();
    vx::clear_screen(0x07);
    result = vx::show_screen_list(kOrigin, 0x1F);
  });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(reported);
  EXPECT_EQ(e.host.cell(kOrigin + 161), 0x0720);
  EXPECT_EQ(e.host.cell(kOrigin + 193), 0x0720);
}

TEST(ScreenList, ClickHitTest) {
  const int row0 = (kOrigin + 163) / 80, p0 = (kOrigin + 163) % 80;
  // With p0 = 14 the first list column answers to screen columns 12 to 38 and the second to 41 to
  // 68, starting one cell left of its letter; 39 and 40 belong to neither.
  const struct {
    int row, column;
    char letter;
  } cases[] = {
      {row0, p0 - 2, 'A'},       {row0, p0 + 24, 'A'},      {row0, p0 - 3, 0},
      {row0, p0 + 25, 0},        {row0, p0 + 26, 0},        {row0, p0 + 27, 'N'},
      {row0, p0 + 54, 'N'},      {row0, p0 + 55, 0},        {row0 + 12, p0, 'M'},
      {row0 + 12, p0 + 30, 'Z'}, {row0 + 13, p0, 0},        {row0 - 1, p0, 0},
      {row0 + 5, p0 + 10, 'F'},  {row0 + 5, p0 + 40, 'S'},
  };
  for (const auto& c : cases) {
    vx::input_state.mouse_row = static_cast<int16_t>(c.row);
    vx::input_state.mouse_col = static_cast<int16_t>(c.column);
    EXPECT_EQ(vx::screen_list_hit(kOrigin), c.letter) << c.row << "," << c.column;
  }
  vx::input_state.mouse_row = 0;
  vx::input_state.mouse_col = 0;
  // By the arithmetic of row0 and p0 this origin gives row 0 and column -37, whose second column
  // would span -10 to 17 and cover the pointer; the answer must still be 0.
  EXPECT_EQ(vx::screen_list_hit(-200), 0);
}

TEST(ScreenList, ClickOnAListedEntry) {
  EditorPc e;
  // Row 8 is the fourth list row and column 45 lies in the second column, so the entry is N + 3 =
  // Q.
  e.host.click(kOrigin / 80 + 2 + 3, kOrigin % 80 + 3 + 31);
  // Starts at 1 so that the 0 expected below must come from wait_input.
  vx::KeyCode key = 1;
  e.host.run([&] {
    e.start();
    key = vx::wait_input();
  });
  EXPECT_EQ(key, 0);
  EXPECT_EQ(vx::screen_list_hit(kOrigin), 'Q');
}

}  // namespace
