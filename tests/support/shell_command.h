// Shell commands run by the end-to-end tests: what a command wrote and how
// it ended.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace vxtest {

struct Ran {
  std::string out;  // what the command wrote to the pipe
  int status = -1;  // its exit status, -1 when it did not exit
};

// The command as given (its redirections are the caller's).
inline Ran run_shell(const std::string& command) {
  Ran r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The command without a terminal: standard input /dev/null, standard error
// with standard output.
inline Ran run(const std::string& command) { return run_shell(command + " </dev/null 2>&1"); }

}  // namespace vxtest
