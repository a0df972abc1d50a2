// The headless host: the same machine with a virtual clock and a scripted
// user, for scenario tests.
//
// Time is virtual: whenever the program would block, the clock jumps to the
// next tick at once. The script is a queue of keys, mouse presses and
// releases, waits and checkpoints; one key or mouse event is handed over
// each time the program blocks (the user types while the program waits), a
// wait holds the queue back for N ticks, and a checkpoint runs a callback
// while the program waits. A paste comes at once, as the terminal host gives
// one. When the queue is empty the program may idle for `idle_limit` ticks
// more; then the run stops with ProgramStopped.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/faults.h"
#include "pc/machine.h"

namespace pc {

struct SpeakerEvent {
  uint64_t tick;      // machine ticks elapsed when the state changed
  bool on;
  uint32_t divisor;   // 0 when off
  int64_t host_ns = 0;  // the host's time then: later than the tick's own when a wait ran long
  uint32_t hz() const { return divisor ? kPitHz / divisor : 0; }
};

class HeadlessHost final : public Host, public FaultInjector {
 public:
  struct Options {
    LocalDateTime start{2026, 12, 20, 0, 9, 30, 0, 0};  // a Sunday morning
    uint8_t video_mode = 0x03;
    bool mouse = true;
    // Host directory of drive C:; empty = a fresh temporary directory that
    // is removed with the host.
    std::string drive_c;
    uint64_t idle_limit = 18 * 60 * 5;  // ticks of idling after the script
    // Long waits as the terminal host takes them (pc::quiet_wait): a block
    // may then pass many ticks, and `idle_limit` and waits count blocks.
    bool long_waits = false;
  };

  HeadlessHost();
  explicit HeadlessHost(Options options);
  ~HeadlessHost() override;

  Machine& machine() { return *machine_; }
  const std::filesystem::path& drive_c() const { return drive_c_; }
  // The host path of a DOS path on C: ("C:\VIGILOX\VIGILOX.001"), by exact
  // upper-case names (the names DOS creates).
  std::filesystem::path host_path(std::string_view dos_path) const;

  // ---- script
  HeadlessHost& key(uint16_t bios_word);
  HeadlessHost& type(std::string_view text);  // each byte as its US key
  // A bracketed paste: its keys, marked as pasted, arrive together at the
  // program's next look at the keyboard (also one that does not wait, so
  // right behind the step before); what the 15-key BIOS buffer cannot take
  // waits here and goes in as the program reads. The script goes on once
  // the whole paste is in the buffer; a program that reads none of it for
  // `idle_limit` ticks is stopped.
  HeadlessHost& paste(std::string_view text);
  // A report that `buttons` are held after it; it presses those it adds
  // (right while left is held: 3), or, when it adds none, presses its
  // buttons again, as after a release that was lost on the way.
  HeadlessHost& press(int row, int column, uint16_t buttons = 1);
  HeadlessHost& release(int row, int column);  // every button let go
  HeadlessHost& click(int row, int column, uint16_t buttons = 1);
  HeadlessHost& wait_ticks(uint32_t ticks);
  HeadlessHost& checkpoint(std::function<void()> callback);
  // The terminal goes away: the program is ended from outside (its hang-up
  // hook runs) and run_program returns -1 with stop_reason() "hang-up".
  HeadlessHost& hang_up();
  bool script_done() const { return script_.empty(); }
  void set_idle_limit(uint64_t ticks) { options_.idle_limit = ticks; }

  // ---- running
  // Runs code on the machine (toolkit calls, a routine of a program).
  template <class F>
  auto run(F&& f) -> decltype(f()) {
    idle_ticks_ = 0;
    return f();
  }
  // Runs a program's main with arguments (args[0] = its DOS path); returns
  // the exit code, or -1 when the run stopped (stop_reason() says why).
  int run_program(ProgramMain main, std::vector<std::string> args);
  const std::string& stop_reason() const { return stop_reason_; }

  // ---- the screen
  uint16_t cell(int offset) const;
  uint8_t char_at(int row, int column) const;
  uint8_t attr_at(int row, int column) const;
  std::string text(int row, int column, int count) const;  // characters as bytes
  std::string row_text(int row) const;                     // 80 characters
  // The whole shown screen as text memory holds it (pc::video_dump): 4000
  // bytes, the input of a picture of it.
  std::string video_dump() const { return pc::video_dump(machine_->view()); }
  uint64_t frames() const { return frames_; }
  // Called with every frame the machine presents, as the terminal host
  // would be handed it (benchmarks feed them to the ANSI writer).
  void on_present(std::function<void(const ScreenView&)> hook) { present_hook_ = std::move(hook); }

  // ---- speaker, printers, exec
  const std::vector<SpeakerEvent>& speaker_log() const { return speaker_log_; }
  void clear_speaker_log() { speaker_log_.clear(); }
  const std::string& printer_output(int printer) const { return printer_out_[printer & 3]; }
  // Status the printer reports (ready: 90h); a byte written while it is
  // not ready fails with that status.
  void set_printer_status(int printer, uint8_t status) { printer_status_[printer & 3] = status; }
  const std::vector<ExecRequest>& execs() const { return execs_; }
  // What an exec does: the handler's result is the DOS result (0 = ran).
  void on_exec(std::function<int(const ExecRequest&)> handler) { exec_handler_ = std::move(handler); }

  // ---- faults on DOS calls
  // The n-th call of kind `op` from now (1 = the next) meets `fault`.
  void fail_nth(DosOp op, int n, Fault fault);
  void clear_faults() { planned_.clear(); }
  // DOS calls of a kind made so far.
  int calls(DosOp op) const;

  // Host
  int64_t now_ns() override { return now_ns_; }
  LocalDateTime local_time() override;
  void present(const ScreenView& view) override;
  int64_t pump(Machine& machine, int64_t deadline_ns) override {
    take_input(machine, deadline_ns);
    return now_ns_;
  }
  void speaker(const SpeakerState& state) override;
  uint8_t printer_write(int printer, uint8_t byte) override;
  uint8_t printer_status(int printer) override;
  int exec(const ExecRequest& request) override;
  void drop_paste() override { pasted_.clear(); }
  bool mouse_attached() override { return options_.mouse; }
  bool long_waits() override { return options_.long_waits; }
  uint8_t startup_video_mode() override { return options_.video_mode; }
  // FaultInjector
  std::optional<Fault> check(DosOp op) override;

 private:
  bool feed_paste(Machine& m);

  struct Step {
    enum class Kind : uint8_t { key, paste, mouse, wait, checkpoint, hang_up } kind;
    uint16_t key = 0;
    std::vector<uint16_t> keys;  // a paste
    int row = 0, column = 0;
    uint16_t buttons = 0;
    uint32_t ticks = 0;
    std::function<void()> callback;
  };

  Options options_;
  std::filesystem::path temp_root_;
  std::filesystem::path drive_c_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineScope> scope_;
  // What pump does: input in, virtual time on to the deadline.
  void take_input(Machine& machine, int64_t deadline_ns);
  int64_t now_ns_ = 0;
  std::deque<Step> script_;
  std::deque<uint16_t> pasted_;  // keys of a paste waiting for room in the BIOS buffer
  uint64_t paste_waited_ = 0;    // ticks the paste has found the buffer full
  uint64_t idle_ticks_ = 0;
  uint64_t frames_ = 0;
  std::function<void(const ScreenView&)> present_hook_;
  std::string stop_reason_;
  std::vector<SpeakerEvent> speaker_log_;
  std::string printer_out_[4];
  uint8_t printer_status_[4] = {0x90, 0x90, 0x90, 0x90};
  std::vector<ExecRequest> execs_;
  std::function<int(const ExecRequest&)> exec_handler_;
  std::map<DosOp, int> calls_;
  std::map<std::pair<DosOp, int>, Fault> planned_;
};

}  // namespace pc
