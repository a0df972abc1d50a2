// The PC layer reaching into a host and a program.
#include "pc/term/tty.h"
#include "guard/clock.h"
#include "pc/pc.h"
