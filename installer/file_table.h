// The delivered files and their expected sizes, in the order they are
// copied. The table is generated at build time from the files actually
// built (tools/vxtable), so a fresh build installs without a size question.
#pragma once

#include <cstdint>

namespace vx::install {

struct FileEntry {
  const char* name;
  uint32_t expected_size;
};

// The expected size of the entry that ends the table.
constexpr uint32_t kTableEnd = 0xFFFFFFFFu;

extern const FileEntry file_table[];

}  // namespace vx::install
