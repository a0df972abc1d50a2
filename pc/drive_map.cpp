// PLACEHOLDER: the drive map, to be replaced by the real one.
#include "pc/drive_map.h"

namespace pc {

std::string DriveMap::default_dosdevices_dir() { return {}; }
std::unique_ptr<DriveMap> DriveMap::open(const std::string& dir, bool, std::string*) {
  return std::make_unique<DriveMap>(dir);
}
DriveMap::DriveMap(std::string dir) : dir_(std::move(dir)) {}
DriveMap::~DriveMap() = default;
std::optional<std::string> DriveMap::drive_root(int) const { return std::nullopt; }
std::optional<std::string> DriveMap::dos_path_for(const std::string&) const { return std::nullopt; }
std::string DriveMap::short_name(const std::string&, const std::string& n) const { return n; }
std::string DriveMap::find_entry(const std::string&, const std::string&) const { return {}; }
bool is_valid_83(const std::string&) { return false; }

}  // namespace pc
