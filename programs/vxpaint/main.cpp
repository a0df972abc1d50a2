// VXPAINT.EXE in a real terminal.
#include <cstdio>
#include <cstring>

#include "pc/term/terminal_host.h"
#include "programs/vxpaint/startup.h"

int main(int argc, char** argv) {
  // Answered before the terminal or any file is touched.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "Usage: VXPAINT.EXE TOKEN\n"
        "The Vigilox screen editor: paints the display screens of VIGILOX.SCR.\n"
        "It is started by the guard's Screen Editor entry, which gives it its\n"
        "access token; started without it, it refuses to run.\n"
        "  --help     show this text\n"
        "  --version  show the version\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("Vigilox Screen Editor 1.0\n");
    return 0;
  }
  return pc::run_in_terminal(argc, argv, vx::paint::paint_main);
}
