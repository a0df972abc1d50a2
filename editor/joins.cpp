#include "editor/joins.h"

#include "pc/cp437.h"

namespace vx::paint {

namespace {

// Arms of a character, each 0 (none), 1 (single) or 2 (double): the code
// page's own table of B3h-DAh.
using Arms = pc::Cp437Arms;
constexpr const Arms* kArms = pc::kLineArms;
static_assert(pc::kFirstLineChar == kFirstJoinChar &&
              pc::kLastLineChar - pc::kFirstLineChar + 1 == kJoinChars);

// One axis of a merge: the piece's arms (a, b) take the existing arms
// (ea, eb) only where the piece has none and only of the piece's weight;
// a piece without arms on the axis keeps the existing ones.
constexpr void merge_axis(uint8_t& a, uint8_t& b, uint8_t ea, uint8_t eb) {
  if (a == 0 && b == 0) {
    a = ea;
    b = eb;
    return;
  }
  const uint8_t weight = a ? a : b;
  if (a == 0 && ea == weight) a = ea;
  if (b == 0 && eb == weight) b = eb;
}

constexpr Arms merge(Arms piece, Arms existing) {
  merge_axis(piece.up, piece.down, existing.up, existing.down);
  merge_axis(piece.left, piece.right, existing.left, existing.right);
  return piece;
}

// The character with exactly these arms; a single arm is the plain line of
// its weight and axis. 0 when there is none (no merge gives such arms).
constexpr uint8_t char_with(Arms a) {
  const int count = (a.up != 0) + (a.down != 0) + (a.left != 0) + (a.right != 0);
  if (count == 1) {
    const uint8_t vertical = a.up | a.down, horizontal = a.left | a.right;
    if (vertical) return vertical == 1 ? 0xB3 : 0xBA;
    return horizontal == 1 ? 0xC4 : 0xCD;
  }
  for (int i = 0; i < kJoinChars; ++i) {
    if (kArms[i] == a) return static_cast<uint8_t>(kFirstJoinChar + i);
  }
  return 0;
}

// Weights (horizontal, vertical) of the drawing box types.
constexpr uint8_t kBoxWeights[kBoxDrawTypes][2] = {{1, 1}, {2, 2}, {2, 1}, {1, 2}};

constexpr Arms box_piece_arms(int type, BoxPiece piece) {
  const uint8_t h = kBoxWeights[type][0], v = kBoxWeights[type][1];
  switch (piece) {
    using enum BoxPiece;
    case top_left: return {0, v, 0, h};
    case top_right: return {0, v, h, 0};
    case bottom_left: return {v, 0, 0, h};
    case bottom_right: return {v, 0, h, 0};
    case horizontal: return {0, 0, h, h};
    default: return {v, v, 0, 0};
  }
}

// A line's start points along the line (right or down), its end back
// (left or up), its middle both ways.
constexpr Arms line_piece_arms(int type, LineDirection direction, LinePiece piece) {
  const uint8_t w = static_cast<uint8_t>(type + 1);
  const bool forward = piece != LinePiece::end, back = piece != LinePiece::start;
  if (direction == LineDirection::horizontal) return {0, 0, back ? w : uint8_t{0}, forward ? w : uint8_t{0}};
  return {back ? w : uint8_t{0}, forward ? w : uint8_t{0}, 0, 0};
}

// The entries that differ from the rule.
struct BoxException {
  int type;
  BoxPiece piece;
  uint8_t existing, value;
};
constexpr BoxException kBoxExceptions[] = {
    {0, BoxPiece::top_left, 0xBD, 0xDA},     {0, BoxPiece::top_right, 0xD1, 0xC2},
    {0, BoxPiece::bottom_right, 0xC0, 0xC5}, {2, BoxPiece::top_left, 0xCF, 0xD1},
    {2, BoxPiece::bottom_right, 0xC5, 0xBE}, {3, BoxPiece::top_right, 0xD0, 0xB6},
};
struct LineException {
  int type;
  LineDirection direction;
  LinePiece piece;
  uint8_t existing, value;
};
constexpr LineException kLineExceptions[] = {
    {0, LineDirection::vertical, LinePiece::end, 0xC8, 0xC0},
    {0, LineDirection::vertical, LinePiece::end, 0xD7, 0xCF},
    {1, LineDirection::vertical, LinePiece::start, 0xC7, 0xD6},
    {1, LineDirection::vertical, LinePiece::start, 0xD4, 0xCC},
};

constexpr BoxJoinTable make_box_table() {
  BoxJoinTable t{};
  for (int type = 0; type < kBoxDrawTypes; ++type) {
    for (int piece = 0; piece < kBoxPieces; ++piece) {
      for (int e = 0; e < kJoinChars; ++e) {
        const Arms arms = box_piece_arms(type, static_cast<BoxPiece>(piece));
        t.entry[type][piece][e] = char_with(merge(arms, kArms[e]));
      }
    }
  }
  for (const BoxException& x : kBoxExceptions) {
    t.entry[x.type][table_index(x.piece)][x.existing - kFirstJoinChar] = x.value;
  }
  return t;
}

constexpr LineJoinTable make_line_table() {
  LineJoinTable t{};
  for (int type = 0; type < kLineDrawTypes; ++type) {
    for (int direction = 0; direction < kLineDirections; ++direction) {
      for (int piece = 0; piece < kLinePieces; ++piece) {
        for (int e = 0; e < kJoinChars; ++e) {
          const Arms arms =
              line_piece_arms(type, static_cast<LineDirection>(direction), static_cast<LinePiece>(piece));
          t.entry[type][direction][piece][e] = char_with(merge(arms, kArms[e]));
        }
      }
    }
  }
  for (const LineException& x : kLineExceptions) {
    const int direction = table_index(x.direction), piece = table_index(x.piece);
    t.entry[x.type][direction][piece][x.existing - kFirstJoinChar] = x.value;
  }
  return t;
}

constexpr bool all_line_chars(const BoxJoinTable& box, const LineJoinTable& line) {
  for (const auto& type : box.entry) {
    for (const auto& piece : type) {
      for (uint8_t c : piece) {
        if (!is_join_char(c)) return false;
      }
    }
  }
  for (const auto& type : line.entry) {
    for (const auto& direction : type) {
      for (const auto& piece : direction) {
        for (uint8_t c : piece) {
          if (!is_join_char(c)) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

constexpr BoxJoinTable box_join_table = make_box_table();
constexpr LineJoinTable line_join_table = make_line_table();
static_assert(all_line_chars(box_join_table, line_join_table),
              "every merge gives a line-drawing character");

uint8_t box_join(int type, int piece, uint8_t existing) {
  if (is_join_char(existing)) return box_join_table.entry[type][piece][existing - kFirstJoinChar];
  return char_with(box_piece_arms(type, static_cast<BoxPiece>(piece)));
}

uint8_t line_join(int type, int direction, int piece, uint8_t existing) {
  if (is_join_char(existing)) {
    return line_join_table.entry[type][direction][piece][existing - kFirstJoinChar];
  }
  return char_with(
      line_piece_arms(type, static_cast<LineDirection>(direction), static_cast<LinePiece>(piece)));
}

}  // namespace vx::paint
