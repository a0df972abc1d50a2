// The PC speaker on the host's audio device: a band-limited square wave at
// kPitHz / divisor Hz while the speaker is on, played by a sound process of
// the host's own (a fork, made when the first tone starts) that loads SDL2
// audio and plays what it is sent over a pipe. The program's process never
// maps the audio library, so it stays small and a failure in the sound
// stack cannot end it. Without that process, the terminal bell.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine.h"

namespace pc {

class Speaker {
 public:
  // `enabled` false: silence, no process is started. `clock`: monotonic
  // nanoseconds (the default reads CLOCK_MONOTONIC).
  explicit Speaker(bool enabled, std::function<int64_t()> clock = {});
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The new speaker state. True when the caller should ring the terminal
  // bell instead: a tone starts and there is no sound process.
  bool set(const SpeakerState& state);
  // Whether take_owed_bell() would ring now.
  bool owes_bell() const { return bell_owed_ && status_ != Opening; }
  // A tone that started while the sound process was still opening its
  // device owes its bell when the opening fails: true once, when that is
  // known.
  bool take_owed_bell() {
    if (!bell_owed_ || status_ == Opening) return false;
    bell_owed_ = false;
    return status_ == Failed;
  }

  // The pipe the sound process answers on (-1: none): readable when its
  // device is open or when it has ended. The host polls it with its input
  // and calls answer() when it is readable.
  int answer_fd() const { return answer_; }
  void answer();

  enum Status { Unopened, Opening, Ready, Failed, Off };
  Status status() const { return status_; }
  pid_t process() const { return child_; }  // the sound process (-1: none)

  // A sound process that failed or died is started again by a tone at most
  // this often.
  static constexpr int64_t kRestartNs = 60'000'000'000;

  // One block of samples (mono float) for `state` (packed as sent to the
  // sound process), continuing `phase`. Exposed for tests of the wave form.
  static void synthesize(uint32_t packed, double sample_rate, double& phase, float* out,
                         int count);
  static uint32_t pack(const SpeakerState& state) {
    return state.on ? (0x80000000u | (state.divisor & 0x1FFFFu)) : 0u;
  }

  // What the program sends the sound process, one write each.
  struct Command {
    int64_t time_ns;  // the program's monotonic clock when the state changed
    uint32_t packed;
  };

 private:
  void start();
  void send(uint32_t packed);
  void child_ended();
  void close_pipes();
  void remove_runtime_directory();
  static std::string runtime_base();

  std::function<int64_t()> clock_;
  Status status_ = Off;
  pid_t child_ = -1;
  int commands_ = -1;    // write end: states to the sound process
  int answer_ = -1;      // read end: "ready", then end of file when it ends
  int64_t failed_at_ns_ = 0;
  uint32_t packed_ = 0;
  bool was_on_ = false;
  bool bell_owed_ = false;
  // Where the sound process makes its runtime directory for the sound
  // server's client (empty: none), and the process whose directory it is.
  std::string runtime_base_;
  pid_t runtime_owner_ = -1;
};

}  // namespace pc
