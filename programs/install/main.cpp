// INSTALL.EXE in a real terminal. `--help` and `--version` as the first
// argument print a short text and end before the terminal or any file is
// touched.
#include "pc/term/terminal_host.h"
#include "pc/term/usage.h"
#include "programs/install/startup.h"

namespace {

constexpr char kVersion[] = "INSTALL.EXE (Vigilox) 2.0\n";

constexpr char kUsage[] =
    "Usage: INSTALL.EXE\n"
    "       INSTALL.EXE --help | --version\n"
    "\n"
    "Installs Vigilox from the directory this program lies in (the\n"
    "distribution: VIGILOX.EXE, VXPAINT.EXE, VIGILOX.SCR, VIGILOX.001,\n"
    "VIGILOX.DOC, VIGILOX.INV, README) to a target directory you choose,\n"
    "C:\\VIGILOX\\ by default. It checks the free space, removes an older\n"
    "version's files (searching a drive for them on request), writes the\n"
    "built-in settings and offers to add VIGILOX.EXE LOCK to C:\\AUTOEXEC.BAT\n"
    "(the old file kept as AUTOEXEC.BAC). The DOS drives are symbolic links in\n"
    "~/.config/vigilox/dosdevices/ (c: and z: are made on first use).\n"
    "See VIGILOX.DOC and docs/installer.md for the boot step (vxboot).\n";

}  // namespace

int main(int argc, char** argv) {
  const int answered = pc::answer_usage(argc, argv, kUsage, kVersion);
  if (answered >= 0) return answered;
  return pc::run_in_terminal(argc, argv, vx::install::installer_main);
}
