// Reading a source and writing a generated file for the build-time tools.
#pragma once

#include <string>

namespace vxcontent {

// The whole file; false when it cannot be read.
bool read_file(const std::string& path, std::string& text);
// Writes under a temporary name and renames it into place, so a failed run
// never leaves a half file that looks up to date.
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace vxcontent
