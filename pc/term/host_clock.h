// The host's clocks, as the real hosts give them to the machine.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

// CLOCK_MONOTONIC in nanoseconds.
int64_t monotonic_ns();
// The local date and time now.
LocalDateTime wall_time();

}  // namespace pc
