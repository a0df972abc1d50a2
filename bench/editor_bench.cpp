// The screen editor VXPAINT.EXE in a pseudo-terminal: the terminal bytes
// it sends for each typed character (one picture cell and the status
// corner's column change), and its CPU use while it waits for a key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/process_stats.h"
#include "support/dist_copy.h"
#include "support/process_stats.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kToken = "Vigilox_7.3_Mara_Holloway";

bool corner_shows(vxtest::PtySession& pty, const std::string& text) {
  return pty.wait_row_contains(24, text, 20s);
}

// The editor started with its token and waiting in the edit loop; null
// after SkipWithError.
std::unique_ptr<vxtest::PtySession> start_editor(benchmark::State& state, const vxtest::DistCopy& dist) {
  auto pty = std::make_unique<vxtest::PtySession>(dist.exe("VXPAINT.EXE"), std::vector<std::string>{kToken});
  if (!corner_shows(*pty, "Vigilox Screen Editor 1.0")) {
    state.SkipWithError("the editor did not start");
    return nullptr;
  }
  return pty;
}

// Two digits of a 1-based position.
std::string two_digits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

void BytesPerTypedCharacter(benchmark::State& state) {
  for (auto _ : state) {
    vxtest::DistCopy dist;
    auto session = start_editor(state, dist);
    if (!session) return;
    vxtest::PtySession& pty = *session;
    pty.read_for(300ms);
    const size_t before = pty.output().size();
    const auto start = std::chrono::steady_clock::now();
    constexpr int kChars = 60;
    for (int i = 0; i < kChars; ++i) {
      pty.send(std::string(1, static_cast<char>('a' + i % 26)));
      if (!corner_shows(pty, " 01:" + two_digits(i + 2) + " ")) {
        state.SkipWithError("a typed character did not show");
        return;
      }
    }
    pty.read_for(200ms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds / kChars);
    state.counters["bytes_per_char"] = double(pty.output().size() - before) / kChars;
    // What changes on the screen for one character: its cell and the
    // digits of the corner's column that differ.
    int cells = 0;
    for (int column = 1; column <= kChars; ++column) {
      cells += 1 + (column % 10 != (column + 1) % 10) + (column / 10 != (column + 1) / 10);
    }
    state.counters["cells_per_char"] = double(cells) / kChars;
  }
}
BENCHMARK(BytesPerTypedCharacter)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

// A measured CPU use as the benchmark's time and counters.
void report_cpu(benchmark::State& state, const vxtest::CpuUse& use) {
  state.SetIterationTime(use.seconds);
  state.counters["cpu_percent"] = use.percent;
  state.counters["bytes_per_s"] = use.bytes_per_s;
}

void IdleCpu(benchmark::State& state) {
  for (auto _ : state) {
    vxtest::DistCopy dist;
    auto pty = start_editor(state, dist);
    if (!pty) return;
    pty->read_for(1s);  // the first picture and status line are out
    report_cpu(state, vxtest::measure_cpu(*pty, 20s));
  }
}
BENCHMARK(IdleCpu)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
