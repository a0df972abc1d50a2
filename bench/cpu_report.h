// Reports a measured CPU use as a benchmark's time and counters.
#pragma once

#include <benchmark/benchmark.h>

#include "support/process_stats.h"

inline void report_cpu(benchmark::State& state, const vxtest::CpuUse& use) {
  state.SetIterationTime(use.seconds);
  state.counters["cpu_percent"] = use.percent;
  state.counters["bytes_per_s"] = use.bytes_per_s;
}
