// The keys that wait in the terminal host for room in the 15-key BIOS
// buffer: a paste longer than the buffer arrives whole, in order, as the
// program reads.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "pc/machine.h"
#include "pc/term/input_decoder.h"

namespace pc {

class KeyQueue {
 public:
  static constexpr size_t kLimit = 65536;  // keys: a paste of 64 Ki characters

  // Hands decoded events to the machine: mouse events at once, keys into
  // the BIOS buffer. Keys that do not fit (a paste, or a key typed while
  // queued keys wait) queue in order up to kLimit; a typed key that finds
  // the buffer full with nothing queued is lost, as on a PC. `in_paste`:
  // the decoder is inside a paste after these events. True when keys were
  // dropped at the bound for the first time in this paste (ring the bell).
  bool deliver(const std::vector<InputEvent>& events, bool in_paste, Machine& machine);
  // Moves queued keys into the BIOS buffer while it has room; whether any
  // went in. With nothing queued (every idle tick) nothing to do.
  bool feed(Machine& machine) {
    if (idle()) return false;
    return feed_queued(machine);
  }
  // Drops the queued pasted keys, and (`in_paste`) the rest of the paste
  // still coming in.
  void drop_paste(bool in_paste);
  // Drops the typed keys that wait behind a paste.
  void drop_typed();
  size_t size() const { return queue_.size(); }
  // Whether feed() has nothing to do.
  bool idle() const { return queue_.empty() && !full_; }

 private:
  bool feed_queued(Machine& machine);

  std::deque<InputEvent> queue_;
  bool full_ = false;      // keys of this paste were dropped at the bound
  bool dropping_ = false;  // the paste coming in was dropped
  bool in_paste_ = false;
};

}  // namespace pc
