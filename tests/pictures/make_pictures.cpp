// Draws the documentation's pictures of the programs (`make docs`): each
// screen of screen_states.cpp as DIR/NAME.png, in the console font. Every
// other .png in DIR is removed, so DIR holds exactly the pictures the
// programs draw now. With --text, the screens' characters go to standard
// output as well.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "pictures/screen_states.h"
#include "records/screen_png.h"

int main(int argc, char** argv) {
  bool text = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--text") {
      text = true;
    } else if (dir.empty()) {
      dir = argv[i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: %s [--text] DIR\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  try {
    // Always console-data's font (not $VX_FONT): the stored pictures and
    // the test that checks them draw with the same glyphs.
    vx::ConsoleFont font;
    if (auto error = vx::load_console_font(vx::kConsoleFontPath, font)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      return 1;
    }
    fs::create_directories(dir);
    std::set<std::string> drawn;
    for (const vxpictures::Screen& s : vxpictures::draw_screens()) {
      const std::string path = (fs::path(dir) / (s.name + ".png")).string();
      const auto* cells = reinterpret_cast<const uint8_t*>(s.cells.data());
      if (auto error = vx::write_cells_png_file({cells, s.cells.size()}, 25, font, path)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error->c_str());
        return 1;
      }
      drawn.insert(s.name + ".png");
      std::printf("%s: %s\n", path.c_str(), s.what.c_str());
      if (text) std::printf("%s\n", vxpictures::screen_rows(s.cells).c_str());
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() == ".png" && !drawn.contains(name)) {
        fs::remove(e.path());
        std::printf("%s: removed, no program draws it now\n", e.path().string().c_str());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
