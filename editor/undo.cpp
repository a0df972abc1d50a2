#include "editor/undo.h"

#include "editor/state.h"

namespace vx::paint {

namespace {

// Pushing onto a full stack drops its bottom (oldest) picture.
void push(std::deque<ScreenRecord>& steps, const ScreenRecord& picture) {
  steps.push_back(picture);
  if (steps.size() > static_cast<size_t>(kUndoSteps)) steps.pop_front();
}

// Moves the picture one step from `from` to the other stack.
bool move_step(std::deque<ScreenRecord>& from, std::deque<ScreenRecord>& to) {
  editor_state.undo.paste_step_open = false;
  if (from.empty()) return false;
  const ScreenRecord picture = from.back();
  from.pop_back();
  push(to, editor_state.edit_screen);
  editor_state.edit_screen = picture;
  editor_state.screen_changed = true;
  return true;
}

}  // namespace

void reset_undo_history() {
  UndoHistory& history = editor_state.undo;
  history.undo_steps.clear();
  history.redo_steps.clear();
  ++history.generation;
  history.paste_step_open = false;
}

uint32_t undo_history_generation() { return editor_state.undo.generation; }

void record_undo_step(const ScreenRecord& before, bool pasted) {
  UndoHistory& history = editor_state.undo;
  if (pasted && history.paste_step_open) return;  // the paste's first change holds the picture before it
  push(history.undo_steps, before);
  history.redo_steps.clear();
  history.paste_step_open = pasted;
}

void end_paste_step() { editor_state.undo.paste_step_open = false; }

bool undo_step() { return move_step(editor_state.undo.undo_steps, editor_state.undo.redo_steps); }

bool redo_step() { return move_step(editor_state.undo.redo_steps, editor_state.undo.undo_steps); }

}  // namespace vx::paint
