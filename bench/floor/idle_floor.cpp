// The floor of idle CPU on this machine: a program that does nothing but
// what an idle program of ours must, one blocking poll of its terminal
// for each clock tick (18.2 a second), read the same way as the guard.
//
// With a script (vx_idle_floor SCRIPT) it also writes, at each tick, the
// bytes the script holds for it, over and over: the least a program must
// do to show a state whose picture changes (a clock, the saver box). A
// script is one record a tick: a 32-bit length in the machine's order,
// then that many bytes (none on most ticks).
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> read_script(const char* path) {
  std::vector<std::string> ticks;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return ticks;
  uint32_t length = 0;
  while (std::fread(&length, sizeof length, 1, f) == 1 && length <= 1u << 20) {
    std::string bytes(length, '\0');
    if (length > 0 && std::fread(bytes.data(), 1, length, f) != length) break;
    ticks.push_back(std::move(bytes));
  }
  std::fclose(f);
  return ticks;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> script;
  if (argc > 1) {
    script = read_script(argv[1]);
    if (script.empty()) {
      std::fprintf(stderr, "vx_idle_floor: %s: no script\n", argv[1]);
      return 2;
    }
  }
  constexpr long kTickNs = 54'925'439;  // 65536 / 1193182 Hz
  size_t tick = 0;
  timespec next{};
  ::clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += kTickNs;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long long wait = (next.tv_sec - now.tv_sec) * 1'000'000'000LL + (next.tv_nsec - now.tv_nsec);
    if (wait < 0) wait = 0;
    const timespec ts{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
    pollfd in{0, POLLIN, 0};
    if (::ppoll(&in, 1, &ts, nullptr) > 0) {
      char buffer[256];
      if (::read(0, buffer, sizeof buffer) <= 0) return 0;
    }
    if (script.empty()) continue;
    const std::string& bytes = script[tick];
    if (++tick == script.size()) tick = 0;
    if (!bytes.empty() && ::write(1, bytes.data(), bytes.size()) < 0) return 1;
  }
}
