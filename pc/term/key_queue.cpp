/*
 * Passes decoded events on to the machine and holds back keys its buffer refuses; deliver()
 * appends to the queue, feed_queued() drains it from the front, so order holds.
 */
#include "pc/term/key_queue.h"

namespace pc {

bool KeyQueue::deliver(const std::vector<InputEvent>& events, bool in_paste, Machine& machine) {
  bool ring = false;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Mouse) {
      machine.mouse_event(e.row, e.column, e.buttons, e.pressed);
    } else if (e.pasted && dropping_) {
      continue;
    } else if (queue_.empty() && machine.push_key(e.key, e.pasted)) {
      // A Ctrl-C that has to queue breaks only once feed_queued() gets it in.
      if (e.ctrl_c) machine.break_pressed();
    } else if (!e.pasted && queue_.empty()) {
      continue;  // a typed key on a full buffer
    } else if (queue_.size() < kLimit) {
      queue_.push_back(e);
    } else if (!full_) {
      full_ = ring = true;
    }
  }
  // Set before feed(), which reads it to decide whether full_ may clear.
  in_paste_ = in_paste;
  // Cleared after the loop, so the last keys of a dropped paste are still skipped.
  if (!in_paste) dropping_ = false;
  feed(machine);
  return ring;
}

bool KeyQueue::feed_queued(Machine& machine) {
  bool fed = false;
  while (!queue_.empty() && machine.push_key(queue_.front().key, queue_.front().pasted)) {
    if (queue_.front().ctrl_c) machine.break_pressed();
    queue_.pop_front();
    fed = true;
  }
  // A set full_ keeps idle() false, so feed() gets here even with an empty queue.
  if (queue_.empty() && !in_paste_) full_ = false;  // one bell a paste
  return fed;
}

void KeyQueue::drop_paste(bool in_paste) {
  std::erase_if(queue_, [](const InputEvent& e) { return e.pasted; });
  dropping_ = in_paste;
  full_ = false;
}

void KeyQueue::drop_typed() {
  std::erase_if(queue_, [](const InputEvent& e) { return !e.pasted; });
}

}  // namespace pc
