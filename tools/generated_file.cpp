/*
 * Moves whole files between disk and strings byte for byte, and gives the tools one way to stop:
 * fail throws a Failure, which run_tool turns into exit code 1.
 */
#include "tools/generated_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vxcontent {

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file still gives empty text and true.
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool write_file(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes the buffered bytes out so that a write error shows in the check below, before the
    // rename.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void fail(const std::string& where, const std::string& what) { throw Failure{where + ": " + what}; }

int run_tool(const char* name, int (*body)(int, char**), int argc, char** argv) {
  // Exceptions of other types pass through.
  try {
    return body(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s: %s\n", name, f.text.c_str());
    return 1;
  }
}

}  // namespace vxcontent
