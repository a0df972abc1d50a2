// Reading a source and writing a generated file for the build-time tools.
#pragma once

#include <string>

namespace vxcontent {

// The whole file; false when it cannot be read.
bool read_file(const std::string& path, std::string& text);
// Writes under a temporary name and renames it into place, so a failed run
// never leaves a half file that looks up to date.
bool write_file(const std::string& path, const std::string& bytes);

// What stops a tool: where (a file, a line) and what went wrong.
struct Failure {
  std::string text;
};
[[noreturn]] void fail(const std::string& where, const std::string& what);

// A tool's main: runs `body`, and turns a Failure into a line
// "name: where: what" on standard error and exit code 1.
int run_tool(const char* name, int (*body)(int, char**), int argc, char** argv);

}  // namespace vxcontent
