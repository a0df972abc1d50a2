// The joining tables against the merge rule, worked out here from the
// characters' arms as words ("up, down single, left double"): every entry
// follows the rule except exactly the ten the editor has always used.
#include "editor/joins.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::paint::box_join;
using vx::paint::box_join_table;
using vx::paint::line_join;
using vx::paint::line_join_table;

enum Dir { up, down, left, right };
using Arms = std::array<int, 4>;  // 0 none, 1 single, 2 double

// B3h-DAh as the characters are described.
const char* const kDescriptions[40] = {
    "up, down single", "up, down, left single", "up, down single, left double",
    "up, down double, left single", "down double, left single", "down single, left double",
    "up, down, left double", "up, down double", "down, left double", "up, left double",
    "up double, left single", "up single, left double", "down, left single", "up, right single",
    "up, left, right single", "down, left, right single", "up, down, right single",
    "left, right single", "all four single", "up, down single, right double",
    "up, down double, right single", "up, right double", "down, right double",
    "up, left, right double", "down, left, right double", "up, down, right double",
    "left, right double", "all four double", "up single, left, right double",
    "up double, left, right single", "down single, left, right double",
    "down double, left, right single", "up double, right single", "up single, right double",
    "down single, right double", "down double, right single", "up, down double, left, right single",
    "up, down single, left, right double", "up, left single", "down, right single",
};

Arms parse(const std::string& text) {
  Arms arms{};
  std::istringstream words(text);
  std::string word;
  std::vector<int> pending;
  while (words >> word) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (word == "up") pending.push_back(up);
    if (word == "down") pending.push_back(down);
    if (word == "left") pending.push_back(left);
    if (word == "right") pending.push_back(right);
    if (word == "four") pending = {up, down, left, right};
    if (word == "single" || word == "double") {
      for (int d : pending) arms[d] = word == "single" ? 1 : 2;
      pending.clear();
    }
  }
  return arms;
}

// The character with these arms: one of the 40, or the plain line of a
// single arm's weight and axis.
int character(const Arms& a) {
  int count = 0;
  for (int w : a) count += w != 0;
  if (count == 1) {
    if (a[up] || a[down]) return (a[up] | a[down]) == 1 ? 0xB3 : 0xBA;
    return (a[left] | a[right]) == 1 ? 0xC4 : 0xCD;
  }
  for (int i = 0; i < 40; ++i) {
    if (parse(kDescriptions[i]) == a) return 0xB3 + i;
  }
  ADD_FAILURE() << "no character has these arms";
  return -1;
}

// The merge rule, axis by axis.
int rule(const Arms& piece, int existing) {
  const Arms e = parse(kDescriptions[existing - 0xB3]);
  Arms out{};
  for (auto [a, b] : {std::pair{up, down}, std::pair{left, right}}) {
    const int weight = piece[a] | piece[b];
    for (int d : {a, b}) {
      if (weight == 0) out[d] = e[d];
      else out[d] = piece[d] ? piece[d] : (e[d] == weight ? weight : 0);
    }
  }
  return character(out);
}

// Box pieces: top-left, top-right, bottom-left, bottom-right, horizontal,
// vertical; type weights horizontal/vertical.
Arms box_piece(int type, int piece) {
  const int h = type == 1 || type == 2 ? 2 : 1, v = type == 1 || type == 3 ? 2 : 1;
  switch (piece) {
    case 0: return {0, v, 0, h};
    case 1: return {0, v, h, 0};
    case 2: return {v, 0, 0, h};
    case 3: return {v, 0, h, 0};
    case 4: return {0, 0, h, h};
    default: return {v, v, 0, 0};
  }
}

// Line pieces: start (right or down), end (left or up), middle (both).
Arms line_piece(int type, int direction, int piece) {
  const int w = type + 1;
  Arms a{};
  const bool forward = piece != 1, back = piece != 0;
  if (direction == 0) {
    a[left] = back ? w : 0;
    a[right] = forward ? w : 0;
  } else {
    a[up] = back ? w : 0;
    a[down] = forward ? w : 0;
  }
  return a;
}

struct Exception {
  bool box;
  int type, direction, piece, existing, table, rule;
};
const Exception kExceptions[] = {
    {true, 0, 0, 0, 0xBD, 0xDA, 0xC2}, {true, 0, 0, 1, 0xD1, 0xC2, 0xBF},
    {true, 0, 0, 3, 0xC0, 0xC5, 0xC1}, {true, 2, 0, 0, 0xCF, 0xD1, 0xD8},
    {true, 2, 0, 3, 0xC5, 0xBE, 0xB5}, {true, 3, 0, 1, 0xD0, 0xB6, 0xD7},
    {false, 0, 1, 1, 0xC8, 0xC0, 0xD4}, {false, 0, 1, 1, 0xD7, 0xCF, 0xC1},
    {false, 1, 1, 0, 0xC7, 0xD6, 0xC7}, {false, 1, 1, 0, 0xD4, 0xCC, 0xC9},
};

const Exception* exception_for(bool box, int type, int direction, int piece, int existing) {
  for (const Exception& x : kExceptions) {
    if (x.box == box && x.type == type && x.direction == direction && x.piece == piece &&
        x.existing == existing) {
      return &x;
    }
  }
  return nullptr;
}

// Checks one entry; counts it when it differs from the rule.
void check_entry(bool box, int type, int direction, int piece, int existing, int table, const Arms& arms,
                 int& differing) {
  const int expected = rule(arms, existing);
  const Exception* x = exception_for(box, type, direction, piece, existing);
  SCOPED_TRACE(testing::Message() << (box ? "box" : "line") << " type " << type << " direction "
                                  << direction << " piece " << piece << " over " << std::hex << existing);
  if (x) {
    EXPECT_EQ(expected, x->rule);
    EXPECT_EQ(table, x->table);
  } else {
    EXPECT_EQ(table, expected);
  }
  differing += table != expected;
}

TEST(JoinTables, EveryEntryFollowsTheRuleButTheTenExceptions) {
  int differing = 0;
  for (int type = 0; type < 4; ++type) {
    for (int piece = 0; piece < 6; ++piece) {
      for (int e = 0xB3; e <= 0xDA; ++e) {
        check_entry(true, type, 0, piece, e, box_join_table.entry[type][piece][e - 0xB3],
                    box_piece(type, piece), differing);
      }
    }
  }
  for (int type = 0; type < 2; ++type) {
    for (int direction = 0; direction < 2; ++direction) {
      for (int piece = 0; piece < 3; ++piece) {
        for (int e = 0xB3; e <= 0xDA; ++e) {
          check_entry(false, type, direction, piece, e,
                      line_join_table.entry[type][direction][piece][e - 0xB3],
                      line_piece(type, direction, piece), differing);
        }
      }
    }
  }
  EXPECT_EQ(differing, 10);
  EXPECT_EQ(sizeof box_join_table, 960u);
  EXPECT_EQ(sizeof line_join_table, 480u);
}

TEST(JoinTables, PlainPiecesOverOtherCharacters) {
  const uint8_t box[4][6] = {{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
                             {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
                             {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
                             {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}};
  for (int existing : {0x00, 0x20, 0x41, 0xB2, 0xDB, 0xFF}) {
    for (int type = 0; type < 4; ++type) {
      for (int piece = 0; piece < 6; ++piece) {
        EXPECT_EQ(box_join(type, piece, static_cast<uint8_t>(existing)), box[type][piece]);
      }
    }
    for (int piece = 0; piece < 3; ++piece) {
      EXPECT_EQ(line_join(0, 0, piece, static_cast<uint8_t>(existing)), 0xC4);
      EXPECT_EQ(line_join(0, 1, piece, static_cast<uint8_t>(existing)), 0xB3);
      EXPECT_EQ(line_join(1, 0, piece, static_cast<uint8_t>(existing)), 0xCD);
      EXPECT_EQ(line_join(1, 1, piece, static_cast<uint8_t>(existing)), 0xBA);
    }
  }
}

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
  const uint8_t dbl[6] = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
  for (int piece = 0; piece < 6; ++piece) EXPECT_EQ(box_join(1, piece, single[piece]), dbl[piece]);
}

}  // namespace
