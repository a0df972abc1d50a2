// The guard: the cost of one password check against a hashed field (one
// Argon2id). The guard's figures in a pseudo-terminal (start, idle CPU,
// output, unlock) are measured by bench/performance_report.cpp.
#include <benchmark/benchmark.h>

#include "records/password_field.h"

namespace {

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
