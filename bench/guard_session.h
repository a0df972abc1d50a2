// A recorded session of the guard on the headless PC (virtual time): every
// frame the program presents, with the class of screen change it belongs
// to, from the delivered data files of the distribution directory.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "guard/clock.h"
#include "guard/transitions.h"
#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "pc/term/ansi_writer.h"
#include "programs/vigilox/startup.h"
#include "records/settings_record.h"
#include "support/guard_fixture.h"

namespace vxbench {

struct RecordedFrame {
  pc::Frame frame;
  std::string label;  // set by the session's script; empty elsewhere
  uint64_t tick = 0;
  bool off_counting = false;  // the off period's box was up
  int box_pos = 0;            // where the saver box was
};

// The settings a session starts with, written into the copied settings file.
struct SessionSettings {
  uint16_t dissolve_factor = 12, on_time = 4, off_time = 8;
};

// Sets the session's times and dissolve factor in a settings file (stored
// complemented).
inline void patch_settings(const std::filesystem::path& file, const SessionSettings& s) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  if (bytes.size() < sizeof(vx::SettingsRecord)) return;
  for (auto& b : bytes) b = static_cast<uint8_t>(~b);
  vx::SettingsRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  record.dissolve_factor = s.dissolve_factor;
  record.on_time = s.on_time;
  record.off_time = s.off_time;
  std::memcpy(bytes.data(), &record, sizeof record);
  for (auto& b : bytes) b = static_cast<uint8_t>(~b);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the delivered data files into the guard's directory on drive C:
// with the session's settings.
inline void prepare_guard_files(vxtest::GuardPc& g, const std::string& dist_dir,
                                const SessionSettings& s) {
  namespace fs = std::filesystem;
  for (const char* name : {"VIGILOX.001", "VIGILOX.SCR"}) {
    fs::copy_file(fs::path(dist_dir) / name, g.file(name), fs::copy_options::overwrite_existing);
  }
  patch_settings(g.file("VIGILOX.001"), s);
}

// Records the frames of one run of the guard; `label` says the class of
// the frames presented from now on.
class SessionRecorder {
 public:
  explicit SessionRecorder(pc::HeadlessHost& host) : host_(host) {
    host.on_present([this](const pc::ScreenView& view) {
      pc::Frame f = pc::Frame::from(view);
      if (!frames_.empty() && std::memcmp(f.cells, frames_.back().frame.cells, sizeof f.cells) == 0 &&
          f.cursor == frames_.back().frame.cursor && f.cursor_row == frames_.back().frame.cursor_row &&
          f.cursor_column == frames_.back().frame.cursor_column) {
        return;  // the terminal host skips a repeated frame too
      }
      frames_.push_back({f, label_, host_.machine().ticks_elapsed(),
                         vx::clock_state.off_counting != 0, vx::transition_state.saver_box_pos});
    });
  }
  ~SessionRecorder() { host_.on_present(nullptr); }
  void label(std::string l) { label_ = std::move(l); }
  const std::vector<RecordedFrame>& frames() const { return frames_; }

 private:
  pc::HeadlessHost& host_;
  std::string label_;
  std::vector<RecordedFrame> frames_;
};

}  // namespace vxbench
