// vigilox, the launcher: makes sure the user's copy (C:\VIGILOX\ on drive
// C) exists and is current, then runs its guard in this terminal; the
// guard's exit status is the launcher's. Started as vigilox-lock it locks.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/term/usage.h"
#include "programs/launcher/user_copy.h"

namespace {

constexpr char kVersion[] = "vigilox (Vigilox) 2.0\n";

constexpr char kUsage[] =
    "Usage: vigilox [lock | install]\n"
    "       vigilox --help | --version\n"
    "       vigilox-lock\n"
    "\n"
    "Starts Vigilox 2.0, the password guard, from your own copy in this terminal.\n"
    "\n"
    "  (nothing)  the setup console (the owner's name on a first start)\n"
    "  lock       lock at once, until the password is given (as vigilox-lock)\n"
    "  install    INSTALL.EXE of the distribution, to install a copy elsewhere\n"
    "\n"
    "Your copy is C:\\VIGILOX\\ on your drive C, by default\n"
    "~/.local/share/vigilox/drive_c/VIGILOX/ (drive C is the link\n"
    "~/.config/vigilox/dosdevices/c:). The first start makes it from the\n"
    "distribution; each later start replaces VIGILOX.EXE, VXPAINT.EXE,\n"
    "VIGILOX.DOC, VIGILOX.INV and README when the distribution's differ, and\n"
    "never touches your settings (VIGILOX.001), screens (VIGILOX.SCR), logs\n"
    "(VIGILOX.002 to VIGILOX.004) or printouts, so new versions keep them.\n"
    "\n"
    "The exit status is the guard's, or 1 when the copy could not be made.\n";

void fail(const std::string& text) { std::fprintf(stderr, "vigilox: %s\n", text.c_str()); }

// The launcher's own executable, its links resolved.
std::string own_executable() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so one byte of the buffer is held back for it.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  path[n] = '\0';
  return path;
}

// On success execv replaces this process, so the program keeps the terminal and its exit status
// goes straight to whoever started the launcher. It returns only on failure, hence the plain 1 at
// the end. The argument list holds pointers into `program` and `word`, which must live until the
// call.
int run(const std::string& program, const char* word) {
  std::vector<char*> args{const_cast<char*>(program.c_str())};
  if (word) args.push_back(const_cast<char*>(word));
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  fail("cannot start " + program + ": " + std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int answered = pc::answer_usage(argc, argv, kUsage, kVersion);
  if (answered >= 0) return answered;
  // The name comes from argv[0], not from own_executable(), because a link's name survives only
  // there: /usr/bin/vigilox-lock gives vigilox-lock even when it links to vigilox.
  const char* called = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
  called = called ? called + 1 : (argc > 0 && argv[0] ? argv[0] : "");
  bool lock = std::strcmp(called, "vigilox-lock") == 0;
  bool install = false;
  // Started under the locking name, the launcher looks at no command word, so no argument can turn
  // a lock into something else. A wrong word ends with 2, apart from the 1 of a failed start.
  if (!lock && argc > 1) {
    lock = std::strcmp(argv[1], "lock") == 0;
    install = std::strcmp(argv[1], "install") == 0;
    if (!lock && !install) {
      fail(std::string("unknown command ") + argv[1] + " (see vigilox --help)");
      return 2;
    }
  }

  const std::string dist = vx::launcher::find_distribution(own_executable());
  if (dist.empty()) {
    fail("no distribution found (VIGILOX.EXE in dist/ beside the launcher or in "
         "../lib/vigilox/dist)");
    return 1;
  }
  // The installer runs from the distribution itself, since it takes its own directory as the
  // source. This comes before the user's copy is looked up, so installing elsewhere neither makes
  // nor updates that copy.
  if (install) return run(dist + "/INSTALL.EXE", nullptr);

  std::string error;
  const std::string copy = vx::launcher::user_copy_dir(&error);
  if (copy.empty()) {
    fail(error);
    return 1;
  }
  // A file size limit makes a write fail instead of ending the launcher.
  struct sigaction ignore {}, old {};
  // An ignored signal stays ignored across execv, unlike a handled one. The old action is
  // therefore put back right after the update, on success and failure alike, before the guard can
  // inherit this one.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old);
  const bool updated = vx::launcher::update_copy(dist, copy, &error);
  ::sigaction(SIGXFSZ, &old, nullptr);
  if (!updated) {
    fail(error + "; your copy in " + copy + " is as it was");
    return 1;
  }
  return run(copy + "/VIGILOX.EXE", lock ? "LOCK" : nullptr);
}
