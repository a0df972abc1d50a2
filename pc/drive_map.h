// DOS drive letters mapped to host directories (Wine's dosdevices model),
// and DOS names mapped to host names.
//
// Drive letters are symlinks in a dosdevices directory: "c:" -> a host
// directory. Lookup of a name ignores case (exact host name first, then a
// directory scan); host names that are not valid 8.3 names get a stable
// hashed short name; ".." never leaves a drive's root.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class DriveMap {
 public:
  // $XDG_CONFIG_HOME/vigilox/dosdevices (default ~/.config/vigilox/dosdevices).
  static std::string default_dosdevices_dir();
  // Opens the map; when `create_defaults`, makes the directory and the
  // links c: -> $XDG_DATA_HOME/vigilox/drive_c (made when missing) and
  // z: -> / when they are missing. nullptr and *error on failure.
  static std::unique_ptr<DriveMap> open(const std::string& dosdevices_dir,
                                        bool create_defaults, std::string* error);
  explicit DriveMap(std::string dosdevices_dir);
  ~DriveMap();

  const std::string& dosdevices_dir() const { return dir_; }
  // Drive 0 = A. The host directory the drive's link points to, when the
  // link exists and names a directory.
  std::optional<std::string> drive_root(int drive) const;
  bool drive_exists(int drive) const { return drive_root(drive).has_value(); }

  // The DOS path ("Z:\WORK\VIGILOX.EXE") of a host file, through the
  // drive whose root is the longest prefix of the file's real path;
  // components that are not 8.3 names get their short names.
  std::optional<std::string> dos_path_for(const std::string& host_path) const;

  // The DOS 8.3 name ("LONGNA~1.TXT") under which a host entry of the
  // directory `host_dir` appears; same name, same result, every run.
  std::string short_name(const std::string& host_dir, const std::string& host_name) const;
  // The host entry of `host_dir` that the DOS name names (exact host name
  // first, then any entry whose name or short name equals it ignoring
  // case). Empty when none.
  std::string find_entry(const std::string& host_dir, const std::string& dos_name) const;

 private:
  std::string dir_;
};

// Whether `name` is a valid DOS 8.3 name (upper or lower case letters,
// digits and the DOS punctuation; at most 8 + 3 characters, one dot).
bool is_valid_83(const std::string& name);

}  // namespace pc
