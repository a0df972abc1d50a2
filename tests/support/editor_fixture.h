// Shared set-up of the editor's scenario tests: a headless PC with the
// editor's profile, its program path in C:\VIGILOX\ and a fresh editor
// state; run() runs a piece of editor code as the program's main.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "editor/state.h"
#include "pc/headless/headless_host.h"
#include "pc/pc.h"
#include "support/programs.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/record_file.h"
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

  // The editor's state after its start-up, without the screens file check.
  static void start() {
    toolkit_start(ProgramKind::Editor);
    vx::paint::reset_editor_state();
    vx::install_error_handlers();
    vx::set_program_path(kEditorPath);
    vx::video_init();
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
};

}  // namespace vxtest
