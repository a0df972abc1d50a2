// `--help` and `--version` as a program's first argument: answered on
// standard output before the terminal, the drives or any file is touched.
#pragma once

namespace pc {

// When argv[1] is --help or --version: prints `usage` or `version` and
// returns the exit code (0, or 1 when standard output could not be
// written). Otherwise -1: the program runs as usual.
int answer_usage(int argc, char** argv, const char* usage, const char* version);

}  // namespace pc
