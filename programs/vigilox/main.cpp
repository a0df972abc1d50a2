// VIGILOX.EXE in a real terminal. `--help` and `--version` as the first
// argument print a short text and end before the terminal, the drives or
// any file is touched; every other argument goes to the guard.
#include "pc/term/terminal_host.h"
#include "pc/term/usage.h"
#include "programs/vigilox/startup.h"

namespace {

constexpr char kVersion[] = "VIGILOX.EXE (Vigilox) 2.0\n";

constexpr char kUsage[] =
    "Usage: VIGILOX.EXE [LOCK | AUTO]\n"
    "       VIGILOX.EXE --help | --version\n"
    "\n"
    "Vigilox 2.0, a password guard and screen saver, in this terminal.\n"
    "\n"
    "  (nothing)  the setup console: the owner's name on a first start, then\n"
    "             the password, then the main menu (Run Vigilox locks)\n"
    "  LOCK       lock at once: the display screen until a password is given\n"
    "  AUTO       end at once, unless the last run ended abnormally: then lock\n"
    "  Only the first 4 letters count, in either case; other words are ignored.\n"
    "\n"
    "Locked, Esc asks for the password and Space leaves a message.\n"
    "\n"
    "The data files lie beside the program: VIGILOX.001 (settings), VIGILOX.002\n"
    "(the running copy while locked), VIGILOX.003 (violations), VIGILOX.004\n"
    "(messages), VIGILOX.SCR (display screens). The DOS drives are symbolic\n"
    "links in ~/.config/vigilox/dosdevices/ (c: and z: are made on first use);\n"
    "the program must lie on one of them.\n"
    "\n"
    "The built-in passwords are VIGILOX (user) and MASTER (master): the first\n"
    "start asks for VIGILOX, and one wrong answer there ends the program.\n"
    "Change them in the setup console with Change Passwords.\n"
    "\n"
    "Printouts go to LPT1.PRN beside the program (lpt1 in\n"
    "~/.config/vigilox/pc.ini); read them with: iconv -f CP437 LPT1.PRN\n";

}  // namespace

int main(int argc, char** argv) {
  const int answered = pc::answer_usage(argc, argv, kUsage, kVersion);
  if (answered >= 0) return answered;
  return pc::run_in_terminal(argc, argv, vx::guard_main);
}
