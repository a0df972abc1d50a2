#include "pc/term/sound.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace pc {

namespace {

// SDL2's audio interface, loaded by the sound process: the program's own
// process never maps it. The declarations follow SDL2's stable ABI
// (SDL_audio.h).
struct SdlAudioSpec {
  int freq;
  uint16_t format;
  uint8_t channels;
  uint8_t silence;
  uint16_t samples;
  uint16_t padding;
  uint32_t size;
  void (*callback)(void* userdata, uint8_t* stream, int len);
  void* userdata;
};
constexpr uint32_t kSdlInitAudio = 0x00000010u;
constexpr uint16_t kAudioF32Sys = 0x8120;  // 32-bit float, little-endian
constexpr int kAllowFrequencyChange = 0x00000001;

struct Sdl {
  int (*Init)(uint32_t);
  void (*Quit)();
  int (*SetHint)(const char*, const char*);
  uint32_t (*OpenAudioDevice)(const char*, int, const SdlAudioSpec*, SdlAudioSpec*, int);
  void (*PauseAudioDevice)(uint32_t, int);
  void (*CloseAudioDevice)(uint32_t);
  void (*TLSCleanup)();
};

template <class F>
bool bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Loads the library into `f`; false when it is missing or incomplete.
bool load_sdl(Sdl& f) {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  return bind(library, "SDL_Init", f.Init) && bind(library, "SDL_Quit", f.Quit) &&
         bind(library, "SDL_SetHint", f.SetHint) &&
         bind(library, "SDL_OpenAudioDevice", f.OpenAudioDevice) &&
         bind(library, "SDL_PauseAudioDevice", f.PauseAudioDevice) &&
         bind(library, "SDL_CloseAudioDevice", f.CloseAudioDevice) &&
         bind(library, "SDL_TLSCleanup", f.TLSCleanup);
}

constexpr double kPitClock = pc::kPitHz;
constexpr float kVolume = 0.15f;

// The PolyBLEP correction of a unit step at phase 0, for phase `t` and
// phase step `dt`.
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}


int64_t monotonic_now_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// What the audio callback of the sound process reads.
struct Playing {
  std::atomic<uint32_t> packed{0};
  double rate = 48000.0;
  double phase = 0.0;
};

void play(void* playing, uint8_t* stream, int length) {
  auto* p = static_cast<Playing*>(playing);
  Speaker::synthesize(p->packed.load(std::memory_order_relaxed), p->rate, p->phase,
                      reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}

constexpr int kCommandsFd = 3, kAnswerFd = 4;

// The sound process's runtime directory for the sound server's client
// (empty: none), kept where a signal handler can reach it.
char g_runtime_directory[PATH_MAX] = {};

// Removes the runtime directory and what the client put in it (one level:
// it makes a socket or a lock at most). Async-signal-safe: no allocation,
// system calls only.
void remove_runtime_directory_now() {
  if (g_runtime_directory[0] == '\0') return;
  const int dir = ::open(g_runtime_directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const ssize_t n = ::getdents64(dir, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        const char* name = entry->d_name;
        const bool dot = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
        if (!dot && ::unlinkat(dir, name, 0) != 0 && errno == EISDIR) ::unlinkat(dir, name, AT_REMOVEDIR);
        at += entry->d_reclen;
      }
    }
    ::close(dir);
  }
  ::rmdir(g_runtime_directory);
}

// A signal that ends the sound process (its parent's death signal among
// them) takes the runtime directory with it, then has its default effect.
void on_ending_signal(int sig) {
  remove_runtime_directory_now();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

[[noreturn]] void end_sound_process(int code) {
  remove_runtime_directory_now();
  ::_exit(code);
}
constexpr char kReady = 'R';

// The sound process, in the fork: nothing of the program's is used here
// (its terminal, files, signal handlers, exit hooks); it ends with _exit.
// It opens the device, says so, and plays each state it reads until the
// pipe ends: the program closed it or ended.
[[noreturn]] void sound_process(int commands, int answer, const char* runtime_base, pid_t parent) {
  // Its own session: no terminal signals, no hang-up of the terminal.
  ::setsid();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
  }
  // Every signal that would end it, its parent's death (the guard killed
  // while the device is still being opened) included, removes the runtime
  // directory first.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR, SIGIO, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                  SIGSYS, SIGTRAP}) {
    ::signal(sig, on_ending_signal);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::getppid() != parent) end_sound_process(0);  // it died before the death signal was set
  // Its runtime directory is made here, once every end of this process
  // removes it: a guard killed while it starts the sound process leaves
  // none. Named after this process, so that the guard finds it when it
  // reaps a sound process that was killed.
  if (runtime_base[0] != '\0') {
    const int n = std::snprintf(g_runtime_directory, sizeof g_runtime_directory, "%s/vigilox-sound-%d-XXXXXX",
                                runtime_base, static_cast<int>(::getpid()));
    if (n <= 0 || n >= static_cast<int>(sizeof g_runtime_directory) || ::mkdtemp(g_runtime_directory) == nullptr) {
      g_runtime_directory[0] = '\0';
    } else {
      ::setenv("PULSE_RUNTIME_PATH", g_runtime_directory, 1);
    }
  }
  // The pipes at 3 and 4, /dev/null as 0-2, nothing else open.
  if (::dup2(commands, kCommandsFd) < 0 || ::dup2(answer, kAnswerFd) < 0) ::_exit(1);
  int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd < 0) ::_exit(1);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null_fd, fd);
  ::close_range(kAnswerFd + 1, ~0U, 0);
  ::fcntl(kCommandsFd, F_SETFD, FD_CLOEXEC);
  ::fcntl(kAnswerFd, F_SETFD, FD_CLOEXEC);
  auto end = [](int code) { end_sound_process(code); };

  Sdl f{};
  if (!load_sdl(f)) end(2);
  f.SetHint("SDL_NO_SIGNAL_HANDLERS", "1");
  if (f.Init(kSdlInitAudio) != 0) end(3);
  static Playing playing;
  SdlAudioSpec want{}, have{};
  want.freq = 48000;
  want.format = kAudioF32Sys;
  want.channels = 1;
  want.samples = 1024;  // about 21 ms: prompt tones, few wake-ups
  want.callback = &play;
  want.userdata = &playing;
  uint32_t device = f.OpenAudioDevice(nullptr, 0, &want, &have, kAllowFrequencyChange);
  // The client needs its runtime directory only to reach the server: it is
  // gone from here on, so no end of this process can leave it behind. The
  // end of the command pipe now ends it, with its device closed.
  remove_runtime_directory_now();
  ::prctl(PR_SET_PDEATHSIG, 0);
  if (device == 0) {
    f.Quit();
    end(4);
  }
  playing.rate = have.freq > 0 ? have.freq : 48000;
  f.PauseAudioDevice(device, 0);
  if (::write(kAnswerFd, &kReady, 1) != 1) end(5);
  for (;;) {
    Speaker::Command c{};
    ssize_t n = ::read(kCommandsFd, &c, sizeof c);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof c)) break;  // the program is gone
    playing.packed.store(c.packed, std::memory_order_relaxed);
  }
  playing.packed.store(0);
  f.CloseAudioDevice(device);
  f.Quit();
  end_sound_process(0);
}

}  // namespace

Speaker::Speaker(bool enabled, std::function<int64_t()> clock)
    : clock_(clock ? std::move(clock) : std::function<int64_t()>(monotonic_now_ns)),
      status_(enabled ? Unopened : Off) {}

Speaker::~Speaker() {
  // The sound process sees the end of its pipe and ends by itself; the
  // program does not wait for it. Its runtime directory goes now (it removes
  // it too, for an end it sees alone: the program killed).
  close_pipes();
  remove_runtime_directory();
}

// Without a runtime directory the sound server's client makes a
// pulse-XXXXXXXX directory in the temporary directory and leaves it there.
// The sound process makes one of its own in the temporary directory
// instead, removed when it ends (by it, or by us when it was killed).
std::string Speaker::runtime_base() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  if (set("XDG_RUNTIME_DIR") || set("PULSE_RUNTIME_PATH")) return {};
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// The runtime directories of the sound process `runtime_owner_` (it makes
// one at most, vigilox-sound-PID-XXXXXX).
void Speaker::remove_runtime_directory() {
  if (runtime_base_.empty() || runtime_owner_ <= 0) return;
  const std::string prefix = "vigilox-sound-" + std::to_string(runtime_owner_) + "-";
  runtime_owner_ = -1;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(runtime_base_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || it->is_symlink(ec) || !it->is_directory(ec)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

void Speaker::close_pipes() {
  if (commands_ >= 0) ::close(commands_);
  if (answer_ >= 0) ::close(answer_);
  commands_ = answer_ = -1;
}

void Speaker::start() {
  int commands[2] = {-1, -1}, answer[2] = {-1, -1};
  if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answer, O_CLOEXEC) != 0) {
    for (int fd : {commands[0], commands[1], answer[0], answer[1]}) {
      if (fd >= 0) ::close(fd);
    }
    status_ = Failed;
    failed_at_ns_ = clock_();
    return;
  }
  remove_runtime_directory();
  runtime_base_ = runtime_base();
  // No handler of the program's may run in the fork before it has put
  // back the default actions.
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(commands[1]);
    ::close(answer[0]);
    sound_process(commands[0], answer[1], runtime_base_.c_str(), parent);
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::close(commands[0]);
  ::close(answer[1]);
  if (pid < 0) {
    ::close(commands[1]);
    ::close(answer[0]);
    status_ = Failed;
    failed_at_ns_ = clock_();
    return;
  }
  ::fcntl(commands[1], F_SETFL, O_NONBLOCK);  // a sound process that stalls never holds us up
  ::fcntl(answer[0], F_SETFL, O_NONBLOCK);
  commands_ = commands[1];
  answer_ = answer[0];
  child_ = pid;
  runtime_owner_ = pid;
  status_ = Opening;
}

void Speaker::answer() {
  if (answer_ < 0) return;
  char buffer[16];
  for (;;) {
    ssize_t n = ::read(answer_, buffer, sizeof buffer);
    if (n > 0) {
      if (status_ == Opening && buffer[n - 1] == kReady) {
        status_ = Ready;  // it plays the states waiting in its pipe
        bell_owed_ = false;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    child_ended();  // end of file: the sound process is gone
    return;
  }
}

void Speaker::child_ended() {
  close_pipes();
  const pid_t pid = child_;
  child_ = -1;
  status_ = Failed;
  failed_at_ns_ = clock_();
  // Its pipes end only with it (it never closes them but by exiting, and
  // what it starts gets neither), so it is gone or going: the wait is short.
  while (pid > 0 && ::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  remove_runtime_directory();
}

void Speaker::send(uint32_t packed) {
  if (commands_ < 0) return;
  Command c{clock_(), packed};
  ssize_t n = ::write(commands_, &c, sizeof c);  // under PIPE_BUF: whole or nothing
  if (n < 0 && errno == EPIPE) child_ended();
}

bool Speaker::set(const SpeakerState& state) {
  const bool starts = state.on && !was_on_;
  was_on_ = state.on;
  if (status_ == Off) return false;
  packed_ = pack(state);
  if (starts && (status_ == Unopened ||
                 (status_ == Failed && clock_() - failed_at_ns_ >= kRestartNs))) {
    start();
  }
  if (status_ == Ready || status_ == Opening) send(packed_);
  if (!starts) return take_owed_bell();
  if (status_ == Opening) {
    bell_owed_ = true;
    return false;
  }
  if (status_ == Failed) {
    bell_owed_ = false;
    return true;
  }
  return false;
}

void Speaker::synthesize(uint32_t packed, double sample_rate, double& phase, float* out,
                         int count) {
  uint32_t divisor = packed & 0x1FFFFu;
  double hz = (packed & 0x80000000u) && divisor ? kPitClock / divisor : 0.0;
  double dt = hz / sample_rate;
  if (hz <= 0.0 || dt >= 0.5) {  // off, or above what the device can play
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    return;
  }
  for (int i = 0; i < count; ++i) {
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += poly_blep(phase, dt);
    v -= poly_blep(std::fmod(phase + 0.5, 1.0), dt);
    out[i] = static_cast<float>(v) * kVolume;
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
  }
}

}  // namespace pc
