// The DOS state, the start of every DOS call, host errors turned into DOS
// errors and critical errors, and DOS paths resolved to host paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <random>

#include "pc/dos_internal.h"
#include "pc/drive_map.h"
#include "pc/machine.h"

namespace pc {

// Gives the DOS calls their common ground: a DosState holds the open files, the current drive and
// directories, the last error and the critical-error handler. A call opens with begin_call, which
// may hand back an injected fault, turns a path into a Resolved, and leaves its outcome in the
// last error. Host failures go through host_error, which either records a DOS error or consults
// the handler through critical_error; there true means "try again". A tries counter can be handed
// along these steps so that their retries add up.
void DosStateDeleter::operator()(DosState* s) const {
  if (!s) return;
  for (OpenFile& f : s->files) {
    if (f.fd >= 0) ::close(f.fd);
  }
  delete s;
}

// The state keeps a plain pointer to the machine and does not own it. It is held by DosStatePtr
// from the start, so it is released even if the random source throws.
DosStatePtr make_dos_state(Machine& machine) {
  DosStatePtr s(new DosState);
  s->machine = &machine;
  std::random_device rd;
  s->find_key = rd();
  return s;
}

DosState& dos_state() { return machine().dos(); }

uint16_t dos_last_error() { return dos_state().last_error; }
// A null handler is allowed: critical_error then fails the call without asking.
void harderr(CriticalErrorHandler handler) { dos_state().critical = handler; }

// The break check and the machine's service come before the fault lookup, so they run even for a
// call that is about to fail. The fault is only returned here; the caller has to apply it.
std::optional<Fault> begin_call(DosOp op) {
  Machine& m = machine();
  m.check_break();
  m.service();
  if (FaultInjector* f = m.faults()) return f->check(op);
  return std::nullopt;
}

// Returns -1 so that a caller can record the error and leave in one statement.
int fail(uint16_t error) {
  dos_state().last_error = error;
  return -1;
}

int ok() {
  dos_state().last_error = kDosOk;
  return 0;
}

// Returns true when the caller should repeat the operation. On false the last error has been set,
// so the caller only has to return.
bool critical_error(uint16_t code, bool writing, int drive, int* tries) {
  DosState& s = dos_state();
  CriticalErrorHandler h = s.critical;
  if (!h) {
    fail(kDosFailOnInt24);
    return false;
  }
  // Device error word: bit 15 clear (a disk), AH bit 0 = writing, bits
  // 1-2 = the area (3: data), AL = the drive (0 = A).
  uint16_t word = static_cast<uint16_t>(((writing ? 0x01 : 0x00) | (3 << 1)) << 8);
  // For drive C (2) the word is 0702h when writing and 0602h when reading.
  word = static_cast<uint16_t>(word | (drive & 0xFF));
  int answer = h(word, code, nullptr);
  // The counter belongs to the caller and grows with each retry granted. Once it has reached 3, a
  // further retry answer is treated as a failure, which keeps a handler that always says retry
  // from looping forever.
  if (answer == kActionRetry && *tries < 3) {
    ++*tries;
    return true;
  }
  if (answer == kActionAbort) dos_exit(0);
  fail(kDosFailOnInt24);
  return false;
}

// Sorts a host errno into two groups: trouble with the medium goes to the critical-error handler
// and may return true for a retry, and the rest sets a DOS error and returns false. The caller
// picks not_found, because a missing name means "file not found" to some calls and "path not
// found" to others.
bool host_error(int err, IoKind kind, int drive, int* tries, uint16_t not_found) {
  bool writing = kind != IoKind::read;
  switch (err) {
    case EROFS:
      return critical_error(kCritWriteProtected, true, drive, tries);
    case EACCES:
    case EPERM:
      // A directory that may not be changed looks like a write-protected disk.
      if (kind == IoKind::dir_change) return critical_error(kCritWriteProtected, true, drive, tries);
      fail(kDosAccessDenied);
      return false;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return critical_error(kCritNotReady, writing, drive, tries);
    case EIO:
      return critical_error(writing ? kCritWriteFault : kCritReadFault, writing, drive, tries);
    case EBADMSG:
    case EREMOTEIO:
    case EUCLEAN:
    case ESTALE:
    case ENOLINK:
    case ECOMM:
      return critical_error(kCritGeneralFailure, writing, drive, tries);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit: no room for more, as on a full disk
      fail(kDosDiskFull);
      return false;
    case ENOENT:
      fail(not_found);
      return false;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      fail(kDosPathNotFound);
      return false;
    case EMFILE:
    case ENFILE:
      fail(kDosTooManyOpenFiles);
      return false;
    case EBADF:
      fail(kDosInvalidHandle);
      return false;
    case ENOMEM:
      fail(kDosNotEnoughMemory);
      return false;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    default:
      fail(kDosAccessDenied);
      return false;
  }
}

// ------------------------------------------------------------------ paths

namespace {

bool valid_name_char(unsigned char c, bool allow_wildcards) {
  // Control characters must go first: strchr also matches the terminating NUL, so a zero byte
  // would otherwise count as found in the list. Bytes from 80h up are accepted.
  if (c < 0x20 || c == 0x7F) return false;
  if (std::strchr("\"*+,/:;<=>?[\\]|", c)) {
    return allow_wildcards && (c == '*' || c == '?');
  }
  return c != ' ';
}

}  // namespace

// Turns one path component into its upper-case 8.3 form: "readme.markdown" becomes "README.MAR"
// and "name." becomes "NAME". An empty base, as in ".cfg", or a second dot is refused. Characters
// are checked before the cut, so a bad one beyond the eighth position still fails. Only a-z are
// raised to capitals.
bool normalise_component(const std::string& in, std::string* out, bool allow_wildcards) {
  if (in.empty()) return false;
  size_t dot = in.find('.');
  std::string base = dot == std::string::npos ? in : in.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : in.substr(dot + 1);
  if (base.empty()) return false;
  if (ext.find('.') != std::string::npos) return false;
  for (char c : base + ext) {
    if (!valid_name_char(static_cast<unsigned char>(c), allow_wildcards)) return false;
  }
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  std::string r = base;
  if (!ext.empty()) r += "." + ext;
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  *out = r;
  return true;
}

std::string Resolved::dos_path() const {
  std::string p(1, static_cast<char>('A' + drive));
  p += ":\\";
  for (size_t i = 0; i < dos_parts.size(); ++i) {
    if (i) p += '\\';
    p += dos_parts[i];
  }
  return p;
}

// Resolves the text first and then walks the host directories. A missing last component is still a
// success, with exists false, so that create and rename can use the result; a missing one before
// it fails. On failure the last error is set and out may be partly filled.
bool resolve_path(const char* path, DosOp op, Resolved* out, int* tries) {
  (void)op;
  DosState& s = dos_state();
  if (!path) return fail(kDosPathNotFound), false;
  size_t len = strnlen(path, kMaxPath);
  if (len == 0 || len >= static_cast<size_t>(kMaxPath)) return fail(kDosPathNotFound), false;
  std::string p(path, len);
  int drive = s.current_drive;
  size_t i = 0;
  if (p.size() >= 2 && p[1] == ':') {
    char d = p[0];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    if (d < 'A' || d > 'Z') return fail(kDosPathNotFound), false;
    drive = d - 'A';
    i = 2;
  }
  std::vector<std::string> parts;
  bool absolute = i < p.size() && (p[i] == '\\' || p[i] == '/');
  // Without a leading slash the path continues from the directory of the drive it names, so "D:X"
  // starts at D's current directory even while C is current.
  if (!absolute) parts = s.cwd[drive];
  bool trailing = false;
  while (i < p.size()) {
    size_t j = i;
    while (j < p.size() && p[j] != '\\' && p[j] != '/') ++j;
    std::string comp = p.substr(i, j - i);
    trailing = j < p.size();
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    // ".." is taken off the list before the host is consulted, so in "A\..\B" the directory A need
    // not exist. Going above the root is an error.
    if (comp == "..") {
      if (parts.empty()) return fail(kDosPathNotFound), false;
      parts.pop_back();
      continue;
    }
    std::string norm;
    if (!normalise_component(comp, &norm, false)) return fail(kDosPathNotFound), false;
    parts.push_back(norm);
  }
  (void)trailing;
  // The directory part, as DOS writes it with its leading backslash.
  size_t dir_len = 1;
  // The last component is left out. For \A\BC\X the count is 1 + 2 + 3 = 6, the length of
  // "\A\BC\".
  for (size_t k = 0; k + 1 < parts.size(); ++k) dir_len += parts[k].size() + 1;
  if (dir_len > kMaxDirPart) return fail(kDosPathNotFound), false;

  std::string root;
  // The status is asked again after each retry, so a drive that has become ready in the meantime
  // lets the call go on.
  for (;;) {
    DriveStatus st = drive_status(machine().drives(), drive, &root);
    if (st == DriveStatus::unmapped) return fail(kDosPathNotFound), false;
    if (st == DriveStatus::ready) break;
    if (!critical_error(kCritNotReady, false, drive, tries)) return false;
  }

  out->drive = drive;
  out->root = root;
  out->dos_parts.clear();
  std::string dir = root;
  const DriveMap& map = machine().drives();
  auto join = [](const std::string& d, const std::string& n) {
    // A directory of "/" is dropped before joining, or the result would begin with two slashes.
    return (d == "/" ? std::string() : d) + "/" + n;
  };
  for (size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    std::string entry = map.find_entry(dir, parts[k]);
    if (entry.empty()) {
      if (!last) return fail(kDosPathNotFound), false;
      out->host_dir = dir;
      out->host_name = parts[k];
      out->host_path = join(dir, parts[k]);
      out->exists = false;
      out->dos_parts.push_back(parts[k]);
      return true;
    }
    std::string host = join(dir, entry);
    // A host name that differs from the DOS name only in case keeps the DOS spelling; otherwise
    // the map supplies a short name.
    std::string dos_name = entry.size() == parts[k].size() && is_valid_83(entry) &&
                                   strcasecmp(entry.c_str(), parts[k].c_str()) == 0
                               ? parts[k]
                               : map.short_name(dir, entry);
    out->dos_parts.push_back(dos_name);
    if (last) {
      out->host_dir = dir;
      out->host_name = entry;
      out->host_path = host;
      out->exists = true;
      return true;
    }
    struct stat st;
    // stat follows symbolic links, so a link to a directory can be walked through. The last
    // component never gets here, and its type is left to the caller.
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(kDosPathNotFound), false;
    dir = host;
  }
  // The root itself.
  out->host_dir = root;
  out->host_name.clear();
  out->host_path = root;
  out->exists = true;
  return true;
}

// ------------------------------------------------------------ date, time

void pack_time(int64_t seconds, uint16_t* date, uint16_t* time) {
  time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  // DOS dates begin in 1980, so an earlier or unconvertible time becomes the first date there is.
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    *date = (1 << 5) | 1;  // 1980-01-01
    *time = 0;
    return;
  }
  // The year has seven bits, which end at 127 (2107); later times become the last moment that
  // fits. Seconds are stored halved, so 14:30:07 reads back as 14:30:06.
  int year = tm.tm_year + 1900 - 1980;
  if (year > 127) {
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// Rejects fields that are out of range, such as an all-zero date with its day 0, and leaves
// seconds untouched on failure.
bool unpack_time(uint16_t date, uint16_t time, int64_t* seconds) {
  int day = date & 31, month = (date >> 5) & 15, year = (date >> 9) + 1980;
  // The five-bit field can hold 31, giving 62 seconds, so values of 30 and 31 are refused below.
  int sec = (time & 31) * 2, minute = (time >> 5) & 63, hour = time >> 11;
  if (day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || sec > 59) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[month - 1]) return false;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = sec;
  // Lets mktime work out whether daylight saving applies; a fixed 0 would shift summer times by an
  // hour.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1)) return false;
  *seconds = t;
  return true;
}

void dos_get_date(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* weekday) {
  machine().check_break();
  machine().service();
  // One reading supplies all the fields, so they belong to the same moment. Null pointers are
  // skipped, and the last error is not changed.
  LocalDateTime t = machine().host().local_time();
  if (year) *year = static_cast<uint16_t>(t.year);
  if (month) *month = static_cast<uint8_t>(t.month);
  if (day) *day = static_cast<uint8_t>(t.day);
  if (weekday) *weekday = static_cast<uint8_t>(t.weekday);
}

void dos_get_time(uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* hundredths) {
  machine().check_break();
  machine().service();
  LocalDateTime t = machine().host().local_time();
  if (hour) *hour = static_cast<uint8_t>(t.hour);
  if (minute) *minute = static_cast<uint8_t>(t.minute);
  if (second) *second = static_cast<uint8_t>(t.second);
  if (hundredths) *hundredths = static_cast<uint8_t>(t.hundredths);
}

}  // namespace pc
