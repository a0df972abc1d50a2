// The terminal host: runs one program on the machine in a real terminal.
//
// It reads the host settings (pc.ini), opens the drive map, turns the host
// executable's path into the program's DOS path, takes the terminal (raw
// mode, alternate screen, mouse reporting, bracketed paste), runs the
// program and puts the terminal back on every way out.
#pragma once

#include "pc/machine.h"

namespace pc {

// The process's main for a program: returns the process exit status.
int run_in_terminal(int argc, char** argv, ProgramMain program);

}  // namespace pc
