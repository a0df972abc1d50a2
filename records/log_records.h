// The records of the two logs: the stamp that heads each, a violation (the
// password tried) and a message (500 bytes of text), and the note of a
// failed save.
#pragma once

#include <cstdint>

#include "records/settings_record.h"

namespace vx {

constexpr int kStampSize = 24;
constexpr int kMessageTextSize = 500;
// Line ends inside a message's text: one typed with Enter, one made by
// the word wrap.
constexpr uint8_t hard_break = 0x00, soft_break = 0x01;

#pragma pack(push, 1)
struct ViolationRecord {
  char stamp[kStampSize];
  char password_tried[kPasswordSize];
  char end;
};
struct MessageRecord {
  char stamp[kStampSize];
  uint8_t message_text[kMessageTextSize];
};
// A failed save: stamp number 000 with its date and time, and the disk
// error code at that moment.
struct SaveError {
  char stamp[kStampSize];
  uint8_t code;
};
#pragma pack(pop)
static_assert(sizeof(ViolationRecord) == 50);
static_assert(sizeof(MessageRecord) == 524);

// No failure yet: '000  00/00/00  00:00:00 ' and code 0.
constexpr SaveError no_save_error() {
  SaveError e{};
  const char* text = "000  00/00/00  00:00:00 ";
  for (int i = 0; i < kStampSize; ++i) e.stamp[i] = text[i];
  return e;
}

}  // namespace vx
