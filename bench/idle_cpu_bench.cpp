// The demonstration program in a pseudo-terminal: CPU used while it idles
// (30 s a run, median of 3 runs; it must stay under 1% of one core) and the
// time from a key sent to the key shown on the screen (median of 50), and
// the time from the start to the first frame on the screen (median of 20).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu_report.h"
#include "support/process_stats.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;


// Argument 1: sound on (SDL's dummy audio driver, whose thread runs as a
// real device's would); 0: sound = off.
void IdleCpu(benchmark::State& state) {
  vxtest::PtyOptions options;
  if (state.range(0) == 0) options.pc_ini = "sound = off\n";
  for (auto _ : state) {
    vxtest::PtySession pty(VX_PCDEMO, {}, options);
    if (!pty.wait_row_contains(0, "Vigilox PC demonstration", 10s)) {
      state.SkipWithError("the demo did not start");
      return;
    }
    report_cpu(state, vxtest::measure_cpu(pty, 30s));
  }
}
BENCHMARK(IdleCpu)->ArgName("sound")->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond);

void KeyToScreen(benchmark::State& state) {
  for (auto _ : state) {
    vxtest::PtySession pty(VX_PCDEMO, {});
    if (!pty.wait_row_contains(0, "Vigilox PC demonstration", 10s)) {
      state.SkipWithError("the demo did not start");
      return;
    }
    std::vector<double> micros;
    for (int i = 0; i < 50; ++i) {
      char ch = static_cast<char>('a' + i % 26);
      char shown[16];
      std::snprintf(shown, sizeof shown, "char %02Xh  '%c'", ch, ch);
      int row = 6 + i % 17;
      auto sent = Clock::now();
      pty.send(std::string(1, ch));
      if (!pty.wait_row_contains(row, shown, 2s)) {
        state.SkipWithError("a key was not shown");
        return;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::sort(micros.begin(), micros.end());
    state.SetIterationTime(micros[micros.size() / 2] / 1e6);
    state.counters["median_us"] = (micros[24] + micros[25]) / 2;
    state.counters["max_us"] = micros.back();
  }
}
BENCHMARK(KeyToScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void StartUp(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> millis;
    for (int i = 0; i < 20; ++i) {
      auto start = Clock::now();
      vxtest::PtySession pty(VX_PCDEMO, {});
      if (!pty.wait_row_contains(0, "Vigilox PC demonstration", 10s)) {
        state.SkipWithError("the demo did not start");
        return;
      }
      millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    state.SetIterationTime((millis[9] + millis[10]) / 2 / 1e3);
    state.counters["median_ms"] = (millis[9] + millis[10]) / 2;
    state.counters["max_ms"] = millis.back();
  }
}
BENCHMARK(StartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
