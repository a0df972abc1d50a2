// vxboot in the terminal it is started from. `--help` and `--version` as
// the first argument print a short text and end before AUTOEXEC.BAT, the
// drives or the terminal is touched.
#include "pc/term/batch_host.h"
#include "pc/term/usage.h"
#include "programs/vxboot/boot.h"

namespace {

constexpr char kVersion[] = "vxboot (Vigilox) 2.0\n";

constexpr char kUsage[] =
    "Usage: vxboot [-v]\n"
    "       vxboot --help | --version\n"
    "\n"
    "The boot step: runs the program lines of drive C's AUTOEXEC.BAT in this\n"
    "terminal, one after the other, and skips every other line (no shell).\n"
    "A program line names a program file with its drive and path, such as\n"
    "C:\\VIGILOX\\VIGILOX.EXE LOCK; pipes and redirections are skipped.\n"
    "\n"
    "  -v  tell on standard error which lines are skipped\n"
    "\n"
    "Drive C is ~/.config/vigilox/dosdevices/c: (by default\n"
    "~/.local/share/vigilox/drive_c). Without a terminal nothing is run.\n"
    "The exit status is 1 when a program could not be started, otherwise 0.\n";

}  // namespace

int main(int argc, char** argv) {
  const int answered = pc::answer_usage(argc, argv, kUsage, kVersion);
  if (answered >= 0) return answered;
  return pc::run_batch(argc, argv, vx::boot::boot_main);
}
