// The screens the documentation pictures: each drawn by the real program
// on the headless PC, from its own start-up, at a fixed date and time and
// with the machine's fixed random sequence, by a scripted user.
#pragma once

#include <string>
#include <vector>

namespace vxpictures {

struct Screen {
  std::string name;   // file name without extension: docs/pictures/NAME.png
  std::string what;   // what it shows, for messages
  std::string cells;  // 2000 cells, each a character byte then an attribute byte
};

// Every screen, in the order the pictures are listed. A state the script
// cannot reach throws std::runtime_error naming it, with the screen the
// program showed instead.
std::vector<Screen> draw_screens();

// The screen's characters as UTF-8 rows, one a line, for messages.
std::string screen_rows(const std::string& cells);

}  // namespace vxpictures
