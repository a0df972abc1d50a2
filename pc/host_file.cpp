/*
 * Reads and writes whole host files through POSIX descriptors and looks up environment variables.
 * The file functions return nothing on success and a message for the user on failure.
 */
#include "pc/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

// On failure `bytes` is left empty, so a caller never sees half a file.
std::optional<std::string> read_host_file(const std::string& path, size_t limit, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path + ": " + reason(errno);
  struct stat st{};
  std::optional<std::string> problem;
  // Checking the open descriptor, not the path, ensures that the file examined is the one read.
  if (::fstat(fd, &st) != 0) problem = path + ": " + reason(errno);
  else if (S_ISDIR(st.st_mode)) problem = path + " is a directory";
  else if (!S_ISREG(st.st_mode)) problem = path + " is not a regular file";
  else if (static_cast<uint64_t>(st.st_size) > limit)
    problem = path + " is too large (" + std::to_string(st.st_size) + " bytes)";
  // The limit is tested again while reading, because a file can grow after fstat or report a size
  // smaller than its content.
  char chunk[16384];
  while (!problem) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) problem = path + ": " + reason(errno);
    else if (got == 0) break;
    else if (bytes.size() + static_cast<size_t>(got) > limit) problem = path + " is too large";
    else bytes.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  if (problem) bytes.clear();
  return problem;
}

// The bytes go to a temporary file beside the target, which rename then replaces in one step.
// Until then the old content stays untouched.
std::optional<std::string> write_host_file(const std::string& path, const std::string& bytes) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path + " is a directory";
  const std::string temporary = path + ".vx-new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temporary + ": " + reason(errno);
  int error = 0;
  for (size_t done = 0; done < bytes.size() && !error;) {
    // A write may take fewer bytes than asked; `done` advances by what was taken and the loop
    // sends the rest.
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) error = errno;
    else done += static_cast<size_t>(put);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete content.
  if (!error && ::fsync(fd) != 0) error = errno;
  // The descriptor is closed even after an error, and the first error is the one reported.
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return "cannot write " + path + ": " + reason(error);
  }
  return std::nullopt;
}

std::optional<std::string> host_variable(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty value counts as unset.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

}  // namespace pc
