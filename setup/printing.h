// Printing the logs on the parallel printer.
#pragma once

#include <cstdint>

namespace vx {

void print_messages();
void print_violations();

}  // namespace vx
