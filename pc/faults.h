// Fault injection on DOS calls, for tests (the headless host installs one).
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

enum class DosOp : uint8_t {
  open, create, read, write, seek, close, delete_file, rename, commit,
  attributes, make_directory, change_directory, find_first, find_next,
  free_space, file_time, exec, alloc,
};

struct Fault {
  int host_errno = 0;     // the host error the call meets (EIO, EROFS, ENOSPC ...)
  int32_t partial = -1;   // read/write: move only this many bytes, then succeed short
  // free space: report these figures (sectors per cluster, bytes per
  // sector, free clusters) instead of the drive's, when the first is set
  uint16_t free_space[3] = {0, 0, 0};
};

class FaultInjector {
 public:
  virtual ~FaultInjector() = default;
  // Called once at the start of every DOS call of kind `op`: a fault to
  // simulate instead of (or, for `partial`, in place of part of) the call.
  virtual std::optional<Fault> check(DosOp op) = 0;
};

}  // namespace pc
