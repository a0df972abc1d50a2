// The PC demonstration: draws the 80x25 screen, keeps a live clock with a
// 1Ch handler, echoes every key as its BIOS code, shows the mouse and ends
// on Esc. F2 sounds a short tone, F3 prints a line on LPT1, F4 runs this
// program again as a child, F5 tries to run a program that does not exist.
#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "pc/term/terminal_host.h"

namespace {

uint16_t screen_segment = pc::kColourSegment;
// Video memory is asked for at each drawing, not kept across waits.
uint16_t* screen() { return pc::video_memory(screen_segment); }
int ticks_in_second = 0;
int clock_seconds = 0;  // seconds since midnight, counted by the handler
int tone_ticks = 0;     // ticks left of the F2 tone
pc::InterruptHandler old_timer = nullptr;

void put_text(int row, int column, const char* text, uint8_t attribute) {
  for (int i = 0; text[i] && column + i < pc::kColumns; ++i) {
    screen()[row * pc::kColumns + column + i] =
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
  if (tone_ticks > 0 && --tone_ticks == 0) pc::port_out(0x61, pc::port_in(0x61) & 0xFC);
  if (++ticks_in_second >= 18) {  // 18.2 ticks a second, near enough for a demo
    ticks_in_second = 0;
    ++clock_seconds;
    show_clock();
  }
}

void break_handler() {}

void start_tone(unsigned hz, int ticks) {
  unsigned divisor = 1193180u / hz;
  pc::port_out(0x43, 0xB6);
  pc::port_out(0x42, static_cast<uint8_t>(divisor & 0xFF));
  pc::port_out(0x42, static_cast<uint8_t>(divisor >> 8));
  tone_ticks = ticks;
  pc::port_out(0x61, pc::port_in(0x61) | 0x03);
}

void status_line(const char* text) {
  char line[pc::kColumns + 1];
  std::snprintf(line, sizeof line, "%-78s", text);
  put_text(24, 1, line, 0x70);
}

void print_line() {
  const char* text = "Vigilox PC demonstration printout\r\n";
  uint8_t status = pc::bios_printer_status(0);
  for (const char* p = text; *p && (status & 0x29) == 0; ++p) {
    status = pc::bios_printer_write(0, static_cast<uint8_t>(*p));
  }
  char line[64];
  std::snprintf(line, sizeof line, "printer status %02Xh", status);
  status_line(line);
}

void run_child(const char* program, const char* argument) {
  const char* args[] = {program, argument, nullptr};
  int result = pc::dos_exec(program, args);
  char line[pc::kColumns + 1];
  std::snprintf(line, sizeof line, "exec %.50s: %d", program, result);
  status_line(line);
}

void draw_screen(bool child) {
  pc::bios_scroll_up(0, 0, 0, 24, 79, 0x17);
  for (int c = 0; c < pc::kColumns; ++c) screen()[c] = 0x1F20;
  put_text(0, 1, child ? "Vigilox PC demonstration (child program)" : "Vigilox PC demonstration",
           0x1F);
  put_text(2, 2, "Press keys to see their BIOS codes; Esc ends.", 0x17);
  put_text(3, 2, "F2 tone  F3 print  F4 child  F5 missing program", 0x17);
  for (int i = 0; i < 16; ++i) {
    screen()[4 * pc::kColumns + 2 + i] = static_cast<uint16_t>(((i << 4 | (15 - i)) << 8) | 0xDB);
  }
  put_text(4, 20, "\xC4\xC4 CP437: \xC9\xCD\xBB \xB0\xB1\xB2 \x01\x02\x03\x04", 0x17);
  uint8_t page = 0;
  char text[32];
  std::snprintf(text, sizeof text, "video mode %02Xh", pc::bios_get_video_mode(&page));
  put_text(4, 50, text, 0x17);
  show_clock();
}

int demo_main(int argc, char** argv) {
  bool child = argc > 1 && std::strcmp(argv[1], "CHILD") == 0;
  uint8_t page = 0;
  uint8_t mode = pc::bios_get_video_mode(&page);
  screen_segment = mode == 7 ? pc::kMonoSegment : pc::kColourSegment;
  pc::bios_set_cursor_shape(0x20, 0);
  uint16_t buttons = 0;
  bool mouse = pc::mouse_reset(&buttons) != 0;
  if (mouse) pc::mouse_show_pointer();

  uint8_t h, m, s, hs;
  pc::dos_get_time(&h, &m, &s, &hs);
  clock_seconds = (h * 60 + m) * 60 + s;
  draw_screen(child);
  pc::disable_interrupts();
  old_timer = pc::dos_get_vector(pc::kVectorTimer);
  pc::dos_set_vector(pc::kVectorTimer, timer_handler);
  pc::dos_set_vector(pc::kVectorBreak, break_handler);
  pc::enable_interrupts();

  int line = 0;
  for (;;) {
    uint16_t key = 0;
    if (mouse) {
      uint16_t b = 0, x = 0, y = 0;
      pc::mouse_get_status(&b, &x, &y);
      if (b) {
        char text[64];
        std::snprintf(text, sizeof text, "mouse row %d col %d buttons %u", y / 8, x / 8, b);
        status_line(text);
      }
    }
    if (!pc::bios_key_available(&key)) continue;
    key = pc::bios_read_key();
    if ((key & 0xFF) == 27) break;
    char text[64];
    unsigned ch = key & 0xFF;
    std::snprintf(text, sizeof text, "key %04Xh  scan %02Xh  char %02Xh  '%c'      ", key,
                  key >> 8, ch, ch >= 32 && ch < 127 ? static_cast<char>(ch) : ' ');
    put_text(6 + line, 2, text, 0x17);
    line = (line + 1) % 17;
    switch (key) {
      case 0x3C00: start_tone(880, 4); break;            // F2
      case 0x3D00: print_line(); break;                  // F3
      case 0x3E00: run_child(argv[0], "CHILD"); break;   // F4
      case 0x3F00: run_child("C:\\NOSUCH.EXE", ""); break;  // F5
      default: break;
    }
  }
  pc::port_out(0x61, pc::port_in(0x61) & 0xFC);
  pc::dos_set_vector(pc::kVectorTimer, old_timer);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::run_in_terminal(argc, argv, demo_main); }
