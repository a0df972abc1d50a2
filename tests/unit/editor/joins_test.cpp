// The joining tables against the merge rule and its ten listed
// exceptions, on stated cases: for every piece of every drawing type, a
// piece, the character it lands on and the join the rule gives, worked out
// from the characters' arms by hand (the comments say how).
#include "editor/joins.h"

#include <gtest/gtest.h>

namespace {

using vx::paint::box_join;
using vx::paint::box_join_table;
using vx::paint::line_join;
using vx::paint::line_join_table;

// Box pieces in table order, line directions and pieces.
enum { top_left, top_right, bottom_left, bottom_right, horizontal, vertical };
// The values are table indices, so the order matters: across is 0 and down is 1, the second index
// of line_join_table and the second argument of line_join.
enum { across, down };  // a line's direction
// Third index of line_join_table. A start has one arm pointing along the line and an end one
// pointing back, so start across is a right arm and end down an up arm; a middle has both.
enum { start, end, middle };

// A box piece landing on a character. `existing` has to lie in B3h to DAh, because the tests
// subtract B3h from it to index the table; `join` is the character expected there, and `why` is
// only printed when a check fails.
struct BoxCase {
  int type, piece;
  int existing, join;
  const char* why;
};
// The line counterpart of BoxCase, with a direction as well, since a line's start, end and middle
// have different arms across and down. `type` is 0 for single or 1 for double; the same B3h to DAh
// range holds for `existing`.
struct LineCase {
  int type, direction, piece;
  int existing, join;
  const char* why;
};

// One case for each piece of each box type. Weights (horizontal/vertical):
// type 0 single/single, 1 double/double, 2 double/single, 3 single/double.
const BoxCase kBoxCases[] = {
    {0, top_left, 0xC4, 0xC2, "down, right single over left, right single: the left arm is kept"},
    {0, top_right, 0xB3, 0xB4, "down, left single over up, down single: the up arm is kept"},
    {0, bottom_left, 0xC4, 0xC1, "up, right single over left, right single: the left arm is kept"},
    {0, bottom_right, 0xB3, 0xB4, "up, left single over up, down single: the down arm is kept"},
    {0, horizontal, 0xBA, 0xD7, "left, right single across up, down double: the other axis stays"},
    {0, vertical, 0xCD, 0xD8, "up, down single across left, right double: the other axis stays"},
    {1, top_left, 0xB3, 0xC9, "down, right double over up, down single: the single up arm is dropped"},
    {1, top_right, 0xBA, 0xB9, "down, left double over up, down double: the up arm is kept"},
    {1, bottom_left, 0xCD, 0xCA, "up, right double over left, right double: the left arm is kept"},
    {1, bottom_right, 0xC5, 0xBC, "up, left double over all four single: both single arms are dropped"},
    {1, horizontal, 0xB3, 0xD8, "left, right double across up, down single: the other axis stays"},
    {1, vertical, 0xCD, 0xCE, "up, down double across left, right double: all four double"},
    {2, top_left, 0xCD, 0xD1, "down single, right double over left, right double: the left arm is kept"},
    {2, top_right, 0xB3, 0xB5, "down single, left double over up, down single: the up arm is kept"},
    {2, bottom_left, 0xBA, 0xD4, "up single, right double over up, down double: the down arm is dropped"},
    {2, bottom_right, 0xCD, 0xCF, "up single, left double over left, right double: the right arm is kept"},
    {2, horizontal, 0xC4, 0xCD, "left, right double over left, right single: the piece's own arms"},
    {2, vertical, 0xC9, 0xC6, "up, down single over down, right double: the right arm stays"},
    {3, top_left, 0xC4, 0xD2, "down double, right single over left, right single: the left arm is kept"},
    {3, top_right, 0xBA, 0xB6, "down double, left single over up, down double: the up arm is kept"},
    {3, bottom_left, 0xB3, 0xD3, "up double, right single over up, down single: the down arm is dropped"},
    {3, bottom_right, 0xC4, 0xD0, "up double, left single over left, right single: the right arm is kept"},
    {3, horizontal, 0xB9, 0xD7, "left, right single over up, down, left double: the vertical arms stay"},
    {3, vertical, 0xDA, 0xC7, "up, down double over down, right single: the right arm stays"},
};

// One case for each piece of each line type and direction. A start points
// right or down, an end left or up, a middle both ways.
const LineCase kLineCases[] = {
    {0, across, start, 0xB4, 0xC5, "right single over up, down, left single: all four single"},
    {0, across, end, 0xDA, 0xC2, "left single over down, right single: the right and down arms are kept"},
    {0, across, middle, 0xBA, 0xD7, "left, right single across up, down double: the other axis stays"},
    {0, down, start, 0xBA, 0xB3, "down single over up, down double: one arm left, the plain line"},
    {0, down, end, 0xC4, 0xC1, "up single over left, right single: the horizontal arms stay"},
    {0, down, middle, 0xCD, 0xD8, "up, down single across left, right double: the other axis stays"},
    {1, across, start, 0xBB, 0xCB, "right double over down, left double: the left and down arms are kept"},
    {1, across, end, 0xC4, 0xCD, "left double over left, right single: one arm left, the plain line"},
    {1, across, middle, 0xB3, 0xD8, "left, right double across up, down single: the other axis stays"},
    {1, down, start, 0xCD, 0xCB, "down double over left, right double: the horizontal arms stay"},
    {1, down, end, 0xBA, 0xBA, "up double over up, down double: the down arm is kept"},
    {1, down, middle, 0xD5, 0xCC, "up, down double over down single, right double: the right arm stays"},
};

// The stated cases fit one reading of the rule: the piece's own arms win, an existing arm on an
// axis the piece draws on survives only with the same weight, and arms on the other axis stay.
// Type 2's bottom left (up single, right double) over BAh thus loses the double down arm and gives
// D4h.
TEST(JoinTables, StatedJoinsOfEveryPieceFollowTheMergeRule) {
  for (const BoxCase& c : kBoxCases) {
    // All cases share the same two checks, so the trace is what tells which one failed. std::hex
    // comes after type and piece, which leaves those decimal and prints only the character in hex.
    SCOPED_TRACE(testing::Message() << "box type " << c.type << " piece " << c.piece << " over " << std::hex
                                    << c.existing << ": " << c.why);
    // The third index counts from B3h, the first line-drawing character: C4h is 17, so a single
    // top left corner over it reads entry[0][0][17] and expects C2h.
    EXPECT_EQ(box_join_table.entry[c.type][c.piece][c.existing - 0xB3], c.join);
    // The function takes the character itself, not the offset, and has to agree with the table
    // entry just checked.
    EXPECT_EQ(box_join(c.type, c.piece, static_cast<uint8_t>(c.existing)), c.join);
  }
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(testing::Message() << "line type " << c.type << " direction " << c.direction << " piece "
                                    << c.piece << " over " << std::hex << c.existing << ": " << c.why);
    EXPECT_EQ(line_join_table.entry[c.type][c.direction][c.piece][c.existing - 0xB3], c.join);
    EXPECT_EQ(line_join(c.type, c.direction, c.piece, static_cast<uint8_t>(c.existing)), c.join);
  }
  EXPECT_EQ(sizeof box_join_table, 960u);
  EXPECT_EQ(sizeof line_join_table, 480u);
}

// The ten entries that differ from the rule hold the listed values (the
// rule's own value in the comment).
TEST(JoinTables, TheTenListedEntriesHoldTheirValues) {
  // Here `join` is the exception and `why` names what the rule would give. For the first, BDh has
  // a double up and a single left arm: a single top left corner drops the up arm and keeps the
  // left, so the rule says C2h, while the table holds DAh.
  const BoxCase boxes[] = {
      {0, top_left, 0xBD, 0xDA, "the rule gives C2h"},     {0, top_right, 0xD1, 0xC2, "the rule gives BFh"},
      {0, bottom_right, 0xC0, 0xC5, "the rule gives C1h"}, {2, top_left, 0xCF, 0xD1, "the rule gives D8h"},
      {2, bottom_right, 0xC5, 0xBE, "the rule gives B5h"}, {3, top_right, 0xD0, 0xB6, "the rule gives D7h"},
  };
  for (const BoxCase& c : boxes) {
    SCOPED_TRACE(testing::Message() << "box type " << c.type << " piece " << c.piece << " over " << std::hex
                                    << c.existing << ", " << c.why);
    EXPECT_EQ(box_join_table.entry[c.type][c.piece][c.existing - 0xB3], c.join);
  }
  // The same for lines: D4h is up single, right double, so a double start down would drop the up
  // arm and give C9h, but the entry is CCh.
  const LineCase lines[] = {
      {0, down, end, 0xC8, 0xC0, "the rule gives D4h"},
      {0, down, end, 0xD7, 0xCF, "the rule gives C1h"},
      {1, down, start, 0xC7, 0xD6, "the rule gives C7h"},
      {1, down, start, 0xD4, 0xCC, "the rule gives C9h"},
  };
  for (const LineCase& c : lines) {
    SCOPED_TRACE(testing::Message() << "line type " << c.type << " direction " << c.direction << " piece "
                                    << c.piece << " over " << std::hex << c.existing << ", " << c.why);
    EXPECT_EQ(line_join_table.entry[c.type][c.direction][c.piece][c.existing - 0xB3], c.join);
  }
}

// By the rule a piece over the very character it draws leaves that
// character (its arms are all the piece's own, of the piece's weight).
TEST(JoinTables, APieceOverItsOwnCharacterLeavesIt) {
  // Rows are the box types and columns the pieces, in the order of the piece enum, so
  // box[type][piece] is the character a piece draws on its own.
  const uint8_t box[4][6] = {{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
                             {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
                             {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
                             {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}};
  for (int type = 0; type < 4; ++type) {
    for (int piece = 0; piece < 6; ++piece) {
      EXPECT_EQ(box_join(type, piece, box[type][piece]), box[type][piece]) << type << " " << piece;
    }
  }
  // Indexed by type and direction only: start, end and middle all leave the full line, since the
  // arm that a start or end lacks is kept from the character below at equal weight.
  const uint8_t line[2][2] = {{0xC4, 0xB3}, {0xCD, 0xBA}};
  for (int type = 0; type < 2; ++type) {
    for (int direction = 0; direction < 2; ++direction) {
      for (int piece = 0; piece < 3; ++piece) {
        EXPECT_EQ(line_join(type, direction, piece, line[type][direction]), line[type][direction])
            << type << " " << direction << " " << piece;
      }
    }
  }
}

// A character without line arms adds nothing to the join, so the result is the piece alone.
TEST(JoinTables, PlainPiecesOverOtherCharacters) {
  const uint8_t box[4][6] = {{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
                             {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
                             {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
                             {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}};
  // B2h and DBh are the neighbours of the joining range B3h to DAh, and 00h and FFh the ends of a
  // byte. None has an entry in the tables, where 00h would give the index -179, so only the
  // functions are called here.
  for (int existing : {0x00, 0x20, 0x41, 0xB2, 0xDB, 0xFF}) {
    for (int type = 0; type < 4; ++type) {
      for (int piece = 0; piece < 6; ++piece) {
        EXPECT_EQ(box_join(type, piece, static_cast<uint8_t>(existing)), box[type][piece]);
      }
    }
    // A start or end has a single arm, yet it is drawn as the whole line character, the same as a
    // middle.
    for (int piece = 0; piece < 3; ++piece) {
      EXPECT_EQ(line_join(0, 0, piece, static_cast<uint8_t>(existing)), 0xC4);
      EXPECT_EQ(line_join(0, 1, piece, static_cast<uint8_t>(existing)), 0xB3);
      EXPECT_EQ(line_join(1, 0, piece, static_cast<uint8_t>(existing)), 0xCD);
      EXPECT_EQ(line_join(1, 1, piece, static_cast<uint8_t>(existing)), 0xBA);
    }
  }
}

// The arguments are the plain numbers of the enums above: box piece 5 is vertical, line direction
// 1 is down, line piece 2 is middle. The last case is a line down whose end falls on the cell of
// its start: the start left B3h, and the end keeps it.
TEST(JoinTables, TheListedJoins) {
  struct Case {
    const char* name;
    int got, want;
  } cases[] = {
      {"single box side across C4h", box_join(0, 5, 0xC4), 0xC5},
      {"single top-left corner on B3h", box_join(0, 0, 0xB3), 0xC3},
      {"single line across B3h", line_join(0, 0, 2, 0xB3), 0xC5},
      {"single line starting on B3h", line_join(0, 0, 0, 0xB3), 0xC3},
      {"single line ending on B3h", line_join(0, 0, 1, 0xB3), 0xB4},
      {"vertical end on its own start", line_join(0, 1, 1, 0xB3), 0xB3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  // A double box over a single one keeps no single arm.
  const uint8_t single[6] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
  // Same piece order as `single`. Each double piece meets the single one of the same shape, so
  // every existing arm lies on an axis the piece draws on, differs in weight and is dropped: C9h
  // over DAh stays C9h.
  const uint8_t dbl[6] = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
  for (int piece = 0; piece < 6; ++piece) EXPECT_EQ(box_join(1, piece, single[piece]), dbl[piece]);
}

}  // namespace
