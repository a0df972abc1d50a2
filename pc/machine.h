// The machine behind pc.h: its state, the cooperative time model and the
// interface to the host that shows it (terminal or headless).
// Programs use pc.h only; hosts and tests use this header too.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "pc/dos_state.h"
#include "pc/pc.h"

namespace pc {

class DriveMap;
class FaultInjector;

struct LocalDateTime {
  int year = 2000, month = 1, day = 1, weekday = 6;  // weekday 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The date and time fields of a broken-down calendar time.
LocalDateTime date_time_of(const std::tm& tm, int hundredths);

// Timer: kPitHz / kPitTickDivisor Hz.
constexpr int64_t kTickNumerator = int64_t{kPitTickDivisor} * 1000000000LL;  // ns * kPitHz
constexpr int64_t tick_time_ns(uint64_t tick) {
  return static_cast<int64_t>((static_cast<__int128>(tick) * kTickNumerator) / kPitHz);
}

// The speaker as the host must sound it: on with the tone of `divisor`
// (kPitHz / divisor Hz; 0 stands for 65536) or off.
struct SpeakerState {
  bool on = false;
  uint32_t divisor = 0;
  bool operator==(const SpeakerState&) const = default;
};

enum class CursorKind : uint8_t { Hidden, Underline, Block };

// What a host needs of the screen to show it.
struct ScreenView {
  const uint16_t* cells;  // the 2000 cells of the shown segment
  uint8_t mode;           // 03h colour, 07h monochrome
  uint8_t cursor_row, cursor_column;
  CursorKind cursor;
  // Changes whenever what the view shows may have changed (see
  // Machine::video_generation): equal generations, equal views.
  uint64_t generation = 0;
};

// The shown cells as the PC's text memory holds them at B800:0000 (or
// B000:0000): 4000 bytes, character then attribute of each cell, row by
// row. The form a picture of the screen is drawn from.
std::string video_dump(const ScreenView& view);

struct ExecRequest {
  std::string dos_path;             // program as the caller named it
  std::string host_path;            // the file it maps to
  std::vector<std::string> args;    // args[0] is the DOS path
};

class Machine;

// A host shows the machine and feeds it input and time.
class Host {
 public:
  virtual ~Host() = default;
  // Monotonic time in nanoseconds (real or virtual).
  virtual int64_t now_ns() = 0;
  // The wall clock now.
  virtual LocalDateTime local_time() = 0;
  // Show the screen; called before the machine blocks.
  virtual void present(const ScreenView& view) = 0;
  // Hand pending input to the machine (push_key, mouse_event). When
  // `deadline_ns` is later than now, block until input arrives or the
  // deadline passes; never block past the deadline. Returns the time it
  // last read (now_ns() as it returns), so that the machine need not read
  // the clock again for the ticks that are due.
  virtual int64_t pump(Machine& machine, int64_t deadline_ns) = 0;
  virtual void speaker(const SpeakerState& state) = 0;
  // Printer 0-2: status byte after the byte / the status now.
  virtual uint8_t printer_write(int printer, uint8_t byte) = 0;
  virtual uint8_t printer_status(int printer) = 0;
  // Run a child program and wait for it: 0 or a DOS error code.
  virtual int exec(const ExecRequest& request) = 0;
  // Whether a mouse is attached, and the video mode found at start.
  virtual bool mouse_attached() = 0;
  // Whether a pump may be given a deadline more than a tick away (long
  // waits: pc::quiet_wait). Hosts that count their work in ticks say no.
  virtual bool long_waits() { return false; }
  virtual uint8_t startup_video_mode() = 0;
  // Forget the rest of a paste the host still holds (keyboard_drop_paste).
  virtual void drop_paste() {}
  // Forget the typed keys the host holds behind a paste (keyboard_drop_typed).
  virtual void drop_typed() {}
  // A host that draws each picture once keeps here the generation of the
  // view it showed last (ScreenView::generation): the machine does not
  // hand it a view of that generation again, so a wait on a screen that
  // did not change costs no call. 0, never a generation: every view.
  uint64_t shown_generation() const { return shown_generation_; }

 protected:
  uint64_t shown_generation_ = 0;
};

// The program called dos_exit (or returned from its main).
struct ProgramExit {
  int code;
};
// The host ended the program from outside (a signal, a lost terminal,
// a headless script that ran out).
struct ProgramStopped {
  std::string reason;
};

class alignas(64) Machine {
 public:
  Machine(Host& host, std::unique_ptr<DriveMap> drives);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return host_; }
  DriveMap& drives() { return *drives_; }
  DosState& dos() { return *dos_; }

  // -------- memory: as DOS does at a program's end, the blocks a program
  // allocated and did not free are freed with the machine.
  void adopt_block(void* block) { blocks_.insert(block); }
  void release_block(void* block) { blocks_.erase(block); }

  // -------- input from the host
  // Returns false when the 15-key buffer is full and the key was dropped.
  // A pasted key is marked so that drop_paste can take it out again.
  bool push_key(uint16_t key, bool pasted = false);
  // Takes the pasted keys out of the BIOS buffer and tells the host to drop
  // the rest of its paste; typed keys stay, in order.
  void drop_paste();
  // The other half: takes in what is at the terminal, then drops the typed
  // keys from the BIOS buffer and the host; pasted keys stay, in order.
  void drop_typed();
  // Mouse at cell (row, column), buttons held now (bit 0 left, bit 1 right).
  // `pressed`: the buttons this report presses. A press of a button already
  // down means its release was lost on the way (let go outside the
  // terminal's window): it counts as a new press all the same.
  void mouse_event(int row, int column, uint16_t buttons, uint16_t pressed = 0);
  // Ctrl-Break (or Ctrl-C, as DOS sees it): interrupt 23h at the next DOS call.
  void break_pressed() { break_pending_ = true; }

  // -------- time
  // Take pending input and run the 1Ch handler once per elapsed tick.
  void service();
  // A poll that found nothing: when nothing happened since the previous
  // poll, show the screen and block until the next tick or input.
  void idle();
  uint64_t ticks_elapsed() const { return ticks_elapsed_; }
  int64_t next_tick_ns() const;
  // Long waits (pc::quiet_wait, pc::handler_quiet): the tick the program /
  // the 1Ch handler must next be woken for.
  void quiet_wait(uint32_t ticks) { program_wake_ = ticks == 0 ? 0 : ticks_elapsed_ + ticks; }
  void handler_quiet(uint32_t calls) { handler_wake_ = ticks_elapsed_ + calls + 1; }
  void check_break();  // run interrupt 23h if Ctrl-Break was pressed

  // -------- state read by hosts and tests
  ScreenView view() const;
  uint16_t* shown_cells() {
    ++video_generation_;
    return mode_ == 0x07 ? mono_ram_ : colour_ram_;
  }
  // Bumped by everything that can change the shown picture: handing out a
  // writable pointer to video memory (the writes it allows come before the
  // next service point, where the host looks), a mode change, a cursor
  // move or shape change, a scroll. A host that saw generation g need not
  // look at the cells again while it stays g.
  uint64_t video_generation() const { return video_generation_; }
  const SpeakerState& speaker_state() const { return speaker_; }
  size_t keys_waiting() const { return key_count_; }
  bool pointer_visible() const { return pointer_level_ >= 0; }
  uint16_t buttons_down() const { return buttons_down_; }
  uint8_t port61() const { return port61_; }
  uint16_t pit_divisor() const { return pit_divisor_; }
  FaultInjector* faults() const { return faults_; }
  void set_faults(FaultInjector* faults) { faults_ = faults; }

  // -------- services (pc.h forwards here)
  uint16_t* video_memory(uint16_t segment);
  const uint16_t* video_cells(uint16_t segment) const;
  uint8_t get_video_mode(uint8_t* page);
  void set_video_mode(uint8_t mode);
  void set_cursor_shape(uint8_t start, uint8_t end);
  void set_cursor_position(uint8_t page, uint8_t row, uint8_t column);
  void get_cursor(uint8_t page, uint8_t* start, uint8_t* end, uint8_t* row, uint8_t* column);
  void scroll_up(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                 uint8_t attribute);
  uint16_t read_key();
  bool key_available(uint16_t* key);
  bool key_waiting();
  // Whether the key read_key returned last came in a paste.
  bool last_key_pasted() const { return last_key_pasted_; }
  uint16_t mouse_reset(uint16_t* buttons);
  void mouse_show();
  void mouse_hide();
  void mouse_status(uint16_t* buttons, uint16_t* x, uint16_t* y);
  uint16_t mouse_presses(uint16_t button, uint16_t* buttons, uint16_t* x, uint16_t* y);
  void mouse_set_position(uint16_t x, uint16_t y);
  uint32_t tick_count(bool* midnight);
  uint32_t peek_tick_count();
  InterruptHandler get_vector(uint8_t number) const;
  void set_vector(uint8_t number, InterruptHandler handler);
  void set_interrupts(bool enabled);
  void port_out(uint16_t port, uint8_t value);
  uint8_t port_in(uint16_t port);
  uint8_t printer_write(uint16_t printer, uint8_t byte);
  uint8_t printer_status(uint16_t printer);
  int add_exit_hook(ExitHook hook);
  [[noreturn]] void exit(uint8_t code);
  void run_exit_hooks();
  void set_hang_up_hook(ExitHook hook) { hang_up_hook_ = hook; }
  // Ends the program from outside (hosts): runs the hang-up hook once, with
  // the host no longer pumped, then throws ProgramStopped.
  [[noreturn]] void stop(const std::string& reason);
  int random_next();
  // The command line handed to the program (argv[0] is its DOS path).
  int argc() const { return static_cast<int>(argv_.size()) - 1; }
  char** argv() { return argv_.data(); }
  void set_arguments(const std::vector<std::string>& args);

 private:
  // Runs the 1Ch handler for every tick due by host time `host_now`.
  void run_due_ticks(int64_t host_now);
  void run_due_ticks() { run_due_ticks(host_.now_ns()); }
  // A look without blocking (service()).
  void look();
  // Shows the screen, unless the host has shown this very picture.
  void show() {
    if (video_generation_ != host_.shown_generation()) host_.present(view());
  }
  // next_tick_at_ns_ for ticks_elapsed_ worked out afresh / one tick on.
  void set_next_tick();
  void step_next_tick();
  void update_speaker();
  // The deadline of a wait that may block past the next tick (`deadline`).
  int64_t quiet_deadline(int64_t deadline);

  // What an idle tick reads, together in the first cache line (the object
  // starts on one); the rest of the small state in the lines after it.
  Host& host_;
  uint64_t video_generation_ = 1;
  int64_t next_tick_at_ns_ = 0;  // when tick ticks_elapsed_ + 1 is due (host time)
  int64_t host_now_ = 0;         // the host time the last pump returned
  uint64_t ticks_elapsed_ = 0;
  // (ticks_elapsed_ + 1) * kTickNumerator modulo kPitHz: the next tick's
  // time is stepped on exactly, without a 128-bit division each tick.
  int64_t next_tick_remainder_ = 0;
  InterruptHandler tick_handler_ = nullptr;  // vectors_[kVectorTimer], read every tick
  uint32_t bios_ticks_ = 0;
  bool interrupts_enabled_ = true;
  bool in_tick_handler_ = false;
  bool something_new_ = true;  // an input or a tick since the last poll
  bool stopping_ = false;

  // Long waits: the ticks the program and the handler must be woken for
  // (0: the next one).
  uint64_t program_wake_ = 0;
  uint64_t handler_wake_ = 0;
  size_t key_head_ = 0, key_count_ = 0;
  int64_t start_ns_ = 0;
  bool midnight_ = false;
  bool break_pending_ = false;
  bool last_key_pasted_ = false;
  bool mouse_attached_ = false;
  uint16_t buttons_down_ = 0, buttons_latched_ = 0;
  uint16_t mouse_x_ = 0, mouse_y_ = 0;
  int pointer_level_ = -1;  // the driver's show counter: shown at 0, hidden below
  uint16_t keys_[16] = {};
  bool pasted_[16] = {};
  // Per button: presses since the last 33h/05h call for it, and where the
  // last one was.
  uint16_t press_count_[2] = {0, 0};
  uint16_t press_x_[2] = {0, 0}, press_y_[2] = {0, 0};

  uint8_t mode_ = 0x03;
  uint8_t cursor_row_ = 0, cursor_column_ = 0;
  uint8_t cursor_start_ = 6, cursor_end_ = 7;
  uint32_t start_ticks_ = 0;   // BIOS count at start

  uint8_t pit_control_ = 0;
  bool pit_low_next_ = true;
  uint16_t pit_divisor_ = 0;
  uint8_t port61_ = 0;
  SpeakerState speaker_;

  std::unique_ptr<DriveMap> drives_;
  DosStatePtr dos_;
  FaultInjector* faults_ = nullptr;
  std::vector<std::string> arg_text_;
  std::vector<char*> argv_;
  std::vector<ExitHook> exit_hooks_;
  bool exiting_ = false;
  ExitHook hang_up_hook_ = nullptr;
  uint32_t random_seed_ = 1;
  std::unordered_set<void*> blocks_;

  // The large parts last: what an idle tick reads above stays together.
  InterruptHandler vectors_[256] = {};
  uint16_t colour_ram_[kCells];
  uint16_t mono_ram_[kCells];
};

// The one machine of this process (hosts install it with MachineScope).
Machine& machine();
bool machine_installed();

// A program's main, as the hosts start it.
using ProgramMain = int (*)(int argc, char** argv);
// Runs `main` with the machine's arguments; returning from it is a normal
// exit (the exit hooks run). Returns the exit code. ProgramStopped passes.
int run_program(Machine& machine, ProgramMain main);

class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
};

}  // namespace pc
