// Fuzzes the screens file readers: every byte string is VIGILOX.SCR (the
// first two bytes also choose the list's origin), read as the directory,
// as each screen and through the two-column list. Every call must end
// with a result and stay inside its buffers and the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pc/headless/headless_host.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "records/screens_file.h"
#include "support/every_module.h"
#include "support/programs.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"
#include "toolkit/screen_list.h"

namespace {

// One host for the whole run; its temporary directory goes with it at exit.
struct Sandbox {
  pc::HeadlessHost host;
  Sandbox() { std::filesystem::create_directories(host.drive_c() / "VIGILOX"); }
  // The editor's start state for every input, so an input gives the same
  // result whatever ran before it.
  void start() {
    vxtest::reset_every_module();
    vxtest::toolkit_start(vxtest::ProgramKind::Editor);
    vx::set_program_path("C:\\VIGILOX\\VXPAINT.EXE");
    vx::video_init();
  }
};

Sandbox& sandbox() {
  static Sandbox s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sandbox& s = sandbox();
  s.start();
  if (size > vx::kScreensFileSize + 4000) size = vx::kScreensFileSize + 4000;
  {
    std::ofstream out(s.host.drive_c() / "VIGILOX" / "VIGILOX.SCR", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  vx::ScreenDirectory directory;
  int got = vx::read_screen_directory(directory);
  if (got != -1 && got != 650) std::abort();
  vx::ScreenRecord record;
  for (uint16_t n = 0; n <= vx::kScreenCount; ++n) {
    got = vx::read_screen(n, record);
    if (got < -1 || got > 3848 || (n == vx::kScreenCount && got != -1)) std::abort();
  }
  // Any origin, also one that puts the list off the screen.
  const auto origin = static_cast<vx::CellOffset>(size >= 2 ? (data[0] | data[1] << 8) : 0);
  s.host.set_idle_limit(1000000);
  s.host.run([&] { vx::show_screen_list(origin, 0x1F); });
  vx::input_state.mouse_row = static_cast<int16_t>(size >= 3 ? data[2] : 0);
  vx::input_state.mouse_col = static_cast<int16_t>(size >= 4 ? data[3] : 0);
  const char hit = vx::screen_list_hit(origin);
  if (hit != 0 && (hit < 'A' || hit > 'Z')) std::abort();
  return 0;
}
