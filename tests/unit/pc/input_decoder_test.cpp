// The input decoder: terminal bytes to BIOS key words and mouse events.
// Every byte string is decoded twice, all at once and one byte per read,
// and both results must agree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keymap.h"
#include "pc/pc.h"
#include "pc/term/input_decoder.h"

namespace {

using pc::InputDecoder;
using pc::InputEvent;
using pc::TermFamily;
namespace keys = pc::keys;

constexpr TermFamily kFamilies[] = {TermFamily::Xterm, TermFamily::Rxvt, TermFamily::Screen,
                                    TermFamily::Linux};
// An invented start time. The decoder is given the time with each call, so the tests never wait
// for a time-out.
constexpr int64_t kT0 = 1'000'000'000;
constexpr int64_t kTimeout = InputDecoder::kEscTimeoutNs;

const char* family_name(TermFamily f) {
  switch (f) {
    case TermFamily::Xterm: return "xterm";
    case TermFamily::Rxvt: return "rxvt";
    case TermFamily::Screen: return "screen";
    case TermFamily::Linux: return "linux";
  }
  // Reached only for a value outside the enumeration; each named family returns above.
  return "?";
}

// Events as text: "3B00" for a key ("2E03!" with the Ctrl-C flag),
// "M4,9:3" for a mouse event at row 4, column 9 with buttons 3 held after
// it, "M4,9:3+2" when the report pressed button 2.
std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  char buf[32];
  for (const InputEvent& e : events) {
    // The shorter mouse format leaves e.pressed without a place. printf permits surplus arguments
    // and ignores them, so one call serves both formats.
    if (e.kind == InputEvent::Key)
      std::snprintf(buf, sizeof buf, "%04X%s ", e.key, e.ctrl_c ? "!" : "");
    else
      std::snprintf(buf, sizeof buf, e.pressed ? "M%d,%d:%u+%u " : "M%d,%d:%u ", e.row, e.column,
                    e.buttons, e.pressed);
    s += buf;
  }
  return s;
}
// Builds events from key words so that both sides of a comparison pass through the same
// formatting. It relies on a new InputEvent being a key without the Ctrl-C flag, so a Ctrl-C key
// has to be written out as text instead.
std::string describe_keys(const std::vector<uint16_t>& words) {
  std::vector<InputEvent> events;
  for (uint16_t w : words) {
    InputEvent e;
    e.key = w;
    events.push_back(e);
  }
  return describe(events);
}

void feed(InputDecoder& d, std::string_view bytes, int64_t now, std::vector<InputEvent>& out) {
  // The length is passed along with the pointer, so NUL bytes are input like others.
  d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now, out);
}

// Decodes `bytes` (all received at kT0) and lets pending input time out.
std::vector<InputEvent> decode(TermFamily family, std::string_view bytes, bool one_at_a_time) {
  InputDecoder d(family);
  std::vector<InputEvent> out;
  if (one_at_a_time) {
    // The split pieces all carry the same time, so differences from the single call can come only
    // from where the input was cut.
    for (size_t i = 0; i < bytes.size(); ++i) feed(d, bytes.substr(i, 1), kT0, out);
  } else {
    feed(d, bytes, kT0, out);
  }
  // Exactly the time-out after the last byte, the first moment at which a waiting ESC or an
  // unfinished sequence is given up.
  d.advance(kT0 + kTimeout, out);
  return out;
}

// Checks the events of `bytes`, fed at once and byte by byte.
void expect_decodes(TermFamily family, std::string_view bytes, const std::string& expected) {
  // A readable form for failure messages: bytes outside printable ASCII appear as \x and two hex
  // digits, so that the sequences do not act on the terminal that shows the log.
  std::string printable;
  for (unsigned char c : bytes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    printable += buf;
  }
  SCOPED_TRACE(std::string(family_name(family)) + " \"" + printable + "\"");
  EXPECT_EQ(describe(decode(family, bytes, false)), expected) << "all at once";
  EXPECT_EQ(describe(decode(family, bytes, true)), expected) << "one byte at a time";
}

// An empty key list means that the bytes are swallowed without an event. Where a letter or digit
// that is also a hex digit follows \x1b, the literal is split in two, because "\x1ba" would be
// read as one longer hex escape.
struct KeyCase {
  std::string bytes;
  std::vector<uint16_t> keys;
};

// ---------------------------------------------------------------- keys

// What each family sends for the PC's keys. No form here means another key
// in another family, so every family accepts every table.
const std::vector<KeyCase> kXterm = {
    {"\x1bOP", {keys::kF1}},         {"\x1bOQ", {keys::kF2}},
    {"\x1bOR", {keys::kF3}},         {"\x1bOS", {keys::kF4}},
    {"\x1b[15~", {keys::kF5}},       {"\x1b[17~", {keys::kF6}},
    {"\x1b[18~", {keys::kF7}},       {"\x1b[19~", {keys::kF8}},
    {"\x1b[20~", {keys::kF9}},       {"\x1b[21~", {keys::kF10}},
    {"\x1b[23~", {keys::kF11}},      {"\x1b[24~", {keys::kF12}},
    {"\x1b[A", {keys::kUp}},         {"\x1b[B", {keys::kDown}},
    {"\x1b[C", {keys::kRight}},      {"\x1b[D", {keys::kLeft}},
    {"\x1bOA", {keys::kUp}},         {"\x1bOB", {keys::kDown}},
    {"\x1bOC", {keys::kRight}},      {"\x1bOD", {keys::kLeft}},
    {"\x1b[H", {keys::kHome}},       {"\x1b[F", {keys::kEnd}},
    {"\x1bOH", {keys::kHome}},       {"\x1bOF", {keys::kEnd}},
    {"\x1b[5~", {keys::kPgUp}},      {"\x1b[6~", {keys::kPgDn}},
    {"\x1b[2~", {keys::kIns}},       {"\x1b[3~", {keys::kDel}},
    {"\x1b[Z", {keys::kShiftTab}},
    // Modifier forms: the PC's Shift/Ctrl/Alt words of those keys.
    {"\x1b[1;2P", {0x5400}},         // Shift+F1
    {"\x1b[1;2R", {0x5600}},         // Shift+F3 (not a cursor report)
    {"\x1b[15;5~", {0x6200}},        // Ctrl+F5
    {"\x1b[21;3~", {0x7100}},        // Alt+F10
    {"\x1b[24;2~", {0x8800}},        // Shift+F12
    {"\x1b[1;5D", {0x7300}},         // Ctrl+Left
    {"\x1b[1;5C", {0x7400}},         // Ctrl+Right
    {"\x1b[1;5A", {0x8D00}},         // Ctrl+Up
    {"\x1b[1;2B", {keys::kDown}},    // Shift+Down: the key itself
    {"\x1b[1;5H", {0x7700}},         // Ctrl+Home
    {"\x1b[1;5F", {0x7500}},         // Ctrl+End
    {"\x1b[5;5~", {0x8400}},         // Ctrl+PgUp
    {"\x1b[6;5~", {0x7600}},         // Ctrl+PgDn
    {"\x1b[3;3~", {0xA300}},         // Alt+Del
    {"\x1b[1;7D", {0x9B00}},         // Ctrl+Alt+Left: Alt wins
    {"\x1b[1;6C", {0x7400}},         // Ctrl+Shift+Right: Ctrl wins
    {"\x1b[1;9A", {0x9800}},         // Meta+Up as Alt+Up
    {"\x1bO2P", {0x5400}},           // older xterm: Shift+F1
};

// rxvt puts the modifier in the final byte: ^ for Ctrl, $ for Shift and @ for both. ESC [ 11 ^ is
// therefore F1 with Ctrl, 0x5E00. For arrows it uses small letters instead, with Shift after ESC [
// and Ctrl after ESC O, so the same letter d gives Left in one form and 0x7300 in the other.
const std::vector<KeyCase> kRxvt = {
    {"\x1b[11~", {keys::kF1}},  {"\x1b[12~", {keys::kF2}},  {"\x1b[13~", {keys::kF3}},
    {"\x1b[14~", {keys::kF4}},  {"\x1b[15~", {keys::kF5}},  {"\x1b[17~", {keys::kF6}},
    {"\x1b[21~", {keys::kF10}}, {"\x1b[23~", {keys::kF11}}, {"\x1b[24~", {keys::kF12}},
    {"\x1b[A", {keys::kUp}},    {"\x1bOD", {keys::kLeft}},  {"\x1b[7~", {keys::kHome}},
    {"\x1b[8~", {keys::kEnd}},  {"\x1b[5~", {keys::kPgUp}}, {"\x1b[6~", {keys::kPgDn}},
    {"\x1b[2~", {keys::kIns}},  {"\x1b[3~", {keys::kDel}},  {"\x1b[Z", {keys::kShiftTab}},
    {"\x1b[a", {keys::kUp}},    // Shift+Up
    {"\x1b[d", {keys::kLeft}},  // Shift+Left
    {"\x1bOd", {0x7300}},       // Ctrl+Left
    {"\x1bOc", {0x7400}},       // Ctrl+Right
    {"\x1b[5^", {0x8400}},      // Ctrl+PgUp
    {"\x1b[7^", {0x7700}},      // Ctrl+Home
    {"\x1b[3$", {keys::kDel}},  // Shift+Del
    {"\x1b[11^", {0x5E00}},     // Ctrl+F1
    {"\x1b[2@", {0x9200}},      // Ctrl+Shift+Ins as Ctrl+Ins
};

// Home and End come as numbers 1 and 4 here, where xterm sends the letters H and F.
const std::vector<KeyCase> kScreen = {
    {"\x1bOP", {keys::kF1}},    {"\x1bOS", {keys::kF4}},    {"\x1b[15~", {keys::kF5}},
    {"\x1b[21~", {keys::kF10}}, {"\x1b[1~", {keys::kHome}}, {"\x1b[4~", {keys::kEnd}},
    {"\x1b[A", {keys::kUp}},    {"\x1bOB", {keys::kDown}},  {"\x1b[5~", {keys::kPgUp}},
    {"\x1b[6~", {keys::kPgDn}}, {"\x1b[2~", {keys::kIns}},  {"\x1b[3~", {keys::kDel}},
    {"\x1b[Z", {keys::kShiftTab}},
    {"\x1b[1;5C", {0x7400}},    // tmux passes xterm's modifier forms
};

// F1 to F5 have a second [ before their letter, so the decoder must not take that [ as the end of
// the sequence. From F6 on the numbered forms are the shared ones.
const std::vector<KeyCase> kLinux = {
    {"\x1b[[A", {keys::kF1}},   {"\x1b[[B", {keys::kF2}},   {"\x1b[[C", {keys::kF3}},
    {"\x1b[[D", {keys::kF4}},   {"\x1b[[E", {keys::kF5}},   {"\x1b[17~", {keys::kF6}},
    {"\x1b[21~", {keys::kF10}}, {"\x1b[23~", {keys::kF11}}, {"\x1b[24~", {keys::kF12}},
    {"\x1b[1~", {keys::kHome}}, {"\x1b[4~", {keys::kEnd}},  {"\x1b[A", {keys::kUp}},
    {"\x1b[B", {keys::kDown}},  {"\x1b[C", {keys::kRight}}, {"\x1b[D", {keys::kLeft}},
    {"\x1b[5~", {keys::kPgUp}}, {"\x1b[6~", {keys::kPgDn}}, {"\x1b[2~", {keys::kIns}},
    {"\x1b[3~", {keys::kDel}},  {"\x1b[Z", {keys::kShiftTab}},
};

// Bytes that are keys by themselves, and Alt as an ESC prefix: the same in
// every family.
const std::vector<KeyCase> kPlain = {
    {"a", {0x1E61}},
    {"A", {0x1E41}},
    {"7", {0x0837}},
    {" ", {keys::kSpace}},
    {"\x01", {0x1E01}},  // Ctrl+A
    {"\x0d", {keys::kEnter}},
    {"\x0a", {keys::kEnter}},  // Ctrl+J and pasted newlines
    {"\x1a", {0x2C1A}},        // Ctrl+Z
    {"\x11\x13", {0x1011, 0x1F13}},  // Ctrl+Q, Ctrl+S: ordinary keys
    {"\x7f", {keys::kBackspace}},
    {"\x08", {keys::kBackspace}},
    {"\x09", {keys::kTab}},
    {"\x1b", {keys::kEsc}},
    {"\x1b" "a", {0x1E00}},  // Alt+A
    {"\x1bZ", {0x2C00}},     // Alt+Shift+Z as Alt+Z
    {"\x1bP", {0x1900}},     // Alt+P, not a string
    {"\x1bO", {0x1800}},     // Alt+O, once nothing follows
    {"\x1b" "1", {0x7800}},  // Alt+1
    {"\x1b" "0", {0x8100}},  // Alt+0
    {"\x1b-", {}},           // Alt with no key of its own
    {"\x1b\x1b", {keys::kEsc, keys::kEsc}},
    {"\x1b\x1b" "a", {keys::kEsc, 0x1E00}},
    {"\x1b\x1b[A", {keys::kEsc, keys::kUp}},
    {"\x1bO\x0d", {0x1800, keys::kEnter}},
    {"\x1b[A\x1b[B", {keys::kUp, keys::kDown}},
};

TEST(InputDecoderKeys, EveryFamilyDecodesEveryFamilysTable) {
  const std::vector<KeyCase>* tables[] = {&kXterm, &kRxvt, &kScreen, &kLinux, &kPlain};
  // Each table runs under all four families, which checks the claim that none of these forms
  // changes its meaning with the family. A form that does must go into the conflict test below.
  for (TermFamily family : kFamilies)
    for (const auto* table : tables)
      for (const KeyCase& c : *table) expect_decodes(family, c.bytes, describe_keys(c.keys));
}

TEST(InputDecoderKeys, CtrlCCarriesTheBreakFlag) {
  // Only the middle key carries the flag. The expected text is spelled out because describe_keys
  // cannot express the flag.
  for (TermFamily family : kFamilies) expect_decodes(family, "x\x03y", "2D78 2E03! 1579 ");
}

// Forms that stand for different keys in different families.
TEST(InputDecoderKeys, ConflictingFormsFollowTheFamily) {
  struct Case {
    const char* bytes;
    // One expected list for each family. The last is not called plain "linux", since GNU modes of
    // the compiler define that word as a macro.
    std::vector<uint16_t> xterm, rxvt, screen, linux_console;
  };
  // Under Xterm and Screen these numbers mean keys the PC words do not cover, so the list is
  // empty. The sequence must still be consumed whole and not leak its digits as typing.
  const Case cases[] = {
      {"\x1b[25~", {}, {0x5600}, {}, {0x5600}},  // F13 / Shift+F3
      {"\x1b[34~", {}, {0x5D00}, {}, {0x5D00}},  // F20 / Shift+F10
      {"\x1b[28~", {}, {0x5800}, {}, {0x5800}},  // F15 / Shift+F5
  };
  for (const Case& c : cases) {
    expect_decodes(TermFamily::Xterm, c.bytes, describe_keys(c.xterm));
    expect_decodes(TermFamily::Rxvt, c.bytes, describe_keys(c.rxvt));
    expect_decodes(TermFamily::Screen, c.bytes, describe_keys(c.screen));
    expect_decodes(TermFamily::Linux, c.bytes, describe_keys(c.linux_console));
  }
}

TEST(InputDecoderKeys, TermNamesChooseTheFamily) {
  struct Case {
    const char* term;
    // A family name must be the whole of TERM or be followed by a separator: "linux-16color" is
    // Linux but "linuxish" is not. What matches nothing, an empty text and a null pointer all
    // become Xterm.
    TermFamily family;
  };
  const Case cases[] = {
      {"xterm-256color", TermFamily::Xterm}, {"rxvt-unicode-256color", TermFamily::Rxvt},
      {"rxvt", TermFamily::Rxvt},           {"screen.xterm-256color", TermFamily::Screen},
      {"tmux-256color", TermFamily::Screen}, {"linux", TermFamily::Linux},
      {"linux-16color", TermFamily::Linux}, {"linuxish", TermFamily::Xterm},
      {"vt100", TermFamily::Xterm},         {"", TermFamily::Xterm},
      {nullptr, TermFamily::Xterm},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::term_family(c.term), c.family) << (c.term ? c.term : "(null)");
}

// ---------------------------------------------------------------- time

TEST(InputDecoderTime, LoneEscWaitsUntilTheTimeOut) {
  InputDecoder d(TermFamily::Xterm);
  std::vector<InputEvent> out;
  // INT64_MAX stands for no deadline, so a caller can take the smallest of several deadlines
  // without a special case.
  EXPECT_EQ(d.deadline_ns(), INT64_MAX) << "nothing waits";
  feed(d, "\x1b", kT0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.deadline_ns(), kT0 + kTimeout);
  // The limit is tested from both sides: one nanosecond early nothing comes out, and at the
  // deadline itself the key does.
  d.advance(kT0 + kTimeout - 1, out);
  EXPECT_TRUE(out.empty()) << "just below the limit the ESC still waits";
  d.advance(kT0 + kTimeout, out);
  EXPECT_EQ(describe(out), describe_keys({keys::kEsc})) << "at the limit it is Esc";
  EXPECT_EQ(d.deadline_ns(), INT64_MAX);
}

// ESC at kT0, then more bytes `gap` later.
TEST(InputDecoderTime, BytesAfterEscJoinItOnlyWithinTheTimeOut) {
  struct Case {
    // kTimeout - 1 still joins the bytes to the ESC and kTimeout no longer does. With "[A" the
    // first gives Up, while the second gives Esc and then the typed characters [ and A.
    int64_t gap;
    const char* rest;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {kTimeout - 1, "[A", {keys::kUp}},
      {kTimeout, "[A", {keys::kEsc, 0x1A5B, 0x1E41}},
      {kTimeout - 1, "a", {0x1E00}},
      {kTimeout, "a", {keys::kEsc, 0x1E61}},
      {kTimeout - 1, "\x1b", {keys::kEsc, keys::kEsc}},  // the second ESC times out too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rest) + " after " + std::to_string(c.gap));
    InputDecoder d(TermFamily::Xterm);
    std::vector<InputEvent> out;
    feed(d, "\x1b", kT0, out);
    feed(d, c.rest, kT0 + c.gap, out);  // no advance() between: feed sees the time-out itself
    // Counted from the later bytes, because an ESC among them starts a wait of its own.
    d.advance(kT0 + c.gap + kTimeout, out);
    EXPECT_EQ(describe(out), describe_keys(c.keys));
  }
}

// GNU screen sends a lone Esc only together with the next key: there ESC
// and a key that starts no sequence are Esc and that key, not Alt with it;
// the keys' own sequences still decode.
TEST(InputDecoderTime, UnderGnuScreenEscArrivesWithTheNextKey) {
  // Builds the expected words: an Esc followed by the plain key for each character, as if the text
  // had been typed after it.
  auto chars = [](std::string_view text) {
    std::vector<uint16_t> words{keys::kEsc};
    for (char c : text) words.push_back(keys::for_char(static_cast<uint8_t>(c)));
    return words;
  };
  // With two ESCs in front, the first is an Esc by itself and chars supplies the second, so one
  // more is put at the start. ESC O is the delicate form: followed by P it is F1, but followed by
  // w, or by nothing until the time-out, it is Esc and the letter O.
  const KeyCase cases[] = {
      {"\x1b" "a", chars("a")},
      {"\x1bVIGILOX\r", chars("VIGILOX\r")},
      {"\x1b\x1bpw", [&] { auto w = chars("pw"); w.insert(w.begin(), keys::kEsc); return w; }()},
      {"\x1bOwner", chars("Owner")},     // ESC O and a byte that is no SS3 key
      {"\x1bO", chars("O")},             // ESC O alone, after the time-out
      {"\x1bOP", {keys::kF1}},
      {"\x1b[A", {keys::kUp}},
      {"\x1b[21~x", {keys::kF10, keys::for_char('x')}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(describe_keys(c.keys));
    for (bool one_at_a_time : {false, true}) {
      // The second argument turns on the GNU screen rule; the family alone does not, since tmux
      // shares it.
      InputDecoder d(TermFamily::Screen, true);
      std::vector<InputEvent> out;
      // The step is one byte or the whole length, so in the second case the loop runs once with
      // everything.
      for (size_t i = 0; i < c.bytes.size(); i += one_at_a_time ? 1 : c.bytes.size())
        feed(d, std::string_view(c.bytes).substr(i, one_at_a_time ? 1 : std::string::npos), kT0, out);
      d.advance(kT0 + kTimeout, out);
      EXPECT_EQ(describe(out), describe_keys(c.keys)) << (one_at_a_time ? "byte by byte" : "at once");
    }
  }
  // Elsewhere (tmux too) ESC a stays Alt+A.
  expect_decodes(TermFamily::Screen, "\x1b" "a", describe_keys({0x1E00}));
}

TEST(InputDecoderTime, UnfinishedSequencesTimeOutAndTypingGoesOn) {
  // One example for each state the decoder can be left in: a bare CSI, a parameter list, both
  // mouse forms, a string without its end or with just the ESC of its end, the Linux console's
  // double bracket, and an SS3 with a digit.
  const char* unfinished[] = {"\x1b[", "\x1b[1;5", "\x1b[<0;10", "\x1b[M!", "\x1b]11;rgb:00",
                              "\x1b]0;title\x1b", "\x1b[[", "\x1bO1"};
  for (const char* bytes : unfinished) {
    // Skips the ESC so that the trace stays printable.
    SCOPED_TRACE(bytes + 1);
    InputDecoder d(TermFamily::Xterm);
    std::vector<InputEvent> out;
    feed(d, bytes, kT0, out);
    EXPECT_EQ(d.deadline_ns(), kT0 + kTimeout);
    // An unfinished sequence disappears without a trace; it is neither an Esc nor typed
    // characters. The two letters fed next are then the only events.
    d.advance(kT0 + kTimeout, out);
    feed(d, "ab", kT0 + kTimeout + 1, out);
    EXPECT_EQ(describe(out), describe_keys({0x1E61, 0x3062}));
    EXPECT_EQ(d.deadline_ns(), INT64_MAX);
  }
}

// ---------------------------------------------------------------- mouse

std::string sgr(int b, int x, int y, char final_byte) {
  // The SGR form writes its numbers in decimal and counts cells from 1. The final byte is M for a
  // press and m for a release, so a release still says which button it was.
  return "\x1b[<" + std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y) + final_byte;
}
// The older form sends each value as one byte, with 32 added. Column 200 becomes byte 232, which
// is no longer ASCII, and button 3 means a release without naming the button.
std::string x10(int b, int x, int y) {
  return std::string("\x1b[M") + static_cast<char>(32 + b) + static_cast<char>(32 + x) +
         static_cast<char>(32 + y);
}

TEST(InputDecoderMouse, ReportsGiveCellsAndTheHeldButtons) {
  struct Case {
    const char* what;
    std::string bytes;
    // Events count cells from 0, so a report for column 80, row 25 reads "M24,79".
    const char* events;
  };
  // Three presses at the same cell with no release among them.
  const std::string presses_without_release = [] {
    std::string s;
    for (int i = 0; i < 3; ++i) s += sgr(0, 40, 12, 'M');
    return s;
  }();
  // Report button 0 is the left one and becomes bit 1; button 2 is the right one and becomes bit
  // 2, so both held give 3. The report's number also carries flags: 4 for Shift, which is ignored,
  // 32 for motion and 64 for the wheel, whose reports give no event. The urxvt form adds 32 to the
  // button but not to the cells, so 32;7;3 is a left press at row 2, column 6.
  const Case cases[] = {
      {"SGR left click", sgr(0, 1, 1, 'M') + sgr(0, 1, 1, 'm'), "M0,0:1+1 M0,0:0 "},
      {"SGR right click at the last cell", sgr(2, 80, 25, 'M') + sgr(2, 80, 25, 'm'),
       "M24,79:2+2 M24,79:0 "},
      {"SGR right pressed while left is held",
       sgr(0, 10, 5, 'M') + sgr(2, 10, 5, 'M') + sgr(2, 10, 5, 'm') + sgr(0, 10, 5, 'm'),
       "M4,9:1+1 M4,9:3+2 M4,9:1 M4,9:0 "},
      {"SGR with Shift held", sgr(4, 3, 2, 'M'), "M1,2:1+1 "},
      {"SGR wheel, motion, middle button",
       sgr(64, 5, 5, 'M') + sgr(65, 5, 5, 'M') + sgr(35, 5, 5, 'M') + sgr(1, 5, 5, 'M'), ""},
      {"SGR drag: motion dropped", sgr(0, 5, 5, 'M') + sgr(32, 6, 5, 'M') + sgr(0, 6, 5, 'm'),
       "M4,4:1+1 M4,5:0 "},
      {"SGR press off the picture", sgr(0, 81, 1, 'M') + sgr(0, 1, 26, 'M') + sgr(0, 0, 1, 'M'), ""},
      {"SGR release off the picture still lets go", sgr(0, 5, 5, 'M') + sgr(0, 300, 40, 'm'),
       "M4,4:1+1 M24,79:0 "},
      {"SGR release of a button not held", sgr(2, 5, 5, 'm'), ""},
      // The releases were lost (let go outside the window): each press of
      // the held button is passed on as a press.
      {"SGR presses without their releases, then a click elsewhere",
       presses_without_release + sgr(0, 1, 1, 'M') + sgr(0, 1, 1, 'm'),
       "M11,39:1+1 M11,39:1+1 M11,39:1+1 M0,0:1+1 M0,0:0 "},
      {"SGR right pressed again while left is held",
       sgr(0, 3, 3, 'M') + sgr(2, 3, 3, 'M') + sgr(2, 4, 3, 'M'), "M2,2:1+1 M2,2:3+2 M2,3:3+2 "},
      {"SGR held button pressed again off the picture", sgr(0, 3, 3, 'M') + sgr(0, 90, 3, 'M'),
       "M2,2:1+1 "},
      {"X10 left click", x10(0, 1, 1) + x10(3, 1, 1), "M0,0:1+1 M0,0:0 "},
      {"X10 right click", x10(2, 80, 25) + x10(3, 80, 25), "M24,79:2+2 M24,79:0 "},
      {"X10 both buttons", x10(0, 3, 4) + x10(2, 3, 4) + x10(3, 3, 4),
       "M3,2:1+1 M3,2:3+2 M3,2:0 "},
      {"X10 press without its release, pressed again", x10(0, 3, 4) + x10(0, 5, 4) + x10(3, 5, 4),
       "M3,2:1+1 M3,4:1+1 M3,4:0 "},
      {"X10 wheel and motion", x10(64, 3, 4) + x10(32, 3, 4), ""},
      {"X10 off the picture, raw high bytes", x10(0, 200, 4) + "a", "1E61 "},
      {"X10 report with control bytes as coordinates", std::string("\x1b[M \x1b\x1b") + "b", "3062 "},
      {"urxvt form", "\x1b[32;7;3M\x1b[35;7;3M", "M2,6:1+1 M2,6:0 "},
      {"keys between reports", sgr(0, 2, 2, 'M') + "q" + sgr(0, 2, 2, 'm'), "M1,1:1+1 1071 M1,1:0 "},
  };
  // Presses and releases off the picture are treated differently. A press there is dropped, since
  // it points at no cell. A release must still count or the button would stay held, so it is moved
  // to the nearest cell: 300;40 becomes row 24, column 79.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the X10 form the three bytes after M belong to the report whatever they are. Two ESC
    // bytes there give cells outside the picture and must not begin new sequences, so the letter b
    // after them is the only event.
    expect_decodes(TermFamily::Xterm, c.bytes, c.events);
  }
}

// ---------------------------------------------------------------- paste

TEST(InputDecoderPaste, ContentArrivesAsKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> keys;
  };
  // Bracketed paste: the terminal puts these two markers around pasted text, so the decoder can
  // tell it from typing.
  const std::string begin = "\x1b[200~", end = "\x1b[201~";
  // Line ends are folded: CR LF is one Enter, and a CR or LF alone is one as well, so "\r\r\n\n"
  // gives three. Inside a paste an ESC begins no key sequence; what follows it comes out as
  // characters. A start of the end marker is held back until a byte fails to match, and then the
  // held bytes are all delivered in order.
  const Case cases[] = {
      {"lines", begin + "ab\r\ncd\n" + end, {0x1E61, 0x3062, keys::kEnter, 0x2E63, 0x2064, keys::kEnter}},
      {"empty lines stay", begin + "\r\r\n\n" + end, {keys::kEnter, keys::kEnter, keys::kEnter}},
      {"UTF-8 inside", begin + "\xC3\xA9\xE2\x82\xAC!" + end, {0x0082, 0x0221}},
      {"ESC not starting the end marker", begin + "x\x1b[A" + end, {0x2D78, keys::kEsc, 0x1A5B, 0x1E41}},
      {"a part of the end marker", begin + "\x1b[201x" + end,
       {keys::kEsc, 0x1A5B, 0x0332, 0x0B30, 0x0231, 0x2D78}},
      {"a second begin marker is text", begin + begin + "q" + end,
       {keys::kEsc, 0x1A5B, 0x0332, 0x0B30, 0x0B30, 0x297E, 0x1071}},
      {"sequences after the paste", begin + "\x1b[B" + end + "\x1b[B",
       {keys::kEsc, 0x1A5B, 0x3042, keys::kDown}},
      {"an end marker alone", end + "z", {0x2C7A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes(TermFamily::Xterm, c.bytes, describe_keys(c.keys));
  }
}

TEST(InputDecoderPaste, PastedKeysAreMarked) {
  InputDecoder d(TermFamily::Xterm);
  std::vector<InputEvent> out;
  feed(d, "a\x1b[200~bc\x1b[201~d", kT0, out);
  // The markers themselves give no events, so four letters make four events. The check is fatal
  // because the lines below index into the list.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FALSE(out[0].pasted);
  EXPECT_TRUE(out[1].pasted && out[2].pasted);
  EXPECT_FALSE(out[3].pasted);
  EXPECT_FALSE(d.in_paste());
  // This paste is left open, so the decoder must still report being inside it.
  feed(d, "\x1b[200~e", kT0, out);
  EXPECT_TRUE(d.in_paste());
}

TEST(InputDecoderPaste, APauseShorterThanThePasteTimeOutKeepsThePaste) {
  InputDecoder d(TermFamily::Xterm);
  std::vector<InputEvent> out;
  const int64_t pause = InputDecoder::kPasteTimeoutNs - 1;
  // The input stops in the middle of the end marker. Inside a paste the longer wait applies even
  // to a held ESC, so a slow connection does not break the marker into typed keys.
  feed(d, "\x1b[200~a\x1b[20", kT0, out);
  EXPECT_EQ(d.deadline_ns(), kT0 + InputDecoder::kPasteTimeoutNs);
  // The rest of the marker arrives one nanosecond before the limit and closes the paste; b is an
  // ordinary key again, and nothing is left waiting.
  feed(d, "1~b", kT0 + pause, out);
  EXPECT_EQ(describe(out), describe_keys({0x1E61, 0x3062}));
  EXPECT_EQ(d.deadline_ns(), INT64_MAX);
}

TEST(InputDecoderPaste, APasteWithoutItsEndEndsAfterSilence) {
  // However the paste was left (text, a part of the end marker, a part of
  // a UTF-8 character), silence ends it and keys are keys again.
  const char* const tails[] = {"abc", "\x1b", "\x1b[20", "\xE2\x82", "x\r"};
  for (size_t i = 0; i < std::size(tails); ++i) {
    SCOPED_TRACE(testing::Message() << "tail " << i);
    const char* tail = tails[i];
    InputDecoder d(TermFamily::Xterm);
    std::vector<InputEvent> out;
    feed(d, std::string("\x1b[200~") + tail, kT0, out);
    const int64_t end = kT0 + InputDecoder::kPasteTimeoutNs;
    EXPECT_EQ(d.deadline_ns(), end);
    // The pasted text has already produced its keys. They are removed so that the next check sees
    // only what the silence itself brings out.
    out.clear();
    d.advance(end, out);
    EXPECT_TRUE(out.empty()) << "a held part is dropped, not typed";
    // A lone ESC and then an arrow show that the paste is over: inside one, the ESC would be held
    // for the marker and the arrow would come out as the characters [ and A.
    feed(d, "\x1b", end, out);
    d.advance(end + kTimeout, out);
    feed(d, "\x1b[A", end + 2 * kTimeout, out);
    EXPECT_EQ(describe(out), describe_keys({keys::kEsc, keys::kUp}));
  }
}

TEST(InputDecoderPaste, OneMegabyteDecodesInLinearTime) {
  // 54 characters and CR LF make 56 bytes but 55 keys, since the line end is a single Enter.
  const std::string line = "The quick brown fox jumps over the lazy dog 0123456789\r\n";
  std::string bytes = "\x1b[200~";
  while (bytes.size() < (1u << 20)) bytes += line;
  bytes += "\x1b[201~\x1b[A";
  // The 15 bytes taken off are the two markers of 6 bytes each and the 3 bytes of the final arrow.
  // The loop stops after 18,725 lines, which makes 1,029,875 keys and one more for the arrow.
  const size_t lines = (bytes.size() - 15) / line.size();

  for (bool one_at_a_time : {false, true}) {
    auto start = std::chrono::steady_clock::now();
    std::vector<InputEvent> out = decode(TermFamily::Xterm, bytes, one_at_a_time);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A decoder that rescans what it holds would take minutes here.
    EXPECT_LT(seconds, 10.0);
    // Fatal, because the checks below use fixed positions in the list.
    ASSERT_EQ(out.size(), lines * (line.size() - 1) + 1);
    // Index 54 is the first line's 55th and last key, its Enter; index 55 opens the second line.
    EXPECT_EQ(out[line.size() - 2].key, keys::kEnter);
    EXPECT_EQ(out[line.size() - 1].key, 0x1454);  // 'T' of the second line
    EXPECT_EQ(out.back().key, keys::kUp);
  }
}

// ---------------------------------------------------------------- UTF-8

TEST(InputDecoderUtf8, CharactersOfCodePage437AndOthers) {
  struct Case {
    const char* what;
    std::string bytes;
    // These characters have no key of their own, so the high byte is 0 and the low byte is the
    // code in page 437: e acute is 82h and gives 0x0082. The smiling face gives 0x0001, which the
    // high byte keeps apart from Ctrl+A, 0x1E01.
    std::vector<uint16_t> keys;
  };
  // A character that is malformed or not in the code page gives nothing, and decoding goes on with
  // the first byte that cannot belong to it. For C3h followed by a, the letter is a normal key and
  // not part of the loss; an ESC there starts its sequence as usual.
  const Case cases[] = {
      {"e acute", "\xC3\xA9", {0x0082}},
      {"C cedilla", "\xC3\x87", {0x0080}},
      {"sharp s", "\xC3\x9F", {0x00E1}},
      {"light shade", "\xE2\x96\x91", {0x00B0}},
      {"smiling face", "\xE2\x98\xBA", {0x0001}},
      {"euro sign: not in the code page", "\xE2\x82\xAC", {}},
      {"emoji: not in the code page", "\xF0\x9F\x98\x80" "a", {0x1E61}},
      {"cut short by ASCII", "\xC3" "a", {0x1E61}},
      {"cut short by a sequence", "\xE2\x96\x1b[A", {keys::kUp}},
      {"stray continuation bytes", "\x80\xBF" "b", {0x3062}},
      {"overlong forms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF", {}},
      {"beyond 10FFFFh", "\xF4\x90\x80\x80\xF5\x80\x80\x80", {}},
      {"bytes that never start a character", "\xFE\xFF" "c", {0x2E63}},
      {"Alt with a character", "\x1b\xC3\xA9" "d", {0x2064}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes(TermFamily::Xterm, c.bytes, describe_keys(c.keys));
  }
}

// ---------------------------------------------------------------- bad input

TEST(InputDecoderBadInput, DroppedWithoutLosingWhatFollows) {
  struct Case {
    const char* what;
    std::string bytes;
    // Lists only the keys that must survive; what belongs to the bad sequence leaves no event.
    std::vector<uint16_t> keys;
  };
  // A sequence is dropped up to its final byte, or up to a byte that cannot be part of it; that
  // byte then counts for itself, as Enter does after "1;5". Length does not change this: with 200
  // digits the decoder stops storing but goes on skipping until the ~, and only b comes out.
  // Numbers too large for their type must not wrap round to a valid key.
  const Case cases[] = {
      {"CSI cut short by ESC", "\x1b[" "\x1b[A", {keys::kUp}},
      {"CSI cut short by Enter", "\x1b[1;5\r", {keys::kEnter}},
      {"CSI cut short by a UTF-8 character", "\x1b[2\xC3\xA9", {0x0082}},
      {"SS3 cut short", "\x1bO1\x1b[B", {keys::kDown}},
      {"unknown number", "\x1b[99~a", {0x1E61}},
      {"unknown letter", "\x1b[Ja", {0x1E61}},
      {"unknown SS3 letter", "\x1bOxa", {0x1E61}},
      {"unknown Linux key", "\x1b[[Za", {0x1E61}},
      {"a count, not a key", "\x1b[2Aa", {0x1E61}},
      {"bad modifier", "\x1b[1;99A\x1b[1;0A\x1b[5;17~", {}},
      {"sub-parameters", "\x1b[1:5A", {}},
      {"too many fields", "\x1b[1;2;3;4;5~", {}},
      {"device attributes reply", "\x1b[?64;1;2;6c", {}},
      {"mode report", "\x1b[?2004;1$y", {}},
      {"cursor position reports", "\x1b[12;40R\x1b[1;1R\x1b[3R", {}},
      {"focus reports", "\x1b[I\x1b[O", {}},
      {"OSC reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {0x2D78}},
      {"OSC reply ended by ESC backslash", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", {0x2D78}},
      {"string cut short by a sequence", "\x1b_junk\x1b[C", {keys::kRight}},
      {"a sequence longer than the decoder holds", "\x1b[" + std::string(200, '1') + "~b", {0x3062}},
      {"a long SS3", "\x1bO" + std::string(100, ';') + "Pb", {0x3062}},
      {"a long reply string", "\x1b]" + std::string(5000, 'x') + "\x07" "b", {0x3062}},
      {"huge numbers", "\x1b[99999999999999999999~\x1b[<99999999999;1;1M", {}},
      {"Alt with a control key", "\x1b\x0d\x1b\x7f", {}},
  };
  // The replies in the table are answers a terminal gives to queries. They arrive on the same
  // input as the keys and must not be taken for typing. "1;1R" is such a cursor report, whereas
  // "1;2R" is Shift+F3 in the xterm table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes(TermFamily::Xterm, c.bytes, describe_keys(c.keys));
  }
}

// Random bytes, split at random points: the same events as all at once,
// and every event well formed.
TEST(InputDecoderBadInput, RandomBytesAnySplit) {
  // A fixed seed, and a generator whose output the standard defines, so a failing round can be
  // repeated.
  std::mt19937 rng(20261220);
  // Bytes that build or break sequences: introducers, separators, digits, final bytes, string ends
  // and pieces of UTF-8. Evenly random bytes would rarely form anything the decoder recognises.
  const std::string alphabet = "\x1b[O<;0123456789M~m$^aAPRZ\x07\\]\r\n\x03\x80\xC3\xA9\xE2\xFF";
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    size_t n = rng() % 300;
    // Three draws in four come from that alphabet; the fourth may be any byte value, NUL included.
    for (size_t i = 0; i < n; ++i)
      bytes += rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() & 0xFF);

    std::vector<InputEvent> whole = decode(TermFamily::Xterm, bytes, false);
    InputDecoder d(TermFamily::Xterm);
    std::vector<InputEvent> split;
    for (size_t i = 0; i < bytes.size();) {
      // Pieces of 1 to 8 bytes, cut to what is left. The length is never 0, so the loop always
      // moves on, and the last piece ends exactly at the end.
      size_t len = std::min<size_t>(1 + rng() % 8, bytes.size() - i);
      feed(d, std::string_view(bytes).substr(i, len), kT0, split);
      i += len;
    }
    // The same final time as in decode, so both runs give up pending input at the same moment.
    d.advance(kT0 + kTimeout, split);
    ASSERT_EQ(describe(split), describe(whole)) << "round " << round;
    EXPECT_EQ(d.deadline_ns(), INT64_MAX);
    // The two event lists were just found equal in their text form, so checking one of them is
    // enough.
    for (const InputEvent& e : whole) {
      if (e.kind == InputEvent::Key) {
        // A zero word would be an event without a key; input that maps to nothing must leave no
        // event at all.
        EXPECT_NE(e.key, 0);
      } else {
        EXPECT_TRUE(e.row >= 0 && e.row < pc::kRows && e.column >= 0 && e.column < pc::kColumns);
        // Two buttons are tracked, as bits 1 and 2, so 3 is the largest value.
        EXPECT_LE(e.buttons, 3);
      }
    }
  }
}

}  // namespace
