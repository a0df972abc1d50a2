// Whether the terminal fills erased cells with the current background
// (terminfo `bce`), which the ANSI writer's erases count on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// What the terminfo entry of a TERM value says of bce.
enum class EntryBce : uint8_t { Yes, No, NoEntry };

// The directories the compiled entries are looked for in, in the terminfo
// library's order: $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS (an empty
// one is /usr/share/terminfo), then /etc/terminfo, /lib/terminfo and
// /usr/share/terminfo. Null or empty arguments are unset.
std::vector<std::string> terminfo_dirs(const char* terminfo, const char* home, const char* terminfo_dirs);

// The bce flag of the compiled entry of `term` (legacy or extended format)
// in the first of `dirs` that has a readable one. A name that cannot be an
// entry's (empty, with a slash, starting with a dot), a missing entry and a
// file that is not a well-formed entry are NoEntry. Only regular files are
// read, without waiting and at most a few kilobytes.
EntryBce terminfo_bce(const char* term, const std::vector<std::string>& dirs);
// The same from the environment's directories.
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
