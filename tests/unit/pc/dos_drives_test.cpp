// The drive map and DOS paths: links, names, short names, "..", limits,
// unmapped and not-ready drives, directories, free space and exec.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pc/drive_map.h"
#include "pc/headless/headless_host.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

// Critical-error codes in the order the handler received them. SetUp empties the list, and tests
// that count calls empty it again before a step, so its size is the number of handler calls made
// by that step.
std::vector<uint16_t> g_codes;
// What record_handler answers. With fail, a call on a not-ready drive reports once and gives up; a
// test that sets retry makes the same call report again.
int g_answer = pc::kActionFail;
int record_handler(uint16_t, uint16_t code, void*) {
  g_codes.push_back(code);
  return g_answer;
}

// Binary mode writes the bytes exactly as given, and an existing file is overwritten. The stream
// closes on return, so the content is in place before the next DOS call.
void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Each test gets a new fixture object and so its own host, whose C: starts at the directory
// drive_c() names.
class DosDrives : public ::testing::Test {
 protected:
  // The globals outlive a fixture, so they are reset here. The host member is already constructed
  // at this point, and the handler is installed again because a test may have put in its own.
  void SetUp() override {
    g_codes.clear();
    g_answer = pc::kActionFail;
    pc::harderr(record_handler);
  }
  fs::path devices() { return host.machine().drives().dosdevices_dir(); }
  // Makes a drive by adding a link such as "d:" to the devices directory, with no reload call
  // afterwards. The target need not exist, which is how a drive without a medium is set up.
  void link(const std::string& name, const fs::path& target) {
    fs::create_directory_symlink(target, devices() / name);
  }
  pc::DriveMap& map() { return host.machine().drives(); }
  pc::HeadlessHost host;
};

// The limits are eight characters before the dot and three after: "12345678.123" fills both,
// "123456789" and "A.BCDE" are each one too long. Lower case is accepted, but a dot must have text
// on both sides.
TEST(DosNames, ValidShortNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"VIGILOX.EXE", true}, {"readme", true},     {"A.B", true},       {"12345678.123", true},
      {"$~!#%&-_.@^{", true}, {"123456789", false}, {"A.BCDE", false},  {"A.B.C", false},
      {".profile", false},   {"A.", false},        {"", false},         {".", false},
      {"..", false},         {"HAS SPACE", false}, {"PLUS+.TXT", false}, {"Ä.TXT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::is_valid_83(c.name), c.valid) << c.name;
}

TEST_F(DosDrives, LookupIgnoresCase) {
  spit(host.drive_c() / "ReadMe.Txt", "mixed");
  fs::create_directory(host.drive_c() / "SubDir");
  spit(host.drive_c() / "SubDir" / "inner.dat", "in");
  // One file under three spellings, the last also with a forward slash as separator.
  for (const char* path : {"C:\\README.TXT", "c:\\readme.txt", "C:/ReadMe.Txt"}) {
    int h = pc::dos_open(path, pc::kOpenRead);
    EXPECT_GE(h, 0) << path;
    pc::dos_close(h);
  }
  // Case is ignored in each part of the path, the directory as well as the file.
  int h = pc::dos_open("C:\\subdir\\INNER.DAT", pc::kOpenRead);
  EXPECT_GE(h, 0);
  pc::dos_close(h);
  // Rewriting a file found by another case keeps its host name.
  h = pc::dos_create("C:\\README.TXT", 0);
  ASSERT_GE(h, 0);
  pc::dos_close(h);
  EXPECT_TRUE(fs::exists(host.drive_c() / "ReadMe.Txt"));
  // On a host file system that tells case apart, a second file in upper case would mean the create
  // had missed the existing one.
  EXPECT_FALSE(fs::exists(host.drive_c() / "README.TXT"));
  // New entries are made in upper case.
  ASSERT_EQ(pc::dos_make_directory("C:\\newdir"), 0);
  // The lower-case path has to find the NEWDIR just made before FILE.TXT can be created in it.
  h = pc::dos_create("C:\\newdir\\file.txt", 0);
  ASSERT_GE(h, 0);
  pc::dos_close(h);
  EXPECT_TRUE(fs::exists(host.drive_c() / "NEWDIR" / "FILE.TXT"));
}

// The forty numbered names begin alike, so cutting them to length is not enough to tell them
// apart. Each file holds its own name as content, which later proves that a short name opened the
// right one.
TEST_F(DosDrives, HashedShortNamesAreStableAndUnique) {
  const fs::path dir = host.drive_c();
  std::vector<std::string> longs;
  for (int i = 0; i < 40; ++i) longs.push_back("Long file name " + std::to_string(i) + ".text");
  longs.push_back(".profile");
  longs.push_back("a.b.c");
  for (const auto& n : longs) spit(dir / n, n);
  // A real name that looks like a generated one. No long name may be given it, which the counts
  // after the loop check.
  spit(dir / "LONGFI~1.TEX", "a real 8.3 name");
  spit(dir / "short.txt", "s");

  std::set<std::string> seen;
  for (const auto& n : longs) {
    std::string s = map().short_name(dir, n);
    EXPECT_TRUE(pc::is_valid_83(s)) << n << " -> " << s;
    EXPECT_NE(s.find('~'), std::string::npos) << s;
    EXPECT_TRUE(seen.insert(s).second) << "duplicate " << s;
    // The same in another map over the same devices (another program).
    pc::DriveMap other(map().dosdevices_dir());
    // The names already asked for through map() went through a different object, so an answer that
    // depended on the order of requests would differ here.
    EXPECT_EQ(other.short_name(dir, n), s);
    // And the name finds the file again.
    EXPECT_EQ(map().find_entry(dir, s), n);
    int h = pc::dos_open(("C:\\" + s).c_str(), pc::kOpenRead);
    ASSERT_GE(h, 0) << s;
    char buf[64] = {};
    int got = pc::dos_read(h, buf, sizeof buf);
    pc::dos_close(h);
    // The content is the long name itself, at most 22 characters, so the 64-byte buffer holds it
    // whole.
    EXPECT_EQ(std::string(buf, got), n);
  }
  EXPECT_EQ(seen.count("LONGFI~1.TEX"), 0u);
  EXPECT_EQ(seen.count("SHORT.TXT"), 0u);
  // A name that already fits 8.3 is only put in upper case and gets no tilde.
  EXPECT_EQ(map().short_name(dir, "short.txt"), "SHORT.TXT");
  EXPECT_EQ(map().short_name(dir, "LONGFI~1.TEX"), "LONGFI~1.TEX");
}

TEST_F(DosDrives, ShortNameGivesWayToARealName) {
  const fs::path dir = host.drive_c();
  spit(dir / "verylongname.txt", "long");
  // The short name has to be asked for first, as the next step creates a file under exactly that
  // name to force the clash.
  std::string s = map().short_name(dir, "verylongname.txt");
  spit(dir / s, "real");  // a real 8.3 file takes exactly that name
  std::string again = map().short_name(dir, "verylongname.txt");
  EXPECT_NE(again, s);
  // From here on the real file owns the name in both directions, and the long name must be
  // reachable through its new one.
  EXPECT_EQ(map().short_name(dir, s), s);
  EXPECT_EQ(map().find_entry(dir, s), s);
  EXPECT_EQ(map().find_entry(dir, again), "verylongname.txt");
}

// Answers for directories that did not change lately are kept between
// lookups; any change to such a directory is still seen by the next one.
TEST_F(DosDrives, KeptListingsSeeEveryChange) {
  const fs::path dir = host.drive_c() / "Kept";
  fs::create_directory(dir);
  spit(dir / "Alpha.txt", "a");
  spit(dir / "a long name.txt", "l");
  // Sets both access and modification time back by 3600 seconds, so the directory counts as
  // settled and its listing may be kept.
  auto age = [&] {  // the directory last changed an hour ago
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
  };
  age();
  // These lookups run on the settled directory, so the steps below start with answers that may
  // already be kept.
  EXPECT_EQ(map().find_entry(dir, "ALPHA.TXT"), "Alpha.txt");
  // The steps hold a pointer into this string, so it has to outlive the table.
  const std::string long_short = map().short_name(dir, "a long name.txt");
  EXPECT_EQ(map().find_entry(dir, long_short), "a long name.txt");
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* dos_name;
    const char* host_name;  // "" for none
  } steps[] = {
      {"a new file", [&] { spit(dir / "beta.txt", "b"); }, "BETA.TXT", "beta.txt"},
      {"a renamed file", [&] { fs::rename(dir / "Alpha.txt", dir / "Gamma.txt"); }, "ALPHA.TXT", ""},
      {"the renamed file's new name", [] {}, "GAMMA.TXT", "Gamma.txt"},
      {"a removed long name", [&] { fs::remove(dir / "a long name.txt"); }, long_short.c_str(), ""},
      {"a directory replaced", [&] {
         fs::remove_all(dir);
         fs::create_directory(dir);
         spit(dir / "Delta.txt", "d");
       }, "DELTA.TXT", "Delta.txt"},
  };
  for (const Step& step : steps) {
    step.change();
    // Asked twice for each step. The first lookup comes right after the change; ageing then moves
    // the modification time back to about where it was before, so a stale listing from that time
    // would show in the second.
    EXPECT_EQ(map().find_entry(dir, step.dos_name), step.host_name) << step.what;
    age();  // settled again: kept from here on
    EXPECT_EQ(map().find_entry(dir, step.dos_name), step.host_name) << step.what << ", kept";
  }
}

TEST_F(DosDrives, DotDotNeverLeavesTheRoot) {
  fs::create_directory(host.drive_c() / "SUB");
  spit(host.drive_c() / "TOP.TXT", "top");
  // Lies beside the C: root, one level above what DOS paths may reach.
  spit(host.drive_c().parent_path() / "OUTSIDE.TXT", "secret");
  struct Case {
    const char* path;
    bool opens;
  } cases[] = {
      {"C:\\SUB\\..\\TOP.TXT", true},     {"C:\\SUB\\.\\..\\.\\TOP.TXT", true},
      {"C:\\..\\OUTSIDE.TXT", false},      {"C:\\SUB\\..\\..\\OUTSIDE.TXT", false},
      {"C:..\\OUTSIDE.TXT", false},        {"C:\\..\\drive_c\\TOP.TXT", false},
  };
  for (const Case& c : cases) {
    int h = pc::dos_open(c.path, pc::kOpenRead);
    EXPECT_EQ(h >= 0, c.opens) << c.path;
    if (h >= 0) {
      pc::dos_close(h);
    } else {
      EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound) << c.path;
    }
  }
  EXPECT_EQ(pc::dos_change_directory("C:\\.."), -1);
  ASSERT_EQ(pc::dos_change_directory("C:\\SUB"), 0);
  // From C:\SUB the first ".." reaches the root and the second is refused; the next open, with a
  // single "..", works.
  EXPECT_EQ(pc::dos_open("..\\..\\OUTSIDE.TXT", pc::kOpenRead), -1);
  int h = pc::dos_open("..\\TOP.TXT", pc::kOpenRead);
  EXPECT_GE(h, 0);
  pc::dos_close(h);
}

TEST_F(DosDrives, PathLengthLimits) {
  // A directory part of exactly 64 characters: "\" + 7 x "ABCDEFGH\".
  std::string dir = "C:";
  for (int i = 0; i < 7; ++i) dir += "\\ABCDEFGH";
  // Makes each parent before its child by cutting the path at every backslash after the first: at
  // 11, 20 and so on, up to the full 65 characters.
  for (size_t i = 3; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '\\') {
      ASSERT_EQ(pc::dos_make_directory(dir.substr(0, i).c_str()), 0);
    }
  }
  // 65 characters, less the two of "C:", plus the trailing backslash make 64.
  ASSERT_EQ(dir.size() - 2 + 1, 64u);  // with the trailing backslash
  std::string ok = dir + "\\A.TXT";
  ASSERT_LE(ok.size(), 79u);
  int h = pc::dos_create(ok.c_str(), 0);
  EXPECT_GE(h, 0);
  pc::dos_close(h);
  // One more character in the directory part.
  std::string deeper = dir + "\\X\\A.TXT";
  EXPECT_EQ(pc::dos_create(deeper.c_str(), 0), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  // Longer than 79 in all, even when ".." would shorten it.
  std::string too_long = "C:\\" + std::string(40, '.') + std::string(40, 'A');
  // Starts at 4 characters and grows by two until it has 80; the file name then brings it to 86,
  // although it comes down to C:\A\B.TXT once the dots are taken out.
  std::string with_dots = "C:\\A";
  while (with_dots.size() < 80) with_dots += "\\.";
  with_dots += "\\B.TXT";
  for (const std::string& p : {too_long, with_dots}) {
    EXPECT_EQ(pc::dos_open(p.c_str(), pc::kOpenRead), -1);
    EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  }
}

TEST_F(DosDrives, UnmappedDriveLetters) {
  uint16_t free_clusters = 1, bps = 1, total = 1;
  // Free space and current directory count drives from 1, with 0 for the current one, so Q: is 17.
  // Selecting counts from 0, so there Q: is 16.
  EXPECT_EQ(pc::dos_get_free_space(17, &free_clusters, &bps, &total), 0xFFFF);  // Q:
  // The result is 26 even though the selection did not take, so only asking for the current drive
  // shows whether it worked.
  EXPECT_EQ(pc::dos_select_drive(16), 26);
  EXPECT_EQ(pc::dos_get_drive(), 2);  // still C:
  EXPECT_EQ(pc::dos_open("Q:\\A.TXT", pc::kOpenRead), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  char cwd[64];
  EXPECT_EQ(pc::dos_get_current_directory(17, cwd), -1);
  // The same missing drive gives a different error here than it does when opening a path.
  EXPECT_EQ(pc::dos_last_error(), pc::kDosInvalidDrive);
  EXPECT_EQ(pc::dos_open("1:\\A.TXT", pc::kOpenRead), -1);
  // A letter without a link fails directly and never reaches the critical-error handler, unlike a
  // link whose target is missing.
  EXPECT_TRUE(g_codes.empty());
}

TEST_F(DosDrives, ExtraDrivesByLowerAndUpperCaseLinks) {
  fs::path d = host.drive_c().parent_path() / "disk_d";
  fs::path e = host.drive_c().parent_path() / "disk_e";
  fs::create_directories(d);
  fs::create_directories(e);
  link("d:", d);
  link("E:", e);
  spit(d / "ON_D.TXT", "d");
  spit(e / "ON_E.TXT", "e");
  // Each path uses the other case from its link, so neither the link's case nor the caller's
  // matters.
  for (const char* p : {"D:\\ON_D.TXT", "e:\\on_e.txt"}) {
    int h = pc::dos_open(p, pc::kOpenRead);
    EXPECT_GE(h, 0) << p;
    pc::dos_close(h);
  }
  EXPECT_EQ(pc::dos_select_drive(3), 26);
  EXPECT_EQ(pc::dos_get_drive(), 3);
  int h = pc::dos_open("ON_D.TXT", pc::kOpenRead);  // relative to D:
  EXPECT_GE(h, 0);
  pc::dos_close(h);
  // The drive letters decide: a rename across drives is refused even though both directories have
  // the same parent on the host.
  EXPECT_EQ(pc::dos_rename("D:\\ON_D.TXT", "E:\\MOVED.TXT"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosNotSameDevice);
}

TEST_F(DosDrives, DanglingLinkIsADriveNotReady) {
  link("a:", host.drive_c().parent_path() / "no_such_floppy");
  // The drive exists: it can be selected, like an empty floppy drive.
  EXPECT_EQ(pc::dos_select_drive(0), 26);
  EXPECT_EQ(pc::dos_get_drive(), 0);
  pc::dos_select_drive(2);
  struct Case {
    const char* what;
    // A plain function pointer, so the calls below capture nothing and name A: themselves.
    bool (*call)();
  } cases[] = {
      {"open", [] { return pc::dos_open("A:\\X.TXT", pc::kOpenRead) == -1; }},
      {"create", [] { return pc::dos_create("A:\\X.TXT", 0) == -1; }},
      {"chdir", [] { return pc::dos_change_directory("A:\\") == -1; }},
      {"attributes", [] { return pc::dos_get_attributes("A:\\X.TXT", nullptr) == -1; }},
      {"find", [] {
         pc::FindRecord r;
         return pc::dos_find_first("A:\\*.*", 0x3F, &r) == -1;
       }},
      {"free space", [] { return pc::dos_get_free_space(1, nullptr, nullptr, nullptr) == 0xFFFF; }},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that exactly one report can be expected from each call.
    g_codes.clear();
    EXPECT_TRUE(c.call()) << c.what;
    // Once the handler answers fail, the program sees this error and not a path or file error.
    EXPECT_EQ(pc::dos_last_error(), pc::kDosFailOnInt24) << c.what;
    ASSERT_EQ(g_codes.size(), 1u) << c.what;
    EXPECT_EQ(g_codes[0], pc::kCritNotReady) << c.what;
  }
  // Retry is offered three times, then the call fails.
  g_codes.clear();
  g_answer = pc::kActionRetry;
  EXPECT_EQ(pc::dos_open("A:\\X.TXT", pc::kOpenRead), -1);
  // One report for the first attempt and one for each of the three retries.
  EXPECT_EQ(g_codes.size(), 4u);
  // A medium put in while the handler waits: the retry finds it.
  g_codes.clear();
  // Static because the handler below is a function without captures and could not reach a local
  // path.
  static fs::path floppy;
  floppy = host.drive_c().parent_path() / "no_such_floppy";
  pc::harderr([](uint16_t, uint16_t code, void*) {
    g_codes.push_back(code);
    // Creates the target of the dangling link, which turns A: into a ready drive before the call
    // is tried again.
    fs::create_directory(floppy);
    return int(pc::kActionRetry);
  });
  EXPECT_EQ(pc::dos_make_directory("A:\\NEW"), 0);
  // A second report would mean that the retry had still found the drive not ready.
  EXPECT_EQ(g_codes.size(), 1u);
  EXPECT_TRUE(fs::is_directory(floppy / "NEW"));
}

TEST_F(DosDrives, DirectoriesPerDrive) {
  ASSERT_EQ(pc::dos_make_directory("C:\\ONE"), 0);
  ASSERT_EQ(pc::dos_make_directory("C:\\ONE\\TWO"), 0);
  EXPECT_EQ(pc::dos_make_directory("C:\\ONE"), -1);
  // A directory that already exists is reported as access denied, with no error of its own.
  EXPECT_EQ(pc::dos_last_error(), pc::kDosAccessDenied);
  EXPECT_EQ(pc::dos_make_directory("C:\\NONE\\TWO"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  struct stat st;
  ASSERT_EQ(stat((host.drive_c() / "ONE").c_str(), &st), 0);
  // None of the permission bits for group and others may be set on a new directory.
  EXPECT_EQ(st.st_mode & 0077, 0u);

  // Filled beforehand, so the empty result for the root shows that the buffer was really written.
  char cwd[64] = "junk";
  ASSERT_EQ(pc::dos_get_current_directory(0, cwd), 0);
  EXPECT_STREQ(cwd, "");
  ASSERT_EQ(pc::dos_change_directory("\\one"), 0);
  ASSERT_EQ(pc::dos_change_directory("two"), 0);
  ASSERT_EQ(pc::dos_get_current_directory(3, cwd), 0);  // C: by number
  // The result has neither drive letter nor leading backslash, and it is in upper case although
  // the directory was entered as "one" and "two".
  EXPECT_STREQ(cwd, "ONE\\TWO");
  ASSERT_EQ(pc::dos_change_directory(".."), 0);
  ASSERT_EQ(pc::dos_get_current_directory(0, cwd), 0);
  EXPECT_STREQ(cwd, "ONE");
  spit(host.drive_c() / "FILE.TXT", "f");
  // Changing to a file fails with the same error as changing to something that does not exist.
  EXPECT_EQ(pc::dos_change_directory("C:\\FILE.TXT"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  EXPECT_EQ(pc::dos_change_directory("C:\\MISSING"), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  // Another drive keeps its own current directory.
  fs::path d = host.drive_c().parent_path() / "disk_d";
  fs::create_directories(d / "DEEP");
  link("d:", d);
  ASSERT_EQ(pc::dos_change_directory("D:\\DEEP"), 0);
  // Changing directory on D: neither selects D: nor moves C:, so drive 0 still means C: with ONE.
  ASSERT_EQ(pc::dos_get_current_directory(0, cwd), 0);
  EXPECT_STREQ(cwd, "ONE");
  ASSERT_EQ(pc::dos_get_current_directory(4, cwd), 0);
  EXPECT_STREQ(cwd, "DEEP");
  // Without a backslash after the colon the name starts from D:'s current directory, even while C:
  // is selected.
  int h = pc::dos_create("D:NEW.TXT", 0);  // relative to D:'s directory
  ASSERT_GE(h, 0);
  pc::dos_close(h);
  EXPECT_TRUE(fs::exists(d / "DEEP" / "NEW.TXT"));
}

TEST_F(DosDrives, FreeSpaceOfARealDirectory) {
  uint16_t free_clusters = 0, bps = 0, total = 0;
  uint16_t spc = pc::dos_get_free_space(3, &free_clusters, &bps, &total);
  ASSERT_NE(spc, 0xFFFF);
  struct statvfs v;
  ASSERT_EQ(statvfs(host.drive_c().c_str(), &v), 0);
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize bytes.
  const double real_free = double(v.f_bavail) * v.f_frsize;
  const double real_total = double(v.f_blocks) * v.f_frsize;
  const double cluster = double(spc) * bps;
  EXPECT_EQ(bps, 512);
  EXPECT_GE(spc, 1);
  EXPECT_LE(spc, 64);
  EXPECT_EQ(spc & (spc - 1), 0) << "a power of two";
  EXPECT_LE(free_clusters, total);
  // The figures say the real amount, or as much as 16 bits can.
  const double said_free = free_clusters * cluster;
  EXPECT_LE(said_free, real_free);
  // Rounding down may lose up to one cluster. The cap is 65535 clusters of 64 sectors of 512
  // bytes, or 2147450880 bytes, so a larger disk reports about that much.
  EXPECT_GT(said_free, std::min(real_free, 65535.0 * 64 * 512) - cluster - 1);
  EXPECT_GT(total * cluster, std::min(real_total, 65535.0 * 64 * 512) - cluster - 1);
  // Drive 0 is the current drive.
  uint16_t f2 = 0;
  // Outputs the caller does not want may be null.
  EXPECT_EQ(pc::dos_get_free_space(0, &f2, nullptr, nullptr), spc);
  // A host error on the way is a critical error.
  host.fail_nth(pc::DosOp::free_space, 1, pc::Fault{EIO, -1});
  // The failure is planted in the next free-space operation. No earlier call in this test reported
  // anything, so the list must hold just this one code, a read fault and not a not-ready drive.
  EXPECT_EQ(pc::dos_get_free_space(3, &f2, nullptr, nullptr), 0xFFFF);
  ASSERT_EQ(g_codes.size(), 1u);
  EXPECT_EQ(g_codes[0], pc::kCritReadFault);
}

TEST_F(DosDrives, ExecResolvesTheProgram) {
  fs::create_directory(host.drive_c() / "VX");
  spit(host.drive_c() / "VX" / "Child.exe", "MZ");
  const char* args[] = {"C:\\VX\\CHILD.EXE", "token", "two", nullptr};
  host.on_exec([](const pc::ExecRequest&) { return 0; });
  EXPECT_EQ(pc::dos_exec("c:\\vx\\child.exe", args), 0);
  ASSERT_EQ(host.execs().size(), 1u);
  const pc::ExecRequest& r = host.execs()[0];
  // The request carries the DOS path in upper case, while the host path keeps the file's real
  // spelling.
  EXPECT_EQ(r.dos_path, "C:\\VX\\CHILD.EXE");
  EXPECT_EQ(fs::path(r.host_path), fs::canonical(host.drive_c() / "VX" / "Child.exe"));
  // The arguments are passed on as given, up to the null that ends the array.
  EXPECT_EQ(r.args, (std::vector<std::string>{"C:\\VX\\CHILD.EXE", "token", "two"}));
  // dos_exec returns the error code itself, where the other calls return -1 and leave the code to
  // dos_last_error.
  EXPECT_EQ(pc::dos_exec("C:\\VX\\NONE.EXE", args), pc::kDosFileNotFound);
  // A directory is not a program, so it counts as not found.
  EXPECT_EQ(pc::dos_exec("C:\\VX", args), pc::kDosFileNotFound);
  host.fail_nth(pc::DosOp::exec, 1, pc::Fault{ENOMEM, -1});
  EXPECT_EQ(pc::dos_exec("C:\\VX\\CHILD.EXE", args), pc::kDosNotEnoughMemory);
  host.on_exec([](const pc::ExecRequest&) { return int(pc::kDosNotEnoughMemory); });
  EXPECT_EQ(pc::dos_exec("C:\\VX\\CHILD.EXE", args), pc::kDosNotEnoughMemory);
  // Only the first and the last call got as far as the exec callback. The missing file, the
  // directory and the planted failure leave no record.
  EXPECT_EQ(host.execs().size(), 2u);
}

TEST_F(DosDrives, DosPathForAHostFile) {
  fs::create_directories(host.drive_c() / "Program Files" / "vx");
  spit(host.drive_c() / "Program Files" / "vx" / "VIGILOX.EXE", "MZ");
  auto p = map().dos_path_for((host.drive_c() / "Program Files" / "vx" / "VIGILOX.EXE").string());
  ASSERT_TRUE(p.has_value());
  std::string dir_short = map().short_name(host.drive_c(), "Program Files");
  // "Program Files" has a space and is too long, so its generated short name is used; "vx" fits
  // and is only put in upper case.
  EXPECT_EQ(*p, "C:\\" + dir_short + "\\VX\\VIGILOX.EXE");
  // The DOS path opens the same file.
  int h = pc::dos_open(p->c_str(), pc::kOpenRead);
  EXPECT_GE(h, 0);
  pc::dos_close(h);
  // The longest root wins: a drive inside another drive's tree.
  fs::path d = host.drive_c() / "Program Files";
  link("d:", d);
  p = map().dos_path_for((d / "vx" / "VIGILOX.EXE").string());
  ASSERT_TRUE(p.has_value());
  // The same file could also be named through C:, but D:'s root covers more of the path.
  EXPECT_EQ(*p, "D:\\VX\\VIGILOX.EXE");
  EXPECT_FALSE(map().dos_path_for("/nonexistent_dir_xyz/A.EXE").has_value());
}

TEST(DriveMapOpen, CreatesDefaultLinksOnce) {
  std::string tmpl = (fs::temp_directory_path() / "vxdrives.XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so tmpl holds the real directory name
  // afterwards.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  fs::path base = tmpl;
  // Both variables have to be set before the default directory is asked for, since the paths
  // checked below are built from them.
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
  std::string dir = pc::DriveMap::default_dosdevices_dir();
  EXPECT_EQ(fs::path(dir), base / "config" / "vigilox" / "dosdevices");
  std::string error;
  // With the second argument false nothing is created: the result is null and the reason is left
  // in error.
  EXPECT_EQ(pc::DriveMap::open(dir, false, &error), nullptr);  // nothing there yet
  EXPECT_FALSE(error.empty());
  auto m = pc::DriveMap::open(dir, true, &error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(fs::read_symlink(fs::path(dir) / "c:"), base / "data" / "vigilox" / "drive_c");
  EXPECT_TRUE(fs::is_directory(base / "data" / "vigilox" / "drive_c"));
  EXPECT_EQ(fs::read_symlink(fs::path(dir) / "z:"), "/");
  // Roots are numbered from 0 for A:, so 25 is Z:, 3 is D: and 2 is C:.
  EXPECT_EQ(m->drive_root(25), "/");
  EXPECT_FALSE(m->drive_exists(3));
  // A user's own C: link is kept, under either case.
  fs::remove(fs::path(dir) / "c:");
  fs::create_directory(base / "mine");
  fs::create_directory_symlink(base / "mine", fs::path(dir) / "C:");
  m = pc::DriveMap::open(dir, true, &error);
  ASSERT_NE(m, nullptr);
  // symlink_status looks at the link and not at its target, so even a dangling "c:" would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(dir) / "c:")));
  // The root is given as the resolved path, so the expected value is resolved too.
  EXPECT_EQ(m->drive_root(2), fs::canonical(base / "mine").string());
  fs::remove_all(base);
}

}  // namespace
