// Running a child program from the terminal host and waiting for it.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Starts `host_path` with argv[0] = host_path and then args[1..], waits for
// it to end (stop signals are passed on to it meanwhile) and returns 0, or
// the DOS error when it could not be started: 2 no such file, 3 no such
// path, 5 access denied, 8 not enough memory, 11 bad format, 31 otherwise.
int run_child(const std::string& host_path, const std::vector<std::string>& args);

// The DOS error for an errno of a failed start.
int dos_error_for_exec_errno(int error);

}  // namespace pc
