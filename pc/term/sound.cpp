#include "pc/term/sound.h"

#include <SDL.h>
#include <signal.h>

#include <cmath>

namespace pc {

namespace {

constexpr double kPitClock = 1193180.0;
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

Speaker::Speaker(bool enabled) {
  if (!enabled) return;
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
    SDL_CloseAudioDevice(shared_->device);
    SDL_Quit();
  }
}

void Speaker::open_device(std::shared_ptr<Shared> s) {
  // SDL keeps per-thread data (its error text) that it does not free for
  // threads it did not start.
  struct TlsCleanup {
    ~TlsCleanup() { SDL_TLSCleanup(); }
  } tls_cleanup;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  bool ok = SDL_Init(SDL_INIT_AUDIO) == 0;
  uint32_t device = 0;
  SDL_AudioSpec have{};
  if (ok) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;  // about 21 ms: prompt tones, few wake-ups
    want.callback = &Speaker::callback;
    want.userdata = s.get();
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
      SDL_Quit();
      ok = false;
    }
  }
  std::lock_guard<std::mutex> hold(s->lock);
  if (s->abandoned) {
    if (ok) {
      SDL_CloseAudioDevice(device);
      SDL_Quit();
    }
    return;
  }
  if (!ok) {
    s->status = Failed;
    return;
  }
  s->device = device;
  s->rate = have.freq > 0 ? have.freq : 48000;
  SDL_PauseAudioDevice(device, 0);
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
