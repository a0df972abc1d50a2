#include "pc/term/sound.h"

#include <dlfcn.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pc {

namespace {

// SDL2's audio interface, loaded when the first tone plays: a start that
// never sounds loads nothing of it. The declarations follow SDL2's stable
// ABI (SDL_audio.h).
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

// The loaded library, or null when it is missing or incomplete. Loaded
// once, by the first opener; never unloaded (its threads may still run).
const Sdl* sdl() {
  static const Sdl* loaded = [] () -> const Sdl* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Sdl f;
    const bool complete = bind(library, "SDL_Init", f.Init) && bind(library, "SDL_Quit", f.Quit) &&
                          bind(library, "SDL_SetHint", f.SetHint) &&
                          bind(library, "SDL_OpenAudioDevice", f.OpenAudioDevice) &&
                          bind(library, "SDL_PauseAudioDevice", f.PauseAudioDevice) &&
                          bind(library, "SDL_CloseAudioDevice", f.CloseAudioDevice) &&
                          bind(library, "SDL_TLSCleanup", f.TLSCleanup);
    return complete ? &f : nullptr;
  }();
  return loaded;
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

}  // namespace

Speaker::Speaker(bool enabled) { shared_->status = enabled ? Unopened : Off; }

// Without a runtime directory the sound server's client makes a
// pulse-XXXXXXXX directory in the temporary directory and leaves it there.
// Give it one of ours instead, removed when the speaker goes. Called before
// any thread of the sound library exists, so the environment can change.
void Speaker::give_sound_server_a_runtime_directory() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  if (set("XDG_RUNTIME_DIR") || set("PULSE_RUNTIME_PATH")) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vigilox-sound-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  runtime_directory_ = pattern;
  ::setenv("PULSE_RUNTIME_PATH", runtime_directory_.c_str(), 1);
}

void Speaker::start_opener() {
  give_sound_server_a_runtime_directory();
  shared_->status = Opening;
  // The opener (and the audio thread SDL starts from it) takes no signals:
  // they belong to the main flow.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    opener_ = std::thread(&Speaker::open_device, shared_);
  } catch (...) {
    shared_->status = Failed;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Speaker::~Speaker() {
  shared_->state = 0;
  close_device();
  if (!runtime_directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_directory_, ignored);
  }
}

void Speaker::close_device() {
  if (!opener_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->status.load() == Opening) {
      // Still looking for a device: do not wait for it at the end; the
      // opener closes what it finds.
      shared_->abandoned = true;
      opener_.detach();
      return;
    }
  }
  opener_.join();
  if (shared_->status.load() == Ready) {
    sdl()->CloseAudioDevice(shared_->device);
    sdl()->Quit();
  }
}

void Speaker::open_device(std::shared_ptr<Shared> s) {
  // SDL keeps per-thread data (its error text) that it does not free for
  // threads it did not start.
  const Sdl* f = sdl();
  struct TlsCleanup {
    const Sdl* f;
    ~TlsCleanup() {
      if (f) f->TLSCleanup();
    }
  } tls_cleanup{f};
  bool ok = f != nullptr;
  if (ok) {
    f->SetHint("SDL_NO_SIGNAL_HANDLERS", "1");
    ok = f->Init(kSdlInitAudio) == 0;
  }
  uint32_t device = 0;
  SdlAudioSpec have{};
  if (ok) {
    SdlAudioSpec want{};
    want.freq = 48000;
    want.format = kAudioF32Sys;
    want.channels = 1;
    want.samples = 1024;  // about 21 ms: prompt tones, few wake-ups
    want.callback = &Speaker::callback;
    want.userdata = s.get();
    device = f->OpenAudioDevice(nullptr, 0, &want, &have, kAllowFrequencyChange);
    if (device == 0) {
      f->Quit();
      ok = false;
    }
  }
  std::lock_guard<std::mutex> hold(s->lock);
  if (s->abandoned) {
    if (ok) {
      f->CloseAudioDevice(device);
      f->Quit();
    }
    return;
  }
  if (!ok) {
    s->status = Failed;
    return;
  }
  s->device = device;
  s->rate = have.freq > 0 ? have.freq : 48000;
  f->PauseAudioDevice(device, 0);
  s->status = Ready;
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

void Speaker::callback(void* shared, uint8_t* stream, int length) {
  auto* s = static_cast<Shared*>(shared);
  synthesize(s->state.load(std::memory_order_relaxed), s->rate, s->phase,
             reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}

bool Speaker::set(const SpeakerState& state) {
  bool starts = state.on && !was_on_;
  was_on_ = state.on;
  Status st = shared_->status.load();
  if (st == Off) return false;
  if (starts && st == Unopened) {
    start_opener();
    st = shared_->status.load();
  }
  shared_->state.store(pack(state), std::memory_order_relaxed);
  if (starts && st == Opening) bell_owed_ = true;
  if (starts && st == Failed) {
    bell_owed_ = false;
    return true;
  }
  return take_owed_bell();
}

bool Speaker::take_owed_bell() {
  if (!bell_owed_) return false;
  const Status st = shared_->status.load();
  if (st == Opening) return false;
  bell_owed_ = false;
  return st == Failed;
}

}  // namespace pc
