// The editor's box preview as both benchmarks drive it: the smart box's
// first corner at (2, 10), the cursor walked to (21, 69) for a 60x20
// preview, then `moves` arrow keys, each between two callbacks run after
// the key's frames (two ticks on), then Esc.
#pragma once

#include <functional>

#include "editor/tools.h"
#include "pc/keymap.h"
#include "support/editor_fixture.h"
#include "support/editor_picture.h"

namespace vxbench {

inline void run_box_preview(vxtest::EditorPc& pc, int moves, const std::function<void(int)>& before_key,
                            const std::function<void(int)>& after_key) {
  namespace keys = pc::keys;
  static constexpr uint16_t kMoves[] = {keys::kRight, keys::kLeft, keys::kDown, keys::kUp,
                                        keys::kLeft,  keys::kRight, keys::kUp, keys::kDown};
  vxtest::item_key(pc.host, keys::kEnter);
  vxtest::walk(pc.host, 2, 10, 21, 69);
  for (int i = 0; i < moves; ++i) {
    pc.host.checkpoint([&before_key, i] { before_key(i); })
        .key(kMoves[i % 8])
        .wait_ticks(2)
        .checkpoint([&after_key, i] { after_key(i); });
  }
  pc.host.key(keys::kEsc);
  pc.run([] {
    vxtest::place_cursor(2, 10);
    vx::paint::smart_box();
  });
}

}  // namespace vxbench
