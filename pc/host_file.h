// Whole host files by their host paths, for the layers above the PC that
// read a host resource (the console font of the pictures) or write a
// finished file: the only way they reach the host's files directly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pc {

// Reads the whole regular file at `path` into `bytes`. Empty when done,
// else a message naming the path and the reason (missing, a directory,
// larger than `limit` bytes, a read error).
std::optional<std::string> read_host_file(const std::string& path, size_t limit, std::string& bytes);

// Writes `bytes` as the file at `path` through a temporary file beside it
// (flushed, then renamed into place), so a failure leaves what was there.
// Empty when done, else a message naming the path and the reason.
std::optional<std::string> write_host_file(const std::string& path, const std::string& bytes);

// The value of a host environment variable; none when unset or empty.
std::optional<std::string> host_variable(const char* name);

}  // namespace pc
