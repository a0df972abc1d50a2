/*
 * Draws character and attribute cells through a console font into one palette index per pixel,
 * then expands the indices to RGB or hands them to libpng with a 16-entry colour map. A caller
 * first fills a ConsoleFont from a PSF1 file, gzip-compressed or plain, and passes it to the
 * drawing calls. Decoding goes the other way, from PNG bytes to RGB. No state is kept between
 * calls: results go into the caller's objects, and the functions that can fail return an empty
 * optional on success and a message otherwise.
 */
#include "records/screen_png.h"

#include <png.h>
#include <zlib.h>

#include <cstring>

#include "pc/host_file.h"

namespace vx {

namespace {

constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr size_t kLargestFontFile = 1u << 20;     // as stored, and unpacked
// Bounds the buffer decode_png allocates: 16,777,216 pixels at 3 bytes each are 48 MiB.
constexpr uint64_t kLargestDecodedPixels = 1u << 24;
constexpr size_t kRowBytes = 80 * 2;

bool gzip_compressed(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// The unpacked bytes of a gzip stream, at most kLargestFontFile of them.
std::optional<std::string> gunzip(std::span<const uint8_t> packed, std::vector<uint8_t>& out) {
  z_stream z{};
  // 15 is the largest window; adding 16 makes zlib expect a gzip header and trailer instead of its
  // own format.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::string("cannot start unpacking");
  out.assign(kLargestFontFile + 1, 0);
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call has to do all the work, since the whole input and the whole output buffer are
  // supplied. A result other than Z_STREAM_END therefore means failure, not a request for more
  // data.
  const int result = inflate(&z, Z_FINISH);
  const size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  if (result == Z_STREAM_END) {
    out.resize(produced);
    return std::nullopt;
  }
  out.clear();
  // Only a failed unpack gets here: if it filled all 1,048,577 bytes it is reported as too large,
  // otherwise as damaged.
  if (produced > kLargestFontFile) return std::string("unpacks to more than a font holds");
  return std::string("its gzip data is damaged or cut off");
}

// render_indices indexes the cells without checks of its own, so both drawing functions call this
// first. 24 rows must be exactly 3840 bytes and 25 rows exactly 4000.
std::optional<std::string> check_cells(std::span<const uint8_t> cells, int rows) {
  if (rows != 24 && rows != 25) return "a picture has 24 or 25 rows, not " + std::to_string(rows);
  if (cells.size() != static_cast<size_t>(rows) * kRowBytes)
    return std::to_string(rows) + " rows of cells are " + std::to_string(rows * kRowBytes) + " bytes, not " +
           std::to_string(cells.size());
  return std::nullopt;
}

// Palette index of every pixel, row by row.
std::vector<uint8_t> render_indices(std::span<const uint8_t> cells, int rows, const ConsoleFont& font) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kPictureWidth) * rows * kCellHeight);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < 80; ++column) {
      // Two bytes a cell: row 1, column 2 starts at (80 + 2) * 2 = 164.
      const size_t at = (static_cast<size_t>(row) * 80 + column) * 2;
      const uint8_t character = cells[at], attribute = cells[at + 1];
      // Attribute 1Fh gives foreground 15 on background 1; 9Fh gives the same, because the mask
      // drops bit 7.
      const uint8_t fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
      const bool line_character = character >= 0xC0 && character <= 0xDF;
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = font.row(character, y);
        // Start of this glyph line in the picture: row 1, column 2, y 3 is (16 + 3) * 720 + 18 =
        // 13698.
        uint8_t* out = &pixels[(static_cast<size_t>(row) * kCellHeight + y) * kPictureWidth + column * kCellWidth];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
        // The font has no ninth column. Without repeating the eighth, horizontal box lines would
        // break by one pixel between neighbouring cells.
        out[8] = line_character && (bits & 0x01) ? fg : bg;
      }
    }
  }
  return pixels;
}

}  // namespace

// The mask keeps the index inside the table for any int: 16 gives entry 0, and -1 gives entry 15.
uint32_t vga_colour(int colour) { return kPalette[colour & 0x0F]; }

std::optional<std::string> parse_console_font(std::span<const uint8_t> file_bytes, ConsoleFont& font) {
  std::vector<uint8_t> unpacked;
  std::span<const uint8_t> bytes = file_bytes;
  if (gzip_compressed(file_bytes)) {
    if (auto problem = gunzip(file_bytes, unpacked)) return problem;
    // The span only views the unpacked bytes, so their vector is declared outside this block and
    // lives until the glyphs are copied.
    bytes = unpacked;
  }
  // Tested before the PSF1 magic so that a PSF2 file gets its own message rather than the general
  // one.
  if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A && bytes[3] == 0x86)
    return std::string("it is a PSF2 font; pictures need a PSF1 font of 8x16 glyphs");
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04)
    return std::string("it is not a PSF1 console font (no 36h 04h at its start)");
  const int height = bytes[3];
  if (height != kCellHeight)
    return "its glyphs are 8x" + std::to_string(height) + "; pictures need 8x16 glyphs";
  // Mode bit 0 selects 512 glyphs, so the file needs at least 4 + 8192 = 8196 bytes, against 4100
  // for 256. Data after the glyphs is accepted and ignored.
  const size_t glyphs = (bytes[2] & 0x01) ? 512 : 256;
  if (bytes.size() < 4 + glyphs * kCellHeight)
    return "it is cut off: " + std::to_string(glyphs) + " glyphs need " + std::to_string(4 + glyphs * kCellHeight) +
           " bytes, it has " + std::to_string(bytes.size());
  // Copies 4096 bytes, the first 256 glyphs, even from a 512-glyph font. Every refusal returns
  // earlier, so a failed parse leaves the caller's font unchanged.
  std::memcpy(font.glyphs.data(), bytes.data() + 4, font.glyphs.size());
  return std::nullopt;
}

std::string console_font_path(std::string_view option) {
  if (!option.empty()) return std::string(option);
  if (auto named = pc::host_variable(kConsoleFontVariable)) return *named;
  return kConsoleFontPath;
}

std::optional<std::string> load_console_font(const std::string& path, ConsoleFont& font) {
  const std::string help =
      " (the console-data package installs the font pictures are drawn with; --font FILE or " +
      std::string(kConsoleFontVariable) + "=FILE names another 8x16 PSF1 font)";
  std::string bytes;
  if (auto problem = pc::read_host_file(path, kLargestFontFile, bytes))
    return "cannot read the console font " + *problem + help;
  if (auto problem = parse_console_font({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, font))
    return "the console font " + path + " cannot be used: " + *problem + help;
  return std::nullopt;
}

std::optional<std::string> render_cells(std::span<const uint8_t> cells, int rows, const ConsoleFont& font,
                                        RgbPicture& picture) {
  // A refusal here leaves the caller's picture as it was.
  if (auto problem = check_cells(cells, rows)) return problem;
  const std::vector<uint8_t> indices = render_indices(cells, rows, font);
  picture.width = kPictureWidth;
  picture.height = rows * kCellHeight;
  picture.rgb.resize(indices.size() * 3);
  for (size_t i = 0; i < indices.size(); ++i) {
    // Indices are 0-15 by the masks in render_indices, so the lookup needs no check. Entry 6,
    // AA5500h, becomes the bytes AAh, 55h, 00h.
    const uint32_t colour = kPalette[indices[i]];
    picture.rgb[i * 3] = static_cast<uint8_t>(colour >> 16);
    picture.rgb[i * 3 + 1] = static_cast<uint8_t>(colour >> 8);
    picture.rgb[i * 3 + 2] = static_cast<uint8_t>(colour);
  }
  return std::nullopt;
}

std::optional<std::string> write_cells_png(std::span<const uint8_t> cells, int rows, const ConsoleFont& font,
                                           std::string& png) {
  // Cleared before the checks, so a refusal cannot leave an earlier picture's bytes behind.
  png.clear();
  if (auto problem = check_cells(cells, rows)) return problem;
  const std::vector<uint8_t> indices = render_indices(cells, rows, font);
  // libpng takes the colour map as R, G, B byte triples, so entry i starts at i * 3.
  uint8_t colormap[16 * 3];
  for (int i = 0; i < 16; ++i) {
    colormap[i * 3] = static_cast<uint8_t>(kPalette[i] >> 16);
    colormap[i * 3 + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    colormap[i * 3 + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureWidth;
  image.height = static_cast<png_uint_32>(rows * kCellHeight);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes into a buffer
  // of that size. The row stride of 0 means rows are packed at the picture's width, as
  // render_indices lays them out.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, colormap))
    return std::string("cannot make the PNG: ") + image.message;
  png.resize(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, indices.data(), 0, colormap)) {
    png.clear();
    return std::string("cannot make the PNG: ") + image.message;
  }
  // The second call stores the count it wrote in size, and the string is cut to it.
  png.resize(size);
  return std::nullopt;
}

std::optional<std::string> write_cells_png_file(std::span<const uint8_t> cells, int rows, const ConsoleFont& font,
                                                const std::string& path) {
  std::string png;
  // The host file is not touched unless the whole PNG was made in memory.
  if (auto problem = write_cells_png(cells, rows, font, png)) return problem;
  return pc::write_host_file(path, png);
}

std::vector<uint8_t> screen_cells(const ScreenRecord& record) {
  std::vector<uint8_t> cells(kScreenDumpSize);
  for (int i = 0; i < kPictureCells; ++i) {
    // The low byte is the character and goes first: 0720h becomes 20h, 07h. The result is 24 rows,
    // so it must be drawn with rows = 24.
    cells[i * 2] = static_cast<uint8_t>(record.cells[i] & 0xFF);
    cells[i * 2 + 1] = static_cast<uint8_t>(record.cells[i] >> 8);
  }
  return cells;
}

std::optional<std::string> decode_png(std::span<const uint8_t> png, RgbPicture& picture) {
  picture = {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return std::string("not a readable PNG: ") + image.message;
  // The header has been read but no pixels allocated yet. The product is taken in 64 bits because
  // 65536 x 65536 would wrap to 0 in 32 bits and pass.
  if (uint64_t{image.width} * image.height > kLargestDecodedPixels) {
    png_image_free(&image);
    return "a PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels is too large";
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which computes the buffer from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::string("not a readable PNG: ") + image.message;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb = std::move(rgb);
  return std::nullopt;
}

}  // namespace vx
