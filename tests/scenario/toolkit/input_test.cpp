// Keyboard, mouse, delays and sound.
#include <functional>

#include "support/toolkit_fixture.h"

namespace {

using vxtest::ProgramKind;

TEST(ReadKey, CharacterOrThousandPlusScanCode) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  host.key(pc::keys::alt('A')).type("a").key(0x320D /* Ctrl+M */).type("\r");
  host.key(pc::keys::kF1).key(pc::keys::kShiftTab).key(pc::keys::kDel);
  const KeyCode expected[] = {1030, 97, 13, 13, 1059, 1015, 1083};
  for (KeyCode k : expected) EXPECT_EQ(vx::read_key(), k);
}

TEST(KeyPending, PeeksAndFlushDrops) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Installer);
  EXPECT_EQ(vx::key_pending(), 0);
  host.machine().push_key(pc::keys::for_char('x'));
  host.machine().push_key(pc::keys::for_char('y'));
  EXPECT_EQ(vx::key_pending(), 1);
  EXPECT_EQ(host.machine().keys_waiting(), 2u);
  vx::flush_keys();
  EXPECT_EQ(host.machine().keys_waiting(), 0u);
  EXPECT_EQ(vx::key_pending(), 0);
}

TEST(WaitInput, ResultsOfKeysAndButtons) {
  struct Case {
    const char* name;
    ProgramKind kind;
    std::function<void(pc::HeadlessHost&)> script;
    KeyCode result;
    int16_t row, col;  // checked for clicks (result 0)
  } cases[] = {
      {"Esc", ProgramKind::Guard, [](auto& h) { h.key(pc::keys::kEsc); }, -1, 0, 0},
      {"a key", ProgramKind::Guard, [](auto& h) { h.type("q"); }, 'q', 0, 0},
      {"right click", ProgramKind::Guard, [](auto& h) { h.click(3, 4, 2); }, -1, 0, 0},
      {"left click", ProgramKind::Guard, [](auto& h) { h.click(7, 33); }, 0, 7, 33},
      {"both buttons", ProgramKind::Guard, [](auto& h) { h.click(2, 79, 3); }, 0, 2, 79},
      {"editor Esc", ProgramKind::Editor, [](auto& h) { h.key(pc::keys::kEsc); }, -1, 0, 0},
      {"editor right click", ProgramKind::Editor, [](auto& h) { h.click(1, 1, 2); }, -1, 0, 0},
      {"installer click", ProgramKind::Installer, [](auto& h) { h.click(24, 0); }, 0, 24, 0},
      // Held at one place, released at another: the press position counts.
      {"press then move", ProgramKind::Guard,
       [](auto& h) { h.press(5, 10).wait_ticks(3).release(20, 70); }, 0, 5, 10},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(c.name);
    c.script(host);
    EXPECT_EQ(vx::wait_input(), c.result);
    if (c.result == 0) {
      EXPECT_EQ(vx::input_state.mouse_row, c.row);
      EXPECT_EQ(vx::input_state.mouse_col, c.col);
    }
    EXPECT_FALSE(host.machine().pointer_visible()) << "the pointer shows only while waiting";
  }
}

TEST(WaitInput, ClickEndsTheWaitOnlyAfterRelease) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  bool released = false;
  host.press(5, 10).wait_ticks(10).checkpoint([&] { released = true; }).release(5, 10);
  EXPECT_EQ(vx::wait_input(), 0);
  EXPECT_TRUE(released);
  EXPECT_EQ(vx::input_state.mouse_buttons, 1);
}

TEST(WaitInput, APressWithoutItsReleaseHoldsUpNeitherKeysNorTime) {
  // A press whose release never comes: a key ends the wait at once (the
  // press was no click), otherwise it counts as released after
  // kReleaseWaitTicks; the button still held is no new press afterwards.
  struct Case {
    const char* name;
    ProgramKind kind;
    std::function<void(pc::HeadlessHost&)> script;
    KeyCode result;
    uint64_t most_ticks;
  } cases[] = {
      {"guard, a key", ProgramKind::Guard, [](auto& h) { h.press(5, 10).wait_ticks(2).type("k"); },
       'k', 4},
      {"guard, Esc", ProgramKind::Guard,
       [](auto& h) { h.press(5, 10).wait_ticks(2).key(pc::keys::kEsc); }, -1, 4},
      {"guard, nothing", ProgramKind::Guard, [](auto& h) { h.press(5, 10).wait_ticks(30); }, 0,
       vx::kReleaseWaitTicks + 2},
      {"guard, right button, nothing", ProgramKind::Guard, [](auto& h) { h.press(5, 10, 2).wait_ticks(30); }, -1,
       vx::kReleaseWaitTicks + 2},
      {"editor, a key", ProgramKind::Editor, [](auto& h) { h.press(1, 1).wait_ticks(2).type("e"); },
       'e', 4},
      {"editor, nothing", ProgramKind::Editor, [](auto& h) { h.press(1, 1).wait_ticks(30); }, 0,
       vx::kReleaseWaitTicks + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    c.script(host);
    const uint64_t t0 = host.machine().ticks_elapsed();
    EXPECT_EQ(vx::wait_input(), c.result);
    EXPECT_LE(host.machine().ticks_elapsed() - t0, c.most_ticks);
    // The button is still down: the next wait takes a key typed later,
    // not the held button as a new click.
    host.wait_ticks(40).type("n");
    EXPECT_EQ(vx::wait_input(), 'n');
    // Let go and pressed again, it is a click again.
    host.release(5, 10).wait_ticks(2).click(6, 11);
    EXPECT_EQ(vx::wait_input(), 0);
    EXPECT_EQ(vx::input_state.mouse_row, 6);
  }
}

// A press of a button that is thought to be down means its release was
// lost (let go outside the terminal's window): it is a new press, so the
// click it starts acts, whether the button was held past a release wait,
// past a key, dropped as held, or still in its release wait.
TEST(WaitInput, APressOfAButtonThoughtDownIsANewPress) {
  struct Case {
    const char* name;
    ProgramKind kind;
    uint16_t button;
    // Leaves the button down without its release; then `first` is what
    // wait_input gives for it (nothing: no wait).
    std::function<void(pc::HeadlessHost&)> hold;
    bool wait_first;
    KeyCode first;
    bool dropped;  // the presses are dropped after the hold
  } cases[] = {
      {"the release wait gave up", ProgramKind::Guard, 1,
       [](auto& h) { h.press(5, 10).wait_ticks(30); }, true, 0, false},
      {"right button, the release wait gave up", ProgramKind::Guard, 2,
       [](auto& h) { h.press(5, 10, 2).wait_ticks(30); }, true, -1, false},
      {"a key came first", ProgramKind::Guard, 1,
       [](auto& h) { h.press(5, 10).wait_ticks(2).type("k"); }, true, 'k', false},
      {"editor, a key came first", ProgramKind::Editor, 1,
       [](auto& h) { h.press(5, 10).wait_ticks(2).type("e"); }, true, 'e', false},
      {"dropped while held", ProgramKind::Guard, 1, [](auto& h) { h.press(5, 10); }, false, 0, true},
      {"right button, dropped while held", ProgramKind::Guard, 2,
       [](auto& h) { h.press(5, 10, 2); }, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    c.hold(host);
    if (c.wait_first) {
      EXPECT_EQ(vx::wait_input(), c.first);
    }
    if (c.dropped) {
      // The press has reached the driver (the first polls hand it over).
      uint16_t held = 0;
      for (int i = 0; i < 5 && held == 0; ++i) pc::mouse_get_status(&held, nullptr, nullptr);
      ASSERT_EQ(held, c.button);
      vx::mouse_drop_presses();
      // Held, it is no press: the next wait takes the key typed later.
      host.wait_ticks(30).type("n");
      EXPECT_EQ(vx::wait_input(), 'n');
    }
    // Pressed again, no release in between, then let go: a click.
    host.wait_ticks(5).press(6, 11, c.button).wait_ticks(2).release(6, 11);
    EXPECT_EQ(vx::wait_input(), c.button == 2 ? -1 : 0);
    EXPECT_EQ(vx::input_state.mouse_row, 6);
    EXPECT_EQ(vx::input_state.mouse_col, 11);
  }
  // Pressed again while the wait for its release runs: that click is over
  // at the new press, which is the next click.
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  host.press(5, 10).wait_ticks(3).press(6, 11).wait_ticks(3).release(6, 11);
  EXPECT_EQ(vx::wait_input(), 0);
  EXPECT_EQ(vx::input_state.mouse_row, 5);
  EXPECT_EQ(vx::wait_input(), 0);
  EXPECT_EQ(vx::input_state.mouse_row, 6);
  EXPECT_EQ(vx::input_state.mouse_col, 11);
}

// Two clicks in a row, each let go, are two clicks; the other button
// pressed during a click is part of it; a button held past its release
// wait, reported held again, is still no new press.
TEST(WaitInput, TwoQuickClicksStayTwoAndOneHoldStaysOneClick) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Editor);
  host.click(3, 3).click(4, 4);
  EXPECT_EQ(vx::wait_input(), 0);
  EXPECT_EQ(vx::input_state.mouse_row, 3);
  EXPECT_EQ(vx::wait_input(), 0);
  EXPECT_EQ(vx::input_state.mouse_row, 4);
  host.press(2, 2).wait_ticks(2).press(2, 2, 3).wait_ticks(2).release(2, 2).wait_ticks(5).type("q");
  EXPECT_EQ(vx::wait_input(), 0);
  EXPECT_EQ(vx::input_state.mouse_row, 2);
  EXPECT_EQ(vx::wait_input(), 'q') << "one click, not two";
  host.press(5, 5).wait_ticks(30);
  EXPECT_EQ(vx::wait_input(), 0);
  // The host says it is still down (a state, not a press): no click.
  host.checkpoint([&] { host.machine().mouse_event(5, 6, 1, 0); }).wait_ticks(30).type("z");
  EXPECT_EQ(vx::wait_input(), 'z');
}

TEST(WaitInput, TheGuardsTimeoutRunsOnWhileAButtonIsHeld) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  vx::input_state.wait_timeout_seconds = 1;
  host.wait_ticks(10).press(5, 10).wait_ticks(30);
  const uint64_t t0 = host.machine().ticks_elapsed();
  EXPECT_EQ(vx::wait_input(), -1);
  EXPECT_LE(host.machine().ticks_elapsed() - t0, 20u);
}

TEST(WaitInput, PointerShownWhileWaiting) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  bool shown = false;
  host.checkpoint([&] { shown = host.machine().pointer_visible(); }).type("a");
  EXPECT_EQ(vx::wait_input(), 'a');
  EXPECT_TRUE(shown);
  EXPECT_EQ(vx::input_state.mouse_shown, 0);
}

TEST(WaitInput, GuardTimeoutIsOneShot) {
  for (bool mouse : {true, false}) {
    pc::HeadlessHost host(vxtest::options(0x03, mouse));
    vxtest::start(ProgramKind::Guard);
    SCOPED_TRACE(mouse ? "with mouse" : "without mouse");
    vx::input_state.wait_timeout_seconds = 20;
    const uint64_t t0 = host.machine().ticks_elapsed();
    EXPECT_EQ(vx::wait_input(), -1);
    const uint64_t spent = host.machine().ticks_elapsed() - t0;
    EXPECT_GE(spent, 20u * 18u - 18u);
    EXPECT_LE(spent, 20u * 18u + 2u);
    EXPECT_EQ(vx::input_state.wait_timeout_seconds, 0);
    // The next wait has no limit: a key typed a minute later still ends it.
    host.wait_ticks(18 * 60).type("k");
    EXPECT_EQ(vx::wait_input(), 'k');
    EXPECT_GE(host.machine().ticks_elapsed() - t0, spent + 18u * 60u);
  }
}

TEST(WaitInput, EditorIgnoresTheTimeout) {
  pc::HeadlessHost host(vxtest::options(0x03, false));
  vxtest::start(ProgramKind::Editor);
  vx::input_state.wait_timeout_seconds = 2;
  host.wait_ticks(18 * 10).type("z");
  EXPECT_EQ(vx::wait_input(), 'z');
}

TEST(MouseDetect, PresenceAndStartPosition) {
  struct Case {
    ProgramKind kind;
    bool mouse;
    int16_t present;
    int row;
  } cases[] = {{ProgramKind::Guard, true, 1, 0},
               {ProgramKind::Editor, true, 1, 24},
               {ProgramKind::Installer, true, 1, 24},
               {ProgramKind::Guard, false, 0, 0}};
  for (const Case& c : cases) {
    pc::HeadlessHost host(vxtest::options(0x03, c.mouse));
    vxtest::start(c.kind);
    EXPECT_EQ(vx::input_state.mouse_present, c.present);
    if (!c.mouse) continue;
    uint16_t b = 0, x = 99, y = 99;
    pc::mouse_get_status(&b, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y / 8, c.row) << vxtest::kind_name(c.kind);
  }
}

TEST(DelayTicks, GuardEndsOnAPendingKeyOthersRunTheFullTime) {
  struct Case {
    ProgramKind kind;
    bool key_waiting;
    uint64_t min_ticks, max_ticks;
  } cases[] = {
      {ProgramKind::Guard, true, 0, 0},
      {ProgramKind::Guard, false, 54, 55},
      {ProgramKind::Editor, true, 54, 56},
      {ProgramKind::Installer, false, 54, 56},
  };
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(std::string(vxtest::kind_name(c.kind)) + (c.key_waiting ? " key" : ""));
    if (c.key_waiting) host.machine().push_key(pc::keys::for_char('k'));
    const uint64_t t0 = host.machine().ticks_elapsed();
    vx::delay_ticks(54);
    const uint64_t spent = host.machine().ticks_elapsed() - t0;
    EXPECT_GE(spent, c.min_ticks);
    EXPECT_LE(spent, c.max_ticks);
    EXPECT_EQ(host.machine().keys_waiting(), c.key_waiting ? 1u : 0u) << "the key is not read";
    EXPECT_EQ(vx::input_state.delay_counting, 0);
  }
}

TEST(Beep, DivisorGateAndDuration) {
  struct Case {
    uint16_t hz;
    uint32_t divisor;
  } cases[] = {{800, 1491}, {400, 2982}, {1000, 1193}, {600, 1988}};
  for (ProgramKind kind : {ProgramKind::Guard, ProgramKind::Installer}) {
    for (const Case& c : cases) {
      pc::HeadlessHost host;
      vxtest::start(kind);
      SCOPED_TRACE(std::string(vxtest::kind_name(kind)) + " " + std::to_string(c.hz));
      EXPECT_EQ(vx::tone_divisor(c.hz), c.divisor);
      vx::beep(c.hz, 6);
      const auto& log = host.speaker_log();
      ASSERT_EQ(log.size(), 2u);
      EXPECT_TRUE(log[0].on);
      EXPECT_EQ(log[0].divisor, c.divisor);
      EXPECT_FALSE(log[1].on);
      EXPECT_GE(log[1].tick - log[0].tick, 6u);
      EXPECT_LE(log[1].tick - log[0].tick, 7u);
    }
  }
}

bool setting_off() { return false; }

TEST(Beep, GuardSettingOffIsSilentAndTakesNoTime) {
  pc::HeadlessHost host;
  vxtest::start(ProgramKind::Guard);
  vx::profile_state.hooks.beep_on_errors = setting_off;
  const uint64_t t0 = host.machine().ticks_elapsed();
  vx::beep(800, 9);
  EXPECT_TRUE(host.speaker_log().empty());
  EXPECT_EQ(host.machine().ticks_elapsed(), t0);
}

TEST(Beep, OnlyTheGuardConsultsTheSettingAndAKeyCutsOnlyItsTone) {
  struct Case {
    ProgramKind kind;
    uint64_t min_ticks, max_ticks;
  } cases[] = {{ProgramKind::Guard, 0, 1}, {ProgramKind::Editor, 9, 10}};
  for (const Case& c : cases) {
    pc::HeadlessHost host;
    vxtest::start(c.kind);
    SCOPED_TRACE(vxtest::kind_name(c.kind));
    vx::profile_state.hooks.beep_on_errors = c.kind == ProgramKind::Guard ? nullptr : setting_off;
    host.machine().push_key(pc::keys::for_char('k'));
    vx::beep(600, 9);
    const auto& log = host.speaker_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_GE(log[1].tick - log[0].tick, c.min_ticks);
    EXPECT_LE(log[1].tick - log[0].tick, c.max_ticks);
  }
}

}  // namespace
