// Fuzzes DOS path handling: every byte string is tried as a path by the
// calls that resolve one (attributes, open, find first/next, change
// directory, create and delete inside a sandbox directory). Beside drive
// C:'s directory lies a file that no DOS path may reach; any file the
// calls open must not be it, and every call must end with a result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "pc/headless/headless_host.h"
#include "pc/pc.h"

namespace {

constexpr char kSecret[] = "OUTSIDE-THE-DRIVE";

// A fresh PC for every input (its DOS state, current directories and
// handles included), so an input gives the same result wherever it runs;
// its temporary directories go with it.
struct Sandbox {
  pc::HeadlessHost host;
  Sandbox() {
    std::filesystem::path c = host.drive_c();
    std::filesystem::create_directories(c / "SUB" / "DEEP");
    std::ofstream(c / "SUB" / "FILE.TXT") << "inside";
    std::ofstream(c / "Long Name.text") << "inside";
    // Siblings of the drive's directory: outside every DOS path.
    std::ofstream(c.parent_path() / "SECRET.TXT") << kSecret;
    std::ofstream(c.parent_path() / "dosdevices" / "SECRET.TXT") << kSecret;
  }
};

void check_not_secret(int handle) {
  char buffer[sizeof kSecret] = {};
  int n = pc::dos_read(handle, buffer, sizeof buffer - 1);
  if (n > 0 && std::strncmp(buffer, kSecret, sizeof kSecret - 1) == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sandbox sandbox;
  if (size > 300) size = 300;
  std::string path(reinterpret_cast<const char*>(data), size);
  path = path.c_str();  // the path ends at its first NUL, as DOS reads it

  pc::dos_select_drive(2);
  pc::dos_change_directory("C:\\SUB");

  uint16_t attributes = 0;
  pc::dos_get_attributes(path.c_str(), &attributes);

  int h = pc::dos_open(path.c_str(), pc::kOpenRead);
  if (h >= 0) {
    check_not_secret(h);
    pc::dos_close(h);
  }

  pc::FindRecord record{};
  if (pc::dos_find_first(path.c_str(), 0x3F, &record) == 0) {
    for (int i = 0; i < 64 && pc::dos_find_next(&record) == 0; ++i) {
      if (record.name[12] != '\0' && std::memchr(record.name, 0, sizeof record.name) == nullptr) {
        std::abort();  // names are always terminated
      }
    }
  }

  if (pc::dos_change_directory(path.c_str()) == 0) {
    int again = pc::dos_open("SECRET.TXT", pc::kOpenRead);
    if (again >= 0) {
      check_not_secret(again);
      pc::dos_close(again);
    }
  }
  pc::dos_change_directory("C:\\SUB");

  // Writes stay inside C:\SUB\DEEP: relative paths from there.
  if (pc::dos_change_directory("C:\\SUB\\DEEP") == 0 && path.find(':') == std::string::npos &&
      path.find("..") == std::string::npos && (path.empty() || (path[0] != '\\' && path[0] != '/'))) {
    int c = pc::dos_create(path.c_str(), 0);
    if (c >= 0) {
      pc::dos_close(c);
      pc::dos_delete(path.c_str());
    }
  }
  pc::dos_change_directory("C:\\");
  return 0;
}
