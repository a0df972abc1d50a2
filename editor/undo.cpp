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
bool paste_step_open = false;  // the top step holds the picture before the paste going on

// Moves the picture one step from `from` to the other stack.
bool move_step(PictureStack& from, PictureStack& to) {
  static ScreenRecord picture;
  paste_step_open = false;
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
  paste_step_open = false;
}

uint32_t undo_history_generation() { return generation; }

void record_undo_step(const ScreenRecord& before, bool pasted) {
  if (pasted && paste_step_open) return;  // the paste's first change holds the picture before it
  undo_stack.push(before);
  redo_stack.top = redo_stack.count = 0;
  paste_step_open = pasted;
}

void end_paste_step() { paste_step_open = false; }

bool undo_step() { return move_step(undo_stack, redo_stack); }

bool redo_step() { return move_step(redo_stack, undo_stack); }

}  // namespace vx::paint
