// The guard: CPU used while VIGILOX.EXE LOCK guards the terminal (30 s a
// run through dissolves, the on-time, the off period with its moving box;
// median of 3 runs; it must stay under 1 % of one core), the time from
// start to the locked display screen, and the cost of one password check
// against a hashed field.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "records/password_field.h"
#include "support/dist_copy.h"
#include "cpu_report.h"
#include "support/process_stats.h"
#include "support/pty_session.h"

namespace {

using vxtest::DistCopy;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;



bool shows_help_line(vxtest::PtySession& pty) {
  return pty.wait_row_contains(24, "Esc=Exit", 20s);
}

void LockedCpu(benchmark::State& state) {
  vxtest::PtyOptions options;
  options.pc_ini = "sound = off\n";
  for (auto _ : state) {
    DistCopy dist;
    vxtest::PtySession pty(dist.exe(), {"LOCK"}, options);
    if (!shows_help_line(pty)) {
      state.SkipWithError("the guard did not lock");
      return;
    }
    report_cpu(state, vxtest::measure_cpu(pty, 30s));
  }
}
BENCHMARK(LockedCpu)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kSecond);

bool shows(vxtest::PtySession& pty, const std::string& text) {
  return pty.wait_for(
      [&] {
        for (int r = 0; r < 25; ++r) {
          if (pty.screen().row_utf8(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      20s);
}

// The setup console waiting in its main menu (live clock in the title bar).
void ConsoleCpu(benchmark::State& state) {
  vxtest::PtyOptions options;
  options.pc_ini = "sound = off\n";
  for (auto _ : state) {
    DistCopy dist;
    vxtest::PtySession pty(dist.exe(), {}, options);
    bool ok = shows(pty, "Personalize your copy");
    pty.send("Ada\r");
    ok = ok && shows(pty, "Is this correct?");
    pty.send("y");
    ok = ok && shows(pty, "Enter Password?");
    pty.send("vigilox\r");
    ok = ok && shows(pty, "Run Vigilox");
    if (!ok) {
      state.SkipWithError("the console did not open");
      return;
    }
    report_cpu(state, vxtest::measure_cpu(pty, 30s));
  }
}
BENCHMARK(ConsoleCpu)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kSecond);

void StartToLocked(benchmark::State& state) {
  vxtest::PtyOptions options;
  options.pc_ini = "sound = off\n";
  for (auto _ : state) {
    DistCopy dist;
    auto start = Clock::now();
    vxtest::PtySession pty(dist.exe(), {"LOCK"}, options);
    if (!shows_help_line(pty)) {
      state.SkipWithError("the guard did not lock");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(StartToLocked)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void PasswordCheck(benchmark::State& state) {
  uint8_t entry[25], field[25];
  const uint8_t salt[vx::kSaltSize] = {1, 2, 3, 4, 5, 6, 7, 8};
  const char* word = "Secret";
  for (int i = 0; i < 25; ++i) {
    entry[i] = word[i] && i < 6 ? static_cast<uint8_t>(word[i] - i) : ' ';
  }
  vx::hash_password_field(field, entry, salt);
  for (auto _ : state) benchmark::DoNotOptimize(vx::hashed_field_matches(field, entry, false));
}
BENCHMARK(PasswordCheck)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
