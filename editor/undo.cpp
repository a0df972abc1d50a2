#include "editor/undo.h"

#include "editor/state.h"

namespace vx::paint {

namespace {

// A stack of pictures kept in a ring: pushing onto a full one drops its
// bottom (oldest) picture.
struct PictureStack {
  ScreenRecord pictures[kUndoSteps];
  int top = 0;    // index of the next free slot
  int count = 0;

  void push(const ScreenRecord& picture) {
    pictures[top] = picture;
    top = (top + 1) % kUndoSteps;
    if (count < kUndoSteps) ++count;
  }
  // Takes the top picture off into `out`; false when there is none.
  bool pop(ScreenRecord& out) {
    if (count == 0) return false;
    top = (top + kUndoSteps - 1) % kUndoSteps;
    --count;
    out = pictures[top];
    return true;
  }
};

PictureStack undo_stack;
PictureStack redo_stack;
uint32_t generation = 0;

// Moves the picture one step from `from` to the other stack.
bool move_step(PictureStack& from, PictureStack& to) {
  static ScreenRecord picture;
  if (!from.pop(picture)) return false;
  to.push(edit_screen);
  edit_screen = picture;
  screen_changed = 1;
  return true;
}

}  // namespace

void reset_undo_history() {
  undo_stack.top = undo_stack.count = 0;
  redo_stack.top = redo_stack.count = 0;
  ++generation;
}

uint32_t undo_history_generation() { return generation; }

void record_undo_step(const ScreenRecord& before) {
  undo_stack.push(before);
  redo_stack.top = redo_stack.count = 0;
}

bool undo_step() { return move_step(undo_stack, redo_stack); }

bool redo_step() { return move_step(redo_stack, undo_stack); }

}  // namespace vx::paint
