// The boot step: the program lines of C:\AUTOEXEC.BAT, run in order.
#pragma once

#include <string>
#include <vector>

namespace vx::boot {

constexpr const char* kBatchFile = "C:\\AUTOEXEC.BAT";

// A line that starts a program file on a DOS drive: "X:\PATH\NAME.EXE
// args" (or .COM), blanks around it ignored, arguments split at blanks.
struct ProgramLine {
  std::string program;
  std::vector<std::string> args;
};

// Whether `line` is a program line; fills `out` when it is. Anything else
// (ECHO, PATH, SET, REM, labels, empty lines, other commands, a program
// named without its drive, redirections and pipes, which only a shell
// could do) is not.
bool parse_program_line(const std::string& line, ProgramLine* out);

// The lines of a batch file's text (ended by CR, LF or both).
std::vector<std::string> batch_lines(const std::string& text);

// The program's main: argv[1] "-v" tells what is skipped. Returns 0, or 1
// when a program could not be started.
int boot_main(int argc, char** argv);

}  // namespace vx::boot
