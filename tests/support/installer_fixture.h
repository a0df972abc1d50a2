// Shared set-up of the installer's scenario tests: a headless PC whose
// drive A: holds a copy of the distribution directory (the stand-in
// VXPAINT.EXE where the editor is not built), a user who answers the
// installer's questions by what the screen shows, and a run of the whole
// program or of one step.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "installer/file_table.h"
#include "installer/flow.h"
#include "pc/drive_map.h"
#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "pc/pc.h"
#include "programs/install/profile.h"
#include "programs/install/startup.h"
#include "records/record_file.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"
#include "support/screen_text.h"
#include "support/toolkit_fixture.h"

namespace vxtest {

inline constexpr const char* kInstallerPath = "A:\\INSTALL.EXE";

// Keys of a typed text, each byte as its US key.
inline std::vector<uint16_t> typed(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(pc::keys::for_char(static_cast<uint8_t>(c)));
  return keys;
}
// Clears the target field (its text is shorter than 80) and types `path`, Enter.
inline std::vector<uint16_t> new_target(const std::string& path) {
  std::vector<uint16_t> keys(80, pc::keys::kBackspace);
  for (uint16_t k : typed(path)) keys.push_back(k);
  keys.push_back(pc::keys::kEnter);
  return keys;
}

struct InstallerPc {
  pc::HeadlessHost host;
  std::filesystem::path root;  // the host's temporary directory

  explicit InstallerPc(pc::HeadlessHost::Options o = options()) : host(o) {
    root = host.drive_c().parent_path();
    add_drive('A', root / "drive_a");
    fill_distribution(drive('A'));
  }

  // ---- drives and files
  std::filesystem::path dosdevices() {
    return host.machine().drives().dosdevices_dir();
  }
  std::filesystem::path drive(char letter) const {
    return letter == 'C' ? host.drive_c() : root / (std::string("drive_") + static_cast<char>(letter - 'A' + 'a'));
  }
  // Maps a drive letter to `dir` (made when missing).
  void add_drive(char letter, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    link_drive(letter, dir);
  }
  void link_drive(char letter, const std::filesystem::path& to) {
    const auto link = dosdevices() / (std::string(1, static_cast<char>(letter - 'A' + 'a')) + ":");
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(to, link);
  }
  // The delivered files, in table order, from build/dist (VXPAINT.EXE from
  // the file the table was made from).
  static std::filesystem::path delivered(const std::string& name) {
    if (name == "VXPAINT.EXE") return VX_VXPAINT_FILE;
    return std::filesystem::path(VX_DIST_DIR) / name;
  }
  static void fill_distribution(const std::filesystem::path& dir) {
    for (const vx::install::FileEntry* e = vx::install::file_table; e->expected_size != vx::install::kTableEnd; ++e) {
      std::filesystem::copy_file(delivered(e->name), dir / e->name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // ---- the user
  struct Answer {
    std::string shown;            // waited for anywhere on the screen
    std::vector<uint16_t> keys;   // then typed (none: only seen)
    std::function<void()> check;  // run when it is seen, before the keys
  };
  std::deque<Answer> answers;
  std::vector<std::string> seen;  // the texts waited for, as they came
  int polls_left = 0;

  // Waits for `shown`, then types `keys`.
  InstallerPc& on(const std::string& shown, std::vector<uint16_t> keys = {},
                  std::function<void()> check = {}) {
    answers.push_back({shown, std::move(keys), std::move(check)});
    return *this;
  }
  // Waits for `shown`, then types the text.
  InstallerPc& say(const std::string& shown, const std::string& text) {
    return on(shown, typed(text));
  }

  void poll() {
    if (answers.empty()) return;
    if (shows_text(host, answers.front().shown)) {
      Answer a = std::move(answers.front());
      answers.pop_front();
      seen.push_back(a.shown);
      polls_left = 18 * 60;
      if (a.check) a.check();
      host.wait_ticks(2);  // past the box's flush
      for (uint16_t k : a.keys) host.key(k);
      host.wait_ticks(6);  // past the chosen item's flash
    } else if (--polls_left <= 0) {
      ADD_FAILURE() << "never shown: \"" << answers.front().shown << "\"\n" << screen_text(host);
      answers.clear();
      return;
    }
    host.wait_ticks(1);
    host.checkpoint([this] { poll(); });
  }
  void start_user() {
    polls_left = 18 * 60;
    host.checkpoint([this] { poll(); });
  }

  // ---- running
  // The whole installer started as A:\INSTALL.EXE: its exit code, or -1
  // when the script ran out. Every answer must have been used.
  int run_installer() {
    start_user();
    const int code = host.run_program(vx::install::installer_main, {kInstallerPath});
    EXPECT_TRUE(answers.empty()) << "left unanswered: \"" << (answers.empty() ? "" : answers.front().shown)
                                 << "\"\n" << screen_text(host);
    return code;
  }

  // The installer's state after its start-up as A:\INSTALL.EXE (source
  // A:\), and its screen as the steps find it.
  static void start() {
    vx::install::reset_installer_state();
    vx::install::installer_start(kInstallerPath);
    vx::mouse_detect();
    vx::install::draw_screen();
    vx::install::draw_boxes();
  }

  // Runs `body` after start() as the program: 0 when it returned or ended
  // the program, -1 when the script ran out.
  int run(std::function<void()> body) {
    static std::function<void()>* current;
    current = &body;
    start_user();
    const int code = host.run_program(
        [](int, char**) {
          start();
          (*current)();
          return 0;
        },
        {kInstallerPath});
    EXPECT_TRUE(answers.empty()) << "left unanswered: \"" << (answers.empty() ? "" : answers.front().shown)
                                 << "\"\n" << screen_text(host);
    return code;
  }
};

// The answers of an installation to C:\VIGILOX\ that goes as planned, up to
// the AUTOEXEC.BAT question (which is the caller's).
inline void plain_answers_to_copy(InstallerPc& pc) {
  pc.on("Do you wish to install Vigilox now?", {pc::keys::kEnter})
      .say("a old version of VIGILOX?", "n")
      .on("Target Drive/Path:", {pc::keys::kEnter})
      .say("Directory Not Found!", "y")
      .say("Delete these files if any exists?", "y")
      .on("No old Vigilox files found to delete!");
}

}  // namespace vxtest
