// The batch host: runs a program that has no screen and reads no keys, and
// only starts child programs, one after the other, in the terminal it was
// started from (the boot step). Children get the terminal to themselves.
#pragma once

#include <string>

#include "pc/machine.h"

namespace pc {

// The process's main for such a program: opens the drive map, runs the
// program with argv as given (argv[0] = its DOS path when it lies on a
// drive, else its host name), and returns its exit code. When standard
// input is not a terminal it runs nothing and returns 0.
int run_batch(int argc, char** argv, ProgramMain program);

// The same for a host command that only works on files (no screen, no
// keys, no children): it runs whether or not standard input is a terminal.
int run_tool(int argc, char** argv, ProgramMain program);

// A line for the user on standard error, prefixed with the program's name.
void batch_note(const std::string& text);

}  // namespace pc
