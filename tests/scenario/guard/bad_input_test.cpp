// Bad input of every kind against the whole guard: a seeded monkey of keys,
// clicks, pasted text and waits, fed to run mode after LOCK and to the setup
// console; and disk failures during each of the guard's writes.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "guard/messages.h"
#include "guard/passwords.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "setup/setup_entry.h"
#include "guard/violations.h"
#include "support/guard_lock_helpers.h"
#include "support/guard_logs.h"
#include "pc/keymap.h"
#include "setup/menu.h"
#include "toolkit/input.h"
#include "toolkit/message.h"

namespace {

using pc::keys::kEsc;

// Twenty characters that random typing does not produce; the monkey's own
// key stream is checked for it as well.
const std::string kUserPassword = "7#q!V2@x9$Lp4%Zr6&Km";
const std::string kMasterPassword = "Ww3^Tt8*Yy1(Hh5)Jj0+";

// The position-shifted entry of a typed password (as the dialog keeps it).
std::vector<uint8_t> shifted(const std::string& typed) {
  std::vector<uint8_t> entry(vx::kPasswordSize, ' ');
  for (size_t i = 0; i < typed.size() && i < entry.size(); ++i) {
    if (typed[i] != ' ') entry[i] = static_cast<uint8_t>(static_cast<uint8_t>(typed[i]) - i);
  }
  return entry;
}

// Stores a password in a settings field: the older shifted form (cheap to
// compare) or the hashed one.
void put_password(uint8_t* field, const std::string& typed, bool hashed) {
  const std::vector<uint8_t> entry = shifted(typed);
  if (hashed) {
    ASSERT_TRUE(vx::store_password(field, entry.data()));
  } else {
    std::memcpy(field, entry.data(), vx::kPasswordSize);
  }
}

std::string folded(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Every key word the keyboard can give: each character (printable, control,
// CP437), Alt with letters and digits, the function keys plain, shifted,
// with Ctrl and with Alt, the editing keys and Ctrl with arrows.
std::vector<uint16_t> keyboard_words() {
  std::vector<uint16_t> words;
  for (int ch = 0; ch < 256; ++ch) words.push_back(pc::keys::for_char(static_cast<uint8_t>(ch)));
  for (char ch : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) words.push_back(pc::keys::alt(ch));
  for (int n = 1; n <= 12; ++n) words.push_back(pc::keys::function_key(n));
  for (uint16_t scan = 0x54; scan <= 0x71; ++scan) words.push_back(static_cast<uint16_t>(scan << 8));
  for (uint16_t scan : {0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C}) words.push_back(static_cast<uint16_t>(scan << 8));
  using namespace pc::keys;
  for (uint16_t k : {kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel, kShiftTab}) {
    words.push_back(k);
  }
  for (uint16_t scan : {0x73, 0x74, 0x75, 0x76, 0x77, 0x84}) words.push_back(static_cast<uint16_t>(scan << 8));
  return words;
}

// What the monkey may do next; weights out of their sum.
struct Weights {
  int key, esc, enter, space, f10, arrow, click, right_click, paste, short_wait, long_wait;
};

// A seeded monkey that feeds the script one event at a time: each event is
// queued by a checkpoint that runs while the program waits, so `check`
// sees the screen as the event meets it, and `allowed` can refuse an event
// for the state the program is in.
class Monkey {
 public:
  Monkey(pc::HeadlessHost& host, uint32_t seed, int events, Weights w)
      : host_(host), rng_(seed), left_(events), weights_(w), words_(keyboard_words()) {}

  std::function<void()> check;                           // before every event
  std::function<bool(uint16_t key, bool pasted)> key_allowed;  // a key word now
  std::function<bool(int row)> click_allowed;            // a click on a row now
  std::function<void()> then;                            // after the last event

  void start() {
    host_.checkpoint([this] { step(); });
  }
  int done() const { return done_; }
  // Every character the monkey typed, in order (low bytes of key words).
  const std::string& typed() const { return typed_; }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void key(uint16_t k, bool pasted = false) {
    if (key_allowed && !key_allowed(k, pasted)) return;
    typed_ += static_cast<char>(k & 0xFF);
    host_.key(k);
  }

  void step() {
    if (check) check();
    if (left_ == 0) {
      if (then) then();
      return;
    }
    --left_;
    ++done_;
    const Weights& w = weights_;
    const int total = w.key + w.esc + w.enter + w.space + w.f10 + w.arrow + w.click + w.right_click +
                      w.paste + w.short_wait + w.long_wait;
    int r = pick(total);
    using namespace pc::keys;
    if ((r -= w.key) < 0) {
      // Now and then any 16-bit word at all, not only what a keyboard gives.
      key(pick(20) == 0 ? static_cast<uint16_t>(rng_()) : words_[pick(static_cast<int>(words_.size()))]);
    } else if ((r -= w.esc) < 0) {
      key(kEsc);
    } else if ((r -= w.enter) < 0) {
      key(kEnter);
    } else if ((r -= w.space) < 0) {
      key(kSpace);
    } else if ((r -= w.f10) < 0) {
      key(kF10);
    } else if ((r -= w.arrow) < 0) {
      const uint16_t arrows[] = {kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kTab};
      key(arrows[pick(9)]);
    } else if ((r -= w.click) < 0) {
      const int row = pick(25), col = pick(80);
      if (!click_allowed || click_allowed(row)) host_.click(row, col);
    } else if ((r -= w.right_click) < 0) {
      const int row = pick(25), col = pick(80);
      if (!click_allowed || click_allowed(row)) host_.click(row, col, 2);
    } else if ((r -= w.paste) < 0) {
      // A burst of pasted text: mostly printable, sometimes any byte.
      const int n = 1 + pick(80);
      for (int i = 0; i < n; ++i) {
        const uint8_t ch = pick(10) == 0 ? static_cast<uint8_t>(1 + pick(255)) : static_cast<uint8_t>(0x20 + pick(95));
        key(pc::keys::for_char(ch), true);
      }
    } else if ((r -= w.short_wait) < 0) {
      host_.wait_ticks(static_cast<uint32_t>(1 + pick(40)));
    } else {
      // Long enough for the 20-second time-outs, the on-time and the siren.
      host_.wait_ticks(static_cast<uint32_t>(18 * 20 + pick(18 * 60)));
    }
    host_.checkpoint([this] { step(); });
  }

  pc::HeadlessHost& host_;
  std::mt19937 rng_;
  int left_;
  int done_ = 0;
  Weights weights_;
  std::vector<uint16_t> words_;
  std::string typed_;
};

bool setup_background_shown(const pc::HeadlessHost& host) {
  if (host.text(0, 34, 11) != "Vigilox 2.0") return false;
  for (int col = 0; col < 80; ++col) {
    if (host.char_at(1, col) != 0xB1) return false;
  }
  return true;
}

// A log as stored: the header counts exactly the records in the file, at
// most 250, every record numbered by its place, and the header in memory
// says the same.
template <class Record>
void expect_well_formed_log(const vxtest::GuardPc& g, const char* name, const vx::LogHeader& in_memory,
                            const std::function<void(const Record&, size_t)>& each = {}) {
  SCOPED_TRACE(name);
  if (!g.exists(name)) {
    EXPECT_EQ(in_memory.record_count, 0);
    return;
  }
  const std::vector<uint8_t> plain = g.plain(name);
  ASSERT_GE(plain.size(), sizeof(vx::LogHeader));
  vx::LogHeader h;
  std::memcpy(&h, plain.data(), sizeof h);
  EXPECT_EQ(std::memcmp(h.id_text, vx::builtin_id_text(), vx::kIdTextSize), 0);
  EXPECT_LE(h.record_count, vx::kLogLimit);
  EXPECT_EQ(h.record_count, in_memory.record_count);
  const size_t counted = sizeof h + size_t{h.record_count} * sizeof(Record);
  // A full violation log may keep the count of those it could not take in
  // one more slot, numbered 000.
  if (std::is_same_v<Record, vx::ViolationRecord> && h.record_count == vx::kLogLimit &&
      plain.size() == counted + sizeof(Record)) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data() + counted), 3), "000");
  } else {
    ASSERT_EQ(plain.size(), counted);
  }
  for (size_t n = 0; n < h.record_count; ++n) {
    Record r;
    std::memcpy(&r, plain.data() + sizeof h + n * sizeof(Record), sizeof r);
    char number[4];
    std::snprintf(number, sizeof number, "%03zu", (n + 1) % 1000);
    ASSERT_EQ(std::string(r.stamp, 3), number) << "record " << n;
    if (each) each(r, n);
  }
}

void expect_well_formed_logs(const vxtest::GuardPc& g) {
  expect_well_formed_log<vx::ViolationRecord>(
      g, "VIGILOX.003", vx::settings_state.violation_header,
      [](const vx::ViolationRecord& r, size_t n) { EXPECT_EQ(r.end, 0) << "violation " << n; });
  expect_well_formed_log<vx::MessageRecord>(g, "VIGILOX.004", vx::settings_state.message_header,
                                            [](const vx::MessageRecord& r, size_t n) {
                                              EXPECT_EQ(r.message_text[vx::kMessageTextSize - 1], 0)
                                                  << "message " << n;
                                            });
}

// ---------------------------------------------------------------- run mode

struct LockCase {
  const char* name;
  uint32_t seed;
  int events;
  bool hashed;          // passwords stored hashed (each compare costs a hash)
  int violations;       // records already in the logs
  int messages;
  uint16_t case_sensitive;
  uint16_t siren_time;
  uint16_t leave_messages;
};

class MonkeyLocked : public ::testing::TestWithParam<LockCase> {};

TEST_P(MonkeyLocked, TheLockHoldsAndTheLogsStayWellFormed) {
  const LockCase& c = GetParam();
  vxtest::GuardPc g;
  vxtest::write_settings(g, "VIGILOX.001", [&](vx::SettingsRecord& r) {
    vxtest::set_owner(r, "Monkey House");
    put_password(r.user_password, kUserPassword, c.hashed);
    put_password(r.master_password, kMasterPassword, c.hashed);
    r.case_sensitive = c.case_sensitive;
    r.siren_time = c.siren_time;
    r.leave_messages = c.leave_messages;
    r.on_time = 8;
    r.off_time = 6;
  });
  if (c.violations) vxtest::write_violations(g, c.violations);
  if (c.messages) vxtest::write_messages(g, c.messages);

  Monkey monkey(g.host, c.seed, c.events,
                Weights{26, 14, 14, 6, 4, 5, 5, 2, 6, 15, 3});
  int broken_at = -1;
  monkey.check = [&] {
    const bool unlocked =
        vx::password_state.user_password_ok != 0 || vx::password_state.master_password_ok != 0;
    if (broken_at < 0 && (unlocked || setup_background_shown(g.host))) broken_at = monkey.done();
  };
  monkey.start();
  const int rc = g.run_guard({"LOCK"});

  EXPECT_EQ(rc, -1) << "the program ended: " << g.host.stop_reason();
  EXPECT_EQ(broken_at, -1) << "unlocked after event " << broken_at;
  EXPECT_EQ(monkey.done(), c.events);
  const std::string typed = c.case_sensitive ? monkey.typed() : folded(monkey.typed());
  ASSERT_EQ(typed.find(c.case_sensitive ? kUserPassword : folded(kUserPassword)), std::string::npos);
  EXPECT_TRUE(g.exists("VIGILOX.002")) << "the running copy stays while locked";

  expect_well_formed_logs(g);
  EXPECT_EQ(vx::settings_state.record.new_violations + c.violations,
            vx::settings_state.violation_header.record_count);
  EXPECT_EQ(vx::settings_state.record.new_messages + c.messages,
            vx::settings_state.message_header.record_count);
  EXPECT_GT(vx::settings_state.violation_header.record_count, c.violations)
      << "the monkey reached the password dialog";
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, MonkeyLocked,
    ::testing::Values(LockCase{"plain", 1, 3000, false, 0, 0, 1, 20, 1},
                      LockCase{"logs_near_full", 2, 3000, false, 244, 247, 0, 0, 1},
                      LockCase{"hashed", 3, 1500, true, 10, 0, 0, 5, 1},
                      LockCase{"no_messages", 4, 3000, false, 0, 0, 1, 20, 0}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- the console

struct ConsoleCase {
  const char* name;
  uint32_t seed;
  int events;
};

class MonkeyConsole : public ::testing::TestWithParam<ConsoleCase> {};

const char* const kMainMenuHelp[] = {
    "Run Vigilox using the current settings", "View messages left for you",
    "View password violations LOG",           "Select a display screen to use",
    "Run screen editor to creat/edit display screens", "Change passwords",
    "Change settings- screen colors, printer", "Save current settings as the new default",
    "Exit and return to DOS",
};

// The main menu with nothing over it (its help on row 24, and no password
// dialog of Change Passwords, which leaves that help standing).
bool main_menu_on_top(const pc::HeadlessHost& host) {
  if (!setup_background_shown(host) || vxtest::shows_text(host, "Enter Password?")) return false;
  const std::string help = host.row_text(24);
  for (const char* h : kMainMenuHelp) {
    if (help.find(h) != std::string::npos) return true;
  }
  return false;
}

// After the correct password: the console survives the monkey, and Esc and
// Exit then still lead out of whatever it left open, back to the main menu
// and out of the program.
TEST_P(MonkeyConsole, SurvivesAndStillExitsCleanly) {
  const ConsoleCase& c = GetParam();
  vxtest::GuardPc g;
  vxtest::write_settings(g, "VIGILOX.001", [&](vx::SettingsRecord& r) {
    vxtest::set_owner(r, "Monkey House");
    put_password(r.user_password, kUserPassword, false);
    put_password(r.master_password, kMasterPassword, false);
    r.on_time = 8;
    r.off_time = 6;
    r.password_log = 0;  // Esc leaves run mode, so Run does not end the monkey's tour
  });
  vxtest::write_violations(g, 12);
  vxtest::write_messages(g, 7);
  g.host.on_exec([](const pc::ExecRequest&) { return 0; });

  // The gate: the title box, then the password.
  g.host.wait_ticks(60).type(kUserPassword + "\r").wait_ticks(10);

  Monkey monkey(g.host, c.seed, c.events, Weights{30, 8, 8, 3, 3, 12, 14, 3, 3, 12, 2});
  // The monkey may do anything but choose Exit in the main menu.
  // The monkey may do anything but choose Exit in the main menu. A key
  // meets the screen only after the program has taken the keys before it,
  // so the Exit letter is never typed, the Exit row never clicked, and
  // Enter or Space never follow a move of the selection bar or meet the bar
  // on Exit.
  bool after_move = false;
  monkey.key_allowed = [&](uint16_t k, bool pasted) {
    const uint8_t ch = k & 0xFF;
    const bool moved = after_move;
    after_move = ch == 0 || ch == '\t';
    if (ch == 'x' || ch == 'X') return false;
    if (ch == '\r' || ch == ' ') {
      if (pasted || moved) return false;
      if (g.host.row_text(24).find("Exit and return") != std::string::npos) return false;
    }
    return true;
  };
  // Run mode leaves mouse presses latched for the menu that follows it, and
  // a right press with a left one latched counts as a left click: no clicks
  // outside the console, and none on the Exit row.
  monkey.click_allowed = [&](int row) { return row != 16 && setup_background_shown(g.host); };

  // The way out: Esc until the main menu stands (giving the password when
  // run mode asks for it), then Exit, then No to an unsaved-settings
  // question.
  int tries = 0;
  bool reached_menu = false;
  std::function<void()> way_out = [&] {
    if (++tries > 80) return;  // the script runs out; the checks below fail
    if (main_menu_on_top(g.host)) {
      reached_menu = true;
      g.host.type("x").wait_ticks(30).checkpoint([&] {
        if (vxtest::shows_text(g.host, "New settings not saved!")) g.host.type("n");
      });
      return;
    }
    // A log viewer's menu comes back after Esc: its Exit leaves the viewer.
    const std::string help = g.host.row_text(24);
    if (help.find("all messages in the file") != std::string::npos ||
        help.find("all violations in the file") != std::string::npos) {
      g.host.type("x").wait_ticks(40).checkpoint(way_out);
      return;
    }
    if (vxtest::shows_text(g.host, "Enter Password?") && vxtest::help_line_shown(g.host)) {
      g.host.type(kUserPassword + "\r").wait_ticks(40).checkpoint(way_out);
      return;
    }
    g.host.key(kEsc).wait_ticks(40).checkpoint(way_out);
  };
  // What the monkey met: the main menu, and screens of the console other
  // than it (submenus, viewers, dialogs).
  int at_main_menu = 0, elsewhere_in_console = 0;
  monkey.check = [&] {
    if (main_menu_on_top(g.host)) {
      ++at_main_menu;
    } else if (setup_background_shown(g.host)) {
      ++elsewhere_in_console;
    }
  };
  monkey.then = [&] { way_out(); };
  monkey.start();

  const int rc = g.run_guard();
  EXPECT_EQ(rc, 0) << g.host.stop_reason();
  EXPECT_EQ(monkey.done(), c.events) << "the program ended before the monkey was done";
  EXPECT_TRUE(reached_menu);
  EXPECT_GT(at_main_menu, c.events / 10) << "the monkey stayed out of the console";
  EXPECT_GT(elsewhere_in_console, c.events / 10) << "the monkey never left the main menu";
  EXPECT_FALSE(g.exists("VIGILOX.002")) << "a clean end removes the running copy";
  expect_well_formed_logs(g);
  if (g.exists("VIGILOX.001")) {
    EXPECT_EQ(g.bytes("VIGILOX.001").size(), sizeof(vx::SettingsRecord));
  }
  for (const auto& entry : std::filesystem::directory_iterator(g.dir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find('$'), std::string::npos) << "a temporary file was left: " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyConsole,
                         ::testing::Values(ConsoleCase{"first", 11, 3000}, ConsoleCase{"second", 12, 3000},
                                           ConsoleCase{"third", 17, 3000}),
                         [](const ::testing::TestParamInfo<ConsoleCase>& info) {
                           return std::string(info.param.name);
                         });

// ------------------------------------------------------------ disk failures

// Makes the program directory read-only for the life of the object. Root
// writes anywhere, so the process also drops its override of file
// permissions meanwhile (each test runs in a process of its own).
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(const std::filesystem::path& dir) : dir_(dir) {
    ::chmod(dir_.c_str(), 0500);
    set_override(false);
    const std::filesystem::path probe = dir_ / "PROBE.TMP";
    std::ofstream out(probe);
    effective_ = !out.is_open();
    if (!effective_) {
      out.close();
      std::filesystem::remove(probe);
    }
  }
  ~ReadOnlyDirectory() { writable_again(); }
  void writable_again() {
    ::chmod(dir_.c_str(), 0700);
    set_override(true);
  }
  bool effective() const { return effective_; }

 private:
  static void set_override(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return;
    const uint32_t bit = 1u << CAP_DAC_OVERRIDE;
    if (on) {
      data[0].effective |= data[0].permitted & bit;
    } else {
      data[0].effective &= ~bit;
    }
    syscall(SYS_capset, &header, data);
  }
  std::filesystem::path dir_;
  bool effective_ = false;
};

enum class Write { save_settings, running_copy, violation, message, owner_name };
enum class Failure { read_only_directory, full_on_write, full_on_create };

struct DiskCase {
  const char* name;
  Write write;
  Failure failure;
  bool log_exists;         // the violation or message log is there before
  const char* shown;       // a line of the box that reports the failure, or null
};

// The files of the directory, by name, with their bytes.
std::map<std::string, std::vector<uint8_t>> directory_files(const vxtest::GuardPc& g) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(g.dir())) {
    const std::string name = entry.path().filename().string();
    files[name] = g.bytes(name);
  }
  return files;
}

class DiskFailure : public ::testing::TestWithParam<DiskCase> {};

// Each of the guard's writes meets a read-only directory or a full disk:
// the failure is reported as such, every file already there keeps its
// bytes, no temporary file is left, and the same write works once the
// disk takes it again.
TEST_P(DiskFailure, IsReportedLosesNothingAndTheNextWriteWorks) {
  const DiskCase& c = GetParam();
  vxtest::GuardPc g;
  vxtest::write_settings(g, "VIGILOX.001", [](vx::SettingsRecord& r) {
    vxtest::set_owner(r, "Old Owner");
    r.on_time = 30;
  });
  if (c.log_exists) {
    vxtest::write_violations(g, 3);
    vxtest::write_messages(g, 2);
  }
  const auto before = directory_files(g);

  std::unique_ptr<ReadOnlyDirectory> read_only;
  bool shown = false, shown_again = false;
  int tries = 0;
  // One attempt of the write; *seen tells whether c.shown appeared.
  auto attempt = [&](bool* seen) {
    ++tries;
    switch (c.write) {
      case Write::save_settings:
        vx::settings_state.record.on_time = static_cast<uint16_t>(40 + tries);
        vx::settings_state.settings_changed = 1;
        g.host.wait_ticks(12).checkpoint([&, seen] { *seen = c.shown && vxtest::shows_text(g.host, c.shown); });
        vx::save_settings();
        break;
      case Write::running_copy:
        g.host.wait_ticks(12).checkpoint([&, seen] { *seen = c.shown && vxtest::shows_text(g.host, c.shown); });
        g.host.wait_ticks(300)
            .checkpoint([] { vx::settings_state.record.password_log = 0; })
            .key(kEsc);
        vx::run_mode();
        break;
      case Write::violation:
        std::memcpy(vx::password_state.password_entry,
                    shifted("WRONG" + std::to_string(tries)).data(), vx::kPasswordSize);
        vx::log_violation();
        *seen = false;  // nothing is shown at once
        break;
      case Write::message:
        g.host.type("note " + std::to_string(tries)).key(pc::keys::kF10);
        g.host.wait_ticks(12).checkpoint([&, seen] { *seen = c.shown && vxtest::shows_text(g.host, c.shown); });
        // A failed save keeps the dialog open: Esc then closes it.
        g.host.wait_ticks(100).checkpoint([&] {
          if (vxtest::shows_text(g.host, "Enter Message")) g.host.key(kEsc);
        });
        vx::screen_state.insert_mode = 1;
        vx::message_editor();
        break;
      case Write::owner_name:
        vx::settings_state.record.owner_name[0] = '\0';
        g.host.type("New Owner\r").wait_ticks(3).type("y");
        g.host.wait_ticks(12).checkpoint([&, seen] { *seen = c.shown && vxtest::shows_text(g.host, c.shown); });
        vx::owner_name_and_title();
        break;
    }
  };

  g.host.run([&] {
    g.start_guard();
    vx::read_header(vx::settings_file, &vx::settings_state.record);
    vx::read_header(vx::violation_log, &vx::settings_state.violation_header);
    vx::read_header(vx::message_log, &vx::settings_state.message_header);
    vx::apply_settings_colours();
    switch (c.failure) {
      case Failure::read_only_directory:
        read_only = std::make_unique<ReadOnlyDirectory>(g.dir());
        break;
      case Failure::full_on_write:
        g.host.fail_nth(pc::DosOp::write, 1, pc::Fault{ENOSPC});
        break;
      case Failure::full_on_create:
        g.host.fail_nth(pc::DosOp::create, 1, pc::Fault{ENOSPC});
        break;
    }
  });
  if (read_only && !read_only->effective()) GTEST_SKIP() << "this process writes into read-only directories";

  const int16_t disk_error_before = vx::error_state.last_disk_error;
  g.host.run([&] { attempt(&shown); });
  const int16_t disk_error = vx::error_state.last_disk_error;
  if (c.shown) {
    EXPECT_TRUE(shown) << c.shown;
  }
  if (c.failure == Failure::read_only_directory) {
    EXPECT_EQ(disk_error, 0) << "a write-protected disk";
  } else {
    EXPECT_EQ(disk_error, disk_error_before) << "a full disk is no critical error";
  }
  EXPECT_EQ(directory_files(g), before) << "every file as it was, no temporary file";
  switch (c.write) {
    case Write::save_settings:
      EXPECT_EQ(vx::settings_state.settings_changed, 1);
      break;
    case Write::running_copy:
      EXPECT_FALSE(g.exists("VIGILOX.002"));
      break;
    case Write::violation:
      EXPECT_EQ(vx::violation_state.violation_save_errors, 1);
      EXPECT_EQ(vx::violation_state.last_violation_error.code, static_cast<uint8_t>(disk_error));
      EXPECT_EQ(vx::settings_state.violation_header.record_count, c.log_exists ? 3 : 0);
      EXPECT_EQ(vx::settings_state.record.new_violations, 0);
      break;
    case Write::message:
      EXPECT_EQ(vx::message_state.message_save_errors, 1);
      EXPECT_EQ(vx::message_state.last_message_error.code, static_cast<uint8_t>(disk_error));
      EXPECT_EQ(vx::settings_state.message_header.record_count, c.log_exists ? 2 : 0);
      EXPECT_EQ(vx::settings_state.record.new_messages, 0);
      break;
    case Write::owner_name:
      EXPECT_EQ(std::string(vx::settings_state.record.owner_name, 9), "New Owner")
          << "kept for this run";
      break;
  }

  // The disk takes writes again: the same write now works.
  if (read_only) read_only->writable_again();
  g.host.clear_faults();
  g.host.run([&] { attempt(&shown_again); });
  EXPECT_FALSE(shown_again) << "no failure reported the second time";
  const vx::SettingsRecord* file_settings = nullptr;
  std::vector<uint8_t> plain;
  switch (c.write) {
    case Write::save_settings:
    case Write::owner_name:
      plain = g.plain("VIGILOX.001");
      ASSERT_EQ(plain.size(), sizeof(vx::SettingsRecord));
      file_settings = reinterpret_cast<const vx::SettingsRecord*>(plain.data());
      EXPECT_EQ(
          std::memcmp(file_settings, &vx::settings_state.record, sizeof vx::settings_state.record),
          0);
      if (c.write == Write::save_settings) {
        EXPECT_EQ(vx::settings_state.settings_changed, 0);
      }
      break;
    case Write::running_copy:
      plain = g.plain("VIGILOX.002");
      ASSERT_EQ(plain.size(), sizeof(vx::SettingsRecord));
      EXPECT_EQ(
          std::memcmp(plain.data(), &vx::settings_state.record, sizeof vx::settings_state.record),
          0);
      break;
    case Write::violation:
      EXPECT_EQ(vx::settings_state.violation_header.record_count, c.log_exists ? 4 : 1);
      EXPECT_EQ(vx::settings_state.record.new_violations, 1);
      break;
    case Write::message:
      EXPECT_EQ(vx::settings_state.message_header.record_count, c.log_exists ? 3 : 1);
      EXPECT_EQ(vx::settings_state.record.new_messages, 1);
      break;
  }
  expect_well_formed_logs(g);
  if (c.log_exists && c.write == Write::violation) {
    const auto now = g.plain("VIGILOX.003");
    const auto old = before.at("VIGILOX.003");
    for (size_t i = sizeof(vx::LogHeader); i < old.size(); ++i) {
      ASSERT_EQ(now[i], static_cast<uint8_t>(~old[i])) << "earlier violation byte " << i;
    }
  }
  if (c.log_exists && c.write == Write::message) {
    const auto now = g.plain("VIGILOX.004");
    const auto old = before.at("VIGILOX.004");
    for (size_t i = sizeof(vx::LogHeader); i < old.size(); ++i) {
      ASSERT_EQ(now[i], static_cast<uint8_t>(~old[i])) << "earlier message byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, DiskFailure,
    ::testing::Values(
        DiskCase{"settings_read_only", Write::save_settings, Failure::read_only_directory, true,
                 "Error saving settings!"},
        DiskCase{"settings_full", Write::save_settings, Failure::full_on_create, true, "Error saving settings!"},
        DiskCase{"running_copy_read_only", Write::running_copy, Failure::read_only_directory, true,
                 "Current settings not saved"},
        DiskCase{"running_copy_full", Write::running_copy, Failure::full_on_write, true,
                 "Current settings not saved"},
        DiskCase{"new_violation_log_read_only", Write::violation, Failure::read_only_directory, false, nullptr},
        DiskCase{"violation_full", Write::violation, Failure::full_on_write, true, nullptr},
        DiskCase{"new_violation_log_full", Write::violation, Failure::full_on_create, false, nullptr},
        DiskCase{"new_message_log_read_only", Write::message, Failure::read_only_directory, false,
                 "Message not saved"},
        DiskCase{"message_full", Write::message, Failure::full_on_write, true, "Message not saved"},
        DiskCase{"new_message_log_full", Write::message, Failure::full_on_create, false, "Message not saved"},
        DiskCase{"owner_name_read_only", Write::owner_name, Failure::read_only_directory, true,
                 "Error saving your name!"},
        DiskCase{"owner_name_full", Write::owner_name, Failure::full_on_write, true, "Error saving your name!"}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

}  // namespace
