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
  bool pasted = false;     // the key came inside a bracketed paste
  int row = 0, column = 0; // mouse: 0-based cell
  uint16_t buttons = 0;    // mouse: buttons held after the event (bit 0 left, bit 1 right)
  uint16_t pressed = 0;    // mouse: the button the report presses (0: a release), also
                           // one already held, whose release was lost on the way
};

class InputDecoder {
 public:
  static constexpr int64_t kEscTimeoutNs = 25'000'000;  // a lone ESC after 25 ms
  // A paste whose end marker does not come ends after this much silence.
  static constexpr int64_t kPasteTimeoutNs = 100'000'000;
  // `esc_with_next`: the terminal (GNU screen) sends a lone Esc only
  // together with the next key, so ESC followed by anything that starts no
  // sequence is Esc and then that key, not Alt with it.
  explicit InputDecoder(TermFamily family, bool esc_with_next = false);
  // Bytes received at time `now_ns`; decoded events are appended.
  void feed(const uint8_t* data, size_t size, int64_t now_ns, std::vector<InputEvent>& out);
  // Time passed without bytes: completes what waits for a time-out.
  void advance(int64_t now_ns, std::vector<InputEvent>& out);
  // When advance() must next be called, or INT64_MAX when nothing waits.
  int64_t deadline_ns() const {
    if (state_ == State::Ground && !paste_) return INT64_MAX;  // between keys: an idle tick
    return held_deadline_ns();
  }
  // Inside a bracketed paste (its end marker not yet seen).
  bool in_paste() const { return paste_; }

 private:
  // Where the decoder stands in the byte stream.
  enum class State : uint8_t {
    Ground,     // between keys
    Esc,        // after ESC
    Csi,        // ESC [ ...
    Ss3,        // ESC O ...
    LinuxFn,    // ESC [ [
    X10,        // ESC [ M and up to three raw bytes
    String,     // ESC ] / ESC ^ / ESC _ ... up to BEL or ESC backslash
    StringEsc,  // ESC inside such a string
    Utf8,       // inside a UTF-8 character
    PasteEnd,   // inside a paste, a prefix of its end marker
  };
  static constexpr size_t kMaxSequence = 64;

  bool consume(uint8_t byte, std::vector<InputEvent>& out);
  void ground(uint8_t byte, std::vector<InputEvent>& out);
  void utf8_start(uint8_t byte, bool alt);
  void push(uint8_t byte);
  void reset();
  bool times_out() const;
  int64_t held_deadline_ns() const;
  void time_out(std::vector<InputEvent>& out);
  void emit(uint16_t key, std::vector<InputEvent>& out, bool ctrl_c = false);
  void emit_byte(uint8_t byte, std::vector<InputEvent>& out);
  void csi(std::vector<InputEvent>& out);
  bool ss3(std::vector<InputEvent>& out);
  void esc_then_held(std::vector<InputEvent>& out);
  void mouse(int code, int x, int y, int press, std::vector<InputEvent>& out);

  TermFamily family_;
  bool esc_with_next_ = false;
  State state_ = State::Ground;
  uint8_t seq_[kMaxSequence] = {};  // the sequence so far
  size_t len_ = 0;
  bool overflow_ = false;    // the sequence outgrew seq_: dropped at its end
  int64_t last_ns_ = 0;      // when the last byte came
  uint32_t code_point_ = 0;  // UTF-8: the character so far
  uint8_t utf8_left_ = 0;    // continuation bytes still to come
  uint8_t utf8_lo_ = 0, utf8_hi_ = 0;  // range of the next continuation byte
  bool utf8_alt_ = false;    // the character came with Alt: no key
  bool paste_ = false;       // inside a bracketed paste
  bool paste_cr_ = false;    // the last pasted key was CR (CR LF is one Enter)
  uint16_t buttons_ = 0;     // mouse buttons held
};

}  // namespace pc
