// Fuzzes the console font reader: every byte string is a font file, plain
// or gzip-packed. The reader must end with a font or a message; a font it
// reads must draw a picture of every character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "records/screen_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::ConsoleFont font;
  auto problem = vx::parse_console_font(std::span<const uint8_t>(data, size), font);
  if (problem) {
    if (problem->empty()) std::abort();
    return 0;
  }
  std::vector<uint8_t> cells(vx::kScreenDumpSize);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = static_cast<uint8_t>(i / 2);
    cells[i + 1] = static_cast<uint8_t>(i / 2 * 7);
  }
  vx::RgbPicture picture;
  if (vx::render_cells(cells, 24, font, picture) || picture.height != 384) std::abort();
  return 0;
}
