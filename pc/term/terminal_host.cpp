// PLACEHOLDER: the terminal host, to be replaced.
#include "pc/term/terminal_host.h"

#include <cstdio>

namespace pc {

int run_in_terminal(int, char**, ProgramMain) {
  std::fprintf(stderr, "terminal host not built yet\n");
  return 1;
}

}  // namespace pc
