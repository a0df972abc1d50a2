// The colour chart: start position, cursor moves, clicks, choosing and
// cancelling, the editor's single colour.
#include "toolkit/colour_chart.h"

#include <functional>

#include "support/toolkit_fixture.h"

namespace {

using vxtest::ProgramKind;
using Script = std::function<void(pc::HeadlessHost&)>;

// Grid cell of attribute a: column a / 8 from column 24, row a % 8 from row 10.
int grid_row(int a) { return 10 + a % 8; }
// Attribute 130 sits at column 24 + 16 = 40 and row 10 + 2 = 12, the cell the click cases aim at.
// Attributes 0 to 255 fill columns 24 to 55.
int grid_col(int a) { return 24 + a / 8; }

// What the checkpoint reads while the chart is open. The checks run after colour_chart returns, so
// the readings have to be kept here.
struct Seen {
  std::string value;
  uint8_t sample_attr = 0;
  uint8_t cursor_char = 0, cursor_attr = 0;
};

// Script: a checkpoint reading the value, sample and cursor of `expect`
// while the chart waits, then `keys`.
TEST(ColourChart, CursorValueAndSample) {
  struct Case {
    const char* name;
    int16_t start;
    Script keys;     // before the checkpoint
    // Right adds 8 and Down adds 1, so 0Eh (14) after two Rights is 14 + 16 = 30.
    int expect;      // attribute under the cursor at the checkpoint
    // 0 stands for no key: the chart is then ended by a click on its button.
    KeyCode finish;  // key that ends the chart
    int16_t result;
  } cases[] = {
      {"start on 1Fh", 0x1F, [](auto&) {}, 31, pc::keys::kEnter, 31},
      {"Right twice from 0Eh", 0x0E,
       [](auto& h) { h.key(pc::keys::kRight).key(pc::keys::kRight); }, 30, pc::keys::kEnter, 30},
      {"Right on column 31 stays", 255, [](auto& h) { h.key(pc::keys::kRight); }, 255,
       pc::keys::kEnter, 255},
      {"Down on row 7 stays", 7, [](auto& h) { h.key(pc::keys::kDown); }, 7, pc::keys::kEnter, 7},
      {"Left and Up at 0 stay", 0, [](auto& h) { h.key(pc::keys::kLeft).key(pc::keys::kUp); }, 0,
       pc::keys::kEnter, 0},
      {"Up and Down", 9, [](auto& h) { h.key(pc::keys::kUp).key(pc::keys::kDown).key(pc::keys::kDown); },
       10, pc::keys::kEnter, 10},
      {"click on attribute 130", 0x1F, [](auto& h) { h.click(12, 40).wait_ticks(1); }, 130, pc::keys::kEnter, 130},
      {"a click on a button chooses", 0x1F, [](auto&) {}, 31, 0, 31},
      {"above 255 is clamped", 300, [](auto&) {}, 255, pc::keys::kEnter, 255},
      {"below 0 is clamped", -5, [](auto&) {}, 0, pc::keys::kEsc, -1},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(ProgramKind::Guard);
    SCOPED_TRACE(c.name);
    c.keys(host);
    Seen seen;
    // This only queues the reading. It runs inside colour_chart below, after the case's keys and
    // before the finishing input, so that order of queuing matters.
    host.checkpoint([&] {
      seen.value = host.text(7, 24, 3);
      seen.sample_attr = host.attr_at(8, 24);
      seen.cursor_char = host.char_at(grid_row(c.expect), grid_col(c.expect));
      seen.cursor_attr = host.attr_at(grid_row(c.expect), grid_col(c.expect));
    });
    if (c.finish == 0) {
      host.click(19, 50);  // "<Enter=Select>" from column 44
    } else {
      host.key(c.finish);
    }
    EXPECT_EQ(vx::colour_chart(c.start), c.result);
    // The value is compared as a string with the three cells read, so the formatted number must be
    // three characters and a NUL.
    char digits[4];
    vx::format_number(digits, static_cast<uint16_t>(c.expect), 256, 1, 1);
    EXPECT_EQ(seen.value, digits);
    EXPECT_EQ(seen.sample_attr, c.expect);
    EXPECT_EQ(seen.cursor_char, 0xDB);
    // The cursor cell keeps its attribute with the blink bit set: 1Fh becomes 9Fh. From 128 up the
    // bit is already set and nothing changes.
    EXPECT_EQ(seen.cursor_attr, c.expect | 0x80);
    EXPECT_TRUE(host.script_done());
  }
}

TEST(ColourChart, GridBoxAndColoursPerProgram) {
  struct Case {
    ProgramKind kind;
    // With dialog_text and dialog_data set to other colours below, 0x1F throughout the editor's
    // row proves that it uses neither of them.
    uint8_t box, text, data;
  } cases[] = {{ProgramKind::Guard, 0x1F, 0x1B, 0x1E}, {ProgramKind::Editor, 0x1F, 0x1F, 0x1F}};
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(vxtest::kind_name(c.kind));
    vx::profile_state.colours.info = 0x1F;
    vx::profile_state.colours.dialog_box = 0x1F;
    vx::profile_state.colours.dialog_text = 0x1B;
    vx::profile_state.colours.dialog_data = 0x1E;
    bool grid_ok = true;
    std::string title, bracket, arrows, cancel;
    uint8_t frame = 0, arrows_attr = 0, value_attr = 0;
    host.checkpoint([&] {
      for (int a = 0; a < 256; ++a) {
        if (a == 0x1F) continue;  // the cursor
        uint16_t cell = host.cell(grid_row(a) * 80 + grid_col(a));
        // A cell holds the attribute in its high byte and the character in its low byte. Bit 7 is
        // masked off, so attribute 130 is expected as 02FEh.
        if (cell != (((a & 0x7F) << 8) | 0xFE)) grid_ok = false;
      }
      title = host.text(6, 40 - 6, 13);
      // Column 40 is where attribute 128 starts (24 + 128 / 8), so the 16 characters span exactly
      // the columns of attributes 128 to 255.
      bracket = host.text(9, 40, 16);
      arrows = host.text(19, 23, 6);
      arrows_attr = host.attr_at(19, 23);
      cancel = host.text(19, 30, 12);
      frame = host.attr_at(6, 21);
      value_attr = host.attr_at(7, 24);
    });
    host.key(pc::keys::kEsc);
    EXPECT_EQ(vx::colour_chart(0x1F), -1);
    EXPECT_TRUE(grid_ok) << "blinking columns show their colours without blinking";
    EXPECT_EQ(title, " Color Chart ");
    // The literal is split because B is a hex digit: unsplit, the escape before "Blinking" would
    // swallow it.
    EXPECT_EQ(bracket, "\xDA\xC4\xC4\xC4" "Blinking" "\xC4\xC4\xC4\xBF");
    EXPECT_EQ(arrows, "Arrows");
    EXPECT_EQ(cancel, "<Esc=Cancel>");
    EXPECT_EQ(frame, c.box);
    EXPECT_EQ(arrows_attr, c.text);
    EXPECT_EQ(value_attr, c.data);
  }
}

TEST(ColourChart, CancelRestoresTheScreen) {
  struct Case {
    const char* name;
    Script cancel;
  } cases[] = {
      {"Esc", [](auto& h) { h.key(pc::keys::kRight).key(pc::keys::kEsc); }},
      {"right click", [](auto& h) { h.click(12, 40).wait_ticks(1).click(3, 3, 2); }},
      {"Esc=Cancel", [](auto& h) { h.click(19, 31); }},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(ProgramKind::Guard);
    SCOPED_TRACE(c.name);
    vxtest::fill_pattern();
    // The copy must come after the fill and before colour_chart, as the cancelling input is only
    // queued until then.
    const std::string before = vxtest::screen_copy(host);
    c.cancel(host);
    EXPECT_EQ(vx::colour_chart(0x1F), -1);
    EXPECT_EQ(vxtest::first_difference(vxtest::screen_copy(host), before), -1);
  }
}

}  // namespace
