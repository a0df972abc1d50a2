// Draws the documentation's pictures of the programs: `make docs`. Each
// screen of screen_states.cpp is written as DIR/NAME.png; the screens'
// text goes to standard output.
#include <cstdio>
#include <exception>
#include <string>

#include "pictures/screen_states.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  try {
    for (const vxpictures::Screen& s : vxpictures::draw_screens()) {
      std::printf("%s: %s\n%s\n", s.name.c_str(), s.what.c_str(), vxpictures::screen_rows(s.cells).c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
