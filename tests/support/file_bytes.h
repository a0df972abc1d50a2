// Whole files as bytes, and the files the distribution delivers, for the
// tests that look at what a program left on the disk.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vxtest {

// The seven files of the distribution, as the installer and the launcher copy them.
inline constexpr const char* kDeliveredFiles[] = {"VIGILOX.EXE", "VXPAINT.EXE", "VIGILOX.SCR", "VIGILOX.001",
                                                  "VIGILOX.DOC", "VIGILOX.INV", "README"};

// The file's bytes; empty when it cannot be read.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace vxtest
