// A seeded monkey: random keys and clicks during each tool and operation,
// over a picture full of line-drawing characters. Every tool returns once
// the user presses Esc often enough, and nothing around the picture's
// record in memory is written (its header only by the date and time
// fields, and only with positions the placement allows).
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "editor/state.h"
#include "editor/tools.h"
#include "pc/keymap.h"
#include "support/editor_fixture.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace {

namespace keys = pc::keys;
using vx::paint::editor_state;

constexpr size_t kMargin = 256;  // bytes watched on each side of the record

// The bytes around edit_screen, with the variables a tool may change
// (wherever the linker put them) left out of the comparison.
struct Surroundings {
  std::vector<uint8_t> before, after;
  static uintptr_t start() { return reinterpret_cast<uintptr_t>(&editor_state.edit_screen); }
  static uintptr_t end() { return start() + sizeof editor_state.edit_screen; }

  static bool may_change(uintptr_t p) {
    const std::pair<const void*, size_t> allowed[] = {
        {&editor_state.screen_changed, sizeof editor_state.screen_changed},
        {&editor_state.last_char, sizeof editor_state.last_char},
        {&vx::profile_state.colours, sizeof vx::profile_state.colours},
        {&vx::input_state.mouse_row, sizeof vx::input_state.mouse_row},
        {&vx::input_state.mouse_col, sizeof vx::input_state.mouse_col},
        {&vx::input_state.mouse_buttons, sizeof vx::input_state.mouse_buttons},
        {&vx::input_state.mouse_shown, sizeof vx::input_state.mouse_shown},
        {&vx::input_state.wait_elapsed_seconds, sizeof vx::input_state.wait_elapsed_seconds},
        {&vx::input_state.wait_timeout_seconds, sizeof vx::input_state.wait_timeout_seconds},
    };
    for (const auto& [object, size] : allowed) {
      const auto o = reinterpret_cast<uintptr_t>(object);
      if (p >= o && p < o + size) return true;
    }
    return false;
  }

  // Reads memory that belongs to other objects (AddressSanitizer's red
  // zones among them, which still catch the tools' own stray accesses).
  __attribute__((no_sanitize("address"))) static std::vector<uint8_t> copy(uintptr_t from) {
    std::vector<uint8_t> bytes(kMargin);
    for (size_t i = 0; i < kMargin; ++i) {
      bytes[i] = may_change(from + i) ? 0 : *reinterpret_cast<const volatile uint8_t*>(from + i);
    }
    return bytes;
  }

  void take() {
    before = copy(start() - kMargin);
    after = copy(end());
  }
  bool same() const { return copy(start() - kMargin) == before && copy(end()) == after; }
};

// A random picture: line-drawing characters, blanks, letters, 00h; a time
// field on the last cells.
void random_picture(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 9), line(0xB3, 0xDA), attr(0, 255);
  for (uint16_t& cell : editor_state.edit_screen.cells) {
    const int k = kind(rng);
    const int ch = k < 5 ? line(rng) : k < 8 ? 0x20 : k < 9 ? 'A' + k : 0;
    cell = static_cast<uint16_t>(attr(rng) << 8 | ch);
  }
  editor_state.edit_screen.header.time_pos = 1912;
  editor_state.edit_screen.header.time_attr = 0x1E;
}

void random_script(pc::HeadlessHost& host, std::mt19937& rng, int events) {
  static constexpr uint16_t kKeys[] = {
      keys::kUp,    keys::kDown, keys::kLeft, keys::kRight, keys::kUp,   keys::kDown, keys::kLeft,
      keys::kRight, keys::kEnter, keys::kF1,  keys::kF2,    keys::kF7,   keys::kF8,   keys::kF9,
      keys::kF10,   keys::kHome, keys::kEnd,  keys::kPgUp,  keys::kDel,  keys::kTab,  keys::kEsc,
  };
  std::uniform_int_distribution<int> what(0, 99), key(0, std::size(kKeys) - 1), byte(0, 255),
      any_row(0, 24), any_column(0, 79), edge(0, 3), ticks(0, 6);
  // Clicks favour the picture's edges and the status line.
  static constexpr int kEdgeRows[] = {0, 22, 23, 24}, kEdgeColumns[] = {0, 72, 78, 79};
  auto row = [&](std::mt19937& r) { return what(r) < 40 ? kEdgeRows[edge(r)] : any_row(r); };
  auto column = [&](std::mt19937& r) { return what(r) < 40 ? kEdgeColumns[edge(r)] : any_column(r); };
  for (int i = 0; i < events; ++i) {
    const int w = what(rng);
    if (w < 72) {
      host.key(kKeys[key(rng)]);
    } else if (w < 82) {
      host.key(pc::keys::for_char(static_cast<uint8_t>(byte(rng))));
    } else if (w < 96) {
      host.click(row(rng), column(rng));
    } else {
      host.click(row(rng), column(rng), 2);  // the right button cancels
    }
    // Mostly after the program has taken the event (a flash lasts 4
    // ticks), at times in a burst that fills the keyboard buffer.
    if (what(rng) < 85) host.wait_ticks(5);
    else host.wait_ticks(static_cast<uint32_t>(ticks(rng) % 2));
  }
  // Each Esc after the flash of whatever came before, so that none is
  // dropped from a full keyboard buffer.
  for (int i = 0; i < 6; ++i) host.wait_ticks(5).key(keys::kEsc);
}

// A field position the placement can give: -1, or a cell of rows 0-23 at
// column 0-72 (the random picture's 1912 is one of them).
bool plausible_field(int16_t pos) { return pos == -1 || (pos >= 0 && pos < 1920 && pos % 80 <= 72); }

TEST(ToolsMonkey, EveryToolReturnsAndWritesOnlyThePicture) {
  const struct {
    const char* name;
    void (*tool)();
    bool fields;  // may change the header
  } tools[] = {
      {"smart box", vx::paint::smart_box, false},
      {"smart line", vx::paint::smart_line, false},
      {"character chart", vx::paint::character_chart, false},
      {"insert line", vx::paint::insert_line, false},
      {"delete line", vx::paint::delete_line, false},
      {"background colour", vx::paint::background_colour_change, false},
      {"text colour", vx::paint::text_colour_change, false},
      {"date field", vx::paint::date_field_toggle, true},
      {"time field", vx::paint::time_field_toggle, true},
  };
  for (const auto& t : tools) {
    for (unsigned seed = 1; seed <= 16; ++seed) {
      SCOPED_TRACE(testing::Message() << t.name << ", seed " << seed);
      vxtest::EditorPc pc;
      std::mt19937 rng(seed);
      random_script(pc.host, rng, 400);
      Surroundings around;
      vx::ScreenHeader header{};
      bool same = true, header_same = true, fields_plausible = true;
      int calls = 0, cursor = 0;
      const int rc = pc.run([&] {
        random_picture(rng);
        editor_state.cursor_row = static_cast<int16_t>(rng() % 24);
        editor_state.cursor_column = static_cast<int16_t>(rng() % 80);
        cursor = vx::paint::cursor_cell();
        header = editor_state.edit_screen.header;
        around.take();
        while (!pc.host.script_done() && calls < 400) {
          ++calls;
          t.tool();
          same = same && around.same();
          header_same =
              header_same && std::memcmp(&header, &editor_state.edit_screen.header, sizeof header) == 0;
          fields_plausible = fields_plausible && plausible_field(editor_state.edit_screen.header.time_pos) &&
                             plausible_field(editor_state.edit_screen.header.date_pos);
        }
      });
      EXPECT_EQ(rc, 0) << pc.host.stop_reason();
      EXPECT_GT(calls, 0);
      EXPECT_TRUE(same);
      if (!t.fields) {
        EXPECT_TRUE(header_same);
      }
      EXPECT_TRUE(fields_plausible);
      EXPECT_EQ(vx::paint::cursor_cell(), cursor);  // the tools leave the editor's cursor alone
    }
  }
}

}  // namespace
