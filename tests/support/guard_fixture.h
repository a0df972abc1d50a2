// Shared set-up of the guard's scenario tests: a headless PC on which the
// guard's pieces run after the program's own start-up (profile, hooks,
// colours of the built-in record, the real tick handler), with the program
// living in C:\VIGILOX so that its data files are C:\VIGILOX\VIGILOX.*.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "guard/clock.h"
#include "guard/settings.h"
#include "programs/vigilox/startup.h"
#include "pc/headless/headless_host.h"
#include "support/toolkit_fixture.h"
#include "pc/keymap.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vxtest {

inline constexpr const char* kGuardPath = "C:\\VIGILOX\\VIGILOX.EXE";

inline pc::HeadlessHost::Options guard_options(uint8_t mode = 0x03, bool mouse = true) {
  return options(mode, mouse);
}

struct GuardPc {
  pc::HeadlessHost host;

  explicit GuardPc(pc::HeadlessHost::Options o = guard_options()) : host(o) {
    std::filesystem::create_directories(dir());
  }

  // The host directory that is C:\VIGILOX.
  std::filesystem::path dir() const { return host.drive_c() / "VIGILOX"; }
  std::filesystem::path file(const std::string& name) const { return dir() / name; }

  // The guard's state after start-up, for tests that call its routines
  // directly (inside host.run): the program's own start-up as
  // C:\VIGILOX\VIGILOX.EXE, then the mouse.
  void start_guard() {
    vx::guard_start(kGuardPath);
    vx::mouse_detect();
  }

  // Runs the whole program; the exit code, or -1 when the script ran out
  // and the program was stopped.
  int run_guard(std::vector<std::string> args = {}) {
    args.insert(args.begin(), kGuardPath);
    return host.run_program(vx::guard_main, args);
  }

  // The raw bytes of a data file (empty when missing).
  std::vector<uint8_t> bytes(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A data file's bytes complemented back to their plain form.
  std::vector<uint8_t> plain(const std::string& name) const {
    auto b = bytes(name);
    for (auto& x : b) x = static_cast<uint8_t>(~x);
    return b;
  }
  // Writes a data file from plain bytes (stored complemented).
  void write_plain(const std::string& name, const void* data, size_t size) const {
    std::vector<uint8_t> b(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    for (auto& x : b) x = static_cast<uint8_t>(~x);
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
};

}  // namespace vxtest
