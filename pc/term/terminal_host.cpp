// The terminal host: the machine shown in a real terminal, fed by its keys,
// mouse and the real clocks.
#include "pc/term/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "pc/drive_map.h"
#include "pc/term/ansi_writer.h"
#include "pc/term/child.h"
#include "pc/term/colour_choice.h"
#include "pc/term/host_clock.h"
#include "pc/term/host_settings.h"
#include "pc/term/input_decoder.h"
#include "pc/term/key_queue.h"
#include "pc/term/printer.h"
#include "pc/term/sound.h"
#include "pc/term/terminal_bce.h"
#include "pc/term/tty.h"

namespace pc {

namespace {

constexpr int kIn = 0, kOut = 1;

// What the host knows of the terminal it draws on.
struct TerminalTraits {
  TermFamily family = TermFamily::Xterm;
  bool bce = true;  // erased cells take the current background
  // GNU screen: a lone Esc comes only with the next key while mouse
  // reporting is on (it waits to see whether a mouse report follows), and
  // ESC plus a key is Esc and then the key.
  bool screen = false;
};

class TerminalHost final : public Host {
 public:
  TerminalHost(const HostSettings& settings, ColourChoice colour, Charset charset,
               const TerminalTraits& terminal)
      : decoder_(terminal.family, terminal.screen),
        mouse_with_pointer_(terminal.screen),
        video_mode_(colour.video_mode),
        speaker_(settings.sound),
        printers_{PrinterPort(settings.lpt[0]), PrinterPort(settings.lpt[1]),
                  PrinterPort(settings.lpt[2])},
        writer_(std::make_unique<AnsiWriter>(colour.writer, charset, terminal.bce)) {}

  // Takes the terminal (again, after a child program).
  bool take(std::string* error) {
    if (!tty::take(kIn, kOut, error, !mouse_with_pointer_)) return false;
    mouse_reporting_ = !mouse_with_pointer_;
    update_size();
    writer_->invalidate();
    shown_generation_ = 0;  // the next frame is drawn whole
    return true;
  }

  void release() {
    tty::block_stop_signals(true);
    tty::release();
    tty::block_stop_signals(false);
  }

  bool lost() const { return lost_; }

  // ---- Host
  [[gnu::hot]] int64_t now_ns() override { return monotonic_ns(); }

  LocalDateTime local_time() override { return wall_time(); }

  [[gnu::hot]] void present(const ScreenView& view) override {
    if (!tty::taken() || lost_) return;
    // Nothing could have written video memory, moved the cursor or changed
    // the mode since the frame last looked at: no copy, no compare.
    if (view.generation == shown_generation_) return;
    shown_generation_ = view.generation;
    // Asking for video memory is not always writing it: the writer reads
    // the screen where it lies and sends nothing for a frame that repeats
    // the last one (no copy of the screen, no write).
    out_.clear();
    writer_->render(view, out_);
    if (!out_.empty()) write_all(out_);
  }

  [[gnu::hot]] int64_t pump(Machine& machine, int64_t deadline_ns) override {
    // An idle tick's wait, in few steps: with the terminal ours, no signal,
    // bell, printer job, queued key or held-back sequence, and the deadline
    // ahead, what the whole way below does comes down to one poll.
    if (quiet()) [[likely]] {
      int64_t now = now_ns();
      if (deadline_ns > now && decoder_.deadline_ns() == INT64_MAX &&
          poll_and_take(machine, deadline_ns - now, true, deadline_ns, now)) {
        return now;
      }
    }
    return pump_all(machine, deadline_ns);
  }

  // A printer job's pause is timed by the pump: it looks every tick while
  // one may run.
  bool long_waits() override { return !printing_; }

  void speaker(const SpeakerState& state) override {
    if (speaker_.set(state) && tty::taken()) write_all("\a");
  }

  uint8_t printer_write(int printer, uint8_t byte) override {
    if (printer < 0 || printer > 2) return kPrinterTimeout;
    printing_ = true;  // a job may start: the pump looks after it
    return printers_[printer].write(byte, now_ns());
  }

  uint8_t printer_status(int printer) override {
    if (printer < 0 || printer > 2) return kPrinterTimeout;
    return printers_[printer].status();
  }

  int exec(const ExecRequest& request) override {
    // The child has the terminal to itself: cooked mode, main screen.
    bool had = tty::taken();
    if (had) release();
    int result = run_child(request.host_path, request.args);
    if (had && !lost_) {
      std::string error;
      if (!take(&error)) lost_ = true;
    }
    return result;
  }

  bool mouse_attached() override { return true; }
  uint8_t startup_video_mode() override { return video_mode_; }

  void drop_paste() override { keys_.drop_paste(decoder_.in_paste()); }
  void drop_typed() override { keys_.drop_typed(); }

 private:
  // Nothing for the pump to do before its poll, and the poll needs no
  // more than the terminal and the sound process's answers.
  [[gnu::hot]] bool quiet() const {
    return tty::stop_signal() == 0 && !lost_ && !mouse_with_pointer_ && !speaker_.owes_bell() &&
           !tty::resize_pending() && !printing_ && keys_.idle();
  }

  int64_t pump_all(Machine& machine, int64_t deadline_ns) {
    check_stop();
    follow_pointer(machine);
    ring_owed_bell();
    redraw_if_resized(machine);
    int64_t now = now_ns();
    if (printing_) poll_printers(now);
    bool blocking = deadline_ns > now;
    // Keys of a paste that found the BIOS buffer full go in as the program
    // reads; a program waiting for a key gets them without a wait.
    if (keys_.feed(machine) && blocking) return now;
    // A look that does not wait, just after a poll that found nothing, would
    // find nothing either: a key that arrives now is seen at once by the
    // blocking poll that follows. So an idle tick costs one poll.
    if (!blocking && now < quiet_until_ns_ && events_.empty()) return now;
    for (;;) {
      // A non-blocking look (deadline in the past, even INT64_MIN) waits 0.
      int64_t wait = 0;
      if (blocking) {
        int64_t wait_until = std::min(deadline_ns, decoder_.deadline_ns());
        wait = wait_until > now ? wait_until - now : 0;
      }
      if (poll_and_take(machine, wait, blocking, deadline_ns, now)) return now;
    }
  }

  // One poll and what it found; `now` becomes the time after it. Whether
  // the pump is done (input arrived, or the wait is over).
  [[gnu::hot]] bool poll_and_take(Machine& machine, int64_t wait_ns, bool blocking, int64_t deadline_ns, int64_t& now) {
    const int r = poll_once(wait_ns);
    now = now_ns();
    quiet_until_ns_ = r == 0 ? now + kQuietNs : 0;
    return after_poll(machine, r, now, blocking, deadline_ns);
  }

  // One poll of the terminal and of the sound process's answers (device
  // open, or its end: no look of their own on any tick), for `wait_ns` at
  // most. A signal (a stop, a resize) ends the wait: one that comes during
  // the poll interrupts it, one that comes before it zeroes its time-out.
  [[gnu::hot]] int poll_once(int64_t wait_ns) {
    fds_[0] = {kIn, POLLIN, 0};
    fds_[1] = {speaker_.answer_fd(), POLLIN, 0};
    timespec ts{static_cast<time_t>(wait_ns / 1'000'000'000), static_cast<long>(wait_ns % 1'000'000'000)};
    tty::arm_poll(&ts);
    if (tty::stop_signal() != 0 || tty::resize_pending()) ts = timespec{};
    const int r = ::ppoll(fds_, 2, &ts, nullptr);
    tty::arm_poll(nullptr);
    return r;
  }

  // Takes in what the poll found, at `now`; whether the pump is done (input
  // arrived, or the wait is over).
  bool after_poll(Machine& machine, int r, int64_t now, bool blocking, int64_t deadline_ns) {
    if (r > 0 && fds_[1].revents) {
      speaker_.answer();
      ring_owed_bell();
    }
    check_stop();
    redraw_if_resized(machine);
    if (r > 0 && fds_[0].revents) read_input(now);
    if (now >= decoder_.deadline_ns()) decoder_.advance(now, events_);
    if (!events_.empty()) {
      deliver(machine);
      return true;  // input arrived
    }
    return !blocking || now >= deadline_ns;
  }

  // A tone the sound process could not play (or that came before it was
  // up) is the terminal's bell.
  void ring_owed_bell() {
    if (speaker_.take_owed_bell() && tty::taken()) write_all("\a");
  }
  // A resized terminal gets the whole frame at its new size at once.
  void redraw_if_resized(Machine& machine) {
    if (!tty::take_resize()) return;
    update_size();
    present(machine.view());
  }

  // Ends the program when a signal asked for it or the terminal is gone;
  // the program's hang-up hook runs first.
  [[gnu::hot]] void check_stop() {
    if (tty::stop_signal() != 0 || lost_) [[unlikely]] stop();
  }
  [[noreturn, gnu::cold, gnu::noinline]] void stop() {
    const std::string reason =
        tty::stop_signal() != 0 ? "signal " + std::to_string(tty::stop_signal()) : "terminal lost";
    if (machine_installed()) machine().stop(reason);
    throw ProgramStopped{reason};
  }

  // Under GNU screen mouse reporting is on only while the program shows
  // the mouse pointer, which it does while it waits for a click: a lone Esc
  // typed at any other time (at the lock, say) is delivered at once.
  [[gnu::hot]] void follow_pointer(const Machine& machine) {
    if (!mouse_with_pointer_ || !tty::taken() || lost_) return;
    const bool wanted = machine.pointer_visible();
    if (wanted == mouse_reporting_) return;
    write_all(wanted ? tty::kMouseOn : tty::kMouseOff);
    mouse_reporting_ = wanted;
  }

  // Ends the printer jobs that have paused long enough and reaps ended
  // ones; the pump calls it only while some printer may have one.
  [[gnu::noinline]] void poll_printers(int64_t now) {
    printing_ = false;
    for (PrinterPort& p : printers_) {
      p.poll(now);
      if (!p.idle()) printing_ = true;
    }
  }

  void update_size() {
    winsize ws{};
    if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      writer_->set_size(ws.ws_row, ws.ws_col);
    } else {
      writer_->set_size(kRows, kColumns);
    }
    shown_generation_ = 0;
  }

  void read_input(int64_t now) {
    uint8_t buffer[4096];
    ssize_t n = ::read(kIn, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.feed(buffer, static_cast<size_t>(n), now, events_);
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    lost_ = true;  // end of file or an error: the terminal is gone
    check_stop();
  }

  void deliver(Machine& machine) {
    if (keys_.deliver(events_, decoder_.in_paste(), machine) && tty::taken()) write_all("\a");
    events_.clear();
  }

  void write_all(const std::string& bytes) {
    switch (tty::write_fully(kOut, bytes.data(), bytes.size())) {
      case tty::WriteResult::Done:
        break;
      case tty::WriteResult::Stalled:
        writer_->invalidate();  // what the terminal shows is not known now
        shown_generation_ = 0;
        break;
      case tty::WriteResult::Gone:
        lost_ = true;
        break;
    }
  }

  // What an idle tick reads comes first and stays together. The writer
  // (some 36 kB, touched only when the picture changed) lies apart, so
  // that the host, the machine and the calls of an idle tick take a page
  // or two of the stack.
  InputDecoder decoder_;
  bool mouse_with_pointer_;      // mouse reporting follows the pointer
  bool mouse_reporting_ = false; // what the terminal was last told
  uint8_t video_mode_;
  Speaker speaker_;
  // Until when a non-waiting look may skip its poll (see pump).
  static constexpr int64_t kQuietNs = 1'000'000;
  int64_t quiet_until_ns_ = 0;
  pollfd fds_[2] = {};  // the last poll's
  bool printing_ = false;  // a printer may have a job running or to reap
  PrinterPort printers_[3];
  bool lost_ = false;
  std::vector<InputEvent> events_;
  KeyQueue keys_;  // keys waiting for room in the BIOS buffer
  std::string out_;
  std::unique_ptr<AnsiWriter> writer_;
};

std::string dirname_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string basename_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the host's working directory the DOS current drive and directory
// when a drive maps it; otherwise C:\ stays.
void select_working_directory(DriveMap& drives) {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return;
  std::optional<std::string> dos = drives.dos_path_for(cwd.get());
  if (!dos || dos->size() < 2 || (*dos)[1] != ':') return;
  char letter = (*dos)[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return;
  uint8_t before = dos_get_drive();
  dos_select_drive(static_cast<uint8_t>(letter - 'A'));
  if (dos_get_drive() != letter - 'A') return;
  std::string dir = dos->substr(2);
  if (dir.empty()) dir = "\\";
  if (dos_change_directory(dir.c_str()) != 0) dos_select_drive(before);
}

// UTF-8 when the locale's character set is UTF-8; otherwise the 7-bit form.
// A locale that is named but not installed is judged by its name.
Charset locale_charset() {
  bool utf8 = false;
  if (locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    const char* set = ::nl_langinfo_l(CODESET, loc);
    utf8 = set != nullptr && ::strcasecmp(set, "UTF-8") == 0;
    ::freelocale(loc);
  } else {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(var);
      if (name != nullptr && name[0] != '\0') break;
    }
    utf8 = name != nullptr &&
           (::strcasestr(name, "utf-8") != nullptr || ::strcasestr(name, "utf8") != nullptr);
  }
  return utf8 ? Charset::Utf8 : Charset::Narrow;
}

// While the program owns the screen, anything a library writes to a
// terminal stderr (an audio driver's complaints, say) would land in the
// picture; stderr goes to /dev/null until the terminal is given back.
class QuietStderr {
 public:
  void quiet() {
    if (saved_ >= 0 || !::isatty(STDERR_FILENO)) return;
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) return;
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) ::dup2(null_fd, STDERR_FILENO);
    ::close(null_fd);
  }
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  ~QuietStderr() { restore(); }

 private:
  int saved_ = -1;
};

}  // namespace

int run_in_terminal(int argc, char** argv, ProgramMain program) {
  ::prctl(PR_SET_DUMPABLE, 0);
  // No path buffer in this frame, which holds the machine for the whole
  // run: the stack below it is the calls of every tick.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath("/proc/self/exe", nullptr), &std::free);
  std::string exe = resolved ? resolved.get() : (argc > 0 ? argv[0] : "");
  resolved.reset();
  std::string name = basename_of(exe);
  if (!::isatty(kIn) || !::isatty(kOut)) {
    std::fprintf(stderr, "%s: needs a terminal: standard input and output must be a terminal\n",
                 name.c_str());
    return 1;
  }
  std::string program_dir = dirname_of(exe);

  std::vector<std::string> report;
  HostSettings settings = load_host_settings(host_settings_path(), program_dir, report);
  for (const std::string& line : report) std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());

  std::string error;
  std::unique_ptr<DriveMap> drives = DriveMap::open(DriveMap::default_dosdevices_dir(), true, &error);
  if (!drives) {
    std::fprintf(stderr, "%s: cannot open the DOS drives in %s: %s\n", name.c_str(),
                 DriveMap::default_dosdevices_dir().c_str(), error.c_str());
    return 1;
  }
  std::optional<std::string> dos_path = drives->dos_path_for(exe);
  if (!dos_path) {
    std::fprintf(stderr,
                 "%s: %s lies on no DOS drive; add one with: ln -s DIRECTORY %s/d:\n",
                 name.c_str(), exe.c_str(), drives->dosdevices_dir().c_str());
    return 1;
  }

  ColourChoice colour = choose_colour(settings.palette, std::getenv("NO_COLOR"),
                                      std::getenv("TERM"), std::getenv("COLORTERM"));
  tty::install_signal_handlers();
  int code = 1;
  QuietStderr quiet;
  quiet.quiet();
  {
    // GNU screen (STY names its session) holds a lone Esc back while mouse
    // reporting is on; none of the programs uses an Alt key.
    const char* term = std::getenv("TERM");
    const char* sty = std::getenv("STY");
    TerminalTraits terminal;
    terminal.family = term_family(term);
    terminal.screen = sty != nullptr && sty[0] != '\0';
    terminal.bce = erases_in_background(terminfo_bce(term), term, sty, std::getenv("TMUX"));
    TerminalHost host(settings, colour, locale_charset(), terminal);
    try {
      Machine machine(host, std::move(drives));
      MachineScope scope(machine);
      select_working_directory(machine.drives());
      std::vector<std::string> args{*dos_path};
      for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
      machine.set_arguments(args);
      if (!host.take(&error)) {
        quiet.restore();
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
      }
      code = run_program(machine, program);
      host.release();
    } catch (const ProgramStopped&) {
      host.release();
      code = tty::stop_signal() != 0 ? 128 + tty::stop_signal() : 128 + SIGHUP;
    } catch (const std::exception& e) {
      host.release();
      quiet.restore();
      std::fprintf(stderr, "%s: stopped by an internal error: %s\n", name.c_str(), e.what());
      code = 1;
    } catch (...) {
      // Nothing may leave without the terminal given back.
      host.release();
      quiet.restore();
      std::fprintf(stderr, "%s: stopped by an internal error\n", name.c_str());
      code = 1;
    }
  }
  // The stop time-out stays armed until everything above is closed.
  ::alarm(0);
  if (tty::stop_signal() != 0) code = 128 + tty::stop_signal();
  return code;
}

}  // namespace pc
