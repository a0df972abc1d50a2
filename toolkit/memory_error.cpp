// The last-resort box for a failed allocation. It draws over the screen
// without saving it (that would need memory) and ends the program with
// status 8 (not enough memory); the exit hooks put the screen and the
// vectors back.
#include <cstring>

#include "pc/pc.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"

namespace vx {

void memory_error() {
  static const char kText[] = "Critical Memory Allocation Error!\rCan not continue...";
  char text[56];
  std::memcpy(text, kText, sizeof kText);
  const Profile& p = profile();
  const MessageLayout m = layout_message(text, kBoxOk);
  draw_message(m, profile_state.colours.error_box, profile_state.colours.error_text);
  for (int i = 0; i < 2; ++i) {
    if (p.memory_tone_hz[i] != 0) beep(p.memory_tone_hz[i], p.memory_tone_ticks[i]);
  }
  await_answer(m.box.items, true, profile_state.colours.error_box, p.memory_end_key, false);
  // The program could not do its work: a caller (a script running LOCK)
  // must not take the end for a normal one.
  pc::dos_exit(pc::kDosNotEnoughMemory);
}

}  // namespace vx
