/*
 * Holds the single EditorState; a reset assigns a freshly default-initialised one.
 */
#include "editor/state.h"

namespace vx::paint {

EditorState editor_state;

void reset_editor_state() { editor_state = {}; }

}  // namespace vx::paint
