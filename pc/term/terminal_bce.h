// Whether the terminal fills erased cells with the current background
// (terminfo `bce`), which the ANSI writer's erases count on.
#pragma once

#include <cstdint>

namespace pc {

// What the terminfo entry of a TERM value says of bce.
enum class EntryBce : uint8_t { Yes, No, NoEntry };

// Reads the compiled entry of `term` through the terminfo library; nothing
// is written to the terminal, and a missing entry or database is NoEntry.
EntryBce terminfo_bce(const char* term);

// The decision from the entry and from what is known of the multiplexers
// (`sty`: GNU screen's STY, `tmux`: tmux's TMUX; null or empty when unset).
// An entry that says bce is believed. Inside GNU screen nothing else is:
// it fills erased cells with the default background unless `defbce on`,
// and then it names an entry with bce. tmux always fills with the current
// background, though its entries (tmux*, screen*) do not say so. Without an
// entry, the xterm, rxvt and Linux console families have bce; anything
// else is taken to lack it.
bool erases_in_background(EntryBce entry, const char* term, const char* sty, const char* tmux);

}  // namespace pc
