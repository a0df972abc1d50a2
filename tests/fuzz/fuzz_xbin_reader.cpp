// Fuzzes the XBin reader: every byte string is an .xb file. The reader must
// end with a screen or a message; a screen it reads must come back
// unchanged through the XBin writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "records/screen_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::ArtImport first = vx::import_xbin(data, size);
  if (!first.ok) {
    if (first.error.empty()) std::abort();
    return 0;
  }
  vx::ArtImport again = vx::import_xbin(vx::export_xbin(first.record));
  if (!again.ok || std::memcmp(again.record.cells, first.record.cells, sizeof first.record.cells) != 0)
    std::abort();
  return 0;
}
