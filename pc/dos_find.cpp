// DOS find first / next over directory snapshots: wildcards, the 21
// continuation bytes of a find record, the snapshot of a directory.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/dos_internal.h"
#include "pc/drive_map.h"
#include "pc/machine.h"

namespace pc {

namespace {

// ------------------------------------------------------------- wildcards

// The 11-character blank-padded form of a name or mask ("*" fills the
// rest of its part with "?").
void to_fcb(const std::string& name, char out[11]) {
  std::memset(out, ' ', 11);
  // Splitting at the dot would turn "." into eleven blanks, so the two directory names are copied
  // as they are.
  if (name == "." || name == "..") {
    std::memcpy(out, name.data(), name.size());
    return;
  }
  size_t dot = name.find('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  auto put = [](const std::string& part, char* to, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) to[k] = '?';
        return;
      }
      to[i] = part[i];
    }
  };
  put(base, out, 8);
  put(ext, out + 8, 3);
}

// Compares column by column. A "?" also matches a padding blank, so "A?.TXT" finds "A.TXT", while
// a mask of just "*" leaves the extension blank and matches only names without one.
bool fcb_match(const char mask[11], const std::string& name) {
  char n[11];
  to_fcb(name, n);
  for (int i = 0; i < 11; ++i) {
    if (mask[i] == '?') continue;
    char a = mask[i], b = n[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// --------------------------------------------------------------- records

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// An FNV-1a style hash over the twelve bytes of the three numbers, started from the process's
// find_key. dos_find_next recomputes it, so a record whose numbers were changed no longer agrees
// with its stored value.
uint32_t check_value(uint32_t slot, uint32_t generation, uint32_t position) {
  uint32_t h = 2166136261u ^ dos_state().find_key;
  for (uint32_t v : {slot, generation, position}) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 16777619u;
    }
  }
  return h;
}

// Layout of the reserved bytes, low byte first: 0-1 slot, 2-5 generation, 6-9 position, 10-13
// check value. The position is the index of the entry to return next, not of `e`. dos_find_next
// reads the same offsets, so both must change together.
void fill_record(FindRecord* rec, uint32_t slot, uint32_t generation, uint32_t position,
                 const FindEntry& e) {
  std::memset(rec->reserved, 0, sizeof rec->reserved);
  rec->reserved[0] = static_cast<uint8_t>(slot);
  rec->reserved[1] = static_cast<uint8_t>(slot >> 8);
  put32(rec->reserved + 2, generation);
  put32(rec->reserved + 6, position);
  put32(rec->reserved + 10, check_value(slot, generation, position));
  rec->attribute = e.attribute;
  rec->time = e.time;
  rec->date = e.date;
  rec->size = e.size;
  std::memset(rec->name, 0, sizeof rec->name);
  std::memcpy(rec->name, e.name.data(), std::min<size_t>(e.name.size(), 12));
}

// Builds the label from the last component of the host root: "/home/my-long_folder1" gives
// "MY-LONG_.FOL". A root of "/" gives an empty label, and snapshot then adds no entry.
std::string volume_label(const std::string& root) {
  size_t slash = root.find_last_of('/');
  std::string base = slash == std::string::npos ? root : root.substr(slash + 1);
  std::string label;
  for (char c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') label += c;
    if (label.size() == 11) break;
  }
  // The dot makes to_fcb put the label's last three characters in the extension columns.
  if (label.size() > 8) label = label.substr(0, 8) + "." + label.substr(8);
  return label;
}

FindEntry entry_of(const std::string& name, const struct stat& st, uint8_t attribute) {
  FindEntry e;
  e.name = name;
  e.attribute = attribute;
  pack_time(st.st_mtim.tv_sec, &e.date, &e.time);
  if (!(attribute & kAttrDirectory)) {
    // The record has 32 bits for the size, so larger files report the maximum. Directories keep
    // size 0.
    e.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  return e;
}

// Reads a directory into the entries a search with `mask` and
// `attributes` finds, in a stable order. -1 with errno when the directory
// cannot be read.
long snapshot(const Resolved& dir, const char mask[11], uint16_t attributes,
              std::vector<FindEntry>* out) {
  out->clear();
  // Opened only to get the error: short_names_of returns an empty list for a directory it cannot
  // open, which would look like a search without matches.
  DIR* d = opendir(dir.host_path.c_str());
  if (!d) return -1;
  closedir(d);
  struct stat dst;
  if (stat(dir.host_path.c_str(), &dst) != 0) return -1;
  // Volume as the only bit asks for the label alone; combined with other bits it adds the label to
  // the normal entries. Below the root a label-only search finds nothing.
  bool label_only = attributes == kAttrVolume;
  if ((attributes & kAttrVolume) && dir.is_root()) {
    std::string label = volume_label(dir.root);
    if (!label.empty() && fcb_match(mask, label)) out->push_back(entry_of(label, dst, kAttrVolume));
  }
  if (label_only) return 0;
  // Only these three bits restrict a search. Read-only and archive files are found whether or not
  // they were asked for.
  uint8_t allowed = static_cast<uint8_t>(attributes & (kAttrHidden | kAttrSystem | kAttrDirectory));
  if (!dir.is_root() && (allowed & kAttrDirectory)) {
    for (const char* dots : {".", ".."}) {
      if (fcb_match(mask, dots)) out->push_back(entry_of(dots, dst, kAttrDirectory));
    }
  }
  std::vector<FindEntry> rest;
  const std::string base = dir.host_path == "/" ? std::string() : dir.host_path;
  for (const auto& [host, dos] : short_names_of(dir.host_path)) {
    std::string full = base + "/" + host;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      // Links to files count as the file; linked directories are never entered.
      if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    uint8_t a;
    if (S_ISDIR(st.st_mode)) {
      a = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      a = kAttrArchive;
      if ((st.st_mode & S_IWUSR) == 0) a |= kAttrReadOnly;
    } else {
      continue;
    }
    if (host[0] == '.') a |= kAttrHidden;
    // Every special bit of the entry must have been asked for: a hidden directory is skipped when
    // only directories were requested.
    if ((a & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~allowed) continue;
    if (!fcb_match(mask, dos)) continue;
    rest.push_back(entry_of(dos, st, a));
  }
  // Only the ordinary entries are sorted, so the label and the dot entries stay in front.
  std::stable_sort(rest.begin(), rest.end(),
                   [](const FindEntry& x, const FindEntry& y) { return x.name < y.name; });
  out->insert(out->end(), rest.begin(), rest.end());
  return 0;
}

// Picks a slot without reserving it; the caller must mark it in use and raise its generation.
int take_slot() {
  DosState& s = dos_state();
  int best = 0;
  for (int i = 0; i < kFindSlots; ++i) {
    if (!s.finds[i].in_use) return i;
    if (s.finds[i].last_used < s.finds[best].last_used) best = i;
  }
  return best;  // the search unused for longest gives way
}

}  // namespace

// ------------------------------------------------------------ find

int dos_find_first(const char* pattern, uint16_t attributes, FindRecord* record) {
  auto fault = begin_call(DosOp::find_first);
  if (!record) return fail(kDosInvalidFunction);
  if (!pattern) return fail(kDosPathNotFound);
  std::string p(pattern, strnlen(pattern, kMaxPath));
  size_t sep = p.find_last_of("\\/");
  std::string dir, mask;
  if (sep != std::string::npos) {
    dir = p.substr(0, sep + 1);
    mask = p.substr(sep + 1);
  } else if (p.size() >= 2 && p[1] == ':') {
    dir = p.substr(0, 2);
    mask = p.substr(2);
  } else {
    mask = p;
  }
  // The added "." makes the directory part resolvable by itself: "C:\DIR\*.TXT" gives "C:\DIR\.",
  // "C:*.TXT" gives "C:." and a bare mask gives ".".
  dir += ".";
  std::string norm;
  if (mask.empty() || !normalise_component(mask, &norm, true)) return fail(kDosNoMoreFiles);
  char fcb[11];
  to_fcb(norm, fcb);
  Resolved r;
  int tries = 0;
  if (!resolve_path(dir.c_str(), DosOp::find_first, &r, &tries)) return -1;
  struct stat st;
  if (!r.exists || stat(r.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return fail(kDosPathNotFound);
  }
  std::vector<FindEntry> entries;
  // A retry runs the whole snapshot again, which is why it clears its output first. `tries`
  // carries over the retries already spent in resolve_path.
  if (attempt(fault, IoKind::read, r.drive, kDosPathNotFound,
              [&] { return snapshot(r, fcb, attributes, &entries); }, tries) < 0) {
    return -1;
  }
  if (entries.empty()) return fail(kDosNoMoreFiles);
  DosState& s = dos_state();
  int slot = take_slot();
  FindSlot& f = s.finds[slot];
  f.in_use = true;
  // Records of an earlier search in this slot stop matching here, so they cannot continue in the
  // new entries.
  ++f.generation;
  f.last_used = ++s.find_clock;
  f.entries = std::move(entries);
  fill_record(record, static_cast<uint32_t>(slot), f.generation, 1, f.entries[0]);
  return ok();
}

// The position lives in the caller's record and the entries in the slot, so a copied record
// continues from its own position while the slot still holds that search.
int dos_find_next(FindRecord* record) {
  auto fault = begin_call(DosOp::find_next);
  if (!record) return fail(kDosNoMoreFiles);
  DosState& s = dos_state();
  uint32_t slot = record->reserved[0] | (static_cast<uint32_t>(record->reserved[1]) << 8);
  uint32_t generation = get32(record->reserved + 2);
  uint32_t position = get32(record->reserved + 6);
  // The range check comes first because the slot number is read from caller memory and indexes the
  // array below.
  if (slot >= static_cast<uint32_t>(kFindSlots) ||
      get32(record->reserved + 10) != check_value(slot, generation, position)) {
    return fail(kDosNoMoreFiles);
  }
  FindSlot& f = s.finds[slot];
  if (!f.in_use || f.generation != generation) return fail(kDosNoMoreFiles);
  // The entries are already in memory, so the call does nothing; going through attempt lets an
  // injected fault reach the usual error handling.
  if (attempt(fault, IoKind::read, s.current_drive, kDosNoMoreFiles, [] { return 0L; }) < 0) {
    return -1;
  }
  // With three entries the calls see positions 1, 2 and 3, and the last one ends the search. The
  // slot is freed but keeps its generation, so its next use gets a new number.
  if (position >= f.entries.size()) {
    f.in_use = false;
    f.entries.clear();
    return fail(kDosNoMoreFiles);
  }
  f.last_used = ++s.find_clock;
  fill_record(record, slot, generation, position + 1, f.entries[position]);
  return ok();
}

}  // namespace pc
