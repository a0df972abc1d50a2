/*
 * Drives a Machine from a queue of scripted steps on a virtual clock, and keeps what the program
 * sends to the speaker, printers and exec for a test to read. The script methods append to
 * script_; each look for input goes through take_input, which hands steps to the machine or moves
 * now_ns_ to the deadline. Local time is computed from the same clock, so no result depends on how
 * fast the host runs. A run ends when the program's main returns or when ProgramStopped is thrown,
 * which run_program turns into -1 and a stop reason.
 */
#include "pc/headless/headless_host.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "pc/drive_map.h"
#include "pc/keymap.h"

namespace pc {

namespace fs = std::filesystem;

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

HeadlessHost::HeadlessHost(Options options) : options_(std::move(options)) {
  // mkdtemp overwrites the X's in place, so the buffer must be writable and holds the real name
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "vxheadless.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  temp_root_ = pattern;
  // The temporary root is made even when the caller names a drive C: directory, because the
  // dosdevices links live in it. Such a directory is only linked from there, so removing the root
  // later deletes the link and not its contents.
  drive_c_ = options_.drive_c.empty() ? temp_root_ / "drive_c" : fs::path(options_.drive_c);
  fs::create_directories(drive_c_);
  fs::path devices = temp_root_ / "dosdevices";
  fs::create_directories(devices);
  // The target must be absolute: a relative one would be resolved from the dosdevices directory,
  // not from the working directory.
  fs::create_directory_symlink(fs::absolute(drive_c_), devices / "c:");
  std::string error;
  auto drives = DriveMap::open(devices.string(), false, &error);
  if (!drives) throw std::runtime_error("drive map: " + error);
  machine_ = std::make_unique<Machine>(*this, std::move(drives));
  machine_->set_faults(this);
  scope_ = std::make_unique<MachineScope>(*machine_);
}

HeadlessHost::~HeadlessHost() {
  // The scope refers to the machine, so it goes first; the machine goes before the directory its
  // drive map points into.
  scope_.reset();
  machine_.reset();
  std::error_code ec;
  fs::remove_all(temp_root_, ec);
}

fs::path HeadlessHost::host_path(std::string_view dos_path) const {
  std::string_view p = dos_path;
  // The drive prefix is dropped whatever its letter. Empty parts are skipped below, so
  // "C:\A\\B.TXT" gives A/B.TXT under drive_c_.
  if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);
  fs::path out = drive_c_;
  std::string part;
  for (char c : p) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) out /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) out /= part;
  return out;
}

// ------------------------------------------------------------------ script

HeadlessHost& HeadlessHost::key(uint16_t bios_word) {
  Step s{Step::Kind::key};
  s.key = bios_word;
  script_.push_back(std::move(s));
  return *this;
}

HeadlessHost& HeadlessHost::type(std::string_view text) {
  // Makes one step per character, so the keys arrive over separate blocking looks, unlike the
  // single step of a paste.
  for (char c : text) key(keys::for_char(static_cast<uint8_t>(c)));
  return *this;
}

HeadlessHost& HeadlessHost::paste(std::string_view text) {
  Step s{Step::Kind::paste};
  for (char c : text) s.keys.push_back(keys::for_char(static_cast<uint8_t>(c)));
  script_.push_back(std::move(s));
  return *this;
}

HeadlessHost& HeadlessHost::press(int row, int column, uint16_t buttons) {
  Step s{Step::Kind::mouse};
  s.row = row;
  s.column = column;
  s.buttons = buttons;
  script_.push_back(std::move(s));
  return *this;
}

HeadlessHost& HeadlessHost::release(int row, int column) { return press(row, column, 0); }

HeadlessHost& HeadlessHost::click(int row, int column, uint16_t buttons) {
  press(row, column, buttons);
  return release(row, column);
}

HeadlessHost& HeadlessHost::wait_ticks(uint32_t ticks) {
  Step s{Step::Kind::wait};
  s.ticks = ticks;
  script_.push_back(std::move(s));
  return *this;
}

HeadlessHost& HeadlessHost::checkpoint(std::function<void()> callback) {
  Step s{Step::Kind::checkpoint};
  s.callback = std::move(callback);
  script_.push_back(std::move(s));
  return *this;
}

HeadlessHost& HeadlessHost::hang_up() {
  script_.push_back(Step{Step::Kind::hang_up});
  return *this;
}

int HeadlessHost::run_program(ProgramMain main, std::vector<std::string> args) {
  machine_->set_arguments(args);
  // Only the idle count and the reason start afresh; steps queued before the call are the input of
  // this run.
  idle_ticks_ = 0;
  stop_reason_.clear();
  try {
    return pc::run_program(*machine_, main);
  } catch (const ProgramStopped& e) {
    stop_reason_ = e.reason;
    return -1;
  }
}

// ------------------------------------------------------------------ screen

uint16_t HeadlessHost::cell(int offset) const {
  // An offset off the screen reads as character 0 with attribute 0. The row is not checked by
  // itself, so a column of 80 or more reads on into the next row.
  if (offset < 0 || offset >= kCells) return 0;
  return machine_->view().cells[offset];
}

uint8_t HeadlessHost::char_at(int row, int column) const {
  return static_cast<uint8_t>(cell(row * kColumns + column) & 0xFF);
}

uint8_t HeadlessHost::attr_at(int row, int column) const {
  return static_cast<uint8_t>(cell(row * kColumns + column) >> 8);
}

std::string HeadlessHost::text(int row, int column, int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += static_cast<char>(cell(row * kColumns + column + i) & 0xFF);
  }
  return out;
}

std::string HeadlessHost::row_text(int row) const { return text(row, 0, kColumns); }

// -------------------------------------------------------------------- host

LocalDateTime HeadlessHost::local_time() {
  const LocalDateTime& s = options_.start;
  std::tm tm{};
  tm.tm_year = s.year - 1900;
  tm.tm_mon = s.month - 1;
  tm.tm_mday = s.day;
  tm.tm_hour = s.hour;
  tm.tm_min = s.minute;
  tm.tm_sec = s.second;
  // Calendar arithmetic in UTC: the virtual clock has no daylight saving.
  time_t base = timegm(&tm);
  // One hundredth is 10,000,000 ns. With 50 start hundredths and 1.7 s elapsed this is 170 + 50 =
  // 220, which adds 2 seconds and leaves 20 hundredths.
  int64_t centis = now_ns_ / 10000000 + s.hundredths;
  time_t t = base + static_cast<time_t>(centis / 100);
  std::tm out{};
  gmtime_r(&t, &out);
  return date_time_of(out, static_cast<int>(centis % 100));
}

void HeadlessHost::present(const ScreenView& view) {
  ++frames_;
  if (present_hook_) present_hook_(view);
}

bool HeadlessHost::feed_paste(Machine& m) {
  bool fed = false;
  // A key is popped only after the machine took it, so a refused key stays at the front and the
  // order holds.
  while (!pasted_.empty() && m.push_key(pasted_.front(), true)) {
    pasted_.pop_front();
    fed = true;
  }
  return fed;
}

// Where input is handed over, the clock stands still; a look that yields nothing and may wait
// moves it to the deadline. The pending paste comes before the deadline test so that non-blocking
// looks receive it too.
void HeadlessHost::take_input(Machine& m, int64_t deadline_ns) {
  // A paste is at the terminal as a whole: every look takes in what fits.
  if (pasted_.empty() && !script_.empty() && script_.front().kind == Step::Kind::paste) {
    pasted_.assign(script_.front().keys.begin(), script_.front().keys.end());
    script_.pop_front();
  }
  const bool fed = feed_paste(m);
  if (fed) paste_waited_ = 0;
  if (deadline_ns <= now_ns_) return;  // a non-blocking look: the user waits
  if (fed) return;
  if (!pasted_.empty()) {
    // The buffer is full and the program does not read: time goes on, and
    // the rest of the script waits behind the paste (as long as the
    // program may idle at the end of a script).
    if (++paste_waited_ > options_.idle_limit) throw ProgramStopped{"paste not read"};
    now_ns_ = deadline_ns;
    return;
  }
  while (!script_.empty()) {
    Step& s = script_.front();
    switch (s.kind) {
      case Step::Kind::checkpoint: {
        // The callback is moved out and its step popped before it runs: a callback that leads to
        // another look for input must not meet its own step again.
        auto cb = std::move(s.callback);
        script_.pop_front();
        cb();
        continue;
      }
      case Step::Kind::key: {
        uint16_t k = s.key;
        script_.pop_front();
        m.push_key(k);
        return;
      }
      case Step::Kind::paste:
        pasted_.assign(s.keys.begin(), s.keys.end());
        script_.pop_front();
        feed_paste(m);
        return;
      case Step::Kind::mouse: {
        Step copy = s;
        script_.pop_front();
        // A press presses the buttons it adds; one that adds none presses
        // its buttons again, as after releases that were lost.
        uint16_t pressed = static_cast<uint16_t>(copy.buttons & ~m.buttons_down());
        // With left held (1), a report of 3 gives 3 & ~1 = 2, the right button alone. A report of
        // 1 gives 0 and so presses 1 again; a release stays 0.
        if (pressed == 0) pressed = copy.buttons;
        m.mouse_event(copy.row, copy.column, copy.buttons, pressed);
        return;
      }
      case Step::Kind::hang_up:
        script_.pop_front();
        m.stop("hang-up");  // does not return
      case Step::Kind::wait:
        // A wait of 2 takes two blocks, counting down to 0 in the queue; the third finds 0, drops
        // the step and goes on to the next without passing time.
        if (s.ticks == 0) {
          script_.pop_front();
          continue;
        }
        // Each block reaches the next tick.
        --s.ticks;
        now_ns_ = deadline_ns;
        return;
    }
  }
  // Reached only with the script empty. With a limit of 2, two idle blocks pass and the third
  // stops the run.
  if (++idle_ticks_ > options_.idle_limit) throw ProgramStopped{"script ended"};
  now_ns_ = deadline_ns;
}

void HeadlessHost::speaker(const SpeakerState& state) {
  // The machine may still be under construction when this is called, hence the null test and tick
  // 0.
  speaker_log_.push_back({machine_ ? machine_->ticks_elapsed() : 0, state.on, state.divisor, now_ns_});
}

uint8_t HeadlessHost::printer_write(int printer, uint8_t byte) {
  uint8_t status = printer_status_[printer & 3];
  // If one of these bits is set the byte is not stored and the caller gets the status. The initial
  // 0x90 has none of them, so the byte is kept.
  if ((status & 0x29) != 0) return status;
  printer_out_[printer & 3] += static_cast<char>(byte);
  return status;
}

uint8_t HeadlessHost::printer_status(int printer) { return printer_status_[printer & 3]; }

int HeadlessHost::exec(const ExecRequest& request) {
  execs_.push_back(request);
  return exec_handler_ ? exec_handler_(request) : 0;
}

// ------------------------------------------------------------------ faults

void HeadlessHost::fail_nth(DosOp op, int n, Fault fault) {
  // Turns a count from now into an absolute call number: after 3 opens, n = 2 plans open number 5.
  // A second plan for the same number replaces the first.
  planned_[{op, calls_[op] + n}] = fault;
}

int HeadlessHost::calls(DosOp op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

std::optional<Fault> HeadlessHost::check(DosOp op) {
  // Counting before the lookup makes the next call match n = 1. The plan is erased once met, so a
  // fault strikes one call.
  int n = ++calls_[op];
  auto it = planned_.find({op, n});
  if (it == planned_.end()) return std::nullopt;
  Fault f = it->second;
  planned_.erase(it);
  return f;
}

}  // namespace pc
