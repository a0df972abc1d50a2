// A display screen's 80x24 cells as ANSI art (CP437 with a SAUCE record)
// and as XBin, both ways. Pure conversions over bytes: no file is read or
// written here, and every refusal comes back as a message naming the place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/screens_file.h"

namespace vx {

constexpr int kArtColumns = 80;
constexpr int kArtRows = 24;
constexpr size_t kSauceSize = 128;

// What the SAUCE record says about a screen (each cut to its field).
struct SauceText {
  std::string title;   // 35 bytes
  std::string author;  // 20
  std::string group;   // 20
  std::string date;    // CCYYMMDD, 8 digits
};

// True for the bytes ANSI art cannot hold as characters: 0Ah, 0Dh, 1Ah, 1Bh.
bool ansi_unwritable(uint8_t ch);

struct AnsiExport {
  std::string bytes;
  // Cells (row * 80 + column) whose character ANSI cannot hold; each is
  // written as a blank with its attribute.
  std::vector<int> unwritable_cells;
};
AnsiExport export_ansi(const ScreenRecord& record, const SauceText& sauce);

// The XBin form: header, no palette or font, the image compressed.
std::string export_xbin(const ScreenRecord& record);

struct ArtImport {
  bool ok = false;
  std::string error;   // when !ok: what is wrong and where
  ScreenRecord record{};  // when ok: no live fields, the cells read
  std::string title;   // the SAUCE title (trailing blanks removed), if any
};
ArtImport import_ansi(const uint8_t* data, size_t size);
ArtImport import_xbin(const uint8_t* data, size_t size);
inline ArtImport import_ansi(const std::string& bytes) {
  return import_ansi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
inline ArtImport import_xbin(const std::string& bytes) {
  return import_xbin(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace vx
