// Fuzzes the ANSI art reader: every byte string is an .ans file. The reader
// must end with a screen or a message; a screen it reads must come back
// unchanged through the ANSI writer, apart from the characters ANSI cannot
// hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "records/screen_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::ArtImport first = vx::import_ansi(data, size);
  if (!first.ok) {
    if (first.error.empty()) std::abort();
    return 0;
  }
  vx::ArtImport again = vx::import_ansi(vx::export_ansi(first.record, {first.title, "", "", ""}).bytes);
  if (!again.ok) std::abort();
  for (int i = 0; i < vx::kPictureCells; ++i) {
    uint16_t want = first.record.cells[i];
    if (vx::ansi_unwritable(static_cast<uint8_t>(want))) want = static_cast<uint16_t>((want & 0xFF00) | ' ');
    if (again.record.cells[i] != want) std::abort();
  }
  return 0;
}
