// The AUTOEXEC.BAT step: the guard's start line at the top of the target
// drive's AUTOEXEC.BAT, older lines naming the product removed on request.
#pragma once

#include <cstdint>

namespace vx::install {

// How much of AUTOEXEC.BAT is read, shown and edited; bytes behind it are
// carried over unchanged.
constexpr int kBatchEditLimit = 60000;

// Offers the update: 0 when declined, -1 after a refused retry, otherwise
// the count of the last write. The old file is saved as AUTOEXEC.BAC, and
// the new one replaces it whole or not at all.
int update_autoexec();
// Offers every line of p[0..n-1] holding `key` for removal (a line ends at
// any character below 32); returns the new length.
int remove_product_lines(uint8_t* p, int n, const char* key);

}  // namespace vx::install
