// The installer's file table and the packing list against the files of the
// distribution directory, and the installer's pure checks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/file_table.h"
#include "installer/flow.h"
#include "installer/paths.h"

namespace {

namespace fs = std::filesystem;

// VXPAINT.EXE is looked up at its own configured path, while every other name is taken from the
// generated distribution directory.
fs::path delivered(const std::string& name) {
  return name == "VXPAINT.EXE" ? fs::path(VX_VXPAINT_FILE) : fs::path(VX_GENERATED_DIST_DIR) / name;
}

// Binary mode keeps CR LF pairs as they are on disk, which the line-end checks below depend on. A
// file that can't be opened gives an empty string, so callers check for content first.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileTable, HoldsTheSizesOfTheFilesBuilt) {
  int entries = 0;
  for (const vx::install::FileEntry* e = vx::install::file_table; e->expected_size != vx::install::kTableEnd; ++e) {
    SCOPED_TRACE(e->name);
    // This has to stop the test, because fs::file_size throws for a missing file.
    ASSERT_TRUE(fs::exists(delivered(e->name)));
    EXPECT_EQ(fs::file_size(delivered(e->name)), e->expected_size);
    ++entries;
  }
  // The loop runs to the kTableEnd marker, so a table that ends early would pass the size checks;
  // the count catches that.
  EXPECT_EQ(entries, 7);
}

// Every file of the distribution, INSTALL.EXE too, with its size; CR LF.
TEST(FileTable, PackingListGivesEverySize) {
  const std::string list = read_text(fs::path(VX_GENERATED_DIST_DIR) / "VIGILOX.INV");
  ASSERT_FALSE(list.empty());
  std::vector<std::string> names = {"INSTALL.EXE"};
  for (const vx::install::FileEntry* e = vx::install::file_table; e->expected_size != vx::install::kTableEnd; ++e) {
    names.push_back(e->name);
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The leading CR LF ties the match to the start of a line and the trailing blank stops a
    // longer name from matching.
    const size_t at = list.find("\r\n" + name + " ");
    ASSERT_NE(at, std::string::npos);
    // Skips the 2 bytes of CR LF and a 12-column name field, then reads a 9-column size: for a
    // match at 100, the digits are sought in bytes 114 to 122. std::stoull passes over leading
    // blanks and throws if no number follows.
    const uint64_t listed = std::stoull(list.substr(at + 2 + 12, 9));
    EXPECT_EQ(listed, fs::file_size(name == "INSTALL.EXE" ? fs::path(VX_GENERATED_DIST_DIR) / name : delivered(name)));
  }
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\n') {
      EXPECT_TRUE(i > 0 && list[i - 1] == '\r') << i;
    }
  }
}

TEST(FileTable, DeliveredTextsAreDosText) {
  for (const char* name : {"VIGILOX.DOC", "README"}) {
    SCOPED_TRACE(name);
    const std::string text = read_text(fs::path(VX_GENERATED_DIST_DIR) / name);
    // Keeps an empty or unreadable file from passing the loop below without a single check.
    ASSERT_GT(text.size(), 100u);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
      }
    }
  }
}

// The space asked for is the delivered files' total when that is above
// 226,000 bytes (as it is for the files built here); the comparison is
// unsigned, so FFFFFFFFh (a declined retry) is always enough.
TEST(InstallerChecks, SpaceLimitIsTheFilesTotalAndUnsigned) {
  uint64_t total = 0;
  for (int i = 0; vx::install::file_table[i].expected_size != vx::install::kTableEnd; ++i) {
    total += fs::file_size(fs::path(VX_GENERATED_DIST_DIR) / vx::install::file_table[i].name);
  }
  // Makes sure the total, not the fixed minimum, decides the limit; otherwise the expectations
  // below would not hold.
  ASSERT_GT(total, uint64_t{vx::install::kSpaceNeeded});
  const uint32_t needed = vx::install::space_needed();
  EXPECT_EQ(needed, total);
  EXPECT_TRUE(vx::install::space_too_small(0));
  EXPECT_TRUE(vx::install::space_too_small(225999));
  EXPECT_TRUE(vx::install::space_too_small(226000));
  EXPECT_TRUE(vx::install::space_too_small(needed - 1));
  EXPECT_FALSE(vx::install::space_too_small(needed));
  EXPECT_FALSE(vx::install::space_too_small(0xFFFFFFFFu));  // a declined retry
}

TEST(InstallerChecks, DirectoryNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"VIGILOX", true}, {"A", true}, {"ABCDEFGH", true}, {"DIR.ABC", true}, {"A-1_$", true},
      {"LONGNA~1", true}, {"X.Y", true}, {"ABCDEFGHI", false}, {"DIR.ABCD", false}, {"", false},
      {".", false}, {"..", false}, {".ABC", false}, {"A.", false}, {"A.B.C", false}, {"A*", false},
      {"A?", false}, {"A B", false}, {"A:B", false}, {"A/B", false}, {"A\"B", false}, {"A|B", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vx::install::is_directory_name(c.name, static_cast<int>(std::strlen(c.name))), c.valid) << c.name;
  }
}

}  // namespace
