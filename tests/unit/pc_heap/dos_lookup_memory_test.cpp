// The heap a DOS name lookup takes, in a binary of its own whose operator
// new keeps count of the bytes held: finding a name in a large host
// directory reads it entry by entry and holds no listing of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "pc/dos_internal.h"
#include "pc/drive_map.h"

namespace {

size_t g_held = 0;  // bytes allocated through operator new and not freed
size_t g_peak = 0;

void* counted(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  g_held += malloc_usable_size(p);
  if (g_held > g_peak) g_peak = g_held;
  return p;
}

void uncounted(void* p) {
  if (p == nullptr) return;
  g_held -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

namespace fs = std::filesystem;

// The most heap held at once while `f` runs, above what was held before.
size_t peak_heap_of(const std::function<void()>& f) {
  const size_t before = g_held;
  g_peak = before;
  f();
  return g_peak - before;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vxlookup.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  void touch(const std::string& name) const {
    const int fd = ::open((path / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + name);
    ::close(fd);
  }
};

// A directory of `count` plain 8.3 files (f00000.dat ...), one long name
// and one name that differs from a plain one only in case.
struct Directory {
  TempDir dir;
  explicit Directory(int count) {
    char name[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "f%05d.dat", i);
      dir.touch(name);
    }
    dir.touch("A long file name.text");
    dir.touch("F00042.DAT");
  }
  std::string path() const { return dir.path.string(); }
};

// Each kind of lookup finds its entry in 100 entries and in 20,000 alike,
// and holds no more heap for the larger directory.
TEST(DosLookupMemory, ALookupHoldsNoListingOfTheDirectory) {
  TempDir devices;
  const pc::DriveMap map(devices.path.string());
  const Directory small(100), large(20000);
  const std::string long_short = map.short_name(small.path(), "A long file name.text");
  ASSERT_EQ(long_short, map.short_name(large.path(), "A long file name.text")) << "the same in both";
  const struct {
    const char* what;
    std::string dos_name;
    std::string host_name;
  } lookups[] = {
      {"the exact host name", "f00007.dat", "f00007.dat"},
      {"another case", "F00061.DAT", "f00061.dat"},
      {"two names equal but for case: the first in sorted order", "f00042.DAT", "F00042.DAT"},
      {"a missing name", "MISSING.TXT", ""},
      {"a missing name with a tilde", "F00~ZZZZ.DAT", ""},
      {"a missing name of the hashed form", "ALO~0000.TEX", ""},
      {"a hashed short name", long_short, "A long file name.text"},
  };
  for (const auto& l : lookups) {
    SCOPED_TRACE(l.what);
    std::string in_small, in_large;
    const size_t small_peak = peak_heap_of([&] { in_small = map.find_entry(small.path(), l.dos_name); });
    const size_t large_peak = peak_heap_of([&] { in_large = map.find_entry(large.path(), l.dos_name); });
    EXPECT_EQ(in_small, l.host_name);
    EXPECT_EQ(in_large, l.host_name);
    // Both directory paths have the same length: any difference would be
    // held for the entries.
    EXPECT_LE(large_peak, small_peak + 256) << "bytes held at most: " << small_peak << " and " << large_peak;
  }
  for (const char* host_name : {"f19999.dat", "F00042.DAT", "A long file name.text", "not there yet.txt"}) {
    SCOPED_TRACE(host_name);
    const size_t small_peak = peak_heap_of([&] { map.short_name(small.path(), host_name); });
    const size_t large_peak = peak_heap_of([&] { map.short_name(large.path(), host_name); });
    EXPECT_LE(large_peak, small_peak + 256) << "bytes held at most: " << small_peak << " and " << large_peak;
  }
}

// Short names and lookups name by name give what the whole directory's
// listing gives (the one find first/next shows), where hashed names meet:
// many long names of one family, real 8.3 names that take a hashed name
// first, and 8.3 names equal but for case.
TEST(DosLookupMemory, ShortNamesNameByNameAgreeWithTheWholeListing) {
  TempDir devices;
  const pc::DriveMap map(devices.path.string());
  TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("entry number " + std::to_string(i) + ".data");
  for (const char* n : {"abc.txt", "ABC.TXT", "Abc.Txt", ".hidden", "...", "~", "x.y.z"}) names.push_back(n);
  for (const auto& n : names) dir.touch(n);
  // Real 8.3 files that hold what two of the long names would hash to.
  for (const char* taken : {"entry number 7.data", "entry number 300.data"}) {
    const std::string s = map.short_name(dir.path.string(), taken);
    dir.touch(s);
    names.push_back(s);
  }
  std::map<std::string, std::string> whole;
  for (const auto& [host, dos] : pc::short_names_of(dir.path.string())) whole[host] = dos;
  ASSERT_EQ(whole.size(), names.size());
  std::map<std::string, std::string> owner;
  for (const auto& n : names) {
    SCOPED_TRACE(n);
    const std::string s = map.short_name(dir.path.string(), n);
    EXPECT_EQ(s, whole[n]);
    EXPECT_TRUE(owner.emplace(s, n).second) << s << " named twice";
    EXPECT_EQ(map.find_entry(dir.path.string(), s), fs::exists(dir.path / s) ? s : n);
  }
}

}  // namespace
