// Undo and redo of changes to the picture. The edit loop keeps a copy of
// edit_screen from before each key or menu action and records it as a step
// when the action changed the picture, so the tools know nothing of it.
#pragma once

#include <cstdint>
#include <deque>

#include "records/screens_file.h"

namespace vx::paint {

// Steps kept; the oldest is dropped when a further one comes.
constexpr int kUndoSteps = 128;

// The pictures to go back to and forward again, newest last, and the count
// of fresh starts. Part of the editor's state (editor_state.undo).
struct UndoHistory {
  std::deque<ScreenRecord> undo_steps;
  std::deque<ScreenRecord> redo_steps;
  uint32_t generation = 0;
  bool paste_step_open = false;  // the top step holds the picture before the paste going on
};

// Forgets every step (New, Open and the editor's start): a fresh history.
void reset_undo_history();
// Counts the fresh starts, so the edit loop can tell that the action it
// just ran began a new history and must not be recorded into it.
uint32_t undo_history_generation();
// Records the picture as it was before a change; clears the redo steps.
// `pasted`: the change came from a key of a paste. The changes of pasted
// keys in a row are one step: only the first is recorded.
void record_undo_step(const ScreenRecord& before, bool pasted = false);
// A key or action that did not come in a paste: the next pasted change
// begins a step of its own.
void end_paste_step();
// Puts the picture back one step (Ctrl-Z) or forward again (Ctrl-Y); false
// when there is none. The picture then counts as changed.
bool undo_step();
bool redo_step();

}  // namespace vx::paint
