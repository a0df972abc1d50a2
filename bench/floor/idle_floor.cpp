// The floor of idle CPU on this machine: a program that does nothing but
// what an idle program of ours must, one blocking poll of its terminal
// for each clock tick (18.2 a second), read the same way as the guard.
#include <poll.h>
#include <time.h>
#include <unistd.h>

int main() {
  constexpr long kTickNs = 54'925'439;  // 65536 / 1193182 Hz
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
  }
}
