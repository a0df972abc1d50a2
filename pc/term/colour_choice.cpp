/*
 * Picks a colour mode and its video mode from the palette setting and three environment values. A
 * fixed palette wins outright; only Auto looks at the environment, first for reasons to drop
 * colour, then for true colour, with 16 colours as the fallback.
 */
#include "pc/term/colour_choice.h"

#include <string_view>

namespace pc {

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Terminals that cannot show colour.
bool mono_terminal(const char* term) {
  if (!term || !*term) return true;
  std::string_view t = term;
  return t == "dumb" || t == "unknown" || ends_with(t, "-mono") || ends_with(t, "-m");
}

}  // namespace

ColourChoice choose_colour(PaletteSetting palette, const char* no_colour, const char* term,
                           const char* colour_term) {
  constexpr ColourChoice kMono{ColourMode::Mono, 0x07};
  constexpr ColourChoice kAnsi{ColourMode::Ansi16, 0x03};
  constexpr ColourChoice kTrue{ColourMode::TrueColour, 0x03};
  switch (palette) {
    case PaletteSetting::Mono:
      return kMono;
    case PaletteSetting::Ansi:
      return kAnsi;
    case PaletteSetting::TrueColour:
      return kTrue;
    case PaletteSetting::Auto:
      break;
  }
  // An empty NO_COLOR counts as unset. This test comes before COLORTERM, so TERM=dumb stays mono
  // even with COLORTERM=truecolor.
  if ((no_colour && *no_colour) || mono_terminal(term)) return kMono;
  if (colour_term) {
    std::string_view c = colour_term;
    if (c == "truecolor" || c == "24bit") return kTrue;
  }
  return kAnsi;
}

}  // namespace pc
