// A fresh copy of the delivered files of the distribution directory in a
// temporary directory, for end-to-end tests and benchmarks: the programs
// write their data files there, never into build/dist, and nothing a
// developer's own run left in build/dist (a running copy, logs) leaks in.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vxtest {

struct DistCopy {
  std::filesystem::path dir;

#ifdef VX_DIST_DIR
  DistCopy() : DistCopy(VX_DIST_DIR) {}
#endif
  explicit DistCopy(const std::string& from) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vxdist.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    for (const char* name : {"VIGILOX.EXE", "VXPAINT.EXE", "INSTALL.EXE", "VIGILOX.001", "VIGILOX.SCR"}) {
      if (fs::exists(fs::path(from) / name)) fs::copy_file(fs::path(from) / name, dir / name);
    }
  }
  ~DistCopy() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  DistCopy(const DistCopy&) = delete;
  DistCopy& operator=(const DistCopy&) = delete;

  std::string exe(const char* name = "VIGILOX.EXE") const { return (dir / name).string(); }
  std::vector<uint8_t> bytes(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A data file complemented back to its plain bytes.
  std::string plain(const char* name) const {
    std::string s;
    for (uint8_t b : bytes(name)) s.push_back(static_cast<char>(~b));
    return s;
  }
};

}  // namespace vxtest
