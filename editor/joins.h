// The joining tables of the smart box and the smart line: which character
// a piece puts on a cell that already holds a line-drawing character
// (B3h-DAh), so that lines crossing or touching join with T-pieces,
// crosses and mixed corners.
//
// Both tables are generated at compile time from one merge rule over the
// arms (up, down, left, right; none, single or double) of the 40
// line-drawing characters; ten entries are then set to the values the
// editor has always used.
#pragma once

#include <cstdint>

namespace vx::paint {

constexpr uint8_t kFirstJoinChar = 0xB3;
constexpr int kJoinChars = 40;  // B3h-DAh

// The drawing box types 0-3 (4 and 5 erase) and their pieces.
constexpr int kBoxDrawTypes = 4;
constexpr int kBoxPieces = 6;
enum class BoxPiece : uint8_t { top_left, top_right, bottom_left, bottom_right, horizontal, vertical };
// The drawing line types 0 (single) and 1 (double; 2 and 3 erase), the two
// directions and the three pieces of a line.
constexpr int kLineDrawTypes = 2;
enum class LineDirection : uint8_t { horizontal, vertical };
constexpr int kLineDirections = 2;
constexpr int kLinePieces = 3;
enum class LinePiece : uint8_t { start, end, middle };

// A piece or a direction as the index of its dimension of the tables.
template <typename Enum>
constexpr int table_index(Enum value) {
  return static_cast<int>(value);
}

struct BoxJoinTable {
  uint8_t entry[kBoxDrawTypes][kBoxPieces][kJoinChars];
};
struct LineJoinTable {
  uint8_t entry[kLineDrawTypes][kLineDirections][kLinePieces][kJoinChars];
};

extern const BoxJoinTable box_join_table;
extern const LineJoinTable line_join_table;

constexpr bool is_join_char(uint8_t c) { return c >= kFirstJoinChar && c < kFirstJoinChar + kJoinChars; }

// The character a box piece (table_index of a BoxPiece) of a drawing type
// (0-3) puts over `existing`: the table's joining character over a
// line-drawing character, the plain piece otherwise.
uint8_t box_join(int type, int piece, uint8_t existing);
// The same for a line piece of a drawing type (0-1) in a direction (both
// table indices).
uint8_t line_join(int type, int direction, int piece, uint8_t existing);

}  // namespace vx::paint
