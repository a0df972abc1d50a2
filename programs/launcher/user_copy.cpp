/*
 * Finds the distribution, names the user's directory on drive C and brings it up to date.
 * update_copy first checks that the sources exist, then writes absent or changed files under
 * temporary names in the target directory, and renames them into place once all are written and
 * flushed. A failure before the renames thus leaves the old files alone. The flags in kCopyFiles
 * decide each file's mode and whether a present one may be replaced.
 */
#include "programs/launcher/user_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "pc/drive_map.h"

namespace vx::launcher {

// The two data files are written only when absent; a present one is kept whatever the distribution
// holds.
const CopyFile kCopyFiles[7] = {
    {"VIGILOX.EXE", false, true}, {"VXPAINT.EXE", false, true}, {"VIGILOX.SCR", true, false},
    {"VIGILOX.001", true, false}, {"VIGILOX.DOC", false, false}, {"VIGILOX.INV", false, false},
    {"README", false, false},
};

namespace {

// The name is fixed, with no process number in it, so that the next start can find and remove what
// a cut-off one left.
constexpr const char* kTemporaryPrefix = ".vigilox-new.";
constexpr size_t kChunk = 1 << 16;

std::string reason(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// The whole file, or nothing and errno when it cannot be read.
std::optional<std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[kChunk];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // close may change errno, which the caller turns into its message.
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write of 0 bytes sets no errno; without a value here write_temporary could return 0,
      // which means success.
      if (put == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// Writes `bytes` as `path`, flushed, with the mode and the source's
// modification time: 0, or the errno of the failure (the file is then
// removed).
int write_temporary(const std::string& path, const std::string& bytes, mode_t mode,
                    const struct timespec& modified) {
  // O_EXCL refuses an existing name, so nothing is written through a link or into another file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  int error = 0;
  if (!write_all(fd, bytes)) error = errno;
  // The umask cuts the mode given to open: 0755 under umask 077 would become 0700. fchmod sets it
  // in full.
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
  // The access time is left alone, and a time that cannot be set does not fail the copy.
  if (error == 0) ::futimens(fd, times);
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

struct Staged {
  std::string temporary, final_path;
};

void remove_all(const std::vector<Staged>& staged) {
  for (const Staged& s : staged) ::unlink(s.temporary.c_str());
}

bool holds_guard(const std::string& dir) {
  struct stat st {};
  return ::stat((dir + "/VIGILOX.EXE").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string find_distribution(const std::string& executable) {
  const size_t slash = executable.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : executable.substr(0, slash);
  // For /usr/bin/vigilox this tries /usr/bin/dist, then /usr/lib/vigilox/dist; the first that
  // holds the guard wins.
  for (const std::string& candidate : {dir + "/dist", dir + "/../lib/vigilox/dist"}) {
    if (holds_guard(candidate)) return candidate;
  }
  return {};
}

bool update_copy(const std::string& dist_dir, const std::string& copy_dir, std::string* error) {
  // Every delivered file must be there before anything is made.
  for (const CopyFile& file : kCopyFiles) {
    const std::string source = dist_dir + "/" + file.name;
    struct stat source_stat {};
    if (::stat(source.c_str(), &source_stat) != 0 || !S_ISREG(source_stat.st_mode)) {
      *error = "the distribution lacks " + source;
      return false;
    }
  }
  if (::mkdir(copy_dir.c_str(), 0755) != 0 && errno != EEXIST) {
    *error = reason("cannot make", copy_dir, errno);
    return false;
  }
  struct stat dir_stat {};
  if (::stat(copy_dir.c_str(), &dir_stat) != 0 || !S_ISDIR(dir_stat.st_mode)) {
    *error = copy_dir + " is not a directory";
    return false;
  }
  // Temporary files of an earlier start that was cut off go first.
  for (const CopyFile& file : kCopyFiles) {
    ::unlink((copy_dir + "/" + kTemporaryPrefix + file.name).c_str());
  }
  std::vector<Staged> staged;
  for (const CopyFile& file : kCopyFiles) {
    const std::string source = dist_dir + "/" + file.name;
    const std::string target = copy_dir + "/" + file.name;
    struct stat source_stat {};
    // Looked at again because the modification time is needed below and the file may have gone
    // since the first pass.
    if (::stat(source.c_str(), &source_stat) != 0 || !S_ISREG(source_stat.st_mode)) {
      remove_all(staged);
      *error = "the distribution lacks " + source;
      return false;
    }
    struct stat target_stat {};
    // lstat does not follow links, so even a dangling link counts as present and a data file's
    // link is kept.
    const bool present = ::lstat(target.c_str(), &target_stat) == 0;
    if (present && file.data) continue;
    std::optional<std::string> bytes = read_file(source);
    if (!bytes) {
      const int saved = errno;
      remove_all(staged);
      *error = reason("cannot read", source, saved);
      return false;
    }
    if (present) {
      // Contents are compared, not times. An old file that cannot be read counts as different and
      // is replaced.
      const std::optional<std::string> old = read_file(target);
      if (old && *old == *bytes) continue;
    }
    const mode_t mode = file.executable ? 0755 : file.data ? 0600 : 0644;
    const std::string temporary = copy_dir + "/" + kTemporaryPrefix + file.name;
    const int failed = write_temporary(temporary, *bytes, mode, source_stat.st_mtim);
    if (failed != 0) {
      remove_all(staged);
      *error = reason("cannot write", temporary, failed);
      return false;
    }
    staged.push_back({temporary, target});
  }
  for (size_t i = 0; i < staged.size(); ++i) {
    if (::rename(staged[i].temporary.c_str(), staged[i].final_path.c_str()) != 0) {
      const int saved = errno;
      // Entries before i have been renamed and have no temporary file left, so the removal starts
      // at i.
      remove_all(std::vector<Staged>(staged.begin() + static_cast<long>(i), staged.end()));
      *error = reason("cannot replace", staged[i].final_path, saved);
      return false;
    }
  }
  if (!staged.empty()) {
    // Flushing the directory makes the renames themselves last through a crash. The files are
    // already in place, so a failure here is not reported.
    const int fd = ::open(copy_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return true;
}

std::string user_copy_dir(std::string* error) {
  std::unique_ptr<pc::DriveMap> map = pc::DriveMap::open(pc::DriveMap::default_dosdevices_dir(), true, error);
  if (!map) return {};
  // Drives count from 0 for A, so 2 is C.
  const std::optional<std::string> root = map->drive_root(2);
  if (!root) {
    *error = "drive C (" + map->dosdevices_dir() + "/c:) is not a directory";
    return {};
  }
  // An existing entry is used under the name it has; otherwise update_copy makes the directory
  // later.
  const std::string existing = map->find_entry(*root, "VIGILOX");
  return *root + "/" + (existing.empty() ? std::string("VIGILOX") : existing);
}

}  // namespace vx::launcher
