// Text screens as PNG pictures, as a VGA shows them in 80x25 text mode:
// 9x16-pixel cells drawn with an 8x16 CP437 console font (PSF1, read at
// run time), the 16-colour VGA palette. The input is text memory as the PC
// holds it: character and attribute bytes, row by row, 80 cells a row; 24
// rows (a display screen: 720x384 pixels) or 25 (a whole screen: 720x400).
//
// A cell: the glyph's 8 columns in the foreground (attribute bits 0-3) on
// the background (bits 4-6); the 9th column repeats the 8th for the line
// characters C0h-DFh and is background for every other. Bit 7 (blink) is
// shown as the blink's visible phase: the character in its foreground.
//
// The conversions work on bytes in memory; the font and a finished picture
// reach the host's files through pc/ (load_console_font,
// write_cells_png_file). Every refusal comes back as a message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/screens_file.h"

namespace vx {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kPictureWidth = 80 * kCellWidth;  // 720
constexpr size_t kVideoDumpSize = 80 * 25 * 2;   // 4000: a whole text screen
constexpr size_t kScreenDumpSize = 80 * 24 * 2;  // 3840: a display screen's rows

// The font pictures are drawn with unless told otherwise: the 8x16 CP437
// font of Debian's console-data package.
inline constexpr const char* kConsoleFontPath = "/usr/share/consolefonts/default8x16.psf.gz";
// The environment variable that names another font file.
inline constexpr const char* kConsoleFontVariable = "VX_FONT";

// 256 glyphs of 16 rows, one byte a row, bit 7 the leftmost pixel; glyph n
// is the character n of code page 437.
struct ConsoleFont {
  std::array<uint8_t, 256 * kCellHeight> glyphs{};
  uint8_t row(uint8_t character, int y) const { return glyphs[character * kCellHeight + y]; }
};

// The VGA palette entry of colour 0-15 as 0xRRGGBB (6: brown, AA5500).
uint32_t vga_colour(int colour);

// The font in a PSF1 file's bytes, plain or gzip-compressed (as console-data
// ships it): magic 36h 04h, a mode byte, 16 bytes a glyph. Empty when done.
std::optional<std::string> parse_console_font(std::span<const uint8_t> file_bytes, ConsoleFont& font);
// The font file to use: `option` when given, else $VX_FONT when set, else
// kConsoleFontPath.
std::string console_font_path(std::string_view option = {});
// Reads and parses the font file at a host path. Empty when done, else a
// message naming the file and how to name another one.
std::optional<std::string> load_console_font(const std::string& path, ConsoleFont& font);

// An RGB picture: 3 bytes a pixel, row by row from the top.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t pixel(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return uint32_t{rgb[at]} << 16 | uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
  }
};

// The pixels of `rows` rows of cells (char, attr pairs; cells.size() must be
// rows * 160, rows 24 or 25). Empty when done.
std::optional<std::string> render_cells(std::span<const uint8_t> cells, int rows, const ConsoleFont& font,
                                        RgbPicture& picture);
// The same as a PNG file's bytes in `png` (16-colour palette, 8 bits).
std::optional<std::string> write_cells_png(std::span<const uint8_t> cells, int rows, const ConsoleFont& font,
                                           std::string& png);
// The same written as the host file `path` (replaced as a whole).
std::optional<std::string> write_cells_png_file(std::span<const uint8_t> cells, int rows, const ConsoleFont& font,
                                                const std::string& path);

// A display screen's 1920 cells as char, attr bytes (3840).
std::vector<uint8_t> screen_cells(const ScreenRecord& record);

// Any PNG's pixels as RGB (for checking a picture). Empty when done.
std::optional<std::string> decode_png(std::span<const uint8_t> png, RgbPicture& picture);
inline std::optional<std::string> decode_png(const std::string& png, RgbPicture& picture) {
  return decode_png({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, picture);
}

}  // namespace vx
