// A guard file that reaches up into the setup console.
#include "setup/menu.h"
