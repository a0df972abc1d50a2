// How the terminal host shows colour: from the palette setting, or (auto)
// from NO_COLOR, TERM and COLORTERM.
#pragma once

#include <cstdint>

#include "pc/term/ansi_writer.h"
#include "pc/term/host_settings.h"

namespace pc {

struct ColourChoice {
  ColourMode writer;
  uint8_t video_mode;  // 07h with Mono, else 03h
  bool operator==(const ColourChoice&) const = default;
};

// `no_colour`, `term` and `colour_term` are the environment values (null when unset).
ColourChoice choose_colour(PaletteSetting palette, const char* no_colour, const char* term,
                           const char* colour_term);

}  // namespace pc
