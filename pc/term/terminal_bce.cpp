#include "pc/term/terminal_bce.h"

#include <unistd.h>

#include <cstring>

// Last: the terminfo header defines macros with common names (lines,
// columns) that nothing after it may use.
#include <term.h>

namespace pc {

namespace {

bool set(const char* s) { return s != nullptr && s[0] != '\0'; }

bool starts(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

EntryBce terminfo_bce(const char* term) {
  if (!set(term)) return EntryBce::NoEntry;
  // The form with a result code: a missing entry is reported, never
  // printed, and the process goes on.
  int result = 0;
  if (::setupterm(term, STDOUT_FILENO, &result) != 0 || result != 1) return EntryBce::NoEntry;  // 0: OK
  const int bce = ::tigetflag("bce");
  ::del_curterm(cur_term);
  return bce > 0 ? EntryBce::Yes : EntryBce::No;
}

bool erases_in_background(EntryBce entry, const char* term, const char* sty, const char* tmux) {
  if (entry == EntryBce::Yes) return true;
  if (set(sty)) return false;
  const bool named = set(term);
  if (set(tmux) && named && (starts(term, "tmux") || starts(term, "screen"))) return true;
  if (entry == EntryBce::No || !named) return false;
  return starts(term, "xterm") || starts(term, "rxvt") || std::strcmp(term, "linux") == 0;
}

}  // namespace pc
