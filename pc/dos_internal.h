// Internals of the DOS layer shared by its source files: the DOS state,
// path resolution from DOS paths to host paths, and the mapping of host
// errors to DOS errors and critical errors.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos_state.h"
#include "pc/faults.h"
#include "pc/pc.h"

namespace pc {

class DriveMap;

constexpr int kDrives = 26;
constexpr int kFirstHandle = 5;   // 0-4 are the standard devices
constexpr int kHandleSlots = 20;  // handles 5..19
constexpr int kFindSlots = 128;   // concurrent directory searches
constexpr size_t kMaxDirPart = 64;

struct OpenFile {
  int fd = -1;
  uint8_t mode = kOpenRead;
  int drive = 0;
  // Date and time set by handle; applied again at close so that writes
  // after the set do not move it.
  bool time_set = false;
  int64_t time_set_sec = 0;
};

struct FindEntry {
  std::string name;  // 8.3 name as DOS shows it
  uint8_t attribute = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
};

struct FindSlot {
  bool in_use = false;
  uint32_t generation = 0;
  uint64_t last_used = 0;
  std::vector<FindEntry> entries;  // the matching entries, in order
};

struct DosState {
  Machine* machine = nullptr;
  uint16_t last_error = 0;
  CriticalErrorHandler critical = nullptr;
  int current_drive = 2;  // C:
  std::array<std::vector<std::string>, kDrives> cwd;  // DOS names per drive
  std::array<OpenFile, kHandleSlots> files;
  std::array<FindSlot, kFindSlots> finds;
  uint32_t find_key = 0;
  uint64_t find_clock = 0;
};

// ---------------------------------------------------------------- drives
enum class DriveStatus : uint8_t { unmapped, not_ready, ready };
// The state of a drive letter's link; *root gets the host directory.
DriveStatus drive_status(const DriveMap& map, int drive, std::string* root);

// ---------------------------------------------------------------- errors
// What a failing host call was doing, for the critical-error mapping.
enum class IoKind : uint8_t {
  read,        // reading a file or looking at a directory
  write,       // writing file data or flushing it
  dir_change,  // creating, deleting or renaming an entry of a directory
};

// The start of every DOS call: Ctrl-Break, the service point, and the
// injected fault for this call, if any.
std::optional<Fault> begin_call(DosOp op);

// Sets the last error and returns -1.
int fail(uint16_t error);
// Sets last_error to no error; returns 0.
int ok();

// Maps a host error: when it is a critical error, calls the handler and
// returns true if the caller should try the host call again; otherwise
// sets the last error (kDosFailOnInt24 after the handler's "fail") and
// returns false. `tries` counts the retries already made. `not_found` is
// the DOS code for ENOENT in this call.
bool host_error(int err, IoKind kind, int drive, int* tries,
                uint16_t not_found = kDosFileNotFound);

// Runs a host call until it succeeds, the error is an ordinary failure,
// or the critical-error handler gives up. An injected fault stands in for
// the first attempt; a retry makes the real call.
template <class F>
long attempt(std::optional<Fault>& fault, IoKind kind, int drive, uint16_t not_found, F call,
             int tries = 0) {
  for (;;) {
    long r;
    int err;
    if (fault && fault->host_errno != 0) {
      err = fault->host_errno;
      fault.reset();
      r = -1;
    } else {
      do {
        errno = 0;
        r = call();
        err = errno;
      } while (r < 0 && err == EINTR);
    }
    if (r >= 0) return r;
    if (!host_error(err, kind, drive, &tries, not_found)) return -1;
  }
}

// Reports a critical error `code` on `drive`; same result as host_error.
bool critical_error(uint16_t code, bool writing, int drive, int* tries);

// ------------------------------------------------------------------ paths
struct Resolved {
  int drive = 0;
  std::string root;                    // host directory of the drive
  std::vector<std::string> dos_parts;  // DOS names from the root
  std::string host_dir;                // host directory holding the last part
  std::string host_path;               // the last part on the host
  std::string host_name;               // its host name (empty at the root)
  bool exists = false;                 // the last part exists
  bool is_root() const { return dos_parts.empty(); }
  std::string dos_path() const;        // "C:\DIR\FILE.EXT"
};

// Resolves a DOS path. The directories on the way must exist; the last
// part need not. On failure sets the last error (critical errors go
// through the handler) and returns false.
bool resolve_path(const char* path, DosOp op, Resolved* out, int* tries);

// Normalises one DOS name component: upper case, base cut to 8 and
// extension to 3 characters. False for a name DOS does not accept.
bool normalise_component(const std::string& in, std::string* out, bool allow_wildcards);

// DOS packed date and time of a host time (local), and back.
void pack_time(int64_t seconds, uint16_t* date, uint16_t* time);
bool unpack_time(uint16_t date, uint16_t time, int64_t* seconds);

// Short names of every entry of a host directory (host name -> 8.3 name).
std::vector<std::pair<std::string, std::string>> short_names_of(const std::string& host_dir);

DosState& dos_state();

}  // namespace pc
