// The PC demonstration: draws the 80x25 screen, keeps a live clock with a
// 1Ch handler, echoes every key as its BIOS code and ends on Esc.
#include <cstdio>

#include "pc/pc.h"
#include "pc/term/terminal_host.h"

namespace {

uint16_t* screen = nullptr;
int ticks_in_second = 0;
int clock_seconds = 0;  // seconds since midnight, counted by the handler
pc::InterruptHandler old_timer = nullptr;

void put_text(int row, int column, const char* text, uint8_t attribute) {
  for (int i = 0; text[i] && column + i < pc::kColumns; ++i) {
    screen[row * pc::kColumns + column + i] =
        static_cast<uint16_t>((attribute << 8) | static_cast<uint8_t>(text[i]));
  }
}

void show_clock() {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", clock_seconds / 3600 % 24,
                clock_seconds / 60 % 60, clock_seconds % 60);
  put_text(0, 71, text, 0x1E);
}

void timer_handler() {
  if (old_timer) old_timer();
  if (++ticks_in_second >= 18) {  // 18.2 ticks a second, near enough for a demo
    ticks_in_second = 0;
    ++clock_seconds;
    show_clock();
  }
}

void break_handler() {}

int demo_main(int, char**) {
  uint8_t page = 0;
  uint8_t mode = pc::bios_get_video_mode(&page);
  screen = pc::video_memory(mode == 7 ? pc::kMonoSegment : pc::kColourSegment);
  pc::bios_scroll_up(0, 0, 0, 24, 79, 0x17);
  for (int c = 0; c < pc::kColumns; ++c) screen[c] = 0x1F20;
  put_text(0, 1, "Vigilox PC demonstration", 0x1F);
  put_text(2, 2, "Press keys to see their BIOS codes; Esc ends.", 0x17);
  for (int i = 0; i < 16; ++i) {
    screen[4 * pc::kColumns + 2 + i] = static_cast<uint16_t>(((i << 4 | (15 - i)) << 8) | 0xDB);
  }
  put_text(4, 20, "\xC4\xC4 CP437: \xC9\xCD\xBB \xB0\xB1\xB2 \x01\x02\x03\x04", 0x17);
  pc::bios_set_cursor_shape(0x20, 0);

  uint8_t h, m, s, hs;
  pc::dos_get_time(&h, &m, &s, &hs);
  clock_seconds = (h * 60 + m) * 60 + s;
  show_clock();
  pc::disable_interrupts();
  old_timer = pc::dos_get_vector(pc::kVectorTimer);
  pc::dos_set_vector(pc::kVectorTimer, timer_handler);
  pc::dos_set_vector(pc::kVectorBreak, break_handler);
  pc::enable_interrupts();

  int line = 0;
  for (;;) {
    uint16_t key = pc::bios_read_key();
    if ((key & 0xFF) == 27) break;
    char text[64];
    unsigned ch = key & 0xFF;
    std::snprintf(text, sizeof text, "key %04Xh  scan %02Xh  char %02Xh  '%c'      ", key,
                  key >> 8, ch, ch >= 32 && ch < 127 ? static_cast<char>(ch) : ' ');
    put_text(6 + line, 2, text, 0x17);
    line = (line + 1) % 17;
  }
  pc::dos_set_vector(pc::kVectorTimer, old_timer);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::run_in_terminal(argc, argv, demo_main); }
