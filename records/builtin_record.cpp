// What the programs derive from the built-in record (the record itself is
// generated at build time from content/settings.txt).
#include <cstring>

#include "records/settings_record.h"

namespace vx {

const char* builtin_id_text() { return builtin_settings().id_text; }

// The id text and no records, so a log the guard creates starts with the
// same 48 bytes as the others.
LogHeader empty_log_header() {
  LogHeader h{};
  std::memcpy(h.id_text, builtin_id_text(), kIdTextSize);
  return h;
}

}  // namespace vx
