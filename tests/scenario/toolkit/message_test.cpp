// Message boxes of the three programs, error boxes and the out-of-memory box.
#include "toolkit/message.h"

#include <cerrno>
#include <functional>

#include "toolkit/errors.h"
#include "support/toolkit_fixture.h"

namespace {

using vxtest::ProgramKind;

// Checks the geometry alone; nothing is drawn. Offsets are row * 80 + column, and the expected
// boxes are centred on row 12, column 40 with halves rounded down. "Is this correct?" is 16 + 2 =
// 18 wide and, with its button row, 2 high, so it starts at row 12 - 1 = 11, column 40 - 9 = 31:
// 11 * 80 + 31 = 911.
TEST(MessageLayout, SizesAndPlacesBoxLinesAndButtons) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  const std::string forty(40, 'w');
  const std::string three = "one\r" + forty + "\rthree";
  std::string many;
  // The text holds more lines than a box keeps. The layout cuts it to 20, which puts the top at
  // row 12 - 10 = 2 and the origin at 2 * 80 + 37 = 197.
  for (int i = 0; i < 25; ++i) many += "line\r";
  // Height and width are those of the interior, without the frame: the longest line plus a blank
  // on each side, and one more row if the kind has buttons. "Quit?" needs only 7 columns, but "<
  // Yes >", a gap and "< No >" take 7 + 1 + 6 = 14, so the box is widened to 14. A first_button of
  // -1 stands for a box without buttons.
  struct Case {
    const char* name;
    std::string text;
    vx::BoxKind kind;
    int lines, height, width;
    CellOffset origin;
    CellOffset first_button;
  } cases[] = {
      {"Yes/No", "Is this correct?", vx::kBoxYesNo, 1, 2, 18, 911, 993},
      {"three-line OK", three, vx::kBoxOk, 3, 4, 42, 819, 1077},
      {"timed", "Saved", vx::kBoxTimed, 1, 1, 7, 997, -1},
      {"empty", "", vx::kBoxTimed, 1, 1, 2, 999, -1},
      {"25 lines", many, vx::kBoxTimed, 20, 20, 6, 197, -1},
      {"short Yes/No widened", "Quit?", vx::kBoxYesNo, 1, 2, 14, 913, 993},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const vx::MessageLayout m = vx::layout_message(c.text.c_str(), c.kind);
    EXPECT_EQ(m.lines, c.lines);
    EXPECT_EQ(m.box.height, c.height);
    EXPECT_EQ(m.box.width, c.width);
    EXPECT_EQ(m.box.origin, c.origin);
    if (c.first_button < 0) {
      EXPECT_EQ(m.box.items, nullptr);
    } else {
      // This has to be an ASSERT, because the next check reads items[0] and a null list would
      // crash the test program.
      ASSERT_NE(m.box.items, nullptr);
      EXPECT_EQ(m.box.items[0].at, c.first_button);
    }
  }
  // Null text is laid out like the empty string, as one blank line.
  const vx::MessageLayout null_text = vx::layout_message(nullptr, vx::kBoxTimed);
  EXPECT_EQ(null_text.lines, 1);
}

TEST(MessageBox, YesNoDrawsCentredTextAndButtons) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  vxtest::fill_pattern();
  const std::string before = vxtest::screen_copy(host);
  // The script is queued before the call because message_box returns only once it has its answer.
  // The checkpoint runs while the box waits for the key, so it sees the box before the screen is
  // restored.
  host.checkpoint([&] {
    EXPECT_EQ(host.text(11, 32, 16), "Is this correct?");
    EXPECT_EQ(host.attr_at(11, 32), 0x1B) << "text attribute";
    // Column 31 is the blank between the frame in column 30 and the text from column 32. The text
    // attribute covers only the text's own cells.
    EXPECT_EQ(host.attr_at(11, 31), 0x1F) << "box attribute";
    EXPECT_EQ(host.text(12, 33, 7), "< Yes >");
    EXPECT_EQ(host.text(12, 41, 6), "< No >");
    EXPECT_EQ(host.char_at(10, 30), 0xDA);
  });
  host.type("y");
  EXPECT_EQ(vx::message_box("Is this correct?", vx::kBoxYesNo, 0, 0x1F, 0x1B), 'y');
  EXPECT_EQ(vxtest::first_difference(vxtest::screen_copy(host), before), -1) << "the screen comes back";
}

// A message line is shown as it is: the `~` of a DOS short name takes its
// cell in the text attribute, and the box is as wide as the line shows
// (27 characters: interior 29 wide from column 26, the line from column
// 27). Only the buttons have hot keys.
TEST(MessageBox, LinesShowATildeAsItself) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  const char* path = "Z:\\TMP\\VXA~GS15\\DIST\\README";
  host.checkpoint([&] {
    EXPECT_EQ(host.char_at(10, 25), 0xDA);
    EXPECT_EQ(host.char_at(10, 55), 0xBF);
    EXPECT_EQ(host.char_at(11, 55), 0xB3);
    EXPECT_EQ(host.text(11, 26, 29), std::string(" ") + path + " ");
    for (int column = 27; column < 27 + 27; ++column) {
      EXPECT_EQ(host.attr_at(11, column), 0x1B) << "column " << column;
    }
    EXPECT_EQ(host.text(12, 33, 7), "< Yes >");
    // The button starts in column 33, so its Y is in 33 + 2 = 35. The hot key's attribute is
    // derived from the box attribute 0x1F, not from the text attribute 0x1B.
    EXPECT_EQ(host.attr_at(12, 35), vx::hot_key_attribute(0x1F)) << "the Yes button's hot key";
  });
  host.type("n");
  EXPECT_EQ(vx::message_box(path, vx::kBoxYesNo, 0, 0x1F, 0x1B), 'n');
}

// The same input gives different answers in different programs. The guard returns a typed letter
// as it is (y is 121), while a click on a button gives the capital (Y is 89). The installer folds
// typed letters to capitals too. Enter on an OK box is -1 in the guard and the editor but 13 in
// the installer.
TEST(MessageBox, AnswersPerProgram) {
  using Script = std::function<void(pc::HeadlessHost&)>;
  // The clicks test the edges of the buttons on row 12: "< Yes >" covers columns 33 to 39 and "<
  // No >" 41 to 46, so column 40 hits neither and the box goes on waiting. "< OK >" covers 37 to
  // 42. A timed box given 0 ticks has no time limit in the installer and ends on a key or a click.
  struct Case {
    const char* name;
    ProgramKind kind;
    vx::BoxKind box_kind;
    Script script;
    KeyCode result;
  } cases[] = {
      {"guard x is returned", ProgramKind::Guard, vx::kBoxYesNo, [](auto& h) { h.type("x"); }, 120},
      {"guard y", ProgramKind::Guard, vx::kBoxYesNo, [](auto& h) { h.type("y"); }, 121},
      {"guard Enter", ProgramKind::Guard, vx::kBoxYesNo, [](auto& h) { h.type("\r"); }, 13},
      {"guard click Yes", ProgramKind::Guard, vx::kBoxYesNo, [](auto& h) { h.click(12, 39); }, 89},
      {"guard click No", ProgramKind::Guard, vx::kBoxYesNo, [](auto& h) { h.click(12, 41); }, 78},
      {"guard miss, then n", ProgramKind::Guard, vx::kBoxYesNo,
       [](auto& h) { h.click(12, 40).type("n"); }, 110},
      {"guard Esc", ProgramKind::Guard, vx::kBoxYesNo, [](auto& h) { h.key(pc::keys::kEsc); }, -1},
      {"guard right click", ProgramKind::Guard, vx::kBoxYesNo, [](auto& h) { h.click(0, 0, 2); }, -1},
      {"guard OK Enter", ProgramKind::Guard, vx::kBoxOk, [](auto& h) { h.type("\r"); }, -1},
      {"guard OK click", ProgramKind::Guard, vx::kBoxOk, [](auto& h) { h.click(12, 37); }, -1},
      {"guard OK other key", ProgramKind::Guard, vx::kBoxOk, [](auto& h) { h.type("z"); }, 'z'},
      {"editor OK Enter", ProgramKind::Editor, vx::kBoxOk, [](auto& h) { h.type("\r"); }, -1},
      {"installer OK Enter", ProgramKind::Installer, vx::kBoxOk, [](auto& h) { h.type("\r"); }, 13},
      {"installer OK click", ProgramKind::Installer, vx::kBoxOk, [](auto& h) { h.click(12, 42); }, 13},
      {"installer y folded", ProgramKind::Installer, vx::kBoxYesNo, [](auto& h) { h.type("y"); }, 89},
      {"installer n folded", ProgramKind::Installer, vx::kBoxYesNo, [](auto& h) { h.type("n"); }, 78},
      {"installer untimed box ends on a click", ProgramKind::Installer, vx::kBoxTimed,
       [](auto& h) { h.click(3, 3); }, 0},
      {"installer untimed box ends on a key", ProgramKind::Installer, vx::kBoxTimed,
       [](auto& h) { h.type("a"); }, 'a'},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(c.name);
    host.wait_ticks(2);  // past the installer's flush
    c.script(host);
    EXPECT_EQ(vx::message_box("A question here", c.box_kind, 0, 0x1F, 0x1B), c.result);
    // Shows that the box did not end before the script was used up, as it would if the click that
    // misses had been taken as an answer.
    EXPECT_TRUE(host.script_done());
  }
}

TEST(MessageBox, OkEnterFlashesTheButton) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  vx::profile_state.colours.flash = 0x5F;
  uint8_t flash_attr = 0;
  // The checkpoint comes after Enter in the script, so it reads the screen while the button
  // flashes and before the box closes. Column 39 is the O of "< OK >". Were the checkpoint never
  // reached, flash_attr would stay 0 and the test would fail.
  host.type("\r").checkpoint([&] { flash_attr = host.attr_at(12, 39); });
  EXPECT_EQ(vx::message_box("Saved!", vx::kBoxOk, 0, 0x1F, 0x1B), -1);
  EXPECT_EQ(flash_attr, 0x5F);
}

// Counts calls of the ask_abort hook. It is global because the hook is a plain function pointer,
// so the test must reset it first.
int abort_questions = 0;
void count_abort() { ++abort_questions; }

// In the installer, Esc and the right button do not answer the question. Each calls ask_abort, and
// when the hook returns the box goes on waiting, so two cancels count 2 and the y after them still
// gives 89.
TEST(MessageBox, InstallerCancelAsksAbortAndGoesOn) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Installer);
  abort_questions = 0;
  vx::profile_state.hooks.ask_abort = count_abort;
  host.machine().push_key(pc::keys::for_char('q'));  // typed before: flushed
  host.wait_ticks(2).key(pc::keys::kEsc).click(5, 5, 2).type("y");
  EXPECT_EQ(vx::message_box("Do you wish to install?", vx::kBoxYesNo, 0, 0x1F), 89);
  EXPECT_EQ(abort_questions, 2);
}

// A key already waiting ends the guard's timed box at once, with no tick spent. The editor and the
// installer hold the box for its full 54 ticks, with up to 2 more allowed here. In all three the
// key is left in the queue, the result is 0 and the screen is restored.
TEST(MessageBox, TimedBoxKeyEndsTheGuardsEarlyOnly) {
  struct Case {
    ProgramKind kind;
    uint64_t min_ticks, max_ticks;
  } cases[] = {{ProgramKind::Guard, 0, 0}, {ProgramKind::Editor, 54, 56}, {ProgramKind::Installer, 54, 56}};
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(vxtest::kind_name(c.kind));
    vxtest::fill_pattern();
    const std::string before = vxtest::screen_copy(host);
    host.machine().push_key(pc::keys::for_char('k'));
    const uint64_t t0 = host.machine().ticks_elapsed();
    EXPECT_EQ(vx::message_box("Working", vx::kBoxTimed, 54, 0x1F, 0x1B), 0);
    const uint64_t spent = host.machine().ticks_elapsed() - t0;
    EXPECT_GE(spent, c.min_ticks);
    EXPECT_LE(spent, c.max_ticks);
    EXPECT_EQ(vx::read_key(), 'k') << "the key stays for the caller";
    EXPECT_EQ(vxtest::first_difference(vxtest::screen_copy(host), before), -1);
  }
}

TEST(MessageBox, TimedBoxWithoutKeyWaitsItsTicks) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  bool shown = false;
  // Tick 40 lies well inside the 72 the box must last. "Working" makes the box 9 wide from column
  // 40 - 4 = 36, so its text starts in column 37.
  host.wait_ticks(40).checkpoint([&] { shown = host.text(12, 37, 7) == "Working"; });
  const uint64_t t0 = host.machine().ticks_elapsed();
  vx::message_box("Working", vx::kBoxTimed, 72, 0x1F, 0x1B);
  EXPECT_TRUE(shown);
  EXPECT_GE(host.machine().ticks_elapsed() - t0, 72u);
}

// Serves as the siren_sounding hook in the cases that want a siren; the others set the hook to
// null, which counts as no siren.
bool siren_on() { return true; }

// error_box adds a line describing last_disk_error, in the wording of the running program: code 5
// reads differently in the guard and the editor. Codes without a description, such as 77, give
// "Unknown error", but the installer's -1 adds no line at all. Only the guard keeps its tones
// quiet while the siren sounds.
TEST(ErrorBox, DescriptionTonesAndColoursPerProgram) {
  struct Case {
    const char* name;
    ProgramKind kind;
    int16_t code;
    bool siren;
    const char* second_line;  // null: no second line
    uint32_t hz1, hz2;        // 0: no tones
  } cases[] = {
      {"guard before any error", ProgramKind::Guard, 13, false, "Unknown error", 800, 400},
      {"guard not ready", ProgramKind::Guard, 2, false, "Disk dive not ready", 800, 400},
      {"guard code 5", ProgramKind::Guard, 5, false, "Bad request struct", 800, 400},
      {"guard while the siren sounds", ProgramKind::Guard, 0, true, "Write-protected disk", 0, 0},
      {"editor code 5", ProgramKind::Editor, 5, false, "Bad request struct length", 1000, 400},
      {"editor ignores the siren", ProgramKind::Editor, 13, true, "Unknown error", 1000, 400},
      {"installer reset code", ProgramKind::Installer, -1, false, nullptr, 1000, 400},
      {"installer code 10", ProgramKind::Installer, 10, false, "Error writing to disk", 1000, 400},
      {"out of range", ProgramKind::Guard, 77, false, "Unknown error", 800, 400},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(c.name);
    vx::profile_state.hooks.siren_sounding = c.siren ? siren_on : nullptr;
    vx::error_state.last_disk_error = c.code;
    const vx::Colours k = vx::profile_state.colours;
    std::string line1, line2;
    uint8_t box_attr = 0, text_attr = 0;
    // "File not saved!" starts at column 33; the box's interior reaches
    // at least one column further left.
    host.wait_ticks(20).checkpoint([&] {
      line1 = host.row_text(11);
      line2 = host.row_text(12);
      box_attr = host.attr_at(11, 32);
      text_attr = host.attr_at(11, 33);
    });
    EXPECT_EQ(vx::error_box("File not saved!"), 0);
    // Two lines start on row 11 and a single line on row 12, so the branches look for the message
    // in different rows. The description is searched for in the whole row because its column
    // depends on its length. Only the guard has a separate colour for the text.
    if (c.second_line) {
      EXPECT_EQ(line1.substr(33, 15), "File not saved!");
      EXPECT_NE(line2.find(c.second_line), std::string::npos) << line2;
      EXPECT_EQ(box_attr, k.error_box);
      EXPECT_EQ(text_attr, c.kind == ProgramKind::Guard ? k.error_text : k.error_box);
    } else {
      EXPECT_EQ(line2.substr(33, 15), "File not saved!") << "a one-line box on row 12";
    }
    std::vector<uint32_t> tones;
    // The log also holds the moments the speaker goes off; counting only the "on" entries gives
    // one per tone.
    for (const auto& e : host.speaker_log()) {
      if (e.on) tones.push_back(e.hz());
    }
    if (c.hz1 == 0) {
      EXPECT_TRUE(tones.empty());
    } else {
      ASSERT_EQ(tones.size(), 2u);
      EXPECT_EQ(tones[0], c.hz1);
      EXPECT_EQ(tones[1], c.hz2);
    }
  }
}

// Follows an error from a failed DOS call to the box. The handlers must be installed before the
// call, since they record the critical error that error_box later describes. The first box, shown
// before any failure, has only "Unknown error" to offer.
TEST(ErrorBox, NamesTheCriticalErrorOfAFailedDosCall) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  vx::install_error_handlers();
  // Makes the first create fail as on a read-only disk, which should read like code 0 in the
  // guard's table above.
  host.fail_nth(pc::DosOp::create, 1, {EROFS});
  std::string before, after;
  host.wait_ticks(20).checkpoint([&] { before = host.row_text(12); });
  vx::error_box("Can not save!");
  ASSERT_EQ(pc::dos_create("C:\\NEW.TXT", 0), -1);
  host.wait_ticks(20).checkpoint([&] { after = host.row_text(12); });
  vx::error_box("Can not save!");
  EXPECT_NE(before.find("Unknown error"), std::string::npos) << before;
  EXPECT_NE(after.find("Write-protected disk"), std::string::npos) << after;
}

// The message and its description together overfill the buffer, so the text is cut to
// kTextBufferSize - 1 characters, which leaves one byte for the terminating null.
TEST(ErrorBox, LongTextStaysInsideTheScratchBuffer) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  const std::string long_text(400, 'e');
  EXPECT_EQ(vx::error_box(long_text.c_str()), 0);
  EXPECT_EQ(vx::text_length(vx::message_box_state.text_buffer), vx::kTextBufferSize - 1);
}

// The caller's message may already be in the buffer where error_box composes its text. The
// description must then be appended in place after a carriage return; clearing the buffer first
// would lose the message.
TEST(ErrorBox, ComposedInTheScratchBufferKeepsTheText) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  // append_text continues from the end of the string already there, and the buffer is shared, so
  // it has to be emptied first.
  vx::message_box_state.text_buffer[0] = '\0';
  vx::append_text(vx::message_box_state.text_buffer, "Printer error", vx::kTextBufferSize);
  vx::error_state.last_disk_error = 9;
  vx::error_box(vx::message_box_state.text_buffer);
  EXPECT_STREQ(vx::message_box_state.text_buffer, "Printer error\rPrinter out of paper");
}

// memory_error does not return: it leaves through ProgramExit once the box is dismissed. The
// guard's box passes over other keys until Enter, Esc or a right click, while the installer's
// ignores Esc and waits for Enter. The installer also sounds one tone instead of two, which hz2 =
// 0 marks.
TEST(MemoryError, BoxTonesAndEndKeysPerProgram) {
  using Script = std::function<void(pc::HeadlessHost&)>;
  struct Case {
    const char* name;
    ProgramKind kind;
    Script script;
    uint32_t hz1, hz2;
  } cases[] = {
      {"guard Enter", ProgramKind::Guard, [](auto& h) { h.wait_ticks(30).type("\r"); }, 800, 400},
      {"guard Esc", ProgramKind::Guard, [](auto& h) { h.wait_ticks(30).key(pc::keys::kEsc); }, 800, 400},
      {"guard right click after other keys", ProgramKind::Guard,
       [](auto& h) { h.wait_ticks(30).type("ab").click(1, 1, 2); }, 800, 400},
      {"editor OK click", ProgramKind::Editor, [](auto& h) { h.wait_ticks(10).click(13, 40); }, 1000, 400},
      {"installer ignores Esc, ends on Enter", ProgramKind::Installer,
       [](auto& h) { h.wait_ticks(10).key(pc::keys::kEsc).type("x\r"); }, 600, 0},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(c.name);
    c.script(host);
    // Starts at 0 so that a plain return from memory_error, without the exception, fails the check
    // below.
    int code = 0;
    try {
      vx::memory_error();
    } catch (const pc::ProgramExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, pc::kDosNotEnoughMemory) << "the end is no normal one";
    EXPECT_TRUE(host.script_done()) << "every scripted input was needed";
    // The box is still on the screen after the exit. Its longest line has 33 characters, so the
    // interior is 35 wide from column 40 - 17 = 23 and the text starts in column 24. Two lines and
    // the button row fill rows 11 to 13.
    EXPECT_EQ(host.text(11, 24, 33), "Critical Memory Allocation Error!");
    EXPECT_EQ(host.text(12, 31, 19), "Can not continue...");
    EXPECT_EQ(host.text(13, 37, 6), "< OK >");
    EXPECT_EQ(host.attr_at(11, 23), vx::profile_state.colours.error_box);
    std::vector<uint32_t> tones;
    for (const auto& e : host.speaker_log()) {
      if (e.on) tones.push_back(e.hz());
    }
    ASSERT_EQ(tones.size(), c.hz2 ? 2u : 1u);
    EXPECT_EQ(tones[0], c.hz1);
    if (c.hz2) {
      EXPECT_EQ(tones[1], c.hz2);
    }
  }
}

}  // namespace
