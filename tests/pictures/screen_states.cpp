// The scripts that bring each program to the screens of the pictures. Each
// program runs whole, from its own main, on a headless PC of its own with
// the virtual clock started at the host's fixed date and time; the user is
// a list of stages, each waiting for what the screen or the program's
// state shows before it looks or types, so a script follows the program
// whatever its timing, and says where it lost it.
#include "pictures/screen_states.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

#include "guard/clock.h"
#include "guard/settings.h"
#include "pc/cp437.h"
#include "pc/keymap.h"
#include "support/editor_fixture.h"
#include "support/editor_picture.h"
#include "support/every_module.h"
#include "support/guard_lock_helpers.h"
#include "support/installer_fixture.h"
#include "support/screen_text.h"

namespace vxpictures {

namespace keys = pc::keys;

namespace {

// The owner's name the guard's pictures show.
constexpr const char* kOwner = "Harbour Office";

// A user who waits for each stage's condition, polled once a tick, lets
// the screen settle, then acts: looks (takes the screen) and types.
class User {
 public:
  User(pc::HeadlessHost& host, std::vector<Screen>& screens) : host_(host), screens_(screens) {}

  // When `ready` holds (within `limit` ticks), `settle` ticks later, `act`.
  User& when(std::string what, std::function<bool()> ready, uint32_t settle,
             std::function<void()> act, uint32_t limit = 18 * 60) {
    stages_.push_back({std::move(what), std::move(ready), settle, std::move(act), limit});
    return *this;
  }

  void take(const std::string& name, const std::string& what) {
    screens_.push_back({name, what, host_.video_dump()});
  }
  pc::HeadlessHost& host() { return host_; }

  // Queues the first look; after the program's run, throws when a stage
  // was never reached.
  void start() {
    polls_left_ = stages_.empty() ? 0 : stages_.front().limit;
    host_.checkpoint([this] { poll(); });
  }
  void check_finished(const std::string& program) const {
    if (!failure_.empty()) throw std::runtime_error(program + ": " + failure_);
    if (!stages_.empty()) {
      throw std::runtime_error(program + " ended before this was shown: " + stages_.front().what + "\n" +
                               last_screen_);
    }
  }

 private:
  struct Stage {
    std::string what;
    std::function<bool()> ready;
    uint32_t settle;
    std::function<void()> act;
    uint32_t limit;
  };

  void poll() {
    if (stages_.empty()) {
      host_.hang_up();  // every screen taken: the program is ended
      return;
    }
    last_screen_ = vxtest::screen_text(host_);
    Stage& stage = stages_.front();
    if (stage.ready()) {
      host_.wait_ticks(stage.settle).checkpoint([this] {
        Stage done = std::move(stages_.front());
        stages_.pop_front();
        done.act();
        polls_left_ = stages_.empty() ? 0 : stages_.front().limit;
        host_.wait_ticks(1).checkpoint([this] { poll(); });
      });
      return;
    }
    if (polls_left_-- == 0) {
      failure_ = "never shown: " + stage.what + "\n" + last_screen_;
      stages_.clear();
      host_.hang_up();
      return;
    }
    host_.wait_ticks(1).checkpoint([this] { poll(); });
  }

  pc::HeadlessHost& host_;
  std::vector<Screen>& screens_;
  std::deque<Stage> stages_;
  uint32_t polls_left_ = 0;
  std::string failure_;
  std::string last_screen_;
};

void copy_delivered(const std::filesystem::path& dir, const char* name) {
  std::filesystem::copy_file(std::filesystem::path(VX_DIST_DIR) / name, dir / name,
                             std::filesystem::copy_options::overwrite_existing);
}

uint16_t violations_logged() { return vx::settings_state.violation_header.record_count; }

// The guard locked with LOCK, as the installer's AUTOEXEC.BAT line starts
// it, on the delivered screens file and settings with the owner's name
// given: the display screen, the password dialog, three wrong passwords
// and a message, the off period, then the right password, the console and
// its violation log.
void guard_screens(std::vector<Screen>& screens) {
  vxtest::reset_every_module();
  vxtest::GuardPc g;
  copy_delivered(g.dir(), "VIGILOX.SCR");
  vxtest::write_settings(g, "VIGILOX.001", [](vx::SettingsRecord& r) { vxtest::set_owner(r, kOwner); });

  User user(g.host, screens);
  auto& host = g.host;
  auto wrong = [&](const char* typed) { host.type(std::string(typed) + "\r"); };
  // The live clock's colon blinks with the seconds: each screen is taken
  // while it shows.
  auto colon_shown = [] { return vx::clock_state.clock_second % 2 == 0; };
  user.when("the default display screen", [&] { return vxtest::display_screen_shown(host); }, 20, [] {})
      .when("the display screen's clock with its colon", colon_shown, 0, [&] {
        user.take("lock", "the guard locked, showing the default display screen");
        host.key(keys::kEsc);
      })
      .when("the password dialog", [&] { return vxtest::shows_text(host, "Enter Password?"); }, 3,
            [&] { host.type("guess"); })
      .when("the password dialog with an entry", colon_shown, 0, [&] {
        user.take("password", "the password dialog over the display screen");
        host.key(keys::kEnter);
      })
      .when("the first violation", [&] { return violations_logged() == 1; }, 20, [&] { host.key(keys::kEsc); })
      .when("the password dialog again", [&] { return vxtest::shows_text(host, "Enter Password?"); }, 3,
            [&] { wrong("letmein"); })
      .when("the second violation", [&] { return violations_logged() == 2; }, 20, [&] { host.key(keys::kEsc); })
      .when("the password dialog a third time", [&] { return vxtest::shows_text(host, "Enter Password?"); }, 3,
            [&] { wrong("12345"); })
      // The third wrong answer stands at least two seconds.
      .when("the third violation", [&] { return violations_logged() == 3; }, 60,
            [&] { host.key(keys::kSpace); })
      .when("the message editor", [&] { return vxtest::shows_text(host, " Enter Message "); }, 3, [&] {
        host.type("Came by at half past nine about the harbour plans. Please call me back. Sam");
        host.key(keys::kF10);
      })
      .when("the message saved", [&] { return vx::settings_state.message_header.record_count == 1; }, 1, [] {})
      .when("the off period", [&] { return vx::clock_state.off_counting; }, 100, [] {}, 18 * 120)
      .when("the saver box's clock with its colon", colon_shown, 0, [&] {
        user.take("saver", "the off period: the screen saver box on a black screen");
        host.key(keys::kEsc);
      })
      .when("the password dialog after the off period", [&] { return vxtest::shows_text(host, "Enter Password?"); },
            3, [&] { host.type("VIGILOX\r"); })
      .when("the setup console's main menu",
            [&] {
              return vxtest::shows_text(host, "Run Vigilox") &&
                     !vxtest::shows_text(host, "You are using the built-in passwords!");
            },
            10, [] {})
      .when("the console's clock with its colon", colon_shown, 0, [&] {
        user.take("console", "the setup console's main menu after the lock");
        host.type("v");
      })
      .when("the violation log", [&] { return vxtest::shows_text(host, " View Violations "); }, 10, [] {})
      .when("the viewer's clock with its colon", colon_shown, 0,
            [&] { user.take("violations", "the violation viewer with the three wrong passwords"); });
  user.start();
  g.run_guard({"LOCK"});
  user.check_finished("VIGILOX.EXE");
}

// The editor started by the guard, on the delivered screens file: a double
// box with a single line across it and two lines of text, in colours of
// the colour chart, then the character chart.
void editor_screens(std::vector<Screen>& screens) {
  vxtest::reset_every_module();
  vxtest::EditorPc pc;
  copy_delivered(pc.dir(), "VIGILOX.SCR");

  User user(pc.host, screens);
  auto& host = pc.host;
  auto press = [&](uint16_t key) { host.key(key).wait_ticks(5); };
  user.when("the empty picture", [&] { return vxtest::shows_text(host, "<Esc=Menu> <F1=Key List>"); }, 3, [&] {
        // The text colour bright cyan (0Bh): the colour chart's columns
        // are the attribute / 8, its rows the attribute % 8, from 07h.
        press(keys::kF8);
        for (uint16_t key : {keys::kRight, keys::kUp, keys::kUp, keys::kUp, keys::kUp}) host.key(key);
        press(keys::kEnter);
        // The double box from (2, 4) to (10, 44).
        vxtest::walk(host, 0, 0, 2, 4);
        press(keys::kF2);
        press(keys::kF1);
        press(keys::kEnter);
        vxtest::walk(host, 2, 4, 10, 44);
        press(keys::kEnter);
        // A single line across it on row 7, joined to both sides.
        vxtest::walk(host, 2, 4, 7, 4);
        press(keys::kF3);
        press(keys::kEnter);
        vxtest::walk(host, 7, 4, 7, 44);
        press(keys::kEnter);
        // Text above and below the line, in yellow (0Eh).
        press(keys::kF8);
        for (uint16_t key : {keys::kDown, keys::kDown, keys::kDown}) host.key(key);
        press(keys::kEnter);
        vxtest::walk(host, 7, 4, 4, 14);
        host.type("BACK IN FIVE MINUTES");
        vxtest::walk(host, 4, 34, 9, 12);
        host.type("Press Space for a message");
        // The chart, from a cursor in the top half: it opens below.
        vxtest::walk(host, 9, 37, 5, 20);
        press(keys::kF4);
        for (uint16_t key : {keys::kDown, keys::kDown, keys::kDown, keys::kRight, keys::kRight}) press(key);
      })
      .when("the character chart", [&] { return vxtest::shows_text(host, " Character Chart "); }, 5,
            [&] { user.take("editor", "the screen editor with a box, a line and the character chart"); });
  user.start();
  pc.run_editor();
  user.check_finished("VXPAINT.EXE");
}

// The installer started from a copy of the distribution on drive A.
void installer_screens(std::vector<Screen>& screens) {
  vxtest::reset_every_module();
  vxtest::InstallerPc pc;
  User user(pc.host, screens);
  user.when("the first question", [&] { return vxtest::shows_text(pc.host, "Do you wish to install Vigilox now?"); },
            5, [&] { user.take("installer", "the installer's first question"); });
  user.start();
  pc.host.run_program(vx::install::installer_main, {vxtest::kInstallerPath});
  user.check_finished("INSTALL.EXE");
}

}  // namespace

std::vector<Screen> draw_screens() {
  std::vector<Screen> screens;
  guard_screens(screens);
  editor_screens(screens);
  installer_screens(screens);
  vxtest::reset_every_module();
  return screens;
}

std::string screen_rows(const std::string& cells) {
  std::string out;
  for (int row = 0; row < pc::kRows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      const size_t at = static_cast<size_t>(row * pc::kColumns + column) * 2;
      out += at < cells.size() ? pc::cp437_utf8(static_cast<uint8_t>(cells[at])) : "?";
    }
    out += '\n';
  }
  return out;
}

}  // namespace vxpictures
