// DOS exec: a child program through the host.
#include <sys/stat.h>

#include "pc/dos_internal.h"
#include "pc/machine.h"

namespace pc {

// ------------------------------------------------------------ exec

int dos_exec(const char* program, const char* const* args) {
  auto fault = begin_call(DosOp::exec);
  if (fault && fault->host_errno != 0) {
    int tries = 3;
    host_error(fault->host_errno, IoKind::read, dos_state().current_drive, &tries);
    return dos_state().last_error;
  }
  Resolved r;
  int tries = 0;
  if (!program) return fail(kDosFileNotFound), kDosFileNotFound;
  if (!resolve_path(program, DosOp::exec, &r, &tries)) return dos_state().last_error;
  struct stat st;
  if (!r.exists || r.is_root() || stat(r.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    fail(kDosFileNotFound);
    return kDosFileNotFound;
  }
  ExecRequest request;
  request.dos_path = r.dos_path();
  request.host_path = r.host_path;
  request.args.push_back(request.dos_path);
  if (args && args[0]) {
    for (int i = 1; args[i] && i < 128; ++i) request.args.emplace_back(args[i]);
  }
  // What the program drew last (a "loading" line) is on the terminal
  // while the child starts.
  machine().host().present(machine().view());
  int rc = machine().host().exec(request);
  dos_state().last_error = static_cast<uint16_t>(rc);
  return rc;
}

}  // namespace pc
