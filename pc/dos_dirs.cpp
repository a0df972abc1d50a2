// DOS directories (make, change, current), drives (get, select) and free
// space.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos_internal.h"
#include "pc/drive_map.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Makes and changes directories, reports and selects drives, and measures free space, working on
// the current drive and the per-drive directories in DosState. A current directory is kept as a
// list of DOS names, without drive letter or leading backslash. Calls that need the medium resolve
// a path or wait for the drive to be ready, then run the host operation through attempt; the
// others only poll the machine and use the state.
std::string dos_dir_text(const std::vector<std::string>& parts) {
  std::string t;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) t += '\\';
    t += parts[i];
  }
  return t;
}

}  // namespace

// ------------------------------------------------------------ directories

int dos_make_directory(const char* path) {
  auto fault = begin_call(DosOp::make_directory);
  Resolved r;
  // The count carries on into attempt, so retries spent on a drive that was not ready are not
  // granted again.
  int tries = 0;
  if (!resolve_path(path, DosOp::make_directory, &r, &tries)) return -1;
  // An existing file of that name refuses the call just as a directory does.
  if (r.exists || r.is_root()) return fail(kDosAccessDenied);
  // As a dir_change, a refused permission is reported as a write-protected disk. A parent that has
  // vanished gives "path not found".
  if (attempt(fault, IoKind::dir_change, r.drive, kDosPathNotFound, [&] {
        return static_cast<long>(::mkdir(r.host_path.c_str(), 0700));
      }, tries) < 0) {
    return -1;
  }
  return ok();
}

int dos_change_directory(const char* path) {
  auto fault = begin_call(DosOp::change_directory);
  Resolved r;
  int tries = 0;
  if (!resolve_path(path, DosOp::change_directory, &r, &tries)) return -1;
  if (!r.exists) return fail(kDosPathNotFound);
  struct stat st;
  if (attempt(fault, IoKind::read, r.drive, kDosPathNotFound, [&] {
        return static_cast<long>(::stat(r.host_path.c_str(), &st));
      }, tries) < 0) {
    return -1;
  }
  if (!S_ISDIR(st.st_mode)) return fail(kDosPathNotFound);
  // The current directory must fit the 64-byte buffer of 47h.
  if (dos_dir_text(r.dos_parts).size() + 1 > kMaxDirPart) return fail(kDosPathNotFound);
  // Only the directory of the named drive changes; the current drive stays as it is. Being the
  // last step, it leaves the old directory in force when any check fails.
  dos_state().cwd[r.drive] = r.dos_parts;
  return ok();
}

int dos_get_current_directory(uint8_t drive, char* buffer) {
  machine().check_break();
  machine().service();
  DosState& s = dos_state();
  // Here 0 means the current drive and 1 means A, while dos_select_drive counts from 0 = A.
  int d = drive == 0 ? s.current_drive : drive - 1;
  if (d < 0 || d >= kDrives ||
      drive_status(machine().drives(), d, nullptr) == DriveStatus::unmapped) {
    return fail(kDosInvalidDrive);
  }
  if (!buffer) return fail(kDosInvalidFunction);
  // The text has no leading backslash, so the root gives an empty string. A drive that is not
  // ready still answers, from the stored list.
  std::string t = dos_dir_text(s.cwd[d]);
  size_t n = std::min<size_t>(t.size(), kMaxDirPart - 1);
  std::memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  return ok();
}

// ------------------------------------------------------------ drives

uint8_t dos_get_drive() {
  machine().check_break();
  machine().service();
  return static_cast<uint8_t>(dos_state().current_drive);
}

uint8_t dos_select_drive(uint8_t drive) {
  machine().check_break();
  machine().service();
  // Selecting a drive does not touch its medium: a drive whose link
  // points nowhere can still be selected, like an empty floppy drive.
  if (drive < kDrives &&
      drive_status(machine().drives(), drive, nullptr) != DriveStatus::unmapped) {
    dos_state().current_drive = drive;
  }
  // The result is the same whether or not the drive was accepted; dos_get_drive tells which one is
  // current.
  return kDrives;
}

// Returns the sectors per cluster, or FFFFh with the last error set.
uint16_t dos_get_free_space(uint8_t drive, uint16_t* free_clusters, uint16_t* bytes_per_sector,
                            uint16_t* total_clusters) {
  auto fault = begin_call(DosOp::free_space);
  // A fault without an errno can carry ready-made figures, which are returned without looking at
  // the drive.
  if (fault && fault->host_errno == 0 && fault->free_space[0] != 0) {
    if (bytes_per_sector) *bytes_per_sector = fault->free_space[1];
    if (free_clusters) *free_clusters = fault->free_space[2];
    if (total_clusters) *total_clusters = fault->free_space[2];
    ok();
    return fault->free_space[0];
  }
  DosState& s = dos_state();
  int d = drive == 0 ? s.current_drive : drive - 1;
  std::string root;
  int tries = 0;
  for (;;) {
    // The range is tested before drive_status, since the caller's number may lie beyond the last
    // drive.
    DriveStatus st = d >= 0 && d < kDrives ? drive_status(machine().drives(), d, &root)
                                           : DriveStatus::unmapped;
    if (st == DriveStatus::unmapped) {
      fail(kDosInvalidDrive);
      return 0xFFFF;
    }
    if (st == DriveStatus::ready) break;
    if (!critical_error(kCritNotReady, false, d, &tries)) return 0xFFFF;
  }
  struct statvfs v;
  if (attempt(fault, IoKind::read, d, kDosInvalidDrive,
              [&] { return static_cast<long>(statvfs(root.c_str(), &v)); }, tries) < 0) {
    return 0xFFFF;
  }
  // Falls back to the block size when the file system reports no fragment size.
  const uint64_t unit = v.f_frsize ? v.f_frsize : v.f_bsize;
  const uint64_t total = static_cast<uint64_t>(v.f_blocks) * unit;
  const uint64_t avail = static_cast<uint64_t>(v.f_bavail) * unit;
  const uint64_t sector = 512;
  // Doubles the cluster until the count fits 16 bits or the cluster reaches 64 sectors. For 1 GiB,
  // 32 sectors still give 65536 clusters, one too many, so 64 are used and the count is 32768.
  uint64_t spc = 1;
  while (spc < 64 && total / (spc * sector) > 0xFFFF) spc *= 2;
  uint64_t cluster = spc * sector;
  if (bytes_per_sector) *bytes_per_sector = static_cast<uint16_t>(sector);
  // Beyond that the counts stop at 65535, so a larger disk shows as 2 GiB less one 32 KiB cluster.
  if (total_clusters) *total_clusters = static_cast<uint16_t>(std::min<uint64_t>(total / cluster, 0xFFFF));
  if (free_clusters) *free_clusters = static_cast<uint16_t>(std::min<uint64_t>(avail / cluster, 0xFFFF));
  ok();
  return static_cast<uint16_t>(spc);
}

}  // namespace pc
