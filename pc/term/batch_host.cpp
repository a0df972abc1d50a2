/*
 * Runs a program on a machine whose host has no screen, input or printer. Both entry points share
 * one function that finds the executable, opens the drives, builds the arguments and runs the
 * program; they differ only in the terminal check. The program's name is set before anything can
 * fail, because every note on standard error starts with it. A stop or an exception ends as a note
 * and exit code 1.
 */
#include "pc/term/batch_host.h"

#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/drive_map.h"
#include "pc/term/child.h"
#include "pc/term/host_clock.h"

namespace pc {

namespace {

// Stands in as the message prefix until run_host_program puts the executable's base name here.
std::string program_name = "vxboot";

class BatchHost final : public Host {
 public:
  int64_t now_ns() override { return monotonic_ns(); }
  LocalDateTime local_time() override { return wall_time(); }
  void present(const ScreenView&) override {}
  // No input ever comes: a wait only lets the time pass.
  int64_t pump(Machine&, int64_t deadline_ns) override {
    const int64_t now = now_ns();
    if (deadline_ns <= now) return now;
    // Positive after the check above, so both timespec fields are in range: 1,500,000,000 ns gives
    // 1 s and 500,000,000 ns.
    const int64_t wait = deadline_ns - now;
    timespec ts{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
    nanosleep(&ts, nullptr);
    // A signal can end the sleep early, so the clock is read again instead of returning the
    // deadline.
    return now_ns();
  }
  void speaker(const SpeakerState&) override {}
  uint8_t printer_write(int, uint8_t) override { return kPrinterTimeout; }
  uint8_t printer_status(int) override { return kPrinterTimeout; }
  // Blocks until the child has ended, so the machine stands still meanwhile. The result is 0 or a
  // DOS error, not the child's exit status.
  int exec(const ExecRequest& request) override { return run_child(request.host_path, request.args); }
  bool mouse_attached() override { return false; }
  uint8_t startup_video_mode() override { return 0x03; }
};

}  // namespace

void batch_note(const std::string& text) { std::fprintf(stderr, "%s: %s\n", program_name.c_str(), text.c_str()); }

namespace {

int run_host_program(int argc, char** argv, ProgramMain program, bool needs_terminal) {
  char exe_buffer[PATH_MAX];
  const std::string exe = ::realpath("/proc/self/exe", exe_buffer) ? exe_buffer : (argc > 0 ? argv[0] : "");
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
  // string.
  program_name = exe.substr(exe.find_last_of('/') + 1);
  if (needs_terminal && !::isatty(0)) return 0;

  std::string error;
  std::unique_ptr<DriveMap> drives = DriveMap::open(DriveMap::default_dosdevices_dir(), true, &error);
  if (!drives) {
    batch_note("cannot open the DOS drives in " + DriveMap::default_dosdevices_dir() + ": " + error);
    return 1;
  }
  const std::optional<std::string> dos_path = drives->dos_path_for(exe);
  std::vector<std::string> args{dos_path ? *dos_path : program_name};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  // Declared before the machine, so it is destroyed after it.
  BatchHost host;
  try {
    Machine machine(host, std::move(drives));
    MachineScope scope(machine);
    machine.set_arguments(args);
    return run_program(machine, program);
  } catch (const ProgramStopped& stopped) {
    batch_note("stopped: " + stopped.reason);
  } catch (const std::exception& e) {
    batch_note(std::string("stopped by an internal error: ") + e.what());
  }
  return 1;
}

}  // namespace

int run_batch(int argc, char** argv, ProgramMain program) { return run_host_program(argc, argv, program, true); }
int run_tool(int argc, char** argv, ProgramMain program) { return run_host_program(argc, argv, program, false); }

}  // namespace pc
