// Host settings of the terminal host: printers, sound and palette, read
// from $XDG_CONFIG_HOME/vigilox/pc.ini (default ~/.config/vigilox/pc.ini).
//
// The file holds `key = value` lines; lines starting with `#` or `;` and
// blank lines are skipped. Keys:
//   lpt1, lpt2, lpt3  file:PATH | command:CMD | none
//   sound             on | off
//   palette           auto | ansi | truecolor | mono
// A bad line is reported and leaves the default of what it named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct PrinterSetting {
  enum Kind { None, File, Command } kind = None;
  std::string target;  // the file's host path, or the shell command
  bool operator==(const PrinterSetting&) const = default;
};

enum class PaletteSetting { Auto, Ansi, TrueColour, Mono };

struct HostSettings {
  PrinterSetting lpt[3];
  bool sound = true;
  PaletteSetting palette = PaletteSetting::Auto;
};

struct SettingsProblem {
  int line;             // 1-based; 0 for the file as a whole
  std::string message;  // what is wrong, and what is used instead
};

// The defaults: LPT1 appends to LPT1.PRN in `program_dir`, LPT2 and LPT3
// have no printer, sound on, palette auto.
HostSettings default_host_settings(const std::string& program_dir);

// Applies the text of a settings file to `settings` (which holds the
// defaults); relative file paths are taken from `program_dir`. Returns the
// problems found, one per bad line, in line order.
std::vector<SettingsProblem> parse_host_settings(std::string_view text,
                                                 const std::string& program_dir,
                                                 HostSettings& settings);

// The settings file's path from the environment ($XDG_CONFIG_HOME when it
// is an absolute path, else $HOME/.config).
std::string host_settings_path();

// Reads the file at `path` into the defaults for `program_dir`. A missing
// file is fine; an unreadable one or bad lines are written to `report`
// as one line each: "PATH:LINE: message".
HostSettings load_host_settings(const std::string& path, const std::string& program_dir,
                                std::vector<std::string>& report);

}  // namespace pc
