/*
 * Builds the settings in layers: the defaults first, then the lines of the settings file over
 * them. Loading reads the file up to a size limit and hands the whole text to the parser, which
 * works line by line and collects problems instead of stopping at the first. Trouble with the file
 * as a whole leaves the defaults untouched, while a bad value affects only its own key. When a key
 * appears twice, the later line decides.
 */
#include "pc/term/host_settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;

// Also drops a trailing CR, so files with CR LF line ends parse alike. The result is a view into
// the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

// Shows a value in a message without letting control bytes through.
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 60)) {
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  if (s.size() > 60) out += "...";
  return out;
}

// An absolute path ignores `dir`. Otherwise exactly one slash is added where needed: "/opt" and
// "a" give "/opt/a", "/" and "a" give "/a".
std::string join_dir(const std::string& dir, std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  if (dir.empty()) return std::string(path);
  return dir.back() == '/' ? dir + std::string(path) : dir + "/" + std::string(path);
}

// A printer value: the problem text, empty when it was good.
std::string parse_printer(std::string_view value, const std::string& program_dir,
                          PrinterSetting& out) {
  // `out` is written only when the value is good; each error return leaves it as it was.
  if (lower(value) == "none") {
    out = {PrinterSetting::None, {}};
    return {};
  }
  if (starts_with_nocase(value, "file:")) {
    // Skips the 5 characters of "file:". The path is cut from the original value, not a lowered
    // copy, so its case is kept.
    std::string_view path = trim(value.substr(5));
    if (path.empty()) return "file: needs a path";
    if (path.find('\0') != std::string_view::npos) return "the file path holds a NUL byte";
    out = {PrinterSetting::File, join_dir(program_dir, path)};
    return {};
  }
  if (starts_with_nocase(value, "command:")) {
    std::string_view cmd = trim(value.substr(8));
    if (cmd.empty()) return "command: needs a command";
    if (cmd.find('\0') != std::string_view::npos) return "the command holds a NUL byte";
    out = {PrinterSetting::Command, std::string(cmd)};
    return {};
  }
  return "must be file:PATH, command:CMD or none, not '" + shown(value) + "'";
}

const char* printer_default_text(int n) { return n == 0 ? "LPT1.PRN" : "none"; }

}  // namespace

HostSettings default_host_settings(const std::string& program_dir) {
  HostSettings s;
  s.lpt[0] = {PrinterSetting::File, join_dir(program_dir, "LPT1.PRN")};
  return s;
}

std::vector<SettingsProblem> parse_host_settings(std::string_view text,
                                                 const std::string& program_dir,
                                                 HostSettings& settings) {
  std::vector<SettingsProblem> problems;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A last line without a newline takes the rest of the text and leaves it empty, which ends the
    // loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // Splits at the first '=', so a value may hold more of them: "lpt2 = command:lp -o a=b" keeps
    // "a=b".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problems.push_back({number, "expected 'key = value', found '" + shown(line) + "'"});
      continue;
    }
    std::string key = lower(trim(line.substr(0, eq)));
    std::string_view value = trim(line.substr(eq + 1));
    if (key == "lpt1" || key == "lpt2" || key == "lpt3") {
      // The digit gives the array index: "lpt1" is 0 and "lpt3" is 2.
      int n = key[3] - '1';
      PrinterSetting p;
      std::string why = parse_printer(value, program_dir, p);
      if (why.empty()) {
        settings.lpt[n] = p;
      } else {
        problems.push_back({number, key + " " + why + "; using " + printer_default_text(n)});
        // Set back explicitly, because an earlier line may already have changed this printer.
        settings.lpt[n] = default_host_settings(program_dir).lpt[n];
      }
    } else if (key == "sound") {
      std::string v = lower(value);
      if (v == "on" || v == "off") {
        settings.sound = v == "on";
      } else {
        problems.push_back({number, "sound must be on or off, not '" + shown(value) + "'; using on"});
        settings.sound = true;
      }
    } else if (key == "palette") {
      std::string v = lower(value);
      if (v == "auto") settings.palette = PaletteSetting::Auto;
      else if (v == "ansi") settings.palette = PaletteSetting::Ansi;
      else if (v == "truecolor") settings.palette = PaletteSetting::TrueColour;
      else if (v == "mono") settings.palette = PaletteSetting::Mono;
      else {
        problems.push_back({number, "palette must be auto, ansi, truecolor or mono, not '" +
                                        shown(value) + "'; using auto"});
        settings.palette = PaletteSetting::Auto;
      }
    } else {
      problems.push_back({number, "unknown setting '" + shown(key) + "' (ignored)"});
    }
  }
  return problems;
}

std::string host_settings_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative or empty XDG_CONFIG_HOME is passed over. HOME comes next, then the user's passwd
  // entry, and "/" as the last resort.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home && home[0]) {
      base = home;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
      base = pw->pw_dir;
    } else {
      base = "/";
    }
    base = join_dir(base, ".config");
  }
  return join_dir(base, "vigilox/pc.ini");
}

HostSettings load_host_settings(const std::string& path, const std::string& program_dir,
                                std::vector<std::string>& report) {
  HostSettings settings = default_host_settings(program_dir);
  // O_NONBLOCK: a FIFO in the file's place must not hold up the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // ENOENT and ENOTDIR just mean there is no settings file, so the defaults are used without a
    // report.
    if (errno != ENOENT && errno != ENOTDIR) {
      report.push_back(path + ": cannot be read (" + std::strerror(errno) +
                       "); using the default settings");
    }
    return settings;
  }
  struct stat st {};
  // Checks the opened descriptor, not the path, so the file tested is the one that gets read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    report.push_back(path + ": not a regular file; using the default settings");
    return settings;
  }
  std::string text;
  char buffer[4096];
  bool failed = false;
  // Going on while the size equals the limit tells a file of exactly 65,536 bytes, which is
  // accepted, from a longer one. At most one buffer is read past the limit.
  while (text.size() <= kMaxFileBytes) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  // Kept for the message below, since close may change errno.
  int saved = errno;
  ::close(fd);
  if (failed) {
    report.push_back(path + ": cannot be read (" + std::strerror(saved) +
                     "); using the default settings");
    return settings;
  }
  if (text.size() > kMaxFileBytes) {
    report.push_back(path + ": longer than 64 KiB; using the default settings");
    return settings;
  }
  // The parser changes `settings` directly, so the good lines count even when others are reported.
  for (const SettingsProblem& p : parse_host_settings(text, program_dir, settings)) {
    report.push_back(path + ":" + std::to_string(p.line) + ": " + p.message);
  }
  return settings;
}

}  // namespace pc
