// The PC speaker on the host's audio device (SDL2 audio, loaded when the
// first tone plays): a band-limited square wave at kPitHz / divisor Hz
// while the speaker is on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pc/machine.h"

namespace pc {

class Speaker {
 public:
  // `enabled` false: silence, no device is opened. Otherwise the audio
  // library is loaded and the device opened when the first tone starts, on
  // a thread of its own, so that neither the start nor the tone is held up.
  explicit Speaker(bool enabled);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The new speaker state. True when the caller should ring the terminal
  // bell instead: a tone starts and there is no audio device.
  bool set(const SpeakerState& state);
  // A tone that started while the device was still being opened owes its
  // bell when the opening fails: true once, when that is known (the host
  // asks on every poll).
  bool take_owed_bell();

  enum Status { Unopened, Opening, Ready, Failed, Off };
  Status status() const { return shared_->status.load(); }

  // One block of samples (mono float) for `state` (packed as in state_),
  // continuing `phase`. Exposed for tests of the wave form.
  static void synthesize(uint32_t packed, double sample_rate, double& phase, float* out,
                         int count);
  static uint32_t pack(const SpeakerState& state) {
    return state.on ? (0x80000000u | (state.divisor & 0x1FFFFu)) : 0u;
  }

 private:
  // What the opener thread and the audio callback share; it outlives the
  // Speaker when the opener is still busy at the end.
  struct Shared {
    std::atomic<uint32_t> state{0};
    std::atomic<Status> status{Off};
    std::mutex lock;       // status changes after Opening, abandoned
    bool abandoned = false;
    uint32_t device = 0;
    double rate = 48000.0;
    double phase = 0.0;
  };
  void start_opener();
  void give_sound_server_a_runtime_directory();
  void close_device();
  static void open_device(std::shared_ptr<Shared> shared);
  static void callback(void* shared, uint8_t* stream, int length);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread opener_;
  bool was_on_ = false;
  bool bell_owed_ = false;
  std::string runtime_directory_;  // ours, for the sound server's client; removed at the end
};

}  // namespace pc
