// Find first / next: wildcards, attributes, snapshots, many searches at
// once, a directory walk that saves and restores find records, and
// records that name no search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pc/drive_map.h"
#include "pc/headless/headless_host.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::vector<std::string> find_all(const std::string& pattern, uint16_t attributes) {
  std::vector<std::string> names;
  pc::FindRecord r;
  if (pc::dos_find_first(pattern.c_str(), attributes, &r) != 0) return names;
  do {
    names.emplace_back(r.name);
  } while (pc::dos_find_next(&r) == 0 && names.size() < 1000);
  return names;
}

using Names = std::vector<std::string>;

class DosFind : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path c = host.drive_c();
    spit(c / "A.TXT", "aaaa");
    spit(c / "b.doc", "b");
    spit(c / "NOEXT", "");
    spit(c / "AB.TXT", "ab");
    spit(c / ".hidden", "h");
    fs::create_directory(c / "SUB");
    spit(c / "SUB" / "IN.TXT", "in");
    fs::create_directory(c / "OTHER");
    fs::create_directory_symlink(c / "OTHER", c / "LINKDIR");
    fs::create_symlink(c / "A.TXT", c / "ALINK.TXT");
    fs::create_symlink(c / "GONE", c / "DANGLE.TXT");
  }
  pc::HeadlessHost host;
};

TEST_F(DosFind, WildcardsAndAttributes) {
  struct Case {
    const char* pattern;
    uint16_t attributes;
    Names expect;
  } cases[] = {
      {"C:\\*.*", 0, {"A.TXT", "AB.TXT", "ALINK.TXT", "B.DOC", "NOEXT"}},
      {"C:\\*.*", pc::kAttrDirectory, {"A.TXT", "AB.TXT", "ALINK.TXT", "B.DOC", "NOEXT", "OTHER", "SUB"}},
      {"C:\\*.TXT", 0, {"A.TXT", "AB.TXT", "ALINK.TXT"}},
      {"C:\\?.TXT", 0, {"A.TXT"}},
      {"C:\\A?.TXT", 0, {"A.TXT", "AB.TXT"}},  // "?" also matches the blank
      {"C:\\b.*", 0, {"B.DOC"}},
      {"C:\\NOEXT", 0, {"NOEXT"}},
      {"C:\\*", 0, {"NOEXT"}},  // "*" alone: names without an extension
      {"C:\\a.txt", 0, {"A.TXT"}},
      {"C:\\SUB", 0, {}},  // a directory only when asked
      {"C:\\SUB", pc::kAttrDirectory, {"SUB"}},
      {"C:\\SUB\\*.*", 0, {"IN.TXT"}},
      {"C:\\SUB\\*.*", pc::kAttrDirectory, {".", "..", "IN.TXT"}},
      {"C:\\*.*", 0x3F, {"A.TXT", "AB.TXT", "ALINK.TXT", "B.DOC", "NOEXT", "OTHER", "SUB"}},
      {"C:\\*.ZZZ", 0x3F, {}},
      {"C:\\NODIR\\*.*", 0x3F, {}},
  };
  // Hidden entries, the volume label and the short name of the hidden
  // file are checked apart below; leave them out here.
  for (const Case& c : cases) {
    Names got;
    for (const auto& n : find_all(c.pattern, c.attributes)) {
      if (n.find('~') == std::string::npos && n != "DRIVE_C") got.push_back(n);
    }
    EXPECT_EQ(got, c.expect) << c.pattern << " attributes " << c.attributes;
  }
  pc::FindRecord r;
  EXPECT_EQ(pc::dos_find_first("C:\\NODIR\\*.*", 0, &r), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosPathNotFound);
  EXPECT_EQ(pc::dos_find_first("C:\\*.ZZZ", 0, &r), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosNoMoreFiles);
}

TEST_F(DosFind, HiddenFilesAndVolumeLabel) {
  Names plain = find_all("C:\\*.*", 0);
  Names hidden = find_all("C:\\*.*", pc::kAttrHidden);
  ASSERT_EQ(hidden.size(), plain.size() + 1);
  pc::FindRecord r;
  std::string hidden_name;
  ASSERT_EQ(pc::dos_find_first("C:\\*.*", pc::kAttrHidden, &r), 0);
  do {
    if (r.attribute & pc::kAttrHidden) hidden_name = r.name;
  } while (pc::dos_find_next(&r) == 0);
  EXPECT_TRUE(pc::is_valid_83(hidden_name)) << hidden_name;
  // The label alone when only the label is asked for, from the root only.
  ASSERT_EQ(pc::dos_find_first("C:\\*.*", pc::kAttrVolume, &r), 0);
  EXPECT_EQ(r.attribute, pc::kAttrVolume);
  EXPECT_STREQ(r.name, "DRIVE_C");
  EXPECT_EQ(pc::dos_find_next(&r), -1);
  EXPECT_EQ(pc::dos_find_first("C:\\SUB\\*.*", pc::kAttrVolume, &r), -1);
}

TEST_F(DosFind, EntryFieldsAndSnapshot) {
  pc::FindRecord r;
  ASSERT_EQ(pc::dos_find_first("C:\\A.TXT", 0, &r), 0);
  const uint32_t size = r.size;
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(r.attribute & pc::kAttrDirectory, 0);
  int h = pc::dos_open("C:\\A.TXT", pc::kOpenRead);
  uint16_t d, t;
  ASSERT_EQ(pc::dos_get_file_time(h, &d, &t), 0);
  pc::dos_close(h);
  const uint16_t date = r.date, time = r.time;
  EXPECT_EQ(date, d);
  EXPECT_EQ(time, t);
  // Entries made after find first are not in the listing it started.
  ASSERT_EQ(pc::dos_find_first("C:\\*.TXT", 0, &r), 0);
  spit(host.drive_c() / "AAA.TXT", "late");
  fs::remove(host.drive_c() / "AB.TXT");
  Names rest{r.name};
  while (pc::dos_find_next(&r) == 0) rest.emplace_back(r.name);
  EXPECT_EQ(rest, (Names{"A.TXT", "AB.TXT", "ALINK.TXT"}));
}

TEST_F(DosFind, ManySearchesAtOnce) {
  const int kDirs = 40;
  for (int i = 0; i < kDirs; ++i) {
    fs::path d = host.drive_c() / ("D" + std::to_string(i));
    fs::create_directory(d);
    for (int k = 0; k <= i % 5; ++k) spit(d / ("F" + std::to_string(k) + ".DAT"), "x");
  }
  std::vector<pc::FindRecord> records(kDirs);
  std::vector<Names> got(kDirs);
  for (int i = 0; i < kDirs; ++i) {
    std::string p = "C:\\D" + std::to_string(i) + "\\*.DAT";
    ASSERT_EQ(pc::dos_find_first(p.c_str(), 0, &records[i]), 0) << p;
    got[i].emplace_back(records[i].name);
  }
  // Interleaved: one step of every search in turn.
  bool more = true;
  while (more) {
    more = false;
    for (int i = 0; i < kDirs; ++i) {
      if (pc::dos_find_next(&records[i]) == 0) {
        got[i].emplace_back(records[i].name);
        more = true;
      }
    }
  }
  for (int i = 0; i < kDirs; ++i) {
    Names want;
    for (int k = 0; k <= i % 5; ++k) want.push_back("F" + std::to_string(k) + ".DAT");
    EXPECT_EQ(got[i], want) << "D" << i;
  }
}

// The installer's walk: one find record, a stack of saved continuation
// bytes, down into each subdirectory and back to where the parent stood.
TEST_F(DosFind, DepthFirstWalkWithSavedRecords) {
  fs::path c = host.drive_c();
  std::set<std::string> want;
  std::string deep = "C:\\";
  fs::path p = c;
  for (int level = 0; level < 30; ++level) {  // as deep as 64 characters allow
    std::string name(1, static_cast<char>('A' + level % 26));
    p /= name;
    deep += name + "\\";
    fs::create_directory(p);
    want.insert(deep);
    if (level % 3 == 0) {
      fs::create_directory(p / "SIDE");
      spit(p / "SIDE" / "T.TXT", "t");
      want.insert(deep + "SIDE\\");
    }
  }
  want.insert("C:\\");
  want.insert("C:\\SUB\\");
  want.insert("C:\\OTHER\\");

  struct Saved {
    uint8_t reserved[21];
    std::string dir;
  };
  std::vector<Saved> stack;
  std::set<std::string> visited;
  std::string dir = "C:\\";
  pc::FindRecord r;
  visited.insert(dir);
  int rc = pc::dos_find_first((dir + "*.*").c_str(), 0x3F, &r);
  int steps = 0;
  while (++steps < 10000) {
    if (rc == 0) {
      if ((r.attribute & pc::kAttrDirectory) && r.name[0] != '.') {
        ASSERT_LT(stack.size(), 32u);
        Saved s;
        std::memcpy(s.reserved, r.reserved, 21);
        s.dir = dir;
        stack.push_back(s);
        dir += std::string(r.name) + "\\";
        EXPECT_TRUE(visited.insert(dir).second) << "twice: " << dir;
        // A search of the new directory for one name first, as the walk does.
        pc::FindRecord probe;
        if (pc::dos_find_first((dir + "T.TXT").c_str(), 0x2F, &probe) == 0) {
          while (pc::dos_find_next(&probe) == 0) {
          }
        }
        rc = pc::dos_find_first((dir + "*.*").c_str(), 0x3F, &r);
        continue;
      }
      rc = pc::dos_find_next(&r);
      continue;
    }
    if (stack.empty()) break;
    std::memcpy(r.reserved, stack.back().reserved, 21);
    dir = stack.back().dir;
    stack.pop_back();
    rc = pc::dos_find_next(&r);
  }
  EXPECT_EQ(visited, want);
}

TEST_F(DosFind, RecordsThatNameNoSearch) {
  pc::FindRecord r;
  // Never started, zeroed, and filled with junk.
  std::memset(&r, 0, sizeof r);
  EXPECT_EQ(pc::dos_find_next(&r), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosNoMoreFiles);
  for (int seed = 1; seed < 50; ++seed) {
    for (size_t i = 0; i < sizeof r.reserved; ++i) {
      r.reserved[i] = static_cast<uint8_t>(seed * 37 + i * 11);
    }
    EXPECT_EQ(pc::dos_find_next(&r), -1);
  }
  EXPECT_EQ(pc::dos_find_next(nullptr), -1);
  EXPECT_EQ(pc::dos_find_first("C:\\*.*", 0, nullptr), -1);
  // A record whose search ran out stays out.
  ASSERT_EQ(pc::dos_find_first("C:\\B.DOC", 0, &r), 0);
  pc::FindRecord copy = r;
  EXPECT_EQ(pc::dos_find_next(&r), -1);
  EXPECT_EQ(pc::dos_find_next(&copy), -1);
  // A record of a search pushed out by many newer ones fails cleanly.
  ASSERT_EQ(pc::dos_find_first("C:\\*.*", 0, &r), 0);
  pc::FindRecord old = r;
  for (int i = 0; i < 300; ++i) {
    pc::FindRecord other;
    ASSERT_EQ(pc::dos_find_first("C:\\*.TXT", 0, &other), 0);
  }
  EXPECT_EQ(pc::dos_find_next(&old), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosNoMoreFiles);
  // A tampered position is refused, not read out of range.
  ASSERT_EQ(pc::dos_find_first("C:\\*.*", 0, &r), 0);
  r.reserved[6] = 0xFF;
  r.reserved[9] = 0x7F;
  EXPECT_EQ(pc::dos_find_next(&r), -1);
}

TEST_F(DosFind, CriticalErrorDuringASearch) {
  static std::vector<uint16_t> codes;
  codes.clear();
  pc::harderr([](uint16_t, uint16_t code, void*) {
    codes.push_back(code);
    return int(pc::kActionFail);
  });
  pc::FindRecord r;
  host.fail_nth(pc::DosOp::find_first, 1, pc::Fault{EIO, -1});
  EXPECT_EQ(pc::dos_find_first("C:\\*.*", 0, &r), -1);
  EXPECT_EQ(pc::dos_last_error(), pc::kDosFailOnInt24);
  ASSERT_EQ(pc::dos_find_first("C:\\*.*", 0, &r), 0);
  host.fail_nth(pc::DosOp::find_next, 1, pc::Fault{ENOMEDIUM, -1});
  EXPECT_EQ(pc::dos_find_next(&r), -1);
  EXPECT_EQ(codes, (std::vector<uint16_t>{pc::kCritReadFault, pc::kCritNotReady}));
  // The search goes on after the failed step.
  EXPECT_EQ(pc::dos_find_next(&r), 0);
}

}  // namespace
