// The machine: video, keyboard, mouse, timer, ports, printer BIOS, vectors,
// exit hooks and the cooperative time model.
#include "pc/machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/drive_map.h"

namespace pc {

namespace {

Machine* g_machine = nullptr;

constexpr uint16_t kBlank = 0x0720;

// Clears a flag when the tick handler returns, also by an exception.
struct FlagGuard {
  bool& flag;
  explicit FlagGuard(bool& f) : flag(f) { flag = true; }
  ~FlagGuard() { flag = false; }
};

}  // namespace

LocalDateTime date_time_of(const std::tm& tm, int hundredths) {
  LocalDateTime r;
  r.year = tm.tm_year + 1900;
  r.month = tm.tm_mon + 1;
  r.day = tm.tm_mday;
  r.weekday = tm.tm_wday;
  r.hour = tm.tm_hour;
  r.minute = tm.tm_min;
  r.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second shows as :59
  r.hundredths = hundredths;
  return r;
}

[[gnu::hot]] Machine& machine() {
  if (!g_machine) throw std::logic_error("no PC machine installed");
  return *g_machine;
}

bool machine_installed() { return g_machine != nullptr; }

MachineScope::MachineScope(Machine& m) {
  if (g_machine) throw std::logic_error("a PC machine is already installed");
  g_machine = &m;
}

MachineScope::~MachineScope() { g_machine = nullptr; }

Machine::Machine(Host& host, std::unique_ptr<DriveMap> drives)
    : host_(host), drives_(std::move(drives)) {
  std::fill(std::begin(colour_ram_), std::end(colour_ram_), kBlank);
  std::fill(std::begin(mono_ram_), std::end(mono_ram_), kBlank);
  mode_ = host_.startup_video_mode() == 0x07 ? 0x07 : 0x03;
  mouse_attached_ = host_.mouse_attached();
  start_ns_ = host_.now_ns();
  set_next_tick();
  LocalDateTime t = host_.local_time();
  int64_t centiseconds =
      ((t.hour * 60LL + t.minute) * 60LL + t.second) * 100LL + t.hundredths;
  start_ticks_ = static_cast<uint32_t>(centiseconds * kPitHz / (int64_t{kPitTickDivisor} * 100LL));
  if (start_ticks_ >= kTicksPerDay) start_ticks_ = kTicksPerDay - 1;
  bios_ticks_ = start_ticks_;
  dos_ = make_dos_state(*this);
  set_arguments({"C:\\PROGRAM.EXE"});
}

Machine::~Machine() {
  for (void* block : blocks_) std::free(block);
}

void Machine::set_arguments(const std::vector<std::string>& args) {
  arg_text_ = args;
  if (arg_text_.empty()) arg_text_.push_back("");
  argv_.clear();
  for (auto& a : arg_text_) argv_.push_back(a.data());
  argv_.push_back(nullptr);
}

// ------------------------------------------------------------------ input

bool Machine::push_key(uint16_t key, bool pasted) {
  // A key that finds the buffer full changes nothing the program could see:
  // a wait goes on blocking while a paste waits in the host for room.
  if (key_count_ >= 15) return false;  // the BIOS buffer holds 15 keys
  something_new_ = true;
  keys_[(key_head_ + key_count_) % 16] = key;
  pasted_[(key_head_ + key_count_) % 16] = pasted;
  ++key_count_;
  return true;
}

namespace {

// Keeps the keys of the ring whose pasted mark is `keep`, in order.
size_t keep_keys(uint16_t* keys, bool* pasted, size_t head, size_t count, bool keep) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t from = (head + i) % 16;
    if (pasted[from] != keep) continue;
    size_t to = (head + kept++) % 16;
    keys[to] = keys[from];
    pasted[to] = keep;
  }
  return kept;
}

}  // namespace

void Machine::drop_paste() {
  key_count_ = keep_keys(keys_, pasted_, key_head_, key_count_, false);
  host_.drop_paste();
}

void Machine::drop_typed() {
  service();
  key_count_ = keep_keys(keys_, pasted_, key_head_, key_count_, true);
  host_.drop_typed();
}

void Machine::mouse_event(int row, int column, uint16_t buttons, uint16_t pressed) {
  row = std::clamp(row, 0, kRows - 1);
  column = std::clamp(column, 0, kColumns - 1);
  mouse_x_ = static_cast<uint16_t>(column * 8);
  mouse_y_ = static_cast<uint16_t>(row * 8);
  buttons &= 3;
  // Buttons that went down, and buttons pressed again without a release
  // in between (the release never reached us): both are new presses.
  const auto presses = static_cast<uint16_t>((buttons & ~buttons_down_) | (pressed & buttons));
  buttons_latched_ |= presses;
  for (int b = 0; b < 2; ++b) {
    if (!(presses & (1u << b))) continue;
    if (press_count_[b] < 0xFFFF) ++press_count_[b];
    press_x_[b] = mouse_x_;
    press_y_[b] = mouse_y_;
  }
  buttons_down_ = buttons;
  something_new_ = true;
}

// ------------------------------------------------------------------- time

[[gnu::hot]] int64_t Machine::next_tick_ns() const { return next_tick_at_ns_; }

void Machine::set_next_tick() {
  const auto product = static_cast<__int128>(ticks_elapsed_ + 1) * kTickNumerator;
  next_tick_at_ns_ = start_ns_ + static_cast<int64_t>(product / kPitHz);
  next_tick_remainder_ = static_cast<int64_t>(product % kPitHz);
}

void Machine::step_next_tick() {
  next_tick_at_ns_ += kTickNumerator / kPitHz;
  next_tick_remainder_ += kTickNumerator % kPitHz;
  if (next_tick_remainder_ >= kPitHz) {
    next_tick_remainder_ -= kPitHz;
    ++next_tick_at_ns_;
  }
}

namespace {
// From the time tick n + 1 is due to the time tick n + kTicksPerDay is due,
// rounded down: within a nanosecond for every n.
constexpr int64_t kDayAfterNextTickNs = tick_time_ns(kTicksPerDay - 1);
}  // namespace

[[gnu::hot]] void Machine::run_due_ticks(int64_t host_now) {
  if (!interrupts_enabled_ || in_tick_handler_) return;
  // Most looks come between two ticks: one comparison, no division.
  if (host_now < next_tick_at_ns_) return;
  const int64_t now = host_now - start_ns_;
  // A machine that was held up for longer than a day catches up one day
  // (a day after the tick that is due, to the nanosecond: no division).
  if (host_now - next_tick_at_ns_ > kDayAfterNextTickNs) [[unlikely]] {
    ticks_elapsed_ = static_cast<uint64_t>(now / tick_time_ns(1)) - kTicksPerDay;
    set_next_tick();
  }
  while (next_tick_at_ns_ <= host_now) {
    ++ticks_elapsed_;
    if (++bios_ticks_ >= kTicksPerDay) {
      bios_ticks_ = 0;
      midnight_ = true;
    }
    step_next_tick();
    something_new_ = true;
    if (InterruptHandler h = tick_handler_) {
      FlagGuard guard(in_tick_handler_);
      h();
    }
  }
}

[[gnu::hot]] void Machine::look() {
  host_now_ = host_.pump(*this, INT64_MIN);  // a look without blocking
  uint64_t before = ticks_elapsed_;
  run_due_ticks(host_now_);
  // A program that keeps busy without waiting still shows its screen once
  // a tick.
  if (ticks_elapsed_ != before) show();
}

[[gnu::hot]] void Machine::service() {
  if (in_tick_handler_ || stopping_) return;
  look();
}

[[gnu::hot]] void Machine::idle() {
  // A hang-up hook that would wait ends there: nothing comes any more.
  if (stopping_) throw ProgramStopped{"waited while ending"};
  if (in_tick_handler_) return;
  // No look before the wait: the wait takes in at once what a look would
  // (the input there is, the ticks that are due), and the screen is shown
  // before it. The time the last pump read stands for now below; the
  // blocking pump reads the clock again before it waits.
  const int64_t now = host_now_;
  // Every wait point shows what was drawn before it, also one that does
  // not block because something new is waiting to be seen.
  show();
  if (something_new_) {
    something_new_ = false;
    return;
  }
  int64_t deadline = next_tick_ns();
  if (deadline <= now) {  // ticks held back: block until the next tick boundary
    auto k = static_cast<uint64_t>((static_cast<__int128>(now - start_ns_) * kPitHz) / kTickNumerator);
    while (start_ns_ + tick_time_ns(k + 1) <= now) ++k;
    deadline = start_ns_ + tick_time_ns(k + 1);
  } else if (program_wake_ > ticks_elapsed_ + 1) {  // a wait that said it may sleep longer
    deadline = quiet_deadline(deadline);
  }
  host_now_ = host_.pump(*this, deadline);
  run_due_ticks(host_now_);
  something_new_ = false;
}

int64_t Machine::quiet_deadline(int64_t deadline) {
  // The program waits past the next tick; so must the handler (when there
  // is one that runs), and the host must take such a deadline.
  uint64_t wake = program_wake_;
  if (tick_handler_ != nullptr) wake = std::min(wake, handler_wake_);
  if (wake <= ticks_elapsed_ + 1 || !interrupts_enabled_ || !host_.long_waits()) return deadline;
  return start_ns_ + tick_time_ns(wake);
}

void Machine::check_break() {
  if (!break_pending_ || in_tick_handler_) return;
  break_pending_ = false;
  // Without a handler of the program's, Ctrl-Break is ignored (BREAK OFF).
  if (InterruptHandler h = vectors_[kVectorBreak]) h();
}

// ------------------------------------------------------------------ video

std::string video_dump(const ScreenView& view) {
  std::string bytes(kCells * 2, '\0');
  for (int i = 0; i < kCells; ++i) {
    bytes[i * 2] = static_cast<char>(view.cells[i] & 0xFF);
    bytes[i * 2 + 1] = static_cast<char>(view.cells[i] >> 8);
  }
  return bytes;
}

[[gnu::hot]] ScreenView Machine::view() const {
  ScreenView v;
  v.cells = mode_ == 0x07 ? mono_ram_ : colour_ram_;
  v.mode = mode_;
  v.cursor_row = cursor_row_;
  v.cursor_column = cursor_column_;
  v.generation = video_generation_;
  if ((cursor_start_ & 0x20) || cursor_row_ >= kRows || cursor_column_ >= kColumns) {
    v.cursor = CursorKind::Hidden;
  } else if ((cursor_start_ & 0x1F) > (cursor_end_ & 0x1F)) {
    v.cursor = CursorKind::Hidden;
  } else if ((cursor_start_ & 0x1F) <= 3) {
    v.cursor = CursorKind::Block;
  } else {
    v.cursor = CursorKind::Underline;
  }
  return v;
}

[[gnu::hot]] uint16_t* Machine::video_memory(uint16_t segment) {
  ++video_generation_;
  return segment == kMonoSegment ? mono_ram_ : colour_ram_;
}

const uint16_t* Machine::video_cells(uint16_t segment) const {
  return segment == kMonoSegment ? mono_ram_ : colour_ram_;
}

uint8_t Machine::get_video_mode(uint8_t* page) {
  if (page) *page = 0;
  return mode_;
}

void Machine::set_video_mode(uint8_t mode) {
  // The text modes this PC has: 07h on a monochrome display, 03h (and the
  // other colour modes, shown as 03h) on a colour one.
  if (mode_ != 0x07) mode_ = mode == 0x07 ? 0x03 : mode;
  if (mode_ != 0x07 && mode_ != 0x03) mode_ = 0x03;
  std::fill(std::begin(colour_ram_), std::end(colour_ram_), kBlank);
  std::fill(std::begin(mono_ram_), std::end(mono_ram_), kBlank);
  cursor_row_ = cursor_column_ = 0;
  cursor_start_ = 6;
  cursor_end_ = 7;
  ++video_generation_;
}

void Machine::set_cursor_shape(uint8_t start, uint8_t end) {
  if (start == cursor_start_ && end == cursor_end_) return;
  ++video_generation_;
  cursor_start_ = start;
  cursor_end_ = end;
}

void Machine::set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  if (page != 0 || (row == cursor_row_ && column == cursor_column_)) return;
  ++video_generation_;
  cursor_row_ = row;
  cursor_column_ = column;
}

void Machine::get_cursor(uint8_t page, uint8_t* start, uint8_t* end, uint8_t* row,
                         uint8_t* column) {
  (void)page;
  if (start) *start = cursor_start_;
  if (end) *end = cursor_end_;
  if (row) *row = cursor_row_;
  if (column) *column = cursor_column_;
}

void Machine::scroll_up(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right, uint8_t attribute) {
  int r0 = top, c0 = left, r1 = std::min<int>(bottom, kRows - 1),
      c1 = std::min<int>(right, kColumns - 1);
  if (r0 > r1 || c0 > c1) return;
  uint16_t* ram = shown_cells();
  int height = r1 - r0 + 1;
  int n = (lines == 0 || lines >= height) ? height : lines;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      int from = r + n;
      ram[r * kColumns + c] = from <= r1 ? ram[from * kColumns + c]
                                         : static_cast<uint16_t>((attribute << 8) | 0x20);
    }
  }
}

// --------------------------------------------------------------- keyboard

[[gnu::hot]] bool Machine::key_available(uint16_t* key) {
  // With the buffer empty the wait takes in what a look would; a look
  // first would only read the clock once more.
  if (key_count_ == 0) {
    idle();
  } else {
    service();
  }
  if (key_count_ == 0) return false;
  if (key) *key = keys_[key_head_];
  return true;
}

[[gnu::hot]] bool Machine::key_waiting() {
  service();
  return key_count_ > 0;
}

[[gnu::hot]] uint16_t Machine::read_key() {
  for (;;) {
    service();
    if (key_count_ > 0) {
      uint16_t k = keys_[key_head_];
      last_key_pasted_ = pasted_[key_head_];
      key_head_ = (key_head_ + 1) % 16;
      --key_count_;
      return k;
    }
    idle();
  }
}

// ------------------------------------------------------------------ mouse

uint16_t Machine::mouse_reset(uint16_t* buttons) {
  service();
  if (!mouse_attached_) {
    if (buttons) *buttons = 0;
    return 0;
  }
  pointer_level_ = -1;
  mouse_x_ = 320;
  mouse_y_ = 96;
  buttons_latched_ = 0;
  for (int b = 0; b < 2; ++b) press_count_[b] = press_x_[b] = press_y_[b] = 0;
  if (buttons) *buttons = 2;
  return 0xFFFF;
}

void Machine::mouse_show() {
  if (mouse_attached_ && pointer_level_ < 0) ++pointer_level_;
}

void Machine::mouse_hide() {
  if (mouse_attached_) --pointer_level_;
}

[[gnu::hot]] void Machine::mouse_status(uint16_t* buttons, uint16_t* x, uint16_t* y) {
  // A press not yet reported is news; otherwise (no button, or one held)
  // the poll blocks until something happens. The wait takes in what a look
  // would, as the key status's does.
  if (mouse_attached_ && !buttons_latched_) {
    idle();
  } else {
    service();
  }
  uint16_t b = 0;
  if (mouse_attached_) {
    b = static_cast<uint16_t>(buttons_down_ | buttons_latched_);
    buttons_latched_ = 0;
  }
  if (buttons) *buttons = b;
  if (x) *x = mouse_attached_ ? mouse_x_ : 0;
  if (y) *y = mouse_attached_ ? mouse_y_ : 0;
}

uint16_t Machine::mouse_presses(uint16_t button, uint16_t* buttons, uint16_t* x, uint16_t* y) {
  uint16_t count = 0, px = 0, py = 0;
  if (mouse_attached_ && button < 2) {
    count = press_count_[button];
    px = press_x_[button];
    py = press_y_[button];
    press_count_[button] = 0;
  }
  if (buttons) *buttons = mouse_attached_ ? buttons_down_ : 0;
  if (x) *x = px;
  if (y) *y = py;
  return count;
}

void Machine::mouse_set_position(uint16_t x, uint16_t y) {
  if (!mouse_attached_) return;
  mouse_x_ = static_cast<uint16_t>(std::min<int>(x, 639) & ~7);
  mouse_y_ = static_cast<uint16_t>(std::min<int>(y, 199) & ~7);
}

// ------------------------------------------------------------------ timer

[[gnu::hot]] uint32_t Machine::peek_tick_count() {
  service();
  return bios_ticks_;
}

[[gnu::hot]] uint32_t Machine::tick_count(bool* midnight) {
  service();
  idle();
  if (midnight) *midnight = midnight_;
  midnight_ = false;
  return bios_ticks_;
}

InterruptHandler Machine::get_vector(uint8_t number) const { return vectors_[number]; }

void Machine::set_vector(uint8_t number, InterruptHandler handler) {
  vectors_[number] = handler;
  if (number == kVectorTimer) {
    tick_handler_ = handler;
    handler_wake_ = 0;  // a new handler is woken for every tick until it says otherwise
  }
}

void Machine::set_interrupts(bool enabled) {
  interrupts_enabled_ = enabled;
  if (enabled) run_due_ticks();
}

// ------------------------------------------------------------------ ports

void Machine::update_speaker() {
  SpeakerState s;
  s.on = (port61_ & kSpeakerOn) == kSpeakerOn;
  s.divisor = s.on ? (pit_divisor_ == 0 ? 65536u : pit_divisor_) : 0;
  if (!(s == speaker_)) {
    speaker_ = s;
    host_.speaker(s);
  }
}

void Machine::port_out(uint16_t port, uint8_t value) {
  switch (port) {
    case kPortPitControl:
      if ((value >> 6) == 2) {  // channel 2
        pit_control_ = value;
        pit_low_next_ = true;
      }
      break;
    case kPortPitChannel2: {
      uint8_t access = (pit_control_ >> 4) & 3;
      if (access == 1) {
        pit_divisor_ = value;
      } else if (access == 2) {
        pit_divisor_ = static_cast<uint16_t>(value << 8);
      } else if (pit_low_next_) {
        pit_divisor_ = static_cast<uint16_t>((pit_divisor_ & 0xFF00) | value);
        pit_low_next_ = false;
        break;  // the count takes effect with its high byte
      } else {
        pit_divisor_ = static_cast<uint16_t>((pit_divisor_ & 0x00FF) | (value << 8));
        pit_low_next_ = true;
      }
      update_speaker();
      break;
    }
    case kPortSpeaker:
      port61_ = value;
      update_speaker();
      break;
    default:
      break;
  }
}

uint8_t Machine::port_in(uint16_t port) {
  service();
  if (port == kPortSpeaker) return port61_;
  return 0xFF;
}

// ---------------------------------------------------------------- printer

uint8_t Machine::printer_write(uint16_t printer, uint8_t byte) {
  service();
  if (printer > 2) return 0;
  return host_.printer_write(printer, byte);
}

uint8_t Machine::printer_status(uint16_t printer) {
  service();
  if (printer > 2) return 0;
  return host_.printer_status(printer);
}

// ------------------------------------------------------------- exit, misc

int Machine::add_exit_hook(ExitHook hook) {
  if (!hook || exit_hooks_.size() >= 32) return -1;
  exit_hooks_.push_back(hook);
  return 0;
}

void Machine::run_exit_hooks() {
  while (!exit_hooks_.empty()) {
    ExitHook h = exit_hooks_.back();
    exit_hooks_.pop_back();
    h();
  }
}

void Machine::exit(uint8_t code) {
  if (!exiting_) {
    exiting_ = true;
    run_exit_hooks();
  }
  throw ProgramExit{code};
}

void Machine::stop(const std::string& reason) {
  if (!stopping_) {
    stopping_ = true;
    if (ExitHook hook = hang_up_hook_) {
      hang_up_hook_ = nullptr;
      try {
        hook();
      } catch (const ProgramExit&) {
        // the hook ended the program itself: it ends as stopped all the same
      } catch (const ProgramStopped&) {
        // the hook waited for input that can no longer come
      }
    }
  }
  throw ProgramStopped{reason};
}

int Machine::random_next() {
  random_seed_ = random_seed_ * 214013u + 2531011u;
  return static_cast<int>((random_seed_ >> 16) & 0x7FFF);
}

int run_program(Machine& m, ProgramMain main) {
  try {
    int rc = main(m.argc(), m.argv());
    m.exit(static_cast<uint8_t>(rc));
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

// ------------------------------------------------------- pc.h forwarders

[[gnu::hot]] uint16_t* video_memory(uint16_t segment) { return machine().video_memory(segment); }
const uint16_t* video_cells(uint16_t segment) { return machine().video_cells(segment); }
uint8_t bios_get_video_mode(uint8_t* page) { return machine().get_video_mode(page); }
void bios_set_video_mode(uint8_t mode) { machine().set_video_mode(mode); }
void bios_set_cursor_shape(uint8_t start, uint8_t end) { machine().set_cursor_shape(start, end); }
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  machine().set_cursor_position(page, row, column);
}
void bios_get_cursor(uint8_t page, uint8_t* start, uint8_t* end, uint8_t* row, uint8_t* column) {
  machine().get_cursor(page, start, end, row, column);
}
void bios_scroll_up(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t attribute) {
  machine().scroll_up(lines, top, left, bottom, right, attribute);
}
[[gnu::hot]] uint16_t bios_read_key() { return machine().read_key(); }
[[gnu::hot]] bool bios_key_available(uint16_t* key) { return machine().key_available(key); }
[[gnu::hot]] bool bios_peek_key_waiting() { return machine().key_waiting(); }
void keyboard_drop_paste() { machine().drop_paste(); }
void keyboard_drop_typed() { machine().drop_typed(); }
bool keyboard_key_pasted() { return machine().last_key_pasted(); }
uint16_t mouse_reset(uint16_t* buttons) { return machine().mouse_reset(buttons); }
void mouse_show_pointer() { machine().mouse_show(); }
void mouse_hide_pointer() { machine().mouse_hide(); }
[[gnu::hot]] void mouse_get_status(uint16_t* buttons, uint16_t* x, uint16_t* y) {
  machine().mouse_status(buttons, x, y);
}
uint16_t mouse_get_presses(uint16_t button, uint16_t* buttons, uint16_t* x, uint16_t* y) {
  return machine().mouse_presses(button, buttons, x, y);
}
void mouse_set_position(uint16_t x, uint16_t y) { machine().mouse_set_position(x, y); }
[[gnu::hot]] uint32_t bios_get_tick_count(bool* midnight) { return machine().tick_count(midnight); }
[[gnu::hot]] uint32_t bios_peek_tick_count() { return machine().peek_tick_count(); }
InterruptHandler dos_get_vector(uint8_t number) {
  machine().check_break();
  return machine().get_vector(number);
}
void dos_set_vector(uint8_t number, InterruptHandler handler) {
  machine().set_vector(number, handler);
}
void quiet_wait(uint32_t ticks) { machine().quiet_wait(ticks); }
void handler_quiet(uint32_t calls) { machine().handler_quiet(calls); }
void disable_interrupts() { machine().set_interrupts(false); }
void enable_interrupts() { machine().set_interrupts(true); }
void port_out(uint16_t port, uint8_t value) { machine().port_out(port, value); }
uint8_t port_in(uint16_t port) { return machine().port_in(port); }
uint8_t bios_printer_write(uint16_t printer, uint8_t byte) {
  return machine().printer_write(printer, byte);
}
uint8_t bios_printer_status(uint16_t printer) { return machine().printer_status(printer); }
int add_exit_hook(ExitHook hook) { return machine().add_exit_hook(hook); }
void dos_exit(uint8_t code) { machine().exit(code); }
void set_hang_up_hook(ExitHook hook) { machine().set_hang_up_hook(hook); }
int random_next() { return machine().random_next(); }

}  // namespace pc
