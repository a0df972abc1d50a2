// The pictures in docs/pictures/ against what the programs draw now: a
// change to a screen that the pictures do not follow fails here, and
// `make docs` draws them again.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pictures/screen_states.h"
#include "records/screen_png.h"

namespace {

namespace fs = std::filesystem;
using vxpictures::Screen;

const char kRedraw[] = "run `make docs` to draw the pictures again";

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The screens, or a failure naming the state the script did not reach.
::testing::AssertionResult draw(std::vector<Screen>& screens) {
  try {
    screens = vxpictures::draw_screens();
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << e.what();
  }
  return ::testing::AssertionSuccess();
}

// The stored picture against the cells drawn now, pixel by pixel.
::testing::AssertionResult same_picture(const Screen& screen, const vx::ConsoleFont& font) {
  const fs::path path = fs::path(VX_PICTURES_DIR) / (screen.name + ".png");
  const std::string stored = file_bytes(path);
  if (stored.empty()) return ::testing::AssertionFailure() << path << " is missing: " << kRedraw;
  vx::RgbPicture want, got;
  if (auto error = vx::decode_png(stored, want)) {
    return ::testing::AssertionFailure() << path << " cannot be read (" << *error << "): " << kRedraw;
  }
  const auto* cells = reinterpret_cast<const uint8_t*>(screen.cells.data());
  if (auto error = vx::render_cells({cells, screen.cells.size()}, 25, font, got)) {
    return ::testing::AssertionFailure() << screen.what << " cannot be drawn: " << *error;
  }
  if (want.width != got.width || want.height != got.height) {
    return ::testing::AssertionFailure() << path << " is " << want.width << "x" << want.height
                                         << " pixels, the screen " << got.width << "x" << got.height
                                         << ": " << kRedraw;
  }
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (want.pixel(x, y) != got.pixel(x, y)) {
        return ::testing::AssertionFailure()
               << path << " (" << screen.what << ") differs from what the program draws now, first in row "
               << y / vx::kCellHeight << ", column " << x / vx::kCellWidth << ": " << kRedraw
               << ".\nThe program draws:\n"
               << vxpictures::screen_rows(screen.cells);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Pictures, EachStoredPictureIsWhatItsProgramDrawsNow) {
  // The font `make docs` draws with, whatever $VX_FONT says.
  vx::ConsoleFont font;
  const auto error = vx::load_console_font(vx::kConsoleFontPath, font);
  ASSERT_FALSE(error) << *error;
  std::vector<Screen> screens;
  ASSERT_TRUE(draw(screens));
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    EXPECT_TRUE(same_picture(screen, font));
  }
}

// A picture that no program draws any more is left over from an older
// screen; `make docs` removes it.
TEST(Pictures, EveryStoredPictureIsDrawn) {
  std::vector<Screen> screens;
  ASSERT_TRUE(draw(screens));
  std::set<std::string> drawn;
  for (const Screen& screen : screens) drawn.insert(screen.name + ".png");
  for (const fs::directory_entry& e : fs::directory_iterator(VX_PICTURES_DIR)) {
    if (e.path().extension() != ".png") continue;
    EXPECT_TRUE(drawn.contains(e.path().filename().string()))
        << e.path() << " is drawn by no program now: " << kRedraw;
  }
}

}  // namespace
