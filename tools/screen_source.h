// The readable sources of the delivered display screens (content/screens/*.vxs)
// and of the built-in default display screen (content/default.vxs): parsing
// them into the records the screens file and the guard hold.
//
// A source is UTF-8 text, one setting a line, then two blocks of 24 lines:
//
//   # a comment (only before the blocks)
//   screen: C               A-Z, or "default" for the guard's built-in screen
//   description: Harbour    at most 25 characters; padded with blanks
//   time: 1 70 0E           row, column, attribute (hex) of the live time, or "none"
//   date: 1 2 0E            the same for the live date
//   legend: b 1F            a one-character key for an attribute (hex)
//   picture:                then 24 lines, each up to 80 CP437 glyphs
//   colours:                then 24 lines of legend keys
//
// A picture line shorter than 80 is filled with blanks; a colour line
// shorter than 80 is filled with its last key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/screens_file.h"

namespace vxcontent {

// Blanks, tabs and carriage returns cut from both ends.
std::string_view trim(std::string_view s);
// 0-15 for a hex digit, else -1.
int hex_digit(char c);

struct ScreenSource {
  char slot = 0;  // 'A'-'Z', or 0 for the default display screen
  char description[vx::kDescriptionSize] = {};
  vx::ScreenRecord record{};
};

// Parses a source. False with `error` as "line N: what" when it is not
// well formed.
bool parse_screen_source(std::string_view text, ScreenSource& out, std::string& error);

// Decodes one UTF-8 character at text[*at] to its CP437 byte and advances
// *at; -1 for a character CP437 does not have, a control character or
// malformed UTF-8.
int next_cp437(std::string_view text, size_t* at);

}  // namespace vxcontent
