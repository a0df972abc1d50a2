// The bce flag read from the compiled terminfo entry itself: a header of
// six little-endian 16-bit numbers (magic 0432 for the legacy format, 01036
// for the extended one with 32-bit numbers; then the sizes of the names,
// the booleans, the numbers and the strings), the names, then one byte per
// boolean in the standard order, where bce is the 29th. Nothing else of the
// entry is needed, so no terminal library is loaded for it.
#include "pc/term/terminal_bce.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

constexpr int kLegacyMagic = 0432, kExtendedMagic = 01036;
constexpr int kBceIndex = 28;
constexpr int kMaxNames = 4096;           // the names section's limit
constexpr off_t kMaxEntry = 32768;        // the extended format's limit
constexpr size_t kMaxName = 256;          // longer TERM values name no entry
constexpr char kSystemDir[] = "/usr/share/terminfo";

bool set(const char* s) { return s != nullptr && s[0] != '\0'; }

bool starts(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

int le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Reads `size` bytes at `offset`; false when the file is shorter.
bool read_at(int fd, off_t offset, unsigned char* into, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, into + done, size - done, offset + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The flag in one file; NoEntry when there is no such file or it is not an
// entry.
EntryBce entry_file_bce(const std::string& path) {
  // O_NONBLOCK: a FIFO put where an entry should be does not hold the
  // start up; it is no regular file and is left unread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return EntryBce::NoEntry;
  EntryBce result = EntryBce::NoEntry;
  struct stat st {};
  unsigned char header[12];
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxEntry &&
      read_at(fd, 0, header, sizeof header)) {
    const int magic = le16(header), names = le16(header + 2), booleans = le16(header + 4);
    if ((magic == kLegacyMagic || magic == kExtendedMagic) && names > 0 && names <= kMaxNames &&
        booleans <= 0xFF) {
      unsigned char flag = 0;
      if (booleans <= kBceIndex) {
        result = EntryBce::No;  // an entry from before bce was named
      } else if (read_at(fd, static_cast<off_t>(sizeof header) + names + kBceIndex, &flag, 1) &&
                 static_cast<off_t>(sizeof header) + names + booleans <= st.st_size) {
        result = flag == 1 ? EntryBce::Yes : EntryBce::No;  // 0 absent, FEh cancelled
      }
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

std::vector<std::string> terminfo_dirs(const char* terminfo, const char* home, const char* dirs) {
  std::vector<std::string> out;
  if (set(terminfo)) out.emplace_back(terminfo);
  if (set(home)) out.push_back(std::string(home) + "/.terminfo");
  if (dirs != nullptr) {
    const std::string list = dirs;
    size_t start = 0;
    for (;;) {
      const size_t colon = list.find(':', start);
      const size_t length = colon == std::string::npos ? std::string::npos : colon - start;
      const std::string dir = list.substr(start, length);
      out.push_back(dir.empty() ? std::string(kSystemDir) : dir);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", kSystemDir}) out.emplace_back(dir);
  return out;
}

EntryBce terminfo_bce(const char* term, const std::vector<std::string>& dirs) {
  if (!set(term) || term[0] == '.' || std::strchr(term, '/') != nullptr || std::strlen(term) > kMaxName) {
    return EntryBce::NoEntry;
  }
  // The entry sits under its first character, or (some systems) under
  // that character's code in hexadecimal.
  constexpr char kDigits[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  const char hex[3] = {kDigits[first >> 4], kDigits[first & 15], '\0'};
  for (const std::string& dir : dirs) {
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      const EntryBce e = entry_file_bce(dir + "/" + sub + "/" + term);
      if (e != EntryBce::NoEntry) return e;
    }
  }
  return EntryBce::NoEntry;
}

EntryBce terminfo_bce(const char* term) {
  return terminfo_bce(term,
                      terminfo_dirs(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")));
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
