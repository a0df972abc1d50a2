// The terminal host's key queue on a headless machine: a paste longer than
// the BIOS buffer arrives whole and in order, is bounded with one bell, and
// is dropped on request while typed keys stay.
#include "pc/term/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "pc/pc.h"

namespace {

using pc::InputEvent;
using pc::KeyQueue;

std::vector<InputEvent> keys(const std::string& text, bool pasted) {
  std::vector<InputEvent> out;
  for (char c : text) {
    InputEvent e;
    e.key = pc::keys::for_char(static_cast<uint8_t>(c));
    e.pasted = pasted;
    out.push_back(e);
  }
  return out;
}

// What the program reads, the queue feeding the buffer as it drains.
std::string read_all(pc::Machine& m, KeyQueue& q) {
  std::string got;
  for (;;) {
    q.feed(m);
    if (m.keys_waiting() == 0) return got;
    got += static_cast<char>(pc::bios_read_key() & 0xFF);
  }
}

TEST(KeyQueue, APasteArrivesWholeAndTypedKeysWaitBehindIt) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  KeyQueue q;
  const std::string paste = "Correct-Horse-Battery-42! and more text";
  EXPECT_FALSE(q.deliver(keys(paste, true), false, m));
  EXPECT_EQ(m.keys_waiting(), 15u);
  EXPECT_EQ(q.size(), paste.size() - 15);
  q.deliver(keys("xy", false), false, m);  // typed while the paste waits
  EXPECT_EQ(read_all(m, q), paste + "xy");
  // A typed key on a full buffer with nothing queued is lost, as on a PC.
  q.deliver(keys(std::string(20, 't'), false), false, m);
  EXPECT_EQ(read_all(m, q), std::string(15, 't'));
}

TEST(KeyQueue, BeyondTheBoundKeysAreDroppedWithOneBellAPaste) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  KeyQueue q;
  const size_t total = 15 + KeyQueue::kLimit;
  std::vector<InputEvent> chunk = keys(std::string(4096, 'p'), true);
  int bells = 0;
  size_t sent = 0;
  while (sent < total + 3 * chunk.size()) {
    bells += q.deliver(chunk, true, m) ? 1 : 0;
    sent += chunk.size();
  }
  EXPECT_EQ(bells, 1) << "one bell while the paste lasts";
  EXPECT_EQ(q.size(), KeyQueue::kLimit);
  EXPECT_EQ(read_all(m, q).size(), total);
  // The next paste that overflows rings again.
  q.deliver({}, false, m);
  for (size_t n = 0; n < total + chunk.size(); n += chunk.size()) bells += q.deliver(chunk, true, m) ? 1 : 0;
  EXPECT_EQ(bells, 2);
}

TEST(KeyQueue, DroppingAPasteKeepsTypedKeysAndDropsWhatStillComes) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  KeyQueue q;
  q.deliver(keys(std::string(30, 'p'), true), true, m);
  q.deliver(keys("ab", false), true, m);
  pc::keyboard_drop_paste();  // the BIOS buffer's pasted keys
  q.drop_paste(true);         // what the host still holds, the paste not yet ended
  q.deliver(keys("qqq", true), true, m);   // the rest of the dropped paste
  q.deliver(keys("r", true), false, m);    // its last key: the paste ends
  q.deliver(keys("s", true), false, m);    // a new paste
  EXPECT_EQ(read_all(m, q), "abs");
}

TEST(KeyQueue, DroppingTypedKeysKeepsThePaste) {
  pc::HeadlessHost host;
  pc::Machine& m = host.machine();
  KeyQueue q;
  q.deliver(keys("t", false), false, m);
  q.deliver(keys(std::string(20, 'p'), true), true, m);
  q.deliver(keys("ab", false), true, m);  // typed while the paste waits: queued behind it
  q.deliver(keys("pp", true), false, m);
  pc::keyboard_drop_typed();  // the BIOS buffer's typed key
  q.drop_typed();             // and those queued behind the paste
  EXPECT_EQ(read_all(m, q), std::string(22, 'p'));
}

}  // namespace
