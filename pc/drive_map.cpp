// The drive map: drive letters as symlinks in a dosdevices directory, and
// host names as DOS 8.3 names.
#include "pc/drive_map.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string_view>

#include "pc/dos_internal.h"

namespace pc {

namespace {

bool is_dos_punct(char c) { return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0; }

bool is_dos_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         is_dos_punct(c);
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string env_or_home(const char* var, const char* home_suffix) {
  const char* v = std::getenv(var);
  if (v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] ? home : "/";
  return h + home_suffix;
}

bool make_dirs(const std::string& path) {
  std::string cur;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    cur = path.substr(0, j);
    if (!cur.empty()) {
      if (mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    i = j + 1;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string link_name(int drive, bool upper_case) {
  std::string n(1, static_cast<char>((upper_case ? 'A' : 'a') + drive));
  return n + ":";
}

bool link_exists(const std::string& dir, int drive) {
  struct stat st;
  return lstat((dir + "/" + link_name(drive, false)).c_str(), &st) == 0 ||
         lstat((dir + "/" + link_name(drive, true)).c_str(), &st) == 0;
}

std::optional<std::string> real_path(const std::string& p) {
  char buf[PATH_MAX];
  if (!realpath(p.c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

uint32_t fnv1a(const std::string& s, uint32_t salt) {
  uint32_t h = 2166136261u ^ (salt * 16777619u);
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

constexpr char kHashAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr size_t kHashChars = 4;

// What a hashed short name keeps of its host name: up to three valid
// characters of the base ("_" when none) and of the extension, upper case.
// Hashed names can only collide within one family.
struct Family {
  std::string base, ext;
  bool operator==(const Family&) const = default;
};

Family family_of(std::string_view host_name) {
  const size_t start = host_name.find_first_not_of('.');
  const std::string_view n = start == std::string_view::npos ? std::string_view() : host_name.substr(start);
  const size_t dot = n.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? n : n.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : n.substr(dot + 1);
  Family f;
  for (char c : base) {
    if (f.base.size() < 3 && is_dos_char(c)) f.base += c;
  }
  for (char c : ext) {
    if (f.ext.size() < 3 && is_dos_char(c)) f.ext += c;
  }
  if (f.base.empty()) f.base = "_";
  f.base = upper(f.base);
  f.ext = upper(f.ext);
  return f;
}

// The family of a name that has the form of a hashed short name
// (BASE~HHHH.EXT) in either case; nothing for any other name.
std::optional<Family> hashed_family(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.size() < kHashChars + 2 || base.size() > kHashChars + 4 || ext.size() > 3) return std::nullopt;
  const size_t tilde = base.size() - kHashChars - 1;
  if (base[tilde] != '~') return std::nullopt;
  for (char c : base.substr(tilde + 1)) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\0' || std::strchr(kHashAlphabet, c) == nullptr) return std::nullopt;
  }
  return Family{upper(std::string(base.substr(0, tilde))), upper(std::string(ext))};
}

// The hashed candidate short name of a host name that is not 8.3.
std::string hashed_name(const std::string& host_name, uint32_t salt) {
  const Family f = family_of(host_name);
  uint32_t h = fnv1a(host_name, salt);
  std::string out = f.base + '~';
  for (size_t i = 0; i < kHashChars; ++i) {
    out += kHashAlphabet[h & 31];
    h >>= 5;
  }
  if (!f.ext.empty()) out += "." + f.ext;
  return out;
}

// `name` upper-cased equals `up` (already upper case).
bool equals_upper(std::string_view name, std::string_view up) {
  if (name.size() != up.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != up[i]) return false;
  }
  return true;
}

// Calls `f` with each entry name of a directory but "." and "..", one at a
// time as the directory is read, until `f` returns false. Nothing is kept.
template <class F>
void each_entry(const std::string& host_dir, F f) {
  DIR* d = opendir(host_dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!f(std::string_view(e->d_name))) break;
  }
  closedir(d);
}

std::vector<std::string> list_dir(const std::string& host_dir) {
  std::vector<std::string> names;
  each_entry(host_dir, [&](std::string_view n) {
    names.emplace_back(n);
    return true;
  });
  std::sort(names.begin(), names.end());
  return names;
}

// Short names for a sorted list of host names: real 8.3 names keep their
// upper-case form (the first of names equal but for case wins); the others
// get hashed names, salted until unique, in sorted order.
std::vector<std::pair<std::string, std::string>> assign(const std::vector<std::string>& names) {
  std::set<std::string> taken;
  std::vector<std::pair<std::string, std::string>> out(names.size());
  std::vector<size_t> hashed;
  for (size_t i = 0; i < names.size(); ++i) {
    out[i].first = names[i];
    if (is_valid_83(names[i]) && taken.insert(upper(names[i])).second) {
      out[i].second = upper(names[i]);
    } else {
      hashed.push_back(i);
    }
  }
  for (size_t i : hashed) {
    for (uint32_t salt = 0;; ++salt) {
      std::string c = hashed_name(names[i], salt);
      if (taken.insert(c).second) {
        out[i].second = c;
        break;
      }
    }
  }
  return out;
}

// Whether a host name counts in working out the short names of `family` as
// assign() gives them over the whole directory: every name of the family
// (its hashed names can only meet each other) and every name that has the
// form of one of its hashed names (a real 8.3 name that takes it first).
bool counts_in(std::string_view host_name, const Family& family) {
  return family_of(host_name) == family || hashed_family(host_name) == family;
}

// The short names of the names that count in `family` (sorted here).
std::vector<std::pair<std::string, std::string>> assign_family(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return assign(names);
}

}  // namespace

bool is_valid_83(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) return false;
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base) {
    if (!is_dos_char(c)) return false;
  }
  for (char c : ext) {
    if (!is_dos_char(c)) return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> short_names_of(const std::string& host_dir) {
  return assign(list_dir(host_dir));
}

DriveStatus drive_status(const DriveMap& map, int drive, std::string* root) {
  if (drive < 0 || drive >= kDrives) return DriveStatus::unmapped;
  for (bool up : {false, true}) {
    std::string link = map.dosdevices_dir() + "/" + link_name(drive, up);
    struct stat st;
    if (lstat(link.c_str(), &st) != 0) continue;
    auto real = real_path(link);
    struct stat target;
    if (!real || stat(real->c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
      return DriveStatus::not_ready;
    }
    if (root) *root = *real;
    return DriveStatus::ready;
  }
  return DriveStatus::unmapped;
}

std::string DriveMap::default_dosdevices_dir() {
  return env_or_home("XDG_CONFIG_HOME", "/.config") + "/vigilox/dosdevices";
}

std::unique_ptr<DriveMap> DriveMap::open(const std::string& dosdevices_dir,
                                         bool create_defaults, std::string* error) {
  auto fail_with = [&](const std::string& what) -> std::unique_ptr<DriveMap> {
    if (error) *error = what + ": " + std::strerror(errno);
    return nullptr;
  };
  if (dosdevices_dir.empty()) {
    errno = EINVAL;
    return fail_with("no dosdevices directory");
  }
  if (create_defaults) {
    if (!make_dirs(dosdevices_dir)) return fail_with("cannot make " + dosdevices_dir);
    if (!link_exists(dosdevices_dir, 2)) {
      std::string drive_c = env_or_home("XDG_DATA_HOME", "/.local/share") + "/vigilox/drive_c";
      if (!make_dirs(drive_c)) return fail_with("cannot make " + drive_c);
      if (symlink(drive_c.c_str(), (dosdevices_dir + "/c:").c_str()) != 0 && errno != EEXIST) {
        return fail_with("cannot link c:");
      }
    }
    if (!link_exists(dosdevices_dir, 25)) {
      if (symlink("/", (dosdevices_dir + "/z:").c_str()) != 0 && errno != EEXIST) {
        return fail_with("cannot link z:");
      }
    }
  }
  struct stat st;
  if (stat(dosdevices_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (errno == 0) errno = ENOTDIR;
    return fail_with("no dosdevices directory " + dosdevices_dir);
  }
  return std::make_unique<DriveMap>(dosdevices_dir);
}

DriveMap::DriveMap(std::string dosdevices_dir) : dir_(std::move(dosdevices_dir)) {}
DriveMap::~DriveMap() = default;

std::optional<std::string> DriveMap::drive_root(int drive) const {
  std::string root;
  if (drive_status(*this, drive, &root) != DriveStatus::ready) return std::nullopt;
  return root;
}

std::optional<std::string> DriveMap::dos_path_for(const std::string& host_path) const {
  auto real = real_path(host_path);
  if (!real) {
    // A file that does not exist (yet): its directory must.
    size_t slash = host_path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : host_path.substr(0, slash);
    if (dir.empty()) dir = "/";
    auto real_dir = real_path(dir);
    if (!real_dir) return std::nullopt;
    std::string name = host_path.substr(slash == std::string::npos ? 0 : slash + 1);
    real = (*real_dir == "/" ? std::string() : *real_dir) + "/" + name;
  }
  int best = -1;
  size_t best_len = 0;
  std::string best_root;
  for (int d = 0; d < kDrives; ++d) {
    auto root = drive_root(d);
    if (!root) continue;
    const std::string& r = *root;
    bool inside = r == "/" || *real == r ||
                  (real->compare(0, r.size(), r) == 0 && (*real)[r.size()] == '/');
    if (inside && (best < 0 || r.size() > best_len)) {
      best = d;
      best_len = r.size();
      best_root = r;
    }
  }
  if (best < 0) return std::nullopt;
  std::string out(1, static_cast<char>('A' + best));
  out += ":\\";
  std::string rest = best_root == "/" ? real->substr(1) : real->substr(best_root.size());
  std::string dir = best_root;
  bool first = true;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    std::string part = rest.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    if (!first) out += '\\';
    first = false;
    out += short_name(dir, part);
    dir = (dir == "/" ? std::string() : dir) + "/" + part;
  }
  return out;
}

std::optional<DriveMap::Stamp> DriveMap::settled(const std::string& host_dir) {
  // A change in the same clock step as the question would leave the change
  // time as it is: a directory that changed lately is asked again each time.
  constexpr time_t kSettledSeconds = 2;
  struct stat st;
  if (::stat(host_dir.c_str(), &st) != 0) return std::nullopt;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (st.st_mtim.tv_sec + kSettledSeconds >= now.tv_sec) return std::nullopt;
  return Stamp{st.st_dev, st.st_ino, st.st_mtim};
}

const std::string* DriveMap::remembered(bool short_name, const std::string& dir, const Stamp& stamp,
                                        const std::string& name) const {
  for (const Answer& a : answers_) {
    if (a.short_name == short_name && a.device == stamp.device && a.inode == stamp.inode &&
        a.changed.tv_sec == stamp.changed.tv_sec && a.changed.tv_nsec == stamp.changed.tv_nsec &&
        a.name == name && a.dir == dir) {
      return &a.answer;
    }
  }
  return nullptr;
}

const std::string& DriveMap::remember(bool short_name, const std::string& dir, const Stamp& stamp,
                                      const std::string& name, std::string answer) const {
  Answer& a = answers_[next_answer_];
  next_answer_ = (next_answer_ + 1) % kAnswersKept;
  a = Answer{short_name, dir, name, std::move(answer), stamp.device, stamp.inode, stamp.changed};
  return a.answer;
}

std::string DriveMap::short_name(const std::string& host_dir, const std::string& host_name) const {
  const std::optional<Stamp> stamp = settled(host_dir);
  if (!stamp) return short_name_now(host_dir, host_name);
  if (const std::string* known = remembered(true, host_dir, *stamp, host_name)) return *known;
  return remember(true, host_dir, *stamp, host_name, short_name_now(host_dir, host_name));
}

std::string DriveMap::find_entry(const std::string& host_dir, const std::string& dos_name) const {
  if (dos_name.empty() || dos_name.find('/') != std::string::npos || dos_name == "." ||
      dos_name == "..") {
    return {};
  }
  struct stat st;
  if (lstat((host_dir + "/" + dos_name).c_str(), &st) == 0) return dos_name;
  const std::optional<Stamp> stamp = settled(host_dir);
  if (!stamp) return find_entry_now(host_dir, dos_name);
  if (const std::string* known = remembered(false, host_dir, *stamp, dos_name)) return *known;
  return remember(false, host_dir, *stamp, dos_name, find_entry_now(host_dir, dos_name));
}

std::string DriveMap::short_name_now(const std::string& host_dir, const std::string& host_name) const {
  if (is_valid_83(host_name)) {
    // A real 8.3 name is its own short name unless another entry equal but
    // for case sorts before it.
    const std::string up = upper(host_name);
    bool clash = false;
    each_entry(host_dir, [&](std::string_view n) {
      clash = n < host_name && equals_upper(n, up);
      return !clash;
    });
    if (!clash) return up;
  }
  // Among its family; a name not (yet) in the directory counts as if it were.
  const Family family = family_of(host_name);
  std::vector<std::string> names;
  bool seen = false;
  each_entry(host_dir, [&](std::string_view n) {
    if (n == host_name) seen = true;
    if (counts_in(n, family)) names.emplace_back(n);
    return true;
  });
  if (!seen) names.push_back(host_name);
  for (const auto& [host, dos] : assign_family(std::move(names))) {
    if (host == host_name) return dos;
  }
  return hashed_name(host_name, 0);
}

std::string DriveMap::find_entry_now(const std::string& host_dir, const std::string& dos_name) const {
  // One pass: a name equal but for case (of several, the first in sorted
  // order, as in listings), and for a name of the hashed form the names
  // that count in its family.
  const std::string want = upper(dos_name);
  const std::optional<Family> family = hashed_family(want);
  std::string found;
  std::vector<std::string> members;
  each_entry(host_dir, [&](std::string_view n) {
    if (equals_upper(n, want) && (found.empty() || n < found)) found = n;
    if (family && counts_in(n, *family)) members.emplace_back(n);
    return true;
  });
  if (!found.empty() || !family) return found;
  for (const auto& [host, dos] : assign_family(std::move(members))) {
    if (dos == want) return host;
  }
  return {};
}

}  // namespace pc
