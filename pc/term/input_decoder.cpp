// The input decoder. Bytes are taken one at a time by a small state machine,
// so the result never depends on how the bytes were split into reads; only
// a sequence left unfinished for kEscTimeoutNs depends on time.
#include "pc/term/input_decoder.h"

#include <algorithm>
#include <cstring>

#include "pc/cp437.h"
#include "pc/keymap.h"
#include "pc/pc.h"
#include "pc/term/ansi_writer.h"
#include "pc/term/input_tables.h"

namespace pc {

using input::Form;
using input::KeySequence;

namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kPasteEnd[] = {kEscByte, '[', '2', '0', '1', '~'};

bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// xterm's modifier parameter m = 1 + bits; false when out of range.
bool modifier_bits(int m, uint8_t& bits) {
  if (m < 1 || m > 16) return false;
  bits = static_cast<uint8_t>(m - 1);
  return true;
}

// The numeric fields of "n;n;n": -1 for an empty field. False when a byte
// other than a digit or ';' appears, or there are more than four fields.
struct Fields {
  int value[4] = {-1, -1, -1, -1};
  int count = 0;
};
bool parse_fields(const uint8_t* p, size_t n, Fields& f) {
  int value = -1;
  f.count = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 100000);
    } else if (c == ';') {
      if (f.count == 3) return false;
      f.value[f.count++] = value;
      value = -1;
    } else {
      return false;
    }
  }
  f.value[f.count++] = value;
  return true;
}

}  // namespace

TermFamily term_family(const char* term) {
  if (term == nullptr) return TermFamily::Xterm;
  auto starts = [term](const char* prefix) { return std::strncmp(term, prefix, std::strlen(prefix)) == 0; };
  if (starts("rxvt") || starts("urxvt")) return TermFamily::Rxvt;
  if (starts("screen") || starts("tmux")) return TermFamily::Screen;
  if (std::strcmp(term, "linux") == 0 || starts("linux-")) return TermFamily::Linux;
  return TermFamily::Xterm;
}

InputDecoder::InputDecoder(TermFamily family, bool esc_with_next)
    : family_(family), esc_with_next_(esc_with_next) {}

void InputDecoder::feed(const uint8_t* data, size_t size, int64_t now_ns,
                        std::vector<InputEvent>& out) {
  advance(now_ns, out);
  if (data == nullptr || size == 0) return;
  for (size_t i = 0; i < size; ++i) {
    while (!consume(data[i], out)) {
    }
  }
  last_ns_ = now_ns;
}

void InputDecoder::advance(int64_t now_ns, std::vector<InputEvent>& out) {
  if (now_ns < deadline_ns()) return;
  if (times_out()) {
    time_out(out);
  } else if (paste_) {
    // The end marker never came: what is held back of it (or of a UTF-8
    // character) is dropped, and the keys that follow are keys again.
    reset();
    paste_ = false;
    paste_cr_ = false;
  }
}

int64_t InputDecoder::held_deadline_ns() const {
  const int64_t wait = times_out() ? kEscTimeoutNs : paste_ ? kPasteTimeoutNs : 0;
  if (wait == 0 || last_ns_ > INT64_MAX - wait) return INT64_MAX;
  return last_ns_ + wait;
}

// Escape sequences wait for a short time-out, a paste for a longer one
// (its end marker may follow a pause of the sender); a UTF-8 character cut
// short is dropped by the next byte that does not continue it.
bool InputDecoder::times_out() const {
  switch (state_) {
    case State::Esc: case State::Csi: case State::Ss3: case State::LinuxFn:
    case State::X10: case State::String: case State::StringEsc:
      return true;
    default:
      return false;
  }
}

void InputDecoder::time_out(std::vector<InputEvent>& out) {
  State state = state_;
  size_t len = len_;
  reset();
  if (state == State::Esc) {
    emit(keys::kEsc, out);
  } else if (state == State::Ss3 && len == 2) {
    if (esc_with_next_) {
      emit(keys::kEsc, out);
      emit_byte('O', out);
    } else {
      emit(keys::alt('O'), out);  // ESC O alone is Alt+O
    }
  }
}

// What followed ESC started no key: ESC was the Esc key, and the bytes held
// after it are keys of their own (esc_with_next_ only).
void InputDecoder::esc_then_held(std::vector<InputEvent>& out) {
  uint8_t held[kMaxSequence];
  size_t n = len_;
  std::memcpy(held, seq_, n);
  reset();
  emit(keys::kEsc, out);
  for (size_t i = 1; i < n; ++i) emit_byte(held[i], out);
}

void InputDecoder::reset() {
  state_ = State::Ground;
  len_ = 0;
  overflow_ = false;
  utf8_left_ = 0;
  utf8_alt_ = false;
}

void InputDecoder::push(uint8_t byte) {
  if (len_ < kMaxSequence) seq_[len_++] = byte;
  else overflow_ = true;
}

void InputDecoder::emit(uint16_t key, std::vector<InputEvent>& out, bool ctrl_c) {
  InputEvent e;
  e.kind = InputEvent::Key;
  e.key = key;
  e.ctrl_c = ctrl_c;
  e.pasted = paste_;
  out.push_back(e);
  paste_cr_ = false;
}

// A byte that is a key by itself.
void InputDecoder::emit_byte(uint8_t byte, std::vector<InputEvent>& out) {
  switch (byte) {
    case 0x03: emit(keys::for_char(byte), out, true); return;  // Ctrl-C
    case 0x0A: emit(keys::kEnter, out); return;                // Ctrl+J, pasted newlines
    case 0x7F: emit(keys::kBackspace, out); return;
    default: emit(keys::for_char(byte), out); return;
  }
}

void InputDecoder::ground(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == kEscByte) {
    reset();
    push(byte);
    state_ = paste_ ? State::PasteEnd : State::Esc;
    return;
  }
  if (byte >= 0x80) {
    utf8_start(byte, false);
    return;
  }
  if (paste_) {
    if (byte == '\n' && paste_cr_) {  // a pasted CR LF is one line break
      paste_cr_ = false;
      return;
    }
    emit_byte(byte, out);
    paste_cr_ = byte == '\r';
    return;
  }
  emit_byte(byte, out);
}

void InputDecoder::utf8_start(uint8_t byte, bool alt) {
  reset();
  // The range of the first continuation byte rules out overlong forms,
  // surrogates and code points above 10FFFFh.
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_left_ = 1, code_point_ = byte & 0x1F, utf8_lo_ = 0x80, utf8_hi_ = 0xBF;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_left_ = 2, code_point_ = byte & 0x0F;
    utf8_lo_ = byte == 0xE0 ? 0xA0 : 0x80;
    utf8_hi_ = byte == 0xED ? 0x9F : 0xBF;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_left_ = 3, code_point_ = byte & 0x07;
    utf8_lo_ = byte == 0xF0 ? 0x90 : 0x80;
    utf8_hi_ = byte == 0xF4 ? 0x8F : 0xBF;
  } else {
    return;  // not a lead byte: dropped
  }
  utf8_alt_ = alt;
  state_ = State::Utf8;
}

// Takes one byte; false when the byte ended what was pending without
// belonging to it and must be taken again from the new state.
bool InputDecoder::consume(uint8_t byte, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::Ground:
      ground(byte, out);
      return true;

    case State::Esc:
      if (byte == '[' || byte == 'O') {
        push(byte);
        state_ = byte == '[' ? State::Csi : State::Ss3;
        return true;
      }
      if (byte == kEscByte) {  // ESC ESC: the first is Esc, the second waits
        emit(keys::kEsc, out);
        return true;
      }
      if (byte == ']' || byte == '^' || byte == '_') {  // OSC, PM, APC: replies
        state_ = State::String;
        return true;
      }
      if (esc_with_next_) {  // Esc, then the byte as a key of its own
        reset();
        emit(keys::kEsc, out);
        return false;
      }
      if (byte >= 0x80) {  // Alt with a non-ASCII character: no PC key
        utf8_start(byte, true);
        return true;
      }
      {
        // Alt as an ESC prefix; Alt with anything but a letter or digit
        // (and Alt with a control key) has no key here.
        uint16_t key = byte >= 0x20 && byte < 0x7F ? keys::alt(static_cast<char>(byte)) : 0;
        reset();
        if (key) emit(key, out);
      }
      return true;

    case State::Csi: {
      if (len_ == 2 && byte == '[') {
        push(byte);
        state_ = State::LinuxFn;
        return true;
      }
      if (len_ == 2 && byte == 'M') {
        push(byte);
        state_ = State::X10;
        return true;
      }
      // rxvt ends Shift+key forms with '$' (ESC [ 2 $); only replies with a
      // private marker use '$' as an intermediate byte.
      bool marker = len_ > 2 && seq_[2] >= '<' && seq_[2] <= '?';
      if (is_final(byte) || (byte == '$' && !marker)) {
        push(byte);
        if (!overflow_) csi(out);
        reset();
        return true;
      }
      if (byte >= 0x20 && byte <= 0x3F) {
        push(byte);
        return true;
      }
      reset();  // cut short by a control, ESC or a non-ASCII byte
      return false;
    }

    case State::Ss3:
      if (is_final(byte)) {
        push(byte);
        if (!overflow_ && ss3(out)) {
          reset();
        } else if (esc_with_next_ && !overflow_) {
          esc_then_held(out);  // Esc, then "O" and what was typed after it
        } else {
          reset();
        }
        return true;
      }
      if ((byte >= '0' && byte <= '9') || byte == ';') {
        push(byte);
        return true;
      }
      if (esc_with_next_) {
        esc_then_held(out);
        return false;
      }
      {
        bool alt_o = len_ == 2;
        reset();
        if (alt_o) emit(keys::alt('O'), out);
      }
      return false;

    case State::LinuxFn:
      if (is_final(byte)) {
        const KeySequence* k = input::find_sequence(family_, Form::LinuxFn, 0, static_cast<char>(byte));
        reset();
        if (k) emit(input::bios_word(k->key, k->modifiers), out);
        return true;
      }
      reset();
      return false;

    case State::X10:  // ESC [ M b x y: three raw bytes, each 32 + value
      push(byte);
      if (len_ == 6) {
        int code = seq_[3] - 32, x = seq_[4] - 32, y = seq_[5] - 32;
        reset();
        mouse(code, x, y, -1, out);
      }
      return true;

    case State::String:
      if (byte == 0x07 || byte == 0x18 || byte == 0x1A) reset();  // BEL ends, CAN/SUB cancel
      else if (byte == kEscByte) state_ = State::StringEsc;
      return true;

    case State::StringEsc:
      reset();
      if (byte == '\\') return true;  // ESC \ ends the string
      push(kEscByte);                 // an ESC that starts something new
      state_ = State::Esc;
      return false;

    case State::Utf8:
      if (byte < utf8_lo_ || byte > utf8_hi_) {
        reset();  // the character is dropped; the byte starts afresh
        return false;
      }
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      utf8_lo_ = 0x80, utf8_hi_ = 0xBF;
      if (--utf8_left_ == 0) {
        bool alt = utf8_alt_;
        reset();
        int ch = alt ? -1 : cp437_from_unicode(code_point_);
        if (ch > 0) emit(static_cast<uint16_t>(ch), out);  // scan code 0, as typed on the keypad
      }
      return true;

    case State::PasteEnd:
      if (byte == kPasteEnd[len_]) {
        push(byte);
        if (len_ == sizeof kPasteEnd) {
          paste_ = false;
          reset();
        }
        return true;
      }
      {
        // Not the end marker: what was held back is pasted text.
        uint8_t held[sizeof kPasteEnd];
        size_t n = len_;
        std::memcpy(held, seq_, n);
        reset();
        for (size_t i = 0; i < n; ++i) emit_byte(held[i], out);
      }
      return false;
  }
  return true;
}

// A complete ESC [ ... sequence in seq_.
void InputDecoder::csi(std::vector<InputEvent>& out) {
  const char final_byte = static_cast<char>(seq_[len_ - 1]);
  size_t begin = 2, end = len_ - 1;
  uint8_t marker = 0;
  if (begin < end && seq_[begin] >= '<' && seq_[begin] <= '?') marker = seq_[begin++];
  Fields f;
  if (!parse_fields(seq_ + begin, end - begin, f)) return;
  const int p0 = f.value[0], p1 = f.value[1];

  if (marker == '<') {  // SGR mouse: ESC [ < b ; x ; y M (press) or m (release)
    if ((final_byte == 'M' || final_byte == 'm') && f.count == 3 && p0 >= 0 && p1 >= 0 &&
        f.value[2] >= 0)
      mouse(p0, p1, f.value[2], final_byte == 'M', out);
    return;
  }
  if (marker) return;  // replies: device attributes, modes

  if (final_byte == 'M') {  // urxvt mouse: ESC [ 32+b ; x ; y M
    if (f.count == 3 && p0 >= 0 && p1 >= 0 && f.value[2] >= 0) mouse(p0 - 32, p1, f.value[2], -1, out);
    return;
  }

  uint8_t mods = 0;
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    if (p0 < 0) return;
    if (final_byte == '~') {
      if (f.count == 1 && p0 == 200) {
        paste_ = true;
        paste_cr_ = false;
        return;
      }
      if (f.count > 2 || (f.count == 2 && !modifier_bits(p1, mods))) return;
    } else {
      if (f.count != 1) return;
      mods = final_byte == '$' ? input::kShift : final_byte == '^' ? input::kCtrl
                                                                    : input::kCtrl | input::kShift;
    }
    if (const KeySequence* k = input::find_sequence(family_, Form::CsiNumber, p0, '~'))
      emit(input::bios_word(k->key, static_cast<uint8_t>(k->modifiers | mods)), out);
    return;
  }

  // Letter forms: ESC [ X, or ESC [ 1 ; m X with a modifier (m >= 2; a
  // cursor position report "ESC [ row ; col R" is anything else).
  if (f.count == 1) {
    if (p0 >= 0) return;
  } else if (f.count != 2 || p0 != 1 || p1 < 2 || !modifier_bits(p1, mods)) {
    return;
  }
  if (const KeySequence* k = input::find_sequence(family_, Form::CsiLetter, 0, final_byte))
    emit(input::bios_word(k->key, static_cast<uint8_t>(k->modifiers | mods)), out);
}

// A complete ESC O ... sequence: ESC O X, or old xterm's ESC O m X and
// ESC O 1 ; m X with a modifier.
// Whether it was a key.
bool InputDecoder::ss3(std::vector<InputEvent>& out) {
  const char final_byte = static_cast<char>(seq_[len_ - 1]);
  Fields f;
  if (!parse_fields(seq_ + 2, len_ - 3, f)) return false;
  uint8_t mods = 0;
  if (f.count == 1) {
    if (f.value[0] >= 0 && !modifier_bits(f.value[0], mods)) return false;
  } else if (f.count != 2 || f.value[0] != 1 || !modifier_bits(f.value[1], mods)) {
    return false;
  }
  const KeySequence* k = input::find_sequence(family_, Form::Ss3, 0, final_byte);
  if (k) emit(input::bios_word(k->key, static_cast<uint8_t>(k->modifiers | mods)), out);
  return k != nullptr;
}

// A mouse report at 1-based cell (x, y). `press`: 1 press or 0 release of
// the button in `code` (SGR), -1 the older forms, where button 3 is the
// release of every button. A press of a button already held is passed on:
// its release was lost (a terminal does not report a release outside its
// window), and the machine counts it as a new press.
void InputDecoder::mouse(int code, int x, int y, int press, std::vector<InputEvent>& out) {
  if (code < 0 || (code & (32 | 64 | 128))) return;  // motion, wheel, extra buttons
  uint16_t held = buttons_;
  uint16_t pressed = 0;
  int button = code & 3;
  if (press < 0 && button == 3) {
    held = 0;
  } else {
    uint16_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
    if (bit == 0) return;  // the middle button: the PC mouse has two
    if (press != 0) {
      pressed = bit;
      held = static_cast<uint16_t>(held | bit);
    } else {
      held = static_cast<uint16_t>(held & ~bit);
    }
  }
  if (held == buttons_ && pressed == 0) return;  // a release of a button not held
  int row = y - 1, column = x - 1;
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
    // A press off the picture is dropped. A release still counts (at the
    // nearest cell): a button let go off the picture must not stay held.
    if (pressed != 0) return;
    row = std::clamp(row, 0, kRows - 1);
    column = std::clamp(column, 0, kColumns - 1);
  }
  buttons_ = held;
  InputEvent e;
  e.kind = InputEvent::Mouse;
  e.row = row;
  e.column = column;
  e.buttons = held;
  e.pressed = pressed;
  out.push_back(e);
}

}  // namespace pc
