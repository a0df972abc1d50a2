// A records file that reaches up into the toolkit: compiled with the
// records library's include roots, its include names a file that is not
// there.
#include "toolkit/boxes.h"
