// vxboot in the terminal it is started from.
#include "pc/term/batch_host.h"
#include "programs/vxboot/boot.h"

int main(int argc, char** argv) { return pc::run_batch(argc, argv, vx::boot::boot_main); }
