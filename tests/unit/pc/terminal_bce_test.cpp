// Whether the terminal erases in the current background: the compiled
// terminfo entries as the reader finds them (against the terminfo library
// on every entry of this system, and on made-up files), the directories it
// looks in, and the decision with what is known of GNU screen and tmux.
#include "pc/term/terminal_bce.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Last: the reference library's header defines macros with common names.
#include <term.h>

namespace {

using pc::EntryBce;
namespace fs = std::filesystem;

// Gives each result as a word, so that a failing EXPECT_STREQ prints "yes" or "no entry" and not a
// bare number. Whatever is neither Yes nor No is named "no entry".
const char* entry_name(EntryBce e) { return e == EntryBce::Yes ? "yes" : e == EntryBce::No ? "no" : "no entry"; }

// The terminfo library's answer for `term`.
EntryBce library_bce(const char* term) {
  // With somewhere to store its result, setupterm returns on failure; given a null pointer it
  // would print a message and exit the whole test program. A stored 1 means the entry was found.
  int result = 0;
  if (::setupterm(term, STDOUT_FILENO, &result) != 0 || result != 1) return EntryBce::NoEntry;
  // tigetflag gives 1 for a set flag, 0 for an absent or cancelled one and -1 for a name that is
  // no flag, hence the test for greater than zero below. The flag has to be read before the
  // terminal is freed, and it is freed here because the test over the whole database comes through
  // once for each entry.
  const int bce = ::tigetflag("bce");
  ::del_curterm(cur_term);
  return bce > 0 ? EntryBce::Yes : EntryBce::No;
}

// Debian's ncurses-base entries, and names that have none.
TEST(TerminalBce, TheSystemsEntries) {
  // Far longer than a file name may be on Linux. It is a named variable because the table keeps
  // only its c_str() pointer, which has to stay valid through the loop.
  const std::string long_name(4000, 'x');
  struct Case {
    const char* term;
    EntryBce expect;
  };
  const Case cases[] = {
      {"xterm-256color", EntryBce::Yes},  // the extended format
      {"xterm", EntryBce::Yes},
      {"linux", EntryBce::Yes},
      {"screen-bce", EntryBce::Yes},  // GNU screen with defbce on and an outer xterm
      {"screen", EntryBce::No},       // the legacy format
      {"screen.xterm-256color", EntryBce::No},  // GNU screen's choice under xterm-256color
      {"screen-256color", EntryBce::No},
      {"tmux-256color", EntryBce::No},
      {"vt100", EntryBce::No},
      {"no-such-terminal", EntryBce::NoEntry},
      {"../../../etc/passwd", EntryBce::NoEntry},
      {"x/../xterm", EntryBce::NoEntry},
      {".", EntryBce::NoEntry},
      {long_name.c_str(), EntryBce::NoEntry},
      {"", EntryBce::NoEntry},
      {nullptr, EntryBce::NoEntry},
  };
  for (const Case& c : cases) {
    // A std::string cannot be made from a null pointer, so that case gets a name of its own. The
    // cut to 40 characters keeps the 4000-character name out of the failure message.
    const std::string name = c.term ? std::string(c.term).substr(0, 40) : "(null)";
    EXPECT_STREQ(entry_name(pc::terminfo_bce(c.term)), entry_name(c.expect)) << name;
  }
}

// Every entry of this system's database, as the terminfo library reads it.
TEST(TerminalBce, EveryEntryAsTheLibraryReadsIt) {
  // Counts the comparisons made, so that a system with no database fails at the end and does not
  // pass with nothing compared.
  int entries = 0;
  for (const std::string& dir : pc::terminfo_dirs(::getenv("TERMINFO"), ::getenv("HOME"), ::getenv("TERMINFO_DIRS"))) {
    std::error_code ec;
    // With the error code, a directory that is missing or cannot be opened gives an empty range
    // and is passed over. Not every directory in the list has to exist.
    for (const fs::directory_entry& sub : fs::directory_iterator(dir, ec)) {
      // Entries lie one level down, in subdirectories such as "x" or "78"; files directly in the
      // database directory are skipped.
      if (!sub.is_directory()) continue;
      for (const fs::directory_entry& file : fs::directory_iterator(sub.path(), ec)) {
        const std::string name = file.path().filename().string();
        // Both sides look the entry up by name, not by the path just found. A name present in two
        // directories is therefore compared twice.
        EXPECT_STREQ(entry_name(pc::terminfo_bce(name.c_str())), entry_name(library_bce(name.c_str()))) << name;
        ++entries;
      }
    }
  }
  EXPECT_GT(entries, 10) << "the system's terminfo database (ncurses-base)";
}

// Made-up entries: the two formats, the flag set, unset or cancelled, and
// files that are no entry.
class TerminalBceFiles : public ::testing::Test {
 protected:
  TerminalBceFiles() {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer. A fixture is built
    // anew for each test, which gives every test an empty directory of its own.
    std::string pattern = (fs::temp_directory_path() / "vxterminfo.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TerminalBceFiles() override {
    // The overload with an error code reports a failed removal without throwing, as an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A compiled entry: the header, the names, `booleans` flags of which bce
  // is `bce` (if there is one), and no numbers or strings.
  static std::string entry(int magic, int booleans, int bce, const std::string& names = "vx|made up") {
    std::string b;
    // Writes the low byte first whatever the host's byte order: 0432 is 11Ah and becomes the bytes
    // 1A 01.
    auto le16 = [&](int v) {
      b += static_cast<char>(v & 0xFF);
      b += static_cast<char>((v >> 8) & 0xFF);
    };
    le16(magic);
    // The size of the names includes their closing NUL: "vx|made up" has 10 characters and is
    // counted as 11.
    le16(static_cast<int>(names.size()) + 1);
    le16(booleans);
    // No numbers, no string offsets and an empty string table, so the file ends with its last
    // flag.
    le16(0);
    le16(0);
    le16(0);
    b += names;
    b += '\0';
    // bce is the flag at index 28. The others are set at multiples of three, so its neighbours
    // differ: 27 is 1 and 29 is 0. A reader one place too low would report bce where it is unset,
    // and one place too high would miss it where it is set.
    for (int i = 0; i < booleans; ++i) b += static_cast<char>(i == 28 ? bce : (i % 3 == 0 ? 1 : 0));
    return b;
  }
  void put(const std::string& dir, const std::string& sub, const std::string& name, const std::string& bytes) {
    fs::create_directories(root_ / dir / sub);
    std::ofstream(root_ / dir / sub / name, std::ios::binary) << bytes;
  }
  // Only builds the paths and creates nothing, so a test can also name a directory that does not
  // exist.
  std::vector<std::string> dirs(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back((root_ / n).string());
    return out;
  }
  fs::path root_;
};

TEST_F(TerminalBceFiles, TheFlagAndFilesThatAreNoEntry) {
  // 63 bytes: 12 of header, 11 of names and 40 flags. Cut by 5 it still holds bce, at offset 12 +
  // 11 + 28 = 51, yet it must be refused because the header promises more flags than are there.
  const std::string good = entry(0432, 40, 1);
  struct Case {
    const char* what;
    std::string bytes;
    EntryBce expect;
  };
  // The literals with zero bytes are given their length, as they would otherwise end at the first
  // NUL. The one without names has 52 bytes, room for the header and 40 flags; the next claims
  // 7FFFh bytes of names in a file just as short.
  const Case cases[] = {
      {"legacy format, bce", entry(0432, 40, 1), EntryBce::Yes},
      {"extended format, bce", entry(01036, 37, 1), EntryBce::Yes},
      {"exactly 29 flags, bce the last", entry(0432, 29, 1), EntryBce::Yes},
      {"bce unset", entry(0432, 40, 0), EntryBce::No},
      {"bce cancelled", entry(0432, 40, 0xFE), EntryBce::No},
      {"an old entry: 28 flags, none of them bce", entry(0432, 28, 1), EntryBce::No},
      {"no flags at all", entry(0432, 0, 1), EntryBce::No},
      {"another magic", entry(0433, 40, 1), EntryBce::NoEntry},
      {"big-endian magic", std::string("\x01\x1a") + entry(0432, 40, 1).substr(2), EntryBce::NoEntry},
      {"cut in the flags", good.substr(0, good.size() - 5), EntryBce::NoEntry},
      {"cut in the names", good.substr(0, 15), EntryBce::NoEntry},
      {"cut in the header", good.substr(0, 7), EntryBce::NoEntry},
      {"empty", "", EntryBce::NoEntry},
      {"no names", std::string("\x1a\x01\x00\x00\x28\x00", 6) + std::string(46, '\x01'), EntryBce::NoEntry},
      {"names longer than the file", std::string("\x1a\x01\xff\x7f\x28\x00", 6) + std::string(46, '\x01'),
       EntryBce::NoEntry},
      {"text", "xterm-256color|xterm with 256 colors,\n\tbce, am,\n", EntryBce::NoEntry},
      {"longer than an entry can be", good + std::string(40000, '\0'), EntryBce::NoEntry},
  };
  for (const Case& c : cases) {
    // The case's index in the table makes the name, vx-0, vx-1 and so on, so no case can read a
    // file left by an earlier one. All begin with 'v' and so belong in the directory "v".
    const std::string name = std::string("vx-") + std::to_string(&c - cases);
    put("a", "v", name, c.bytes);
    EXPECT_STREQ(entry_name(pc::terminfo_bce(name.c_str(), dirs({"a"}))), entry_name(c.expect)) << c.what;
  }
}

TEST_F(TerminalBceFiles, TheFirstDirectoryWithAnEntryAnswers) {
  // The two directories disagree on purpose: a No found first is an answer and ends the search,
  // while a file that is no entry does not.
  put("first", "v", "vx-both", entry(0432, 40, 0));
  put("second", "v", "vx-both", entry(0432, 40, 1));
  put("second", "v", "vx-second", entry(0432, 40, 1));
  put("first", "v", "vx-broken", "not an entry");
  put("second", "v", "vx-broken", entry(0432, 40, 1));
  put("second", "76", "vx-hex", entry(0432, 40, 1));  // 76h is 'v'
  const auto both = dirs({"missing", "first", "second"});
  EXPECT_EQ(pc::terminfo_bce("vx-both", both), EntryBce::No);
  EXPECT_EQ(pc::terminfo_bce("vx-second", both), EntryBce::Yes);
  EXPECT_EQ(pc::terminfo_bce("vx-broken", both), EntryBce::Yes) << "a broken file is passed over";
  EXPECT_EQ(pc::terminfo_bce("vx-hex", both), EntryBce::Yes) << "the hexadecimal directory";
  EXPECT_EQ(pc::terminfo_bce("vx-none", both), EntryBce::NoEntry);
  EXPECT_EQ(pc::terminfo_bce("vx-both", {}), EntryBce::NoEntry);
}

// Only regular files are read: a directory or a FIFO in an entry's place is
// no entry, and a FIFO is not waited on.
TEST_F(TerminalBceFiles, NothingButARegularFileIsRead) {
  fs::create_directories(root_ / "a" / "v" / "vx-directory");
  // Has to succeed, since without the FIFO the lookup below would give "no entry" for the wrong
  // reason. Nothing ever opens it for writing, so a plain blocking open for reading would hang the
  // test.
  ASSERT_EQ(::mkfifo((root_ / "a" / "v" / "vx-fifo").c_str(), 0600), 0);
  put("b", "v", "vx-fifo", entry(0432, 40, 1));
  EXPECT_EQ(pc::terminfo_bce("vx-directory", dirs({"a"})), EntryBce::NoEntry);
  EXPECT_EQ(pc::terminfo_bce("vx-fifo", dirs({"a"})), EntryBce::NoEntry);
  EXPECT_EQ(pc::terminfo_bce("vx-fifo", dirs({"a", "b"})), EntryBce::Yes);
}

TEST(TerminalBce, TheDirectoriesLookedIn) {
  const std::vector<std::string> system{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  // Takes its list by value and appends the system's directories, which end every expected list.
  auto with_system = [&](std::vector<std::string> first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  struct Case {
    const char* terminfo;
    const char* home;
    const char* dirs;
    std::vector<std::string> expect;
  };
  // An empty TERMINFO or HOME counts as unset. An empty TERMINFO_DIRS does not: each empty element
  // stands for /usr/share/terminfo, so ":/a:" gives it before and after /a. Repeats are kept.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, system},
      {"", "", nullptr, system},
      {"/opt/ti", "/home/me", nullptr, with_system({"/opt/ti", "/home/me/.terminfo"})},
      {nullptr, "/home/me", "/a:/b", with_system({"/home/me/.terminfo", "/a", "/b"})},
      {nullptr, nullptr, ":/a:", with_system({"/usr/share/terminfo", "/a", "/usr/share/terminfo"})},
      {nullptr, nullptr, "", with_system({"/usr/share/terminfo"})},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::terminfo_dirs(c.terminfo, c.home, c.dirs), c.expect);
}

TEST(TerminalBce, TheDecision) {
  struct Case {
    const char* why;
    EntryBce entry;
    const char* term;
    const char* sty;
    const char* tmux;
    bool bce;
  };
  const char* const kNone = nullptr;
  // A non-empty STY is decided first, and then only an entry with bce gives true, even with TMUX
  // set. Under tmux alone, screen and tmux names give true whatever their entry says. With
  // neither, the entry decides, and without one the name does: the xterm and rxvt names here and
  // exactly "linux".
  const Case cases[] = {
      {"an xterm", EntryBce::Yes, "xterm-256color", kNone, kNone, true},
      {"a vt100", EntryBce::No, "vt100", kNone, kNone, false},
      {"GNU screen, default settings", EntryBce::No, "screen.xterm-256color", "123.pts-1.host", kNone, false},
      {"GNU screen, an entry without bce", EntryBce::No, "screen", "123.pts-1.host", kNone, false},
      {"GNU screen, defbce on: its entry says so", EntryBce::Yes, "screen-bce", "123.pts-1.host", kNone, true},
      {"GNU screen, no entry", EntryBce::NoEntry, "screen-foo", "123.pts-1.host", kNone, false},
      {"GNU screen, an xterm name without an entry", EntryBce::NoEntry, "xterm-new", "1.a", kNone, false},
      {"GNU screen inside tmux", EntryBce::No, "screen", "1.a", "/tmp/tmux-0/default,1,0", false},
      {"tmux, tmux-256color", EntryBce::No, "tmux-256color", kNone, "/tmp/tmux-0/default,1,0", true},
      {"tmux, screen", EntryBce::No, "screen", kNone, "/tmp/tmux-0/default,1,0", true},
      {"tmux, no entry for its name", EntryBce::NoEntry, "tmux-direct", kNone, "/tmp/t,1,0", true},
      {"a vt100 started from tmux", EntryBce::No, "vt100", kNone, "/tmp/t,1,0", false},
      {"STY set but empty: not screen", EntryBce::No, "tmux", "", "/tmp/t,1,0", true},
      {"TMUX set but empty: not tmux", EntryBce::No, "screen", kNone, "", false},
      {"no entry, an xterm name", EntryBce::NoEntry, "xterm-kitty", kNone, kNone, true},
      {"no entry, rxvt", EntryBce::NoEntry, "rxvt-unicode-256color", kNone, kNone, true},
      {"no entry, the Linux console", EntryBce::NoEntry, "linux", kNone, kNone, true},
      {"no entry, a Linux variant", EntryBce::NoEntry, "linux-16color", kNone, kNone, false},
      {"no entry, unknown", EntryBce::NoEntry, "foot", kNone, kNone, false},
      {"no entry, a screen name outside screen", EntryBce::NoEntry, "screen-256color", kNone, kNone, false},
      {"no TERM", EntryBce::NoEntry, kNone, kNone, kNone, false},
      {"empty TERM under tmux", EntryBce::NoEntry, "", kNone, "/tmp/t,1,0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::erases_in_background(c.entry, c.term, c.sty, c.tmux), c.bce) << c.why;
  }
}

}  // namespace
