// DOS drive letters mapped to host directories (Wine's dosdevices model),
// and DOS names mapped to host names.
//
// Drive letters are symlinks in a dosdevices directory: "c:" -> a host
// directory. Lookup of a name ignores case (exact host name first, then a
// directory scan); host names that are not valid 8.3 names get a stable
// hashed short name; ".." never leaves a drive's root.
#pragma once

#include <sys/types.h>

#include <array>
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
  // A few answers of find_entry and short_name for directories that did not
  // change lately, each kept while its directory's identity and change time
  // stay the same: a name and its answer, never a listing.
  struct Answer {
    bool short_name = false;  // the kind of question
    std::string dir, name, answer;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
  };
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
  };
  static std::optional<Stamp> settled(const std::string& host_dir);
  const std::string* remembered(bool short_name, const std::string& dir, const Stamp& stamp,
                                const std::string& name) const;
  const std::string& remember(bool short_name, const std::string& dir, const Stamp& stamp,
                              const std::string& name, std::string answer) const;
  std::string find_entry_now(const std::string& host_dir, const std::string& dos_name) const;
  std::string short_name_now(const std::string& host_dir, const std::string& host_name) const;

  std::string dir_;
  static constexpr size_t kAnswersKept = 16;
  mutable std::array<Answer, kAnswersKept> answers_;
  mutable size_t next_answer_ = 0;
};

// Whether `name` is a valid DOS 8.3 name (upper or lower case letters,
// digits and the DOS punctuation; at most 8 + 3 characters, one dot).
bool is_valid_83(const std::string& name);

}  // namespace pc
