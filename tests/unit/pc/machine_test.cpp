// The machine core on the headless host: random sequence, PIT and speaker,
// keyboard buffer, mouse latch, ticks and the 1Ch handler, printer status.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "pc/pc.h"

namespace {

TEST(Random, FirstValuesOfTheSequence) {
  pc::HeadlessHost host;
  // seed = seed * 214013 + 2531011 from 1; bits 16-30.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int v : expected) EXPECT_EQ(pc::random_next(), v);
}

TEST(Speaker, PitDivisorAndGate) {
  pc::HeadlessHost host;
  pc::port_out(0x43, 0xB6);
  pc::port_out(0x42, 1491 & 0xFF);
  EXPECT_TRUE(host.speaker_log().empty()) << "the count takes effect with its high byte";
  pc::port_out(0x42, 1491 >> 8);
  EXPECT_EQ(host.machine().pit_divisor(), 1491);
  EXPECT_TRUE(host.speaker_log().empty()) << "gate still closed";
  pc::port_out(0x61, pc::port_in(0x61) | 0x03);
  ASSERT_EQ(host.speaker_log().size(), 1u);
  EXPECT_TRUE(host.speaker_log()[0].on);
  EXPECT_EQ(host.speaker_log()[0].hz(), 800u);
  pc::port_out(0x61, 0x01);  // speaker data off, gate on: silent
  ASSERT_EQ(host.speaker_log().size(), 2u);
  EXPECT_FALSE(host.speaker_log()[1].on);
}

// One timer rate for ticks and tones: a tick is 65536 / 1193182 s, and the
// tones the programs sound keep their counts and frequencies.
TEST(Timer, TickLengthAndToneFrequencies) {
  EXPECT_EQ(pc::kPitHz, 1193182u);
  EXPECT_EQ(pc::tick_time_ns(1), 54925401);
  EXPECT_EQ(pc::tick_time_ns(pc::kTicksPerDay), 86399853031641);
  const struct {
    uint32_t divisor, hz;
  } tones[] = {{1491, 800}, {2982, 400}, {1193, 1000}, {1988, 600}};
  for (const auto& t : tones) {
    EXPECT_EQ(pc::kPitHz / t.hz, t.divisor);
    EXPECT_EQ((pc::SpeakerEvent{0, true, t.divisor}.hz()), t.hz);
  }
}

TEST(Keyboard, BufferHoldsFifteenKeys) {
  pc::HeadlessHost host;
  for (int i = 0; i < 20; ++i) host.machine().push_key(pc::keys::for_char('a'));
  EXPECT_EQ(host.machine().keys_waiting(), 15u);
  uint16_t k = 0;
  EXPECT_TRUE(pc::bios_key_available(&k));
  EXPECT_EQ(k, 0x1E61);
  EXPECT_EQ(host.machine().keys_waiting(), 15u) << "peek leaves the key";
}

// Dropping a paste takes its keys out of the BIOS buffer, wherever they
// stand, and keeps the typed ones in order.
TEST(Keyboard, DroppingAPasteKeepsTheTypedKeys) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  const char* keys = "aBCdEf";  // upper case: pasted
  for (const char* c = keys; *c; ++c) m.push_key(pc::keys::for_char(static_cast<uint8_t>(*c)), *c < 'a');
  for (int i = 0; i < 3; ++i) pc::bios_read_key();  // the ring's head moves on
  for (const char* c = "ghIJ"; *c; ++c) m.push_key(pc::keys::for_char(static_cast<uint8_t>(*c)), *c < 'a');
  pc::keyboard_drop_paste();
  std::string left;
  while (m.keys_waiting() > 0) left += static_cast<char>(pc::bios_read_key() & 0xFF);
  EXPECT_EQ(left, "dfgh");
}

// The other half: dropping typed keys keeps the pasted ones in order, and
// each key read says whether it came in a paste.
TEST(Keyboard, DroppingTypedKeysKeepsThePasteAndEachKeySaysWhereItCameFrom) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  for (const char* c = "abC"; *c; ++c) m.push_key(pc::keys::for_char(static_cast<uint8_t>(*c)), *c < 'a');
  EXPECT_EQ(pc::bios_read_key() & 0xFF, 'a');
  EXPECT_FALSE(pc::keyboard_key_pasted());
  for (const char* c = "DeFg"; *c; ++c) m.push_key(pc::keys::for_char(static_cast<uint8_t>(*c)), *c < 'a');
  pc::keyboard_drop_typed();
  std::string left;
  while (m.keys_waiting() > 0) {
    left += static_cast<char>(pc::bios_read_key() & 0xFF);
    EXPECT_TRUE(pc::keyboard_key_pasted()) << left;
  }
  EXPECT_EQ(left, "CDF");
}

// A scripted paste is at the terminal whole: it comes at the next look
// (also one that does not wait), fills the buffer and goes in as the
// program reads; the keys scripted after it come behind it.
TEST(Keyboard, AScriptedPasteArrivesWholeBeforeTheKeysAfterIt) {
  pc::HeadlessHost host;
  const std::string text = "a paste longer than the BIOS buffer";
  host.paste(text).type("x");
  EXPECT_TRUE(pc::bios_peek_key_waiting()) << "a look that does not wait finds it";
  EXPECT_EQ(host.machine().keys_waiting(), 15u);
  std::string got;
  for (size_t i = 0; i <= text.size(); ++i) got += static_cast<char>(pc::bios_read_key() & 0xFF);
  EXPECT_EQ(got, text + "x");
  EXPECT_FALSE(pc::keyboard_key_pasted()) << "the x was typed";
  // Dropped: what is in the buffer and what waits in the host.
  host.paste(text).type("y");
  EXPECT_TRUE(pc::bios_peek_key_waiting());
  pc::keyboard_drop_paste();
  EXPECT_EQ(pc::bios_read_key() & 0xFF, 'y');
  // A program that waits without reading while the rest of a paste waits
  // for room blocks a tick at a time (no busy loop), and is stopped after
  // as long as it may idle at the end of a script.
  host.set_idle_limit(20);
  host.paste(text);
  const uint64_t before = host.machine().ticks_elapsed();
  bool stopped = false;
  try {
    for (int i = 0; i < 1000; ++i) host.machine().idle();
  } catch (const pc::ProgramStopped&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped);
  EXPECT_GE(host.machine().ticks_elapsed() - before, 20u);
  EXPECT_EQ(host.machine().keys_waiting(), 15u);
}

// A key that finds the buffer full wakes nothing: the next wait blocks
// until the next tick, as it would without the key.
TEST(Keyboard, AKeyDroppedOnAFullBufferLeavesTheWaitBlocking) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.push_key(pc::keys::for_char('a')));
  m.idle();  // the new keys: no block
  const uint64_t before = m.ticks_elapsed();
  EXPECT_FALSE(m.push_key(pc::keys::for_char('b'), true));
  m.idle();
  EXPECT_EQ(m.ticks_elapsed(), before + 1) << "blocked until the next tick";
}

TEST(Keyboard, ScriptedKeysArriveWhileTheProgramWaits) {
  pc::HeadlessHost host;
  host.type("A\r").key(pc::keys::kF1);
  EXPECT_EQ(pc::bios_read_key(), 0x1E41);
  EXPECT_EQ(pc::bios_read_key(), 0x1C0D);
  EXPECT_EQ(pc::bios_read_key(), 0x3B00);
}

int g_ticks = 0;
void count_tick() { ++g_ticks; }

TEST(Timer, HandlerRunsOncePerTickOfVirtualTime) {
  pc::HeadlessHost host;
  g_ticks = 0;
  pc::dos_set_vector(pc::kVectorTimer, count_tick);
  uint32_t start = pc::bios_get_tick_count(nullptr);
  host.wait_ticks(182).key(pc::keys::kEnter);
  pc::bios_read_key();
  uint32_t end = pc::bios_get_tick_count(nullptr);
  EXPECT_GE(end - start, 182u);
  EXPECT_LE(end - start, 184u);
  EXPECT_EQ(static_cast<uint32_t>(g_ticks), end - start);
  // 09:30:00 is 34200 s after midnight: 622662 ticks.
  EXPECT_NEAR(static_cast<double>(start), 34200 * 18.2065, 2.0);
  pc::dos_set_vector(pc::kVectorTimer, nullptr);
}

// The next tick's time is stepped on from tick to tick: it stays exactly
// the tick's time, over enough ticks for every rounding to come round.
TEST(Timer, EveryTickIsDueAtItsExactTime) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  const int64_t start = m.next_tick_ns() - pc::tick_time_ns(m.ticks_elapsed() + 1);
  host.wait_ticks(30000).key(pc::keys::kEnter);
  while (m.keys_waiting() == 0) {
    m.idle();
    ASSERT_EQ(m.next_tick_ns(), start + pc::tick_time_ns(m.ticks_elapsed() + 1)) << m.ticks_elapsed();
  }
  EXPECT_GE(m.ticks_elapsed(), 30000u);
}

TEST(Timer, DisabledInterruptsHoldTicksBack) {
  pc::HeadlessHost host;
  g_ticks = 0;
  pc::dos_set_vector(pc::kVectorTimer, count_tick);
  pc::disable_interrupts();
  host.wait_ticks(10).key(pc::keys::kEnter);
  pc::bios_read_key();
  EXPECT_EQ(g_ticks, 0);
  pc::enable_interrupts();
  EXPECT_GE(g_ticks, 10);
  pc::dos_set_vector(pc::kVectorTimer, nullptr);
}

// Ticks held back for more than a day: the handler sees one day of them,
// then the ticks go on one at a time.
TEST(Timer, AMachineHeldUpForMoreThanADayCatchesUpOneDay) {
  pc::HeadlessHost host;
  g_ticks = 0;
  pc::dos_set_vector(pc::kVectorTimer, count_tick);
  pc::disable_interrupts();
  host.wait_ticks(2 * pc::kTicksPerDay + 1000).key(pc::keys::kEnter);
  pc::bios_read_key();
  EXPECT_EQ(g_ticks, 0);
  pc::enable_interrupts();
  EXPECT_GE(g_ticks, static_cast<int>(pc::kTicksPerDay) - 1);
  EXPECT_LE(g_ticks, static_cast<int>(pc::kTicksPerDay) + 1);
  const int caught_up = g_ticks;
  host.wait_ticks(5).key(pc::keys::kEnter);
  pc::bios_read_key();
  EXPECT_GE(g_ticks - caught_up, 5);
  EXPECT_LE(g_ticks - caught_up, 6);
  pc::dos_set_vector(pc::kVectorTimer, nullptr);
}

void count_tick_quiet_nine() {
  ++g_ticks;
  pc::handler_quiet(9);
}

// Long waits: a poll that finds nothing blocks until the first tick the
// program or its 1Ch handler must see, and each tick in between still
// reaches the handler, in its place.
TEST(Timer, ALongWaitBlocksUntilTheFirstTickTheProgramOrTheHandlerMustSee) {
  struct Case {
    const char* what;
    bool host_takes_long_waits;
    pc::InterruptHandler handler;
    uint32_t program_quiet;
    uint64_t ticks_per_block;
  } cases[] = {
      {"no handler: to the program's tick", true, nullptr, 50, 50},
      {"a handler that only counts for 9 calls", true, count_tick_quiet_nine, 50, 10},
      {"the program's tick before the handler's", true, count_tick_quiet_nine, 4, 4},
      {"a handler that says nothing", true, count_tick, 50, 1},
      {"a program that says nothing", true, count_tick_quiet_nine, 0, 1},
      {"a host that takes no long waits", false, nullptr, 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::HeadlessHost::Options o;
    o.long_waits = c.host_takes_long_waits;
    pc::HeadlessHost host(o);
    pc::Machine& m = host.machine();
    pc::dos_set_vector(pc::kVectorTimer, c.handler);
    m.idle();  // what was new since the start: no wait
    m.idle();  // one tick: the handler has had its say
    g_ticks = 0;
    const uint64_t first = m.ticks_elapsed();
    for (int block = 0; block < 3; ++block) {
      const uint64_t before = m.ticks_elapsed();
      pc::quiet_wait(c.program_quiet);
      m.idle();
      EXPECT_EQ(m.ticks_elapsed() - before, c.ticks_per_block) << "block " << block;
    }
    pc::quiet_wait(0);
    if (c.handler != nullptr) {
      EXPECT_EQ(static_cast<uint64_t>(g_ticks), m.ticks_elapsed() - first);
    }
    pc::dos_set_vector(pc::kVectorTimer, nullptr);
  }
}

// A key ends a long wait at once; a new handler is woken for every tick
// until it says otherwise.
TEST(Timer, AKeyOrANewHandlerEndsALongWait) {
  pc::HeadlessHost::Options o;
  o.long_waits = true;
  pc::HeadlessHost host(o);
  pc::Machine& m = host.machine();
  pc::dos_set_vector(pc::kVectorTimer, count_tick_quiet_nine);
  m.idle();
  m.idle();
  host.key(pc::keys::kEnter);
  const uint64_t before = m.ticks_elapsed();
  pc::quiet_wait(50);
  m.idle();
  EXPECT_EQ(m.ticks_elapsed(), before);
  EXPECT_EQ(m.keys_waiting(), 1u);
  pc::bios_read_key();
  pc::dos_set_vector(pc::kVectorTimer, count_tick);
  const uint64_t after_key = m.ticks_elapsed();
  m.idle();
  EXPECT_EQ(m.ticks_elapsed() - after_key, 1u);
  pc::quiet_wait(0);
  pc::dos_set_vector(pc::kVectorTimer, nullptr);
}

TEST(Mouse, QuickClickIsLatchedUntilRead) {
  pc::HeadlessHost host;
  EXPECT_EQ(pc::mouse_reset(nullptr), 0xFFFF);
  host.machine().mouse_event(12, 40, 1);
  host.machine().mouse_event(12, 40, 0);
  uint16_t b, x, y;
  pc::mouse_get_status(&b, &x, &y);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 96);
  pc::mouse_get_status(&b, &x, &y);
  EXPECT_EQ(b, 0);
}

// 33h/05h counts every press: a button that went down, and a press of a
// button already down, whose release was lost on the way. A report that
// only says a button is still held is no press.
TEST(Mouse, PressesAreCountedAlsoWhenTheReleaseWasLost) {
  struct Event {
    uint16_t buttons, pressed;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;  // at column 10, 11, 12 ...
    uint16_t left, right;
    int last_left_column;       // where the last left press was (-1: none)
  } cases[] = {
      {"a click", {{1, 1}, {0, 0}}, 1, 0, 10},
      {"pressed three times without a release", {{1, 1}, {1, 1}, {1, 1}}, 3, 0, 12},
      {"held, reported again as held only", {{1, 1}, {1, 0}}, 1, 0, 10},
      {"right pressed while left is held", {{1, 1}, {3, 2}, {1, 0}, {0, 0}}, 1, 1, 10},
      {"right pressed again while left is held", {{3, 3}, {3, 2}, {0, 0}}, 1, 2, 10},
      {"a press of a button the report does not hold", {{0, 1}, {2, 3}}, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::HeadlessHost host;
    pc::mouse_reset(nullptr);
    int column = 10;
    for (const Event& e : c.events) host.machine().mouse_event(4, column++, e.buttons, e.pressed);
    uint16_t held = 9, x = 0, y = 0;
    EXPECT_EQ(pc::mouse_get_presses(0, &held, &x, &y), c.left);
    EXPECT_EQ(held, c.events.back().buttons & 3);
    if (c.last_left_column >= 0) {
      EXPECT_EQ(x, c.last_left_column * 8);
      EXPECT_EQ(y, 4 * 8);
    }
    EXPECT_EQ(pc::mouse_get_presses(1, nullptr, nullptr, nullptr), c.right);
    EXPECT_EQ(pc::mouse_get_presses(0, nullptr, nullptr, nullptr), 0) << "the count starts again";
    EXPECT_EQ(pc::mouse_get_presses(1, nullptr, nullptr, nullptr), 0);
    uint16_t status = 0;
    pc::mouse_get_status(&status, &x, &y);
    EXPECT_EQ(status & 1, c.left > 0 ? 1 : 0) << "a press is latched for 33h/03h as well";
  }
  {
    // A reset starts every count again; a button number beyond the two
    // counts nothing.
    pc::HeadlessHost host;
    pc::mouse_reset(nullptr);
    host.machine().mouse_event(0, 0, 1, 1);
    pc::mouse_reset(nullptr);
    EXPECT_EQ(pc::mouse_get_presses(0, nullptr, nullptr, nullptr), 0);
    host.machine().mouse_event(0, 0, 3, 3);
    EXPECT_EQ(pc::mouse_get_presses(7, nullptr, nullptr, nullptr), 0);
  }
  {
    pc::HeadlessHost::Options o;
    o.mouse = false;
    pc::HeadlessHost none(o);
    none.machine().mouse_event(0, 0, 1, 1);
    EXPECT_EQ(pc::mouse_get_presses(0, nullptr, nullptr, nullptr), 0) << "no driver";
  }
}

TEST(Mouse, PollsWhileAButtonIsHeldBlockUntilTheNextTick) {
  pc::HeadlessHost host;
  pc::mouse_reset(nullptr);
  host.press(3, 4);
  uint16_t b = 0, x, y;
  for (int i = 0; i < 3 && b == 0; ++i) pc::mouse_get_status(&b, &x, &y);
  ASSERT_EQ(b, 1);
  uint64_t before = host.machine().ticks_elapsed();
  for (int i = 0; i < 10; ++i) {
    pc::mouse_get_status(&b, &x, &y);
    EXPECT_EQ(b, 1) << "still held";
  }
  EXPECT_GE(host.machine().ticks_elapsed() - before, 9u) << "a held button must not make polls spin";
}

TEST(Mouse, AbsentDriver) {
  pc::HeadlessHost::Options o;
  o.mouse = false;
  pc::HeadlessHost host(o);
  EXPECT_EQ(pc::mouse_reset(nullptr), 0);
}

TEST(Printer, StatusBits) {
  pc::HeadlessHost host;
  EXPECT_EQ(pc::bios_printer_status(0) & 0x6F, 0);
  EXPECT_EQ(pc::bios_printer_write(0, 'A') & 0x29, 0);
  EXPECT_EQ(host.printer_output(0), "A");
  host.set_printer_status(0, 0x30);  // out of paper
  EXPECT_NE(pc::bios_printer_write(0, 'B') & 0x29, 0);
  EXPECT_EQ(host.printer_output(0), "A");
}

// A hang-up ends the program from outside: its hang-up hook runs once and
// may use DOS files, the exit hooks do not run, and a hook that would wait
// for a key ends at once instead of hanging.
int hang_up_calls = 0, exit_calls = 0;
bool file_written = false;

TEST(RunTime, HangUpRunsTheHookOnceAndNoExitHooks) {
  for (const bool waits : {false, true}) {
    pc::HeadlessHost host;
    hang_up_calls = exit_calls = 0;
    file_written = false;
    host.type("ab").hang_up().type("cd");
    static bool hook_waits;
    hook_waits = waits;
    const int rc = host.run_program(
        [](int, char**) -> int {
          pc::add_exit_hook([] { ++exit_calls; });
          pc::set_hang_up_hook([] {
            ++hang_up_calls;
            const int h = pc::dos_create("C:\\SAVED.TXT", 0);
            file_written = h >= 0 && pc::dos_write(h, "x", 1) == 1 && pc::dos_close(h) == 0;
            if (hook_waits) pc::bios_read_key();
          });
          for (;;) pc::bios_read_key();
        },
        {"C:\\PROGRAM.EXE"});
    EXPECT_EQ(rc, -1) << waits;
    EXPECT_EQ(host.stop_reason(), "hang-up") << waits;
    EXPECT_EQ(hang_up_calls, 1) << waits;
    EXPECT_EQ(exit_calls, 0) << waits;
    EXPECT_TRUE(file_written) << waits;
    EXPECT_TRUE(std::filesystem::exists(host.drive_c() / "SAVED.TXT")) << waits;
    EXPECT_FALSE(host.script_done()) << "the keys after the hang-up never came";
  }
}

TEST(RunTime, SplitAndMakePath) {
  char d[pc::kMaxDrive], dir[pc::kMaxDirectory], n[pc::kMaxName], e[pc::kMaxExtension];
  pc::split_path("C:\\VIGILOX\\VIGILOX.EXE", d, dir, n, e);
  EXPECT_STREQ(d, "C:");
  EXPECT_STREQ(dir, "\\VIGILOX\\");
  EXPECT_STREQ(n, "VIGILOX");
  EXPECT_STREQ(e, ".EXE");
  char out[pc::kMaxPath];
  EXPECT_TRUE(pc::make_path(out, d, dir, "VIGILOX", "001"));
  EXPECT_STREQ(out, "C:\\VIGILOX\\VIGILOX.001");
  EXPECT_TRUE(pc::make_path(out, "", "DIR", "A", ".B"));
  EXPECT_STREQ(out, "DIR\\A.B");
  std::string deep(200, 'X');
  EXPECT_FALSE(pc::make_path(out, "C:", deep.c_str(), "N", "E"));
  EXPECT_EQ(std::strlen(out), static_cast<size_t>(pc::kMaxPath - 1));
  pc::split_path(deep.c_str(), d, dir, n, e);
  EXPECT_EQ(std::strlen(n), 8u);
}

}  // namespace

// The view's generation changes with everything that can change the
// picture and with nothing else: a host that saw a generation need not look
// at the cells again while it stays.
TEST(VideoGeneration, ChangesWithEveryWayToChangeThePictureOnly) {
  pc::HeadlessHost host;
  struct Case {
    const char* what;
    std::function<void()> act;
    bool changes;
  } cases[] = {
      {"a writable pointer", [] { pc::video_memory(pc::kColourSegment)[5] = 0x1741; }, true},
      {"the unseen segment's pointer", [] { pc::video_memory(pc::kMonoSegment); }, true},
      {"a read", [] { (void)pc::video_cells(pc::kColourSegment)[5]; }, false},
      {"a cursor move", [] { pc::bios_set_cursor_position(0, 3, 4); }, true},
      {"the same cursor position", [] { pc::bios_set_cursor_position(0, 3, 4); }, false},
      {"a cursor shape", [] { pc::bios_set_cursor_shape(0x20, 0); }, true},
      {"the same cursor shape", [] { pc::bios_set_cursor_shape(0x20, 0); }, false},
      {"a scroll", [] { pc::bios_scroll_up(1, 0, 0, 24, 79, 0x07); }, true},
      {"a mode set", [] { pc::bios_set_video_mode(0x03); }, true},
      {"the tick count", [] { (void)pc::bios_get_tick_count(nullptr); }, false},
      {"a key look", [] { uint16_t k; (void)pc::bios_key_available(&k); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = host.machine().view().generation;
    c.act();
    EXPECT_EQ(host.machine().view().generation != before, c.changes);
  }
}

TEST(VideoDump, IsTheShownSegmentAsTextMemoryHoldsIt) {
  pc::HeadlessHost host;
  pc::video_memory(pc::kColourSegment)[0] = 0x1E41;
  pc::video_memory(pc::kColourSegment)[1999] = 0x4FC4;
  pc::video_memory(pc::kMonoSegment)[0] = 0x7042;  // not shown
  const std::string dump = host.video_dump();
  ASSERT_EQ(dump.size(), 4000u);
  EXPECT_EQ(dump.substr(0, 4), std::string("\x41\x1E\x20\x07", 4));
  EXPECT_EQ(dump.substr(3998), std::string("\xC4\x4F", 2));
}

TEST(VideoDump, OfAMonochromeDisplayIsItsOwnSegment) {
  pc::HeadlessHost::Options options;
  options.video_mode = 0x07;
  pc::HeadlessHost host(options);
  pc::video_memory(pc::kColourSegment)[0] = 0x1E41;
  pc::video_memory(pc::kMonoSegment)[0] = 0x7042;
  EXPECT_EQ(host.video_dump().substr(0, 2), std::string("\x42\x70", 2));
}
