// VXPAINT.EXE in a real terminal. `--help` and `--version` as the first
// argument print a short text and end before the terminal or any file is
// touched.
#include "pc/term/terminal_host.h"
#include "pc/term/usage.h"
#include "programs/vxpaint/startup.h"

namespace {

constexpr char kVersion[] = "Vigilox Screen Editor 1.0\n";

constexpr char kUsage[] =
    "Usage: VXPAINT.EXE TOKEN\n"
    "The Vigilox screen editor: paints the display screens of VIGILOX.SCR.\n"
    "It is started by the guard's Screen Editor entry, which gives it its\n"
    "access token; started without it, it refuses to run.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
  const int answered = pc::answer_usage(argc, argv, kUsage, kVersion);
  if (answered >= 0) return answered;
  return pc::run_in_terminal(argc, argv, vx::paint::paint_main);
}
