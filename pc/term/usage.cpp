/*
 * Looks at the first argument alone and flushes at once, so that a failed write still shows in the
 * exit code.
 */
#include "pc/term/usage.h"

#include <cstdio>
#include <cstring>

namespace pc {

int answer_usage(int argc, char** argv, const char* usage, const char* version) {
  if (argc < 2 || argv[1] == nullptr) return -1;
  const bool help = std::strcmp(argv[1], "--help") == 0;
  if (!help && std::strcmp(argv[1], "--version") != 0) return -1;
  std::fputs(help ? usage : version, stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace pc
