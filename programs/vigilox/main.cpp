// VIGILOX.EXE in a real terminal.
#include "pc/term/terminal_host.h"
#include "programs/vigilox/startup.h"

int main(int argc, char** argv) { return pc::run_in_terminal(argc, argv, vx::guard_main); }
