// Bad input over the whole editor: a seeded monkey of keys, clicks and
// pastes through the edit loop, the menus and the dialogs, and a 1 MB
// paste into the picture and into a description field.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/state.h"
#include "pc/keymap.h"
#include "support/editor_fixture.h"

namespace {

namespace keys = pc::keys;
using namespace vx::paint;

// What must hold whenever the editor waits, whatever came before.
::testing::AssertionResult editor_state_sound() {
  if (editor_state.cursor_row < 0 || editor_state.cursor_row > 23 || editor_state.cursor_column < 0 ||
      editor_state.cursor_column > 79) {
    return ::testing::AssertionFailure() << "cursor " << editor_state.cursor_row << ":"
                                         << editor_state.cursor_column;
  }
  if (editor_state.screen_letter != 0 &&
      (editor_state.screen_letter < 'A' || editor_state.screen_letter > 'Z')) {
    return ::testing::AssertionFailure() << "screen_letter " << editor_state.screen_letter;
  }
  if (editor_state.screen_changed != 0 && editor_state.screen_changed != 1) {
    return ::testing::AssertionFailure() << "screen_changed";
  }
  const vx::ScreenHeader& header = editor_state.edit_screen.header;
  for (const int16_t at : {header.time_pos, header.date_pos}) {
    if (at != -1 && (at < 0 || at >= vx::kPictureCells || at % 80 > 72)) {
      return ::testing::AssertionFailure() << "field at " << at;
    }
  }
  if (header.time_attr > 255 || header.date_attr > 255) {
    return ::testing::AssertionFailure() << "field attribute";
  }
  return ::testing::AssertionSuccess();
}

std::string random_text(std::mt19937& rng, size_t size, bool lines) {
  std::string text;
  text.reserve(size);
  std::uniform_int_distribution<int> byte(32, 255);
  for (size_t i = 0; i < size; ++i) {
    text += lines && i % 97 == 96 ? '\r' : static_cast<char>(byte(rng));
  }
  return text;
}

class EditorMonkey : public ::testing::TestWithParam<uint32_t> {};

TEST_P(EditorMonkey, KeysClicksAndPastesLeaveTheEditorSound) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  std::mt19937 rng(GetParam());
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const uint16_t special[] = {
      keys::kEsc,   keys::kEnter, keys::kBackspace, keys::kTab, keys::kShiftTab, keys::kHome,
      keys::kEnd,   keys::kUp,    keys::kDown,      keys::kLeft, keys::kRight,   keys::kIns,
      keys::kDel,   keys::kPgUp,  keys::kPgDn,      keys::kF1,  keys::kF2,       keys::kF5,
      keys::kF9,    keys::kF10,   keys::kF11,       keys::for_char(26), keys::for_char(25),
      keys::for_char(3), keys::for_char('x'), keys::for_char('y'), keys::for_char('n')};
  int checks = 0;
  bool sound = true;
  for (int event = 0; event < 4000; ++event) {
    const int kind = pick(20);
    if (kind < 8) {
      pc.host.key(special[pick(sizeof special / sizeof special[0])]);
    } else if (kind < 13) {
      pc.host.key(keys::for_char(static_cast<uint8_t>(pick(256))));
    } else if (kind < 14) {
      pc.host.key(static_cast<uint16_t>(rng()));  // any word at all
    } else if (kind < 17) {
      pc.host.click(pick(25), pick(80), pick(4) == 0 ? 2 : 1);
    } else if (kind < 18) {
      pc.host.type(random_text(rng, 40, true));
    } else {
      pc.host.wait_ticks(static_cast<uint32_t>(pick(60)));
    }
    pc.host.checkpoint([&] {
      ++checks;
      if (sound && !editor_state_sound()) sound = false;
    });
  }
  pc.host.set_idle_limit(18 * 30);
  const int rc = pc.run_loop();
  EXPECT_TRUE(rc == -1 || rc == 0) << rc;
  EXPECT_TRUE(sound) << editor_state_sound().message();
  EXPECT_GT(checks, 0);
  // The screens file is still a screens file.
  EXPECT_EQ(pc.bytes(pc.scr()).size(), vx::kScreensFileSize);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditorMonkey, ::testing::Values(1u, 20261220u, 4242u));

TEST(EditorPaste, AMegabyteIntoThePicture) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  std::mt19937 rng(7);
  const std::string text = random_text(rng, 1 << 20, true);
  pc.host.type(text).type("!");
  pc.run_loop();
  EXPECT_TRUE(editor_state_sound());
  EXPECT_EQ(editor_state.screen_changed, 1);
  // The last character typed landed where the cursor was before it.
  const int column = editor_state.cursor_column;
  EXPECT_EQ(editor_state.edit_screen.cells[editor_state.cursor_row * 80 + column - (column < 79 ? 1 : 0)] & 0xFF,
            '!');
  EXPECT_EQ(pc.host.char_at(24, 1), 'E');  // the status line stands
}

TEST(EditorPaste, AMegabyteIntoADescription) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  std::mt19937 rng(9);
  const std::string text = random_text(rng, 1 << 20, false);
  // The paste starts once Enter's button has flashed and the field waits.
  pc.host.key(keys::kEsc).type("fa").type("k").key(keys::kEnter).wait_ticks(10);
  pc.host.type(text).key(keys::kEnter);
  pc.host.wait_ticks(80);
  pc.run_loop();
  // The field keeps its 25 cells: the first 24 characters and the last.
  const std::string expected = text.substr(0, 24) + text.back();
  EXPECT_EQ(pc.description(10), expected);
  EXPECT_EQ(std::string(vx::screens_file_state.screen_directory.description[10], 25), expected);
  EXPECT_EQ(editor_state.screen_letter, 'K');
  EXPECT_EQ(pc.bytes(pc.scr()).size(), vx::kScreensFileSize);
}

}  // namespace
