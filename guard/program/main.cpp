// VIGILOX.EXE in a real terminal.
#include "guard/startup.h"
#include "pc/term/terminal_host.h"

int main(int argc, char** argv) { return pc::run_in_terminal(argc, argv, vx::guard_main); }
