// INSTALL.EXE in a real terminal.
#include "pc/term/terminal_host.h"
#include "programs/install/startup.h"

int main(int argc, char** argv) { return pc::run_in_terminal(argc, argv, vx::install::installer_main); }
