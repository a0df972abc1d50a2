// The input decoder: a pure function of terminal bytes and time to BIOS key
// words and mouse events.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

namespace pc {

enum class TermFamily : uint8_t { Xterm, Rxvt, Screen, Linux };
// The family of a TERM value (tmux and screen as Screen; unknown as Xterm).
TermFamily term_family(const char* term);

struct InputEvent {
  enum Kind : uint8_t { Key, Mouse } kind = Key;
  uint16_t key = 0;        // BIOS word: scan << 8 | character
  bool ctrl_c = false;     // the key was Ctrl-C (DOS sees a break)
  int row = 0, column = 0; // mouse: 0-based cell
  uint16_t buttons = 0;    // mouse: buttons held after the event (bit 0 left, bit 1 right)
};

class InputDecoder {
 public:
  static constexpr int64_t kEscTimeoutNs = 25'000'000;  // a lone ESC after 25 ms
  explicit InputDecoder(TermFamily family);
  // Bytes received at time `now_ns`; decoded events are appended.
  void feed(const uint8_t* data, size_t size, int64_t now_ns, std::vector<InputEvent>& out);
  // Time passed without bytes: completes what waits for a time-out.
  void advance(int64_t now_ns, std::vector<InputEvent>& out);
  // When advance() must next be called, or INT64_MAX when nothing waits.
  int64_t deadline_ns() const;
};

}  // namespace pc
