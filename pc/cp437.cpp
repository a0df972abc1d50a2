// Code page 437 as Unicode: the glyph the PC's character generator draws
// for every byte, control codes included, so no byte of screen content is
// ever sent to a terminal as a control character.
#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/cp437.h"

namespace pc {
namespace {

// The code point shown for each byte. 00h is drawn as a blank; 01h-1Fh and
// 7Fh are the PC's symbols (faces, card suits, notes, arrows, house).
constexpr std::array<uint16_t, 256> kGlyph = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct Utf8Table {
  char text[256][4];  // up to three bytes and a NUL
};

constexpr Utf8Table make_utf8() {
  Utf8Table t{};
  for (int i = 0; i < 256; ++i) {
    uint32_t cp = kGlyph[i];
    char* s = t.text[i];
    if (cp < 0x80) {
      s[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      s[0] = static_cast<char>(0xC0 | (cp >> 6));
      s[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s[0] = static_cast<char>(0xE0 | (cp >> 12));
      s[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return t;
}

constexpr Utf8Table kUtf8 = make_utf8();

struct Reverse {
  uint16_t code_point;
  uint8_t byte;
};

// Other code points that look the same as a glyph and that keyboards and
// input methods commonly produce for it.
constexpr Reverse kAliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s the PC draws as beta
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for Greek omega
};

// Every non-ASCII glyph with its byte (80h-FFh, 01h-1Fh, 7Fh), plus the aliases, sorted by code
// point. ASCII is handled by identity before the table is consulted.
constexpr int kReverseCount = 128 + 32 + static_cast<int>(std::size(kAliases));

constexpr std::array<Reverse, kReverseCount> make_reverse() {
  std::array<Reverse, kReverseCount> r{};
  int n = 0;
  for (int i = 0; i < 256; ++i) {
    if (kGlyph[i] >= 0x80) r[n++] = {kGlyph[i], static_cast<uint8_t>(i)};
  }
  for (const Reverse& a : kAliases) r[n++] = a;
  // Insertion sort: runs once at compile time.
  for (int i = 1; i < n; ++i) {
    Reverse v = r[i];
    int j = i - 1;
    while (j >= 0 && r[j].code_point > v.code_point) {
      r[j + 1] = r[j];
      --j;
    }
    r[j + 1] = v;
  }
  return r;
}

constexpr std::array<Reverse, kReverseCount> kReverse = make_reverse();

constexpr bool reverse_is_complete_and_unique() {
  for (int i = 0; i < kReverseCount; ++i) {
    if (kReverse[i].code_point < 0x80) return false;  // an unfilled slot
    if (i > 0 && kReverse[i - 1].code_point >= kReverse[i].code_point) return false;
  }
  return true;
}
static_assert(reverse_is_complete_and_unique(), "reverse CP437 table has gaps or duplicates");



// The DEC special graphics character with the same arms (double lines
// become single: the set has no others).
char dec_line(const Cp437Arms& a) {
  const int mask = (a.up ? 8 : 0) | (a.down ? 4 : 0) | (a.left ? 2 : 0) | (a.right ? 1 : 0);
  //                         -    r    l    lr   d    dr   dl   dlr  u    ur   ul   ulr  ud   udr  udl  all
  static const char kDec[] = {' ', 'q', 'q', 'q', 'x', 'l', 'k', 'w', 'x', 'm', 'j', 'v', 'x', 't', 'u', 'n'};
  return kDec[mask];
}

// The nearest ASCII character of the bytes that are not ASCII themselves
// and have no DEC graphics form (0 = none of these: see cp437_narrow).
constexpr char kNearest01[] = "oo**++*#o#mfdd*><|!PS_|^v><L-^v";  // 01h-1Fh
constexpr char kNearest80[] =                                          // 80h-AFh
    "CueaaaaceeeiiiAAEaAooouuyOUc" "\0" "YPfaiounNao?--%%!<>";
constexpr char kNearestE0[] = "aBG" "\0" "SsutFOOd8fen=" "\0\0\0" "()/~" "\0\0\0" "vn2# ";  // E0h-FFh
static_assert(sizeof kNearest01 == 0x1F + 1 && sizeof kNearest80 == 0x30 + 1 &&
              sizeof kNearestE0 == 0x20 + 1);

}  // namespace

NarrowGlyph cp437_narrow(uint8_t ch) {
  switch (ch) {
    case 0x00: case 0x20: return {' ', false};
    case 0x04: return {'`', true};                      // diamond
    case 0x9C: return {'}', true};                      // pound sign
    case 0xB0: case 0xB1: case 0xB2: return {'a', true};  // shades
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return {'#', false};  // blocks
    case 0xE3: return {'{', true};                      // pi
    case 0xF1: return {'g', true};                      // plus-minus
    case 0xF2: return {'z', true};                      // greater or equal
    case 0xF3: return {'y', true};                      // less or equal
    case 0xF8: return {'f', true};                      // degree
    case 0xF9: case 0xFA: return {'~', true};           // centred dots
    case 0x7F: return {'^', false};                     // house
    default: break;
  }
  if (ch >= 0x20 && ch < 0x7F) return {static_cast<char>(ch), false};
  if (ch >= kFirstLineChar && ch <= kLastLineChar) return {dec_line(cp437_arms(ch)), true};
  if (ch < 0x20) return {kNearest01[ch - 1], false};
  if (ch >= 0x80 && ch <= 0xAF) return {kNearest80[ch - 0x80], false};
  return {kNearestE0[ch - 0xE0], false};
}

const char* cp437_utf8(uint8_t ch) { return kUtf8.text[ch]; }

int cp437_from_unicode(uint32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  if (code_point > 0xFFFF) return -1;
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), code_point,
                             [](const Reverse& r, uint32_t cp) { return r.code_point < cp; });
  if (it == kReverse.end() || it->code_point != code_point) return -1;
  return it->byte;
}

}  // namespace pc
