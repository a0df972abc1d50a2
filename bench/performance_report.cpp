// The guard's performance figures, written to docs/performance.md as one
// table (figure, ours, ideal, ncursesw, ratio, goal):
//   - the frame classes of recorded sessions on the headless PC, each frame
//     through pc::AnsiWriter, the independent ideal writer and ncursesw;
//   - the real VIGILOX.EXE from a fresh copy of the distribution directory
//     in a pseudo-terminal: bytes and time to the first frame and the first
//     content, key to screen, the off period's bytes a second in 16 colours
//     and truecolor, CPU, wake-ups, system calls and RSS while idle, shared
//     objects at start, the unlock from Enter to the exit;
//   - ten minutes of run mode in virtual time on the headless PC.
// Every figure is a median of repeated runs. A figure more than 20% worse
// than in the previous docs/performance.md is flagged in its row.
//
// Usage: bench_performance_report [OUTPUT.md] (default: the source tree's
// docs/performance.md); VX_BENCH_QUICK=1 shortens the runs.
#include <sched.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "guard_frames.h"
#include "support/dist_copy.h"
#include "support/process_stats.h"
#include "support/pty_session.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vxtest::DistCopy;
using vxtest::PtyOptions;
using vxtest::PtySession;

const bool kQuick = std::getenv("VX_BENCH_QUICK") != nullptr;
const int kRuns = kQuick ? 1 : 3;
const auto kIdleWindow = kQuick ? 3s : 10s;
// Idle CPU: windows of this length, this many a run, every program of the
// run measured in the same windows.
const auto kCpuWindow = kQuick ? 3s : 5s;
const int kCpuWindows = kQuick ? 2 : 6;
// The ticks of each idle state's output recorded for the floor that writes
// it: 20 s, several of the saver box's moves.
const int kScriptTicks = kQuick ? 110 : 364;
// Copies of each idle state, and of the floor that writes what it wrote,
// in each of kIdleRuns runs, and the floors that only poll: with a
// processor for each program, fourteen, which this machine's fifteen have
// besides the one the bench itself runs on.
const int kIdleRuns = kQuick ? 1 : 4;
const int kIdleCopies = kQuick ? 1 : 2;
const int kPollingFloors = 2;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// ------------------------------------------------------------------ table

struct Row {
  std::string figure, unit;
  double ours = 0;
  std::optional<double> ideal, curses;
  std::string goal;              // e.g. "<= 1.05x ideal"
  std::optional<bool> goal_met;  // unset: no goal
  std::string note;
};

std::string number(double v) {
  char b[32];
  if (v >= 100 || v == static_cast<long long>(v)) {
    std::snprintf(b, sizeof b, "%.0f", v);
  } else if (v >= 10) {
    std::snprintf(b, sizeof b, "%.1f", v);
  } else {
    std::snprintf(b, sizeof b, "%.3g", v);
  }
  return b;
}

// The "ours" figure of every row of a table written before, by figure.
std::map<std::string, double> previous_figures(const std::string& path) {
  std::map<std::string, double> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream ss(line.substr(1));
    for (std::string c; std::getline(ss, c, '|');) {
      while (!c.empty() && c.front() == ' ') c.erase(c.begin());
      while (!c.empty() && c.back() == ' ') c.pop_back();
      cells.push_back(c);
    }
    if (cells.size() < 3) continue;
    char* end = nullptr;
    const double v = std::strtod(cells[2].c_str(), &end);
    if (end != cells[2].c_str()) out[cells[0] + " (" + cells[1] + ")"] = v;
  }
  return out;
}

struct Machine {
  std::string cpu, kernel;
  long cores = 0;
};

Machine this_machine() {
  Machine m;
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) == 0 && m.cpu.empty()) m.cpu = line.substr(line.find(':') + 2);
  }
  m.cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  utsname u{};
  if (::uname(&u) == 0) m.kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
  return m;
}

void write_table(const std::string& path, std::vector<Row> rows, const Machine& m) {
  const std::map<std::string, double> before = previous_figures(path);
  for (Row& r : rows) {
    auto it = before.find(r.figure + " (" + r.unit + ")");
    if (it != before.end() && it->second > 0 && r.ours > it->second * 1.2 && r.ours - it->second > 1) {
      r.note += std::string(r.note.empty() ? "" : "; ") + "**regression: was " + number(it->second) + "**";
    }
  }
  std::ofstream out(path, std::ios::trunc);
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  out << "# Performance\n\n"
      << "Written by `make bench` (`bench/performance_report.cpp`); do not edit by hand. "
      << "Every figure is a median of " << kRuns << " or more runs" << (kQuick ? " (quick run)" : "")
      << ". How each figure is measured is in `benchmarks.md`.\n\n"
      << "Machine: " << m.cpu << ", " << m.cores << " cores online, " << m.kernel << "; measured " << date
      << ".\n\n"
      << "- ours: `VIGILOX.EXE` and `pc::AnsiWriter`; ideal: `bench/ideal_terminal.h`, written apart from the "
         "writer (erases, scrolls, relative moves); ncursesw: the same frames put into `stdscr` and refreshed, "
         "in the same run; for idle CPU and wake-ups the ideal is `bench/floor/idle_floor.cpp`, a program that "
         "polls its terminal once a tick and writes, tick by tick, the bytes the state wrote (the clock's second, "
         "the saver box's steps), measured in the same runs.\n"
      << "- ratio: ours / ideal, or ours / ncursesw where there is no ideal.\n"
      << "- A figure more than 20% above the last table's is flagged as a regression in its row.\n\n"
      << "| figure | unit | ours | ideal | ncursesw | ratio | goal | note |\n"
      << "|---|---|---|---|---|---|---|---|\n";
  for (const Row& r : rows) {
    std::optional<double> base = r.ideal ? r.ideal : r.curses;
    std::string ratio = base && *base > 0 ? number(r.ours / *base) : "";
    std::string goal = r.goal;
    if (r.goal_met) goal += *r.goal_met ? " (met)" : " (**missed**)";
    out << "| " << r.figure << " | " << r.unit << " | " << number(r.ours) << " | "
        << (r.ideal ? number(*r.ideal) : "") << " | " << (r.curses ? number(*r.curses) : "") << " | " << ratio
        << " | " << goal << " | " << r.note << " |\n";
  }
}

// ------------------------------------------------------- frame classes

void frame_rows(std::vector<Row>& rows) {
  std::map<std::string, std::vector<double>> ours, ideal, curses;
  std::vector<std::string> order;
  int wrong = 0;
  auto add = [&](const vxbench::Session& s, const vxbench::Replayed& r) {
    wrong += r.ours_wrong + r.ideal_wrong;
    for (const vxbench::Sample& smp : s.samples) {
      double o = 0, i = 0, c = 0;
      for (size_t k : smp.frames) {
        o += static_cast<double>(r.ours[k]);
        i += static_cast<double>(r.ideal[k]);
        c += static_cast<double>(r.curses[k]);
      }
      if (!ours.count(smp.frame_class)) order.push_back(smp.frame_class);
      ours[smp.frame_class].push_back(o);
      ideal[smp.frame_class].push_back(i);
      curses[smp.frame_class].push_back(c);
    }
  };
  double session_ours = 0, session_ideal = 0;
  for (uint16_t factor : {12, 1, 80}) {
    vxbench::Session s = vxbench::lock_session(VX_DIST_DIR, factor);
    add(s, vxbench::replay(s.frames, false));
    if (factor == 12) {
      vxbench::Replayed t = vxbench::replay(s.frames, true);
      for (size_t k = 0; k < s.frames.size(); ++k) {
        session_ours += static_cast<double>(t.ours[k]);
        session_ideal += static_cast<double>(t.ideal[k]);
      }
      wrong += t.ours_wrong + t.ideal_wrong;
    }
  }
  vxbench::Session console = vxbench::console_session(VX_DIST_DIR);
  add(console, vxbench::replay(console.frames, false));
  vxbench::Session editor = vxbench::editor_box_session();
  add(editor, vxbench::replay(editor.frames, false));
  for (const std::string& c : order) {
    Row r{"frame: " + c, "B", median(ours[c]), median(ideal[c]), median(curses[c])};
    r.goal = "<= 1.05x ideal, <= ncursesw";
    r.goal_met = r.ours <= *r.ideal * 1.05 + 0.5 && r.ours <= *r.curses;
    r.note = std::to_string(ours[c].size()) + " sample" + (ours[c].size() == 1 ? "" : "s");
    if (c.rfind("dissolve", 0) == 0) r.note += " (the whole dissolve)";
    rows.push_back(r);
  }
  rows.push_back(Row{"frames: LOCK session, factor 12, truecolor", "B", session_ours, session_ideal, {}, "", {},
                     "every frame of the session added up"});
  // The off period's steady state: five minutes of it, every frame through
  // each writer (the box waits 5 s, then slides a cell a tick), in 16
  // colours and truecolor, and in 16 colours for a terminal without bce.
  struct OffPeriod {
    bool truecolour, bce;
  };
  for (const OffPeriod variant : {OffPeriod{false, true}, OffPeriod{true, true}, OffPeriod{false, false}}) {
    const bool truecolour = variant.truecolour;
    vxtest::GuardPc g;
    vxbench::prepare_guard_files(g, VX_DIST_DIR, {12, 1, 1800});
    vxbench::SessionRecorder rec(g.host);
    g.host.set_idle_limit(18 * 320);
    g.run_guard({"LOCK"});
    std::vector<vxbench::RecordedFrame> frames = rec.frames();
    vxbench::Replayed t = vxbench::replay(frames, truecolour, variant.bce);
    double o = 0, i = 0, c = 0;
    uint64_t first = 0, last = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
      if (!frames[k].off_counting) continue;
      if (first == 0) {
        first = frames[k].tick;  // from the box's first frame on
        continue;
      }
      o += static_cast<double>(t.ours[k]);
      i += static_cast<double>(t.ideal[k]);
      c += static_cast<double>(t.curses[k]);
      last = frames[k].tick;
    }
    const double seconds = static_cast<double>(last - first) / 18.2065;
    Row r{std::string("off period, 5 minutes, ") + (truecolour ? "truecolor" : "16 colours") +
              (variant.bce ? "" : ", no bce"),
          "B/s", o / seconds, i / seconds};
    if (!truecolour) {
      r.curses = c / seconds;
      r.goal = "<= 700";
      r.goal_met = r.ours <= 700;
    }
    r.note = "headless PC, every frame of the off period";
    if (!variant.bce) r.note += "; erased cells in the default colours (GNU screen), ncursesw on screen.xterm-256color";
    rows.push_back(r);
    wrong += t.ours_wrong + t.ideal_wrong;
  }
  if (wrong != 0) {
    rows.push_back(Row{"frames libvterm did not show as recorded", "frames", static_cast<double>(wrong), {}, {},
                       "0", false, "ours and ideal"});
  }
}

// ------------------------------------------------------- the real guard

bool shows(PtySession& pty, const std::string& text, std::chrono::milliseconds t = 20s) {
  return pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, t);
}

PtyOptions quiet_options(std::vector<std::pair<std::string, std::string>> env = {}) {
  PtyOptions o;
  o.pc_ini = "sound = off\n";
  o.env = std::move(env);
  return o;
}

struct StartFigures {
  std::vector<double> to_frame_ms, to_content_ms, content_bytes, objects;
};

// The console started: the first byte of output, and the first screen
// ("Personalize your copy").
void start_figures(StartFigures& f) {
  for (int i = 0; i < (kQuick ? 3 : 15); ++i) {
    DistCopy dist;
    const auto start = Clock::now();
    PtySession pty(dist.exe(), {}, quiet_options());
    if (!pty.wait_for([&] { return !pty.output().empty(); }, 10s)) return;
    f.to_frame_ms.push_back(ms_since(start));
    if (!shows(pty, "Personalize your copy", 10s)) return;
    f.to_content_ms.push_back(ms_since(start));
    f.content_bytes.push_back(static_cast<double>(pty.output().size()));
    f.objects.push_back(static_cast<double>(vxtest::shared_objects(pty.pid()).size()));
  }
}

// Median microseconds from a key sent to its echo in the name field.
double key_to_screen_us() {
  DistCopy dist;
  PtySession pty(dist.exe(), {}, quiet_options());
  if (!shows(pty, "Personalize your copy")) return 0;
  std::vector<double> us;
  std::string typed;
  for (int i = 0; i < 25; ++i) {
    const char c = static_cast<char>('a' + i);
    typed += c;
    const auto sent = Clock::now();
    pty.send(std::string(1, c));
    if (!shows(pty, typed, 2s)) return 0;
    us.push_back(ms_since(sent) * 1000);
  }
  return median(us);
}

struct Idle {
  std::vector<double> cpu_percent, wakeups;  // one a window
  double syscalls = 0, rss_kb = 0;
};

// System calls a second over `window`, counted by strace attached to it.
double syscalls_per_second(pid_t pid, std::chrono::seconds window) {
  const std::string cmd = "timeout -s INT " + std::to_string(window.count()) + " strace -c -f -p " +
                          std::to_string(pid) + " 2>&1 >/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  double calls = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    if (t.size() >= 5 && t.back() == "total") calls = std::stod(t[3]);
  }
  ::pclose(p);
  return calls < 0 ? -1 : calls / static_cast<double>(window.count());
}

// Reads every session's terminal for `period`, each in a thread of its own
// (a session is used by one thread only) that wakes only when output
// comes: the readers of a dozen idle programs, each looking ten times
// a second for its program's end, would be the busiest thing on the
// machine and cool the caches of the programs they measure.
void read_all_for(const std::vector<PtySession*>& ptys, std::chrono::milliseconds period) {
  std::vector<std::thread> readers;
  for (PtySession* pty : ptys) readers.emplace_back([pty, period] { pty->listen_for(period); });
  for (std::thread& t : readers) t.join();
}

// The programs idling side by side: CPU and wake-ups of each over the same
// windows (CPU from the scheduler's own count in nanoseconds, so a window
// of a few seconds is exact to far below 0.001%), then system calls over
// another window, and the resident memory. Measuring the floor program in
// the same windows as ours holds both to the same moment of a shared,
// noisy machine.
std::vector<Idle> measure_idle(const std::vector<PtySession*>& ptys) {
  std::vector<Idle> r(ptys.size());
  for (int w = 0; w < kCpuWindows; ++w) {
    std::vector<long long> cpu0, sw0;
    for (PtySession* pty : ptys) {
      cpu0.push_back(vxtest::cpu_ns(pty->pid()));
      sw0.push_back(vxtest::context_switches(pty->pid()));
    }
    const auto start = Clock::now();
    read_all_for(ptys, std::chrono::duration_cast<std::chrono::milliseconds>(kCpuWindow));
    const double s = ms_since(start) / 1000;
    for (size_t i = 0; i < ptys.size(); ++i) {
      const pid_t pid = ptys[i]->pid();
      r[i].cpu_percent.push_back(100.0 * static_cast<double>(vxtest::cpu_ns(pid) - cpu0[i]) / 1e9 / s);
      r[i].wakeups.push_back(static_cast<double>(vxtest::context_switches(pid) - sw0[i]) / s);
    }
  }
  for (size_t i = 0; i < ptys.size(); ++i) {
    r[i].rss_kb = static_cast<double>(vxtest::status_field(ptys[i]->pid(), "", "VmRSS"));
  }
  // strace stops the programs now and then; the terminals are read meanwhile.
  std::vector<double> calls(ptys.size(), -1);
  std::vector<std::thread> counters;
  for (size_t i = 0; i < ptys.size(); ++i) {
    const pid_t pid = ptys[i]->pid();
    counters.emplace_back([&calls, i, pid] {
      calls[i] = syscalls_per_second(pid, std::chrono::duration_cast<std::chrono::seconds>(kIdleWindow));
    });
  }
  read_all_for(ptys, kIdleWindow + 500ms);
  for (std::thread& t : counters) t.join();
  for (size_t i = 0; i < ptys.size(); ++i) r[i].syscalls = calls[i];
  return r;
}

// The bytes `pty` is sent in each of the next `ticks` clock ticks, as a
// script for the floor program (a 32-bit length and the bytes, a record a
// tick).
std::string record_ticks(PtySession& pty, int ticks) {
  constexpr auto kTick = std::chrono::nanoseconds(54'925'439);
  std::string script;
  const auto start = Clock::now();
  for (int t = 1; t <= ticks; ++t) {
    const size_t before = pty.output().size();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + t * kTick - Clock::now());
    if (left.count() > 0) pty.read_for(left);
    const std::string bytes = pty.output().substr(before);
    const auto length = static_cast<uint32_t>(bytes.size());
    script.append(reinterpret_cast<const char*>(&length), sizeof length);
    script += bytes;
  }
  return script;
}

// A script in a file of its own for as long as it lives.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& script)
      : path_(std::filesystem::temp_directory_path() /
              ("vx-floor-" + std::to_string(::getpid()) + "-" + std::to_string(count_++) + ".bin")) {
    std::ofstream(path_, std::ios::binary).write(script.data(), static_cast<std::streamsize>(script.size()));
  }
  ~ScriptFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  std::string path() const { return path_.string(); }

 private:
  static inline int count_ = 0;
  std::filesystem::path path_;
};

// `floor`: the same figures of the floor program that writes what this
// state wrote, in the same windows (the ideal column); `polling`: those of
// the floor program that only polls.
void add_idle_rows(std::vector<Row>& rows, const std::string& state, const std::vector<Idle>& runs,
                   const std::vector<Idle>& floor, const std::vector<Idle>& polling) {
  auto windows = [](const std::vector<Idle>& of, std::vector<double> Idle::*field) {
    std::vector<double> v;
    for (const Idle& i : of) v.insert(v.end(), (i.*field).begin(), (i.*field).end());
    return median(v);
  };
  auto pick = [&](double Idle::*field) {
    std::vector<double> v;
    for (const Idle& i : runs) v.push_back(i.*field);
    return median(v);
  };
  size_t n = 0;
  for (const Idle& i : runs) n += i.cpu_percent.size();
  Row cpu{"idle CPU, " + state, "% of a core", windows(runs, &Idle::cpu_percent)};
  cpu.ideal = windows(floor, &Idle::cpu_percent);
  cpu.goal = "<= 1.1x ideal";
  cpu.goal_met = cpu.ours <= *cpu.ideal * 1.1;
  const double only_polls = windows(polling, &Idle::cpu_percent);
  char polls[96];
  std::snprintf(polls, sizeof polls, "%.3g %% (ratio %.3g)", only_polls, cpu.ours / only_polls);
  cpu.note = "median of " + std::to_string(n) + " windows of " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kCpuWindow).count()) +
             " s; ideal: one poll a tick and the bytes this state sent, tick by tick "
             "(bench/floor/idle_floor.cpp), in the same windows; the floor that only polls: " + polls;
  rows.push_back(cpu);
  Row wake{"wake-ups, " + state, "per s", windows(runs, &Idle::wakeups)};
  wake.ideal = windows(floor, &Idle::wakeups);
  wake.goal = "<= 1.05x ideal (the ticks, and any switch a write costs)";
  wake.goal_met = wake.ours <= *wake.ideal * 1.05;
  char polled[64];
  std::snprintf(polled, sizeof polled, "the floor that only polls: %.3g", windows(polling, &Idle::wakeups));
  wake.note = polled;
  rows.push_back(wake);
  rows.push_back(Row{"system calls, " + state, "per s", pick(&Idle::syscalls), {}, {}, "", {}, "strace -c -f"});
  Row rss{"RSS, " + state, "kB", pick(&Idle::rss_kb)};
  rss.goal = "< 5120";
  rss.goal_met = rss.ours < 5120;
  rows.push_back(rss);
}

// Programs that idle on one processor disturb each other: each ticks 18.2
// times a second at a phase of its own, and the one whose wake-up ends the
// processor's longer sleep pays the most for it. Two identical floor
// programs on one processor differed by 0.44-2.1x here, the first started
// the costliest; each alone on a processor, within 0.9-1.2x (median 1.02).
// So every program gets a processor of its own, from 1 on (0 takes the
// bench and most interrupts), the list turned by `turn` places a run;
// with fewer processors than programs they share, round the list.
void pin_apart(const std::vector<PtySession*>& programs, int turn) {
  const int cpus = std::max(1, static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
  const int first = cpus > 1 ? 1 : 0;
  const int usable = cpus - first;
  const int n = static_cast<int>(programs.size());
  for (int k = 0; k < n; ++k) {
    const int place = (k + turn * 4) % std::max(n, usable);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(first + place % usable, &set);
    ::sched_setaffinity(programs[k]->pid(), sizeof set, &set);
  }
}

// The calling thread, and the threads and programs it starts, on processor
// 0 while it lives; on every processor again after.
class BenchOnProcessorZero {
 public:
  BenchOnProcessorZero() {
    ::sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t zero;
    CPU_ZERO(&zero);
    CPU_SET(0, &zero);
    ::sched_setaffinity(0, sizeof zero, &zero);
  }
  ~BenchOnProcessorZero() { ::sched_setaffinity(0, sizeof before_, &before_); }
  BenchOnProcessorZero(const BenchOnProcessorZero&) = delete;
  BenchOnProcessorZero& operator=(const BenchOnProcessorZero&) = delete;

 private:
  cpu_set_t before_;
};

// Into the console's main menu: owner's name, confirmation, password.
bool open_console(PtySession& pty) {
  if (!shows(pty, "Personalize your copy")) return false;
  pty.send("Ada\r");
  if (!shows(pty, "Is this correct?")) return false;
  pty.send("y");
  if (!shows(pty, "Enter Password?")) return false;
  pty.send("vigilox\r");
  return shows(pty, "Run Vigilox");
}

// LOCK from a copy whose settings are `s`; true once the help line shows.
bool locked(PtySession& pty) { return pty.wait_row_contains(24, "Esc=Exit", 20s); }

// The idle figures and the first tone's.
void idle_rows(std::vector<Row>& rows) {
  // Idle states: the console's main menu, the locked display screen, the
  // off period, kIdleCopies of each, with floor programs that only poll
  // and, for each copy, one that writes what that copy wrote, all idling
  // side by side, each on a processor of its own (see pin_apart). Each
  // copy is brought to its state before the next starts; every run has new
  // ones, on other processors.
  enum State { kConsole, kOn, kOff, kStates };
  const char* const names[kStates] = {"console main menu", "locked, display screen", "locked, off period"};
  std::vector<Idle> ours[kStates], floors[kStates], polling;
  // The bench's own threads (the readers, strace) and the programs' start
  // take processor 0; each program is moved to its own once in its state.
  BenchOnProcessorZero bench_apart;
  for (int i = 0; i < kIdleRuns; ++i) {
    std::vector<std::unique_ptr<PtySession>> polls, programs[kStates], writers[kStates];
    std::vector<std::unique_ptr<DistCopy>> dists;
    std::vector<std::unique_ptr<ScriptFile>> scripts;
    for (int k = 0; k < kPollingFloors; ++k) {
      polls.push_back(std::make_unique<PtySession>(VX_IDLE_FLOOR, std::vector<std::string>{}, quiet_options()));
    }
    bool ready = true;
    for (int c = 0; c < kIdleCopies && ready; ++c) {
      for (int st = 0; st < kStates && ready; ++st) {
        dists.push_back(std::make_unique<DistCopy>());
        const DistCopy& dist = *dists.back();
        if (st == kOn) vxbench::patch_settings(dist.dir / "VIGILOX.001", {12, 1800, 1800});
        if (st == kOff) vxbench::patch_settings(dist.dir / "VIGILOX.001", {12, 1, 1800});
        const std::vector<std::string> args = st == kConsole ? std::vector<std::string>{}
                                                             : std::vector<std::string>{"LOCK"};
        programs[st].push_back(std::make_unique<PtySession>(dist.exe(), args, quiet_options()));
        PtySession& pty = *programs[st].back();
        ready = st == kConsole ? open_console(pty) : st == kOn ? locked(pty)
                                                               : shows(pty, "Screen Saver Active", 30s);
      }
    }
    if (!ready) break;
    std::vector<PtySession*> all;
    for (auto& p : polls) all.push_back(p.get());
    for (auto& of : programs) for (auto& p : of) all.push_back(p.get());
    read_all_for(all, 1s);  // the box's dissolve ends
    // What each copy sends its terminal, tick by tick, for a floor program
    // that sends the same (the clock's second, the box's steps).
    {
      std::vector<std::string> recorded(kStates * kIdleCopies);
      std::vector<std::thread> recorders;
      for (int st = 0; st < kStates; ++st) {
        for (int c = 0; c < kIdleCopies; ++c) {
          PtySession* pty = programs[st][c].get();
          std::string* into = &recorded[st * kIdleCopies + c];
          recorders.emplace_back([pty, into] { *into = record_ticks(*pty, kScriptTicks); });
        }
      }
      std::vector<PtySession*> others;
      for (auto& p : polls) others.push_back(p.get());
      read_all_for(others, std::chrono::duration_cast<std::chrono::milliseconds>(kScriptTicks * 55ms));
      for (std::thread& t : recorders) t.join();
      for (int st = 0; st < kStates; ++st) {
        for (int c = 0; c < kIdleCopies; ++c) {
          scripts.push_back(std::make_unique<ScriptFile>(recorded[st * kIdleCopies + c]));
          writers[st].push_back(std::make_unique<PtySession>(
              VX_IDLE_FLOOR, std::vector<std::string>{scripts.back()->path()}, quiet_options()));
          all.push_back(writers[st].back().get());
        }
      }
    }
    {
      // Copy and floor side by side in the list, in the other order every
      // other run, and the list turned four places a run: no state, copy
      // or floor keeps the same processors.
      std::vector<PtySession*> order;
      for (int st = 0; st < kStates; ++st) {
        for (int c = 0; c < kIdleCopies; ++c) {
          PtySession* pair[2] = {programs[st][c].get(), writers[st][c].get()};
          order.push_back(pair[i % 2]);
          order.push_back(pair[1 - i % 2]);
        }
      }
      for (auto& p : polls) order.push_back(p.get());
      pin_apart(order, i);
    }
    read_all_for(all, 1s);
    std::vector<Idle> r = measure_idle(all);
    size_t k = 0;
    for (size_t n = 0; n < polls.size(); ++n) polling.push_back(r[k++]);
    for (int st = 0; st < kStates; ++st) {
      for (int c = 0; c < kIdleCopies; ++c) ours[st].push_back(r[k++]);
    }
    for (int st = 0; st < kStates; ++st) {
      for (int c = 0; c < kIdleCopies; ++c) floors[st].push_back(r[k++]);
    }
  }
  for (int st = 0; st < kStates; ++st) add_idle_rows(rows, names[st], ours[st], floors[st], polling);

  // The first tone (the default screen's notice beeps, a wrong password
  // sounds the siren) starts the sound process: the guard itself maps no
  // more and stays small.
  std::vector<double> tone_objects, tone_rss;
  for (int i = 0; i < kRuns; ++i) {
    DistCopy dist;
    PtySession pty(dist.exe(), {"LOCK"});  // sound on, SDL's dummy driver
    if (!locked(pty)) break;
    pty.send("\x1b");
    if (!shows(pty, "Enter Password?")) break;
    pty.send("OPEN SESAME\r");
    if (!shows(pty, "*** Access Denied ***")) break;
    pty.read_for(1500ms);  // the siren
    tone_objects.push_back(static_cast<double>(vxtest::shared_objects(pty.pid()).size()));
    tone_rss.push_back(static_cast<double>(vxtest::status_field(pty.pid(), "", "VmRSS")));
  }
  Row tone_so{"shared objects after the first tone, locked", "", median(tone_objects)};
  tone_so.goal = "<= 15";
  tone_so.goal_met = !tone_objects.empty() && tone_so.ours <= 15;
  tone_so.note = "the notice's beep and a wrong password's siren played; `.so` paths in /proc/PID/maps";
  rows.push_back(tone_so);
  Row tone_rss_row{"RSS after the first tone, locked", "kB", median(tone_rss)};
  tone_rss_row.goal = "< 5120";
  tone_rss_row.goal_met = !tone_rss.empty() && tone_rss_row.ours < 5120;
  tone_rss_row.note = "VmRSS of the guard (the sound process is a child of its own)";
  rows.push_back(tone_rss_row);
}

void guard_rows(std::vector<Row>& rows) {
  StartFigures start;
  start_figures(start);
  Row frame{"exec to first frame, console", "ms", median(start.to_frame_ms)};
  rows.push_back(frame);
  Row content{"exec to first content, console", "ms", median(start.to_content_ms)};
  content.goal = "< 30";
  content.goal_met = content.ours < 30;
  content.note = "\"Personalize your copy\" on the screen";
  rows.push_back(content);
  rows.push_back(Row{"bytes to first content, console", "B", median(start.content_bytes), {}, {}, "", {},
                     "including the terminal set-up"});
  Row objects{"shared objects at start, console", "", median(start.objects)};
  objects.goal = "<= 15";
  objects.goal_met = objects.ours <= 15;
  rows.push_back(objects);
  rows.push_back(Row{"key to screen, console name field", "us", key_to_screen_us(), {}, {}, "", {},
                     "median of 25 keys"});

  // The off period: on-time 1 s, off time 1800 s; output once the box is up.
  for (bool truecolour : {false, true}) {
    std::vector<double> rates;
    for (int i = 0; i < kRuns; ++i) {
      DistCopy dist;
      vxbench::patch_settings(dist.dir / "VIGILOX.001", {12, 1, 1800});
      std::vector<std::pair<std::string, std::string>> env;
      if (truecolour) env.push_back({"COLORTERM", "truecolor"});
      PtySession pty(dist.exe(), {"LOCK"}, quiet_options(env));
      if (!shows(pty, "Screen Saver Active", 30s)) break;
      pty.read_for(1s);  // the box's dissolve ends
      const size_t bytes0 = pty.output().size();
      const auto t = Clock::now();
      pty.read_for(kQuick ? 10s : 20s);
      rates.push_back(static_cast<double>(pty.output().size() - bytes0) / (ms_since(t) / 1000));
    }
    Row r{std::string("off period, ") + (truecolour ? "truecolor" : "16 colours"), "B/s", median(rates)};
    if (!truecolour) {
      r.goal = "<= 700";
      r.goal_met = r.ours <= 700;
    }
    r.note = "box stepping and the clock, after its dissolve";
    rows.push_back(r);
  }

  idle_rows(rows);

  std::vector<double> unlock;
  for (int i = 0; i < (kQuick ? 2 : 5); ++i) {
    DistCopy dist;
    PtySession pty(dist.exe(), {"LOCK"}, quiet_options());
    if (!locked(pty)) break;
    pty.send("\x1b");
    if (!shows(pty, "Enter Password?")) break;
    pty.send("VIGILOX");
    pty.read_for(100ms);
    const auto t = Clock::now();
    pty.send("\r");
    if (!pty.wait_exit(10s)) break;
    unlock.push_back(ms_since(t));
  }
  rows.push_back(Row{"unlock, Enter to the exit", "ms", median(unlock), {}, {}, "", {},
                     "one Argon2id check and the exit"});
}

// Ten minutes of run mode (LOCK with the delivered settings) in virtual time.
void virtual_time_row(std::vector<Row>& rows) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    vxtest::GuardPc g;
    vxbench::prepare_guard_files(g, VX_DIST_DIR, {12, 10, 10});
    g.host.set_idle_limit(static_cast<uint64_t>(600 * 18.2065));
    const auto t = Clock::now();
    g.run_guard({"LOCK"});
    ms.push_back(ms_since(t));
  }
  Row r{"10 minutes of run mode, virtual time", "ms", median(ms)};
  r.goal = "< 1000";
  r.goal_met = r.ours < 1000;
  r.note = "headless PC, on and off time 10 s";
  rows.push_back(r);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  const std::string path = argc > 1 ? argv[1] : VX_SOURCE_DIR "/docs/performance.md";
  std::vector<Row> rows;
  // VX_BENCH_ONLY=idle: the idle figures alone, for work on them (written
  // to OUTPUT.md, which must be given: never a partial table in docs/).
  if (const char* only = std::getenv("VX_BENCH_ONLY"); only != nullptr && std::string(only) == "idle") {
    if (argc < 2) {
      std::fprintf(stderr, "VX_BENCH_ONLY=idle needs an OUTPUT.md\n");
      return 2;
    }
    idle_rows(rows);
    write_table(path, rows, this_machine());
    return 0;
  }
  std::fprintf(stderr, "frame classes...\n");
  frame_rows(rows);
  std::fprintf(stderr, "run mode in virtual time...\n");
  virtual_time_row(rows);
  std::fprintf(stderr, "the guard in a pseudo-terminal...\n");
  guard_rows(rows);
  write_table(path, rows, this_machine());
  std::fprintf(stderr, "wrote %s\n", path.c_str());
  return 0;
}
