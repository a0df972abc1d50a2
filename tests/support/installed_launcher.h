// A launcher of its own with a distribution beside it, for end-to-end
// tests that change the distribution under a user's copy (the shell
// commands they run without a terminal: shell_command.h). Needs VX_LAUNCHER (the built
// launcher) and VX_DIST_DIR (the built distribution).
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "pty_session.h"
#include "shell_command.h"

namespace vxtest {

// bin/vigilox, bin/vigilox-lock, bin/dist/ (copies, free to change), and a
// user whose home and XDG directories are in the same temporary directory.
struct Installed {
  std::filesystem::path dir, bin, dist, copy;
  Installed() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vxlaunch.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    bin = dir / "bin";
    dist = bin / "dist";
    copy = dir / "data" / "vigilox" / "drive_c" / "VIGILOX";
    fs::create_directories(dist);
    fs::copy_file(VX_LAUNCHER, bin / "vigilox");
    fs::create_symlink("vigilox", bin / "vigilox-lock");
    for (const auto& e : fs::directory_iterator(VX_DIST_DIR)) fs::copy_file(e.path(), dist / e.path().filename());
  }
  ~Installed() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

  // The start of a shell command that runs a program as the user.
  std::string env() const {
    return "env -i PATH=/usr/bin:/bin HOME='" + dir.string() + "' XDG_CONFIG_HOME='" + (dir / "config").string() +
           "' XDG_DATA_HOME='" + (dir / "data").string() + "' ";
  }
  PtyOptions pty_options() const {
    PtyOptions o;
    o.env = {{"HOME", dir.string()},
             {"XDG_CONFIG_HOME", (dir / "config").string()},
             {"XDG_DATA_HOME", (dir / "data").string()}};
    return o;
  }
};

}  // namespace vxtest
