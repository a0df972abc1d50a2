// A records file that uses its own layer and the PC: it compiles with the
// records library's include roots.
#include "pc/pc.h"
#include "records/record_file.h"
