// Placeholders of the setup console's handlers, replaced module by module.
#include "setup/printing.h"
#include "setup/viewers.h"

namespace vx {
void view_messages() {}
void view_violations() {}
void delete_all_messages() {}
void delete_all_violations() {}
void print_messages() {}
void print_violations() {}
}  // namespace vx
