// Boxes: geometry, frame and shadow, saving and restoring, hot items,
// flashes, hot letters, and the failed allocation.
#include "toolkit/boxes.h"

#include "support/screen_picture.h"
#include "support/toolkit_fixture.h"

namespace {

using vxtest::ProgramKind;

// Checks box drawing, saved regions and hot items by comparing single cells, attributes and whole
// screen copies of a headless host. A position is one offset, row * 80 + column, and names the
// first interior cell of a box, so 810 is row 10, column 10, with the frame outside it. The lists
// end at an entry whose offset is -1. A box test draws over a known screen, looks at the cells and
// then restores, where a first_difference of -1 means that no cell differs. Most calls are made
// directly; steps queued on the host run while the called code waits.
const vx::StaticText kTexts[] = {{811, "text"}, {-1, nullptr}};
// The end mark is the offset -1, not the key: -1 is also the key of the <Esc> item, so a loop must
// test `at`.
const vx::HotItem kItems[] = {{891, "~< ~Yes ~>", 'Y'}, {901, "~<Esc~>", -1}, {-1, nullptr, 0}};

TEST(Box, FrameShadowAndSavedRectangleAtOrigin810) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  // A patterned screen makes lost or misplaced cells visible when the saved rectangle comes back.
  vxtest::fill_pattern();
  const std::string before = vxtest::screen_copy(host);
  const vx::BoxSpec box{810, 3, 20, nullptr, kTexts, kItems, nullptr};
  vx::SavedRegion region;
  vx::open_box(region, box, 0x1F, 0x1B);
  // The saved rectangle starts one row and one column before the interior: 9 * 80 + 9 = 729. It
  // has 3 + 2 frame + 1 shadow = 6 rows and 20 + 2 + 1 = 23 columns, and the last indexes count
  // from 0, hence 5 and 22.
  EXPECT_EQ(region.origin, 729);
  EXPECT_EQ(region.last_row, 5);
  EXPECT_EQ(region.last_col, 22);
  ASSERT_NE(region.cells, nullptr);

  // A cell holds the attribute in its high byte and the character in its low byte.
  EXPECT_EQ(host.cell(9 * 80 + 9), 0x1FDA);
  EXPECT_EQ(host.cell(9 * 80 + 30), 0x1FBF);
  EXPECT_EQ(host.cell(13 * 80 + 9), 0x1FC0);
  EXPECT_EQ(host.cell(13 * 80 + 30), 0x1FD9);
  for (int c = 10; c < 30; ++c) {
    EXPECT_EQ(host.cell(9 * 80 + c), 0x1FC4);
    EXPECT_EQ(host.cell(13 * 80 + c), 0x1FC4);
  }
  for (int r = 10; r <= 12; ++r) {
    EXPECT_EQ(host.cell(r * 80 + 9), 0x1FB3);
    EXPECT_EQ(host.cell(r * 80 + 30), 0x1FB3);
  }
  // Shadow: column 31 on rows 10-13, row 14 on columns 10-31; characters kept.
  auto shadow_ok = [&](int r, int c) {
    int o = r * 80 + c;
    // The copy has two bytes to a cell, the character first, so cell o has its character at 2 * o.
    // The cast matters where char is signed: a character above 0x7F would otherwise compare as
    // negative.
    return host.attr_at(r, c) == 0x07 && host.char_at(r, c) == static_cast<uint8_t>(before[2 * o]);
  };
  for (int r = 10; r <= 13; ++r) EXPECT_TRUE(shadow_ok(r, 31)) << r;
  for (int c = 10; c <= 31; ++c) EXPECT_TRUE(shadow_ok(14, c)) << c;
  EXPECT_NE(host.attr_at(9, 31), 0x07) << "no shadow beside the top frame line";
  EXPECT_NE(host.attr_at(14, 9), 0x07) << "the shadow row starts under the interior";

  EXPECT_EQ(host.text(10, 11, 4), "text");
  EXPECT_EQ(host.attr_at(10, 11), 0x1B) << "static texts in the text attribute";
  EXPECT_EQ(host.text(11, 11, 7), "< Yes >");
  EXPECT_EQ(host.attr_at(11, 12), 0x1F) << "items in the box attribute";

  vx::restore_region(region);
  EXPECT_EQ(region.cells, nullptr);
  EXPECT_EQ(vxtest::first_difference(vxtest::screen_copy(host), before), -1);
}

TEST(Box, FrameTextsAndItemsAsAPicture) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  vx::SavedRegion region;
  vx::open_box(region, vx::BoxSpec{810, 3, 20, nullptr, kTexts, kItems, nullptr}, 0x1F, 0x1B);
  // The picture starts on the line after the opening bracket, with its first character at row 9,
  // column 9, the corner of the frame.
  EXPECT_TRUE(vxtest::screen_shows(host, 9, 9, R"(
┌────────────────────┐
│ text               │
│ < Yes >   <Esc>    │
│                    │
└────────────────────┘)"));
  // A picture that differs is reported, with what the screen shows.
  EXPECT_FALSE(vxtest::screen_shows(host, 10, 10, "text"));
  vx::restore_region(region);
}

TEST(Box, OneAttributeProgramsAndInputAreas) {
  // 1050 is row 13, column 10: the start of the last interior row of the box of height 4 that is
  // drawn below.
  const vx::InputArea fields[] = {{1050, 5}, {-1, 0}};
  struct Case {
    ProgramKind kind;
    uint8_t text_attr;
    bool area_drawn;
  } cases[] = {{ProgramKind::Guard, 0x1B, false},
               {ProgramKind::Editor, 0x1F, false},
               {ProgramKind::Installer, 0x1F, true}};
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(vxtest::kind_name(c.kind));
    vx::profile_state.colours.input = 0x0F;
    vx::profile_state.colours.title = 0x4F;
    const vx::BoxSpec box{810, 4, 20, " T ", kTexts, nullptr, fields};
    vx::draw_box(box, 0x1F, 0x1B);
    EXPECT_EQ(host.attr_at(10, 11), c.text_attr);
    // Compares two truths, so the case fails both when the area is missing for the installer and
    // when it is drawn for the others. 0x0F differs from both attributes passed to draw_box.
    EXPECT_EQ(host.attr_at(13, 10) == 0x0F, c.area_drawn);
    // Title centred on the top line: 810 - 80 + 10 - 1.
    EXPECT_EQ(host.text(9, 19, 3), " T ");
    EXPECT_EQ(host.attr_at(9, 19), 0x4F);
  }
}

TEST(Box, NestedBoxesCloseBackToTheFirstScreen) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  vxtest::fill_pattern();
  const std::string before = vxtest::screen_copy(host);
  vx::SavedRegion outer, inner;
  vx::open_box(outer, {810, 5, 30, " Outer ", nullptr, nullptr, nullptr}, 0x1F, 0x1B);
  const std::string with_outer = vxtest::screen_copy(host);
  // 1020 is row 12, column 60, so the interior takes columns 60-79 and the right frame line would
  // fall past the edge of the screen.
  vx::open_box(inner, {1020, 4, 20, " Inner ", nullptr, nullptr, nullptr}, 0x4E, 0x4F);
  // Regions are restored in the reverse order of opening, and the screen is compared after each
  // step with the copy taken before that box was opened.
  vx::restore_region(inner);
  EXPECT_EQ(vxtest::first_difference(vxtest::screen_copy(host), with_outer), -1);
  vx::restore_region(outer);
  EXPECT_EQ(vxtest::first_difference(vxtest::screen_copy(host), before), -1);
}

TEST(Box, BoxesOffTheScreenAreClippedAndRestored) {
  struct Case {
    CellOffset origin;
    // The boxes run off the bottom and right (1900), the top and right (60), the top and left (0),
    // the top (-200), and one is larger than the whole screen (1950).
    int16_t height, width;
  } cases[] = {{1900, 5, 30}, {60, 3, 40}, {0, 2, 10}, {-200, 4, 10}, {1950, 30, 120}};
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(ProgramKind::Guard);
    vxtest::fill_pattern();
    const std::string before = vxtest::screen_copy(host);
    uint16_t* mono = pc::video_memory(pc::kMonoSegment);
    const uint16_t mono_first = mono[0];
    vx::SavedRegion region;
    vx::open_box(region, {c.origin, c.height, c.width, " Title ", nullptr, nullptr, nullptr}, 0x1F,
                 0x1B);
    // Checked before the restore, so that a stray write into the monochrome memory cannot be put
    // back first.
    EXPECT_EQ(mono[0], mono_first) << c.origin;
    vx::restore_region(region);
    EXPECT_EQ(vxtest::first_difference(vxtest::screen_copy(host), before), -1) << c.origin;
  }
}

TEST(HotItems, ClickHitsTheVisibleWidth) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  struct Case {
    int16_t row, col;
    KeyCode key;
  } cases[] = {
      {11, 11, 'Y'}, {11, 17, 'Y'},  // "< Yes >": seven visible cells from column 11
      {11, 18, 0},   {11, 10, 0},   {12, 11, 0},
      {11, 21, -1},  {11, 25, -1},  {11, 26, 0},  // "<Esc>" from column 21
  };
  for (const Case& c : cases) {
    vx::input_state.mouse_row = c.row;
    vx::input_state.mouse_col = c.col;
    EXPECT_EQ(vx::item_at_mouse(kItems), c.key) << c.row << "," << c.col;
  }
  // The cast picks the item type, as item_at_mouse takes HotItem and ActionItem lists alike and a
  // bare nullptr would fit neither in particular.
  EXPECT_EQ(vx::item_at_mouse(static_cast<const vx::HotItem*>(nullptr)), 0);
  EXPECT_EQ(vx::visible_width("~< ~Yes ~>"), 7);
  const vx::ActionItem actions[] = {{1930, "~F5~=Chart", 1063, nullptr}, {-1, nullptr, 0, nullptr}};
  // The item starts at 1930, row 24, column 10. "F5=Chart" has eight visible cells, so column 17
  // is the last that hits and 18 misses.
  vx::input_state.mouse_row = 24;
  vx::input_state.mouse_col = 17;
  EXPECT_EQ(vx::item_at_mouse(actions), 1063);
  vx::input_state.mouse_col = 18;
  EXPECT_EQ(vx::item_at_mouse(actions), 0);
}

TEST(HotItems, FlashFindsTheItemAndTakesFourTicks) {
  struct Case {
    ProgramKind kind;
    KeyCode key;
    int flashed_col;  // -1: nothing flashes
  } cases[] = {
      {ProgramKind::Guard, 'y', 11},   {ProgramKind::Guard, 'Y', 11},
      {ProgramKind::Guard, -1, 21},    {ProgramKind::Guard, 'q', -1},
      {ProgramKind::Editor, 'y', 11},  {ProgramKind::Installer, -1, 21},
      {ProgramKind::Editor, 1059, -1},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(std::string(vxtest::kind_name(c.kind)) + " key " + std::to_string(c.key));
    vx::profile_state.colours.flash = 0x5F;
    for (const vx::HotItem* i = kItems; i->at != -1; ++i) vx::write_text(i->text, i->at, 0, 1, 0x1F);
    uint8_t during = 0;
    if (c.flashed_col >= 0) {
      // Queued only where a flash is expected: it runs one tick into the wait. Without a match
      // there is no wait in which it could run.
      host.wait_ticks(1).checkpoint([&] { during = host.attr_at(11, c.flashed_col + 1); });
    }
    const uint64_t t0 = host.machine().ticks_elapsed();
    vx::flash_item(kItems, c.key, 0x1F);
    const uint64_t spent = host.machine().ticks_elapsed() - t0;
    if (c.flashed_col < 0) {
      EXPECT_EQ(spent, 0u) << "no match, no delay";
      continue;
    }
    EXPECT_EQ(during, 0x5F) << "drawn in the flash colour while it waits";
    EXPECT_GE(spent, 4u);
    // Two ticks of slack over the nominal four.
    EXPECT_LE(spent, 6u);
    EXPECT_EQ(host.attr_at(11, c.flashed_col + 1), 0x1F) << "redrawn in the given attribute";
  }
}

TEST(HotItems, FlashActionReturnsTheIndex) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  const vx::ActionItem actions[] = {{1930, "~F5~=Chart", 1063, nullptr},
                                    {1945, "~E~xit", 'E', nullptr},
                                    {-1, nullptr, 0, nullptr}};
  // The result is the position in the list, not the key: 'e' finds 'E' in the second entry. No
  // match and a null list both give -1, so callers must test for it before indexing.
  EXPECT_EQ(vx::flash_action(actions, 'e', 0x1F), 1);
  EXPECT_EQ(vx::flash_action(actions, 1063, 0x1F), 0);
  EXPECT_EQ(vx::flash_action(actions, 'z', 0x1F), -1);
  EXPECT_EQ(vx::flash_action(nullptr, 'e', 0x1F), -1);
}

// find_hot_key accepts these local types, so it depends on the members of a menu and not on a
// particular class.
struct TestMenuItem {
  CellOffset at;
  const char* text;
};
struct TestMenu {
  const TestMenuItem* items;
};

TEST(HotItems, FindHotKeyMatchesTheLetterAfterTheFirstMark) {
  // Only the letter behind the mark counts: 't' finds "Settings" while 's' finds nothing, and 'e'
  // goes to "Editor", not to "Exit", whose mark stands before the x.
  const TestMenuItem items[] = {{490, "  ~Run Vigilox"}, {570, "  Se~ttings"},
                                {650, "  E~xit"},        {730, "  Screen ~Editor"},
                                {-1, ""}};
  const TestMenu menu{items};
  struct Case {
    KeyCode key;
    int index;
  } cases[] = {{'r', 0}, {'R', 0}, {'t', 1}, {'T', 1}, {'x', 2}, {'e', 3}, {'s', -1}, {1059, -1}};
  for (const Case& c : cases) EXPECT_EQ(vx::find_hot_key(menu, c.key), c.index) << c.key;
}

TEST(SaveRegion, FailedAllocationShowsTheMemoryBoxAndEnds) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  // The first allocation is the one for the cells that open_box wants to save.
  host.fail_nth(pc::DosOp::alloc, 1, {});
  vx::SavedRegion region;
  // Queued beforehand to answer the memory box, which open_box shows before it gives up.
  host.type("\r");
  // The end of the program arrives here as an exception, so open_box never returns and there is no
  // region to restore. The message is still on the screen for the check below.
  EXPECT_THROW(vx::open_box(region, {810, 3, 20, nullptr, nullptr, nullptr, nullptr}, 0x1F, 0x1B),
               pc::ProgramExit);
  EXPECT_NE(host.row_text(11).find("Critical Memory Allocation Error!"), std::string::npos);
}

}  // namespace
