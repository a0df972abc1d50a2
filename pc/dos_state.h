// The DOS part of the machine: drives and current directories, open
// handles, find snapshots, the critical-error handler, the last error.
#pragma once

#include <memory>

namespace pc {

class Machine;
struct DosState;
struct DosStateDeleter {
  void operator()(DosState* state) const;
};
using DosStatePtr = std::unique_ptr<DosState, DosStateDeleter>;
DosStatePtr make_dos_state(Machine& machine);

}  // namespace pc
