// Shared set-up of the editor's scenario tests: a headless PC with the
// editor's profile, its program path in C:\VIGILOX\ and a fresh editor
// state; run() runs a piece of editor code as the program's main,
// run_editor() the whole program. The screens file can be written and read
// back slot by slot in its plain form.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "editor/state.h"
#include "programs/vxpaint/startup.h"
#include "records/screens_file.h"
#include "pc/headless/headless_host.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "support/programs.h"
#include "support/screen_text.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vxtest {

inline constexpr const char* kEditorPath = "C:\\VIGILOX\\VXPAINT.EXE";

struct EditorPc {
  pc::HeadlessHost host;
  explicit EditorPc(pc::HeadlessHost::Options o = {}) : host(o) {
    std::filesystem::create_directories(dir());
  }
  std::filesystem::path dir() const { return host.drive_c() / "VIGILOX"; }
  std::filesystem::path scr() const { return dir() / "VIGILOX.SCR"; }

  // The editor's state after its start-up, without the screens file check:
  // a fresh editor state, the program's own start-up as
  // C:\VIGILOX\VXPAINT.EXE, then the mouse.
  static void start() {
    vx::paint::reset_editor_state();
    vx::paint::paint_start(kEditorPath);
    vx::mouse_detect();
  }

  // Runs `body` after start(): the exit code (0 also when the code ended
  // the program), -1 when the script ran out.
  int run(std::function<void()> body) {
    static std::function<void()>* current;
    current = &body;
    return host.run_program(
        [](int, char**) {
          start();
          (*current)();
          return 0;
        },
        {kEditorPath});
  }
  // The edit loop as start-up runs it, on the screens file as it is.
  int run_loop() {
    return run([] {
      vx::read_screen_directory(vx::screens_file_state.screen_directory);
      vx::paint::start_edit_loop();
      vx::paint::run_edit_loop();
    });
  }
  // The whole program with these arguments after its path.
  int run_editor(std::vector<std::string> args) {
    args.insert(args.begin(), kEditorPath);
    return host.run_program(vx::paint::paint_main, args);
  }
  int run_editor() { return run_editor({vx::paint::kAccessToken}); }

  // ---- the screens file in its plain form (stored complemented)
  std::vector<uint8_t> bytes(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<uint8_t> plain() const {
    auto b = bytes(scr());
    for (auto& x : b) x = static_cast<uint8_t>(~x);
    return b;
  }
  void write_plain(const std::vector<uint8_t>& b) const {
    std::vector<uint8_t> stored(b);
    for (auto& x : stored) x = static_cast<uint8_t>(~x);
    std::ofstream out(scr(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  }
  // A new screens file; each slot's picture holds its letter in cell 0.
  void make_screens_file() const {
    std::vector<uint8_t> b(650, 0);
    for (int n = 0; n < 26; ++n) {
      vx::ScreenRecord r;
      vx::new_screen_record(r);
      r.cells[0] = static_cast<uint16_t>(0x0700 | ('A' + n));
      const auto* p = reinterpret_cast<const uint8_t*>(&r);
      b.insert(b.end(), p, p + sizeof r);
    }
    write_plain(b);
  }
  vx::ScreenRecord slot(int n) const {
    vx::ScreenRecord r{};
    const auto b = plain();
    const size_t at = 650 + size_t(n) * sizeof r;
    if (b.size() >= at + sizeof r) std::memcpy(&r, b.data() + at, sizeof r);
    return r;
  }
  std::string description(int n) const {
    const auto b = plain();
    return b.size() >= 650 ? std::string(b.begin() + 25 * n, b.begin() + 25 * n + 25) : "";
  }
  void set_description(int n, const std::string& text) const {
    auto b = plain();
    std::string d = text;
    d.resize(25, ' ');
    std::memcpy(b.data() + 25 * n, d.data(), 25);
    write_plain(b);
  }

  // ---- the speaker
  bool tone(uint32_t hz) const {
    for (const auto& e : host.speaker_log()) {
      if (e.on && e.hz() == hz) return true;
    }
    return false;
  }
};

}  // namespace vxtest
