// The X11 host's sound: RIFF WAVE images played through ALSA on a small
// playback thread, a new sound cutting off the one playing.
// Start at X11Sound::Play; the thread's loop is State::Run.
#include "x11host.h"

#include "kernel32/lazylib.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>


namespace winapi {

namespace {

struct X11Wave {
  unsigned channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  uint32_t bytes = 0;
};

uint32_t x11Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
unsigned x11Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// Reads the fmt and data chunks of a RIFF WAVE image. Only PCM of 8 or 16 bits
// is played; a data chunk that claims more than the image holds is played as
// far as it goes.
bool x11ParseWave(const uint8_t* p, uint32_t size, X11Wave& w) {
  if (!p || size < 12 || std::memcmp(p, "RIFF", 4) || std::memcmp(p + 8, "WAVE", 4)) return false;
  const uint32_t end = uint32_t(std::min<uint64_t>(size, uint64_t(x11Le32(p + 4)) + 8));
  bool haveFmt = false;
  unsigned tag = 0;
  for (uint32_t off = 12; off + 8 <= end;) {
    const uint8_t* id = p + off;
    uint32_t body = off + 8, len = std::min(x11Le32(p + off + 4), end - body);
    if (!std::memcmp(id, "fmt ", 4)) {
      if (len < 16) return false;
      tag = x11Le16(p + body);
      w.channels = x11Le16(p + body + 2);
      w.rate = x11Le32(p + body + 4);
      w.bits = x11Le16(p + body + 14);
      haveFmt = true;
    } else if (!std::memcmp(id, "data", 4)) {
      if (!haveFmt) return false;
      w.data = p + body;
      w.bytes = len;
      break;
    }
    off = body + len + (len & 1);
  }
  if (!w.data || (tag != 1 && tag != 0xFFFE) || (w.bits != 8 && w.bits != 16) ||
      w.channels < 1 || w.channels > 2 || w.rate < 1000 || w.rate > 192000)
    return false;
  w.bytes -= w.bytes % (w.channels * w.bits / 8);
  return w.bytes > 0;
}

// ALSA reports every failure on stderr by default; a missing or busy device
// is an ordinary case here (the pet then stays silent).
void x11QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA, opened at the first sound: a pet that stays silent never maps it.
struct AlsaLibrary {
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler = nullptr;
  decltype(&::snd_pcm_close) snd_pcm_close = nullptr;
  decltype(&::snd_pcm_delay) snd_pcm_delay = nullptr;
  decltype(&::snd_pcm_drop) snd_pcm_drop = nullptr;
  decltype(&::snd_pcm_open) snd_pcm_open = nullptr;
  decltype(&::snd_pcm_recover) snd_pcm_recover = nullptr;
  decltype(&::snd_pcm_set_params) snd_pcm_set_params = nullptr;
  decltype(&::snd_pcm_start) snd_pcm_start = nullptr;
  decltype(&::snd_pcm_state) snd_pcm_state = nullptr;
  decltype(&::snd_pcm_wait) snd_pcm_wait = nullptr;
  decltype(&::snd_pcm_writei) snd_pcm_writei = nullptr;
};

// Null when libasound is missing (the pet is then silent).
const AlsaLibrary* LoadAlsa() {
  static const AlsaLibrary* loaded = []() -> const AlsaLibrary* {
    void* lib = OpenLibrary({"libasound.so.2"});
    auto* a = new AlsaLibrary;
    bool ok = lib != nullptr;
#define BIND(name) ok = ok && BindSymbol(lib, #name, a->name)
    BIND(snd_lib_error_set_handler);
    BIND(snd_pcm_close);
    BIND(snd_pcm_delay);
    BIND(snd_pcm_drop);
    BIND(snd_pcm_open);
    BIND(snd_pcm_recover);
    BIND(snd_pcm_set_params);
    BIND(snd_pcm_start);
    BIND(snd_pcm_state);
    BIND(snd_pcm_wait);
    BIND(snd_pcm_writei);
#undef BIND
    if (!ok) {
      delete a;
      return nullptr;
    }
    a->snd_lib_error_set_handler(x11QuietAlsa);
    return a;
  }();
  return loaded;
}

// Only called once LoadAlsa succeeded.
const AlsaLibrary& Alsa() { return *LoadAlsa(); }

}  // namespace

struct X11Sound::State {
  std::mutex m;
  std::condition_variable cv;
  std::thread thread;
  std::atomic<bool> stop{false};
  bool busy = false, quit = false;
  snd_pcm_t* pcm = nullptr;  // handed to the thread with the samples
  std::vector<uint8_t> samples;
  unsigned frameBytes = 1, rate = 11025;

  void Run();
  void PlayOne(snd_pcm_t* pcm, const std::vector<uint8_t>& samples);
};

X11Sound::X11Sound() : s_(std::make_unique<State>()) {}

X11Sound::~X11Sound() {
  {
    std::lock_guard<std::mutex> lock(s_->m);
    s_->quit = true;
    s_->stop = true;
  }
  s_->cv.notify_all();
  if (s_->thread.joinable()) s_->thread.join();
  if (s_->pcm) Alsa().snd_pcm_close(s_->pcm);
}

// Starts the sound and returns at once. False, silently, for an image we do
// not play or when the device is missing or busy (it is opened non-blocking).
bool X11Sound::Play(const uint8_t* wave, uint32_t size) {
  X11Wave w;
  if (!x11ParseWave(wave, size, w)) return false;
  if (!LoadAlsa()) return false;
  State& s = *s_;
  {
    std::unique_lock<std::mutex> lock(s.m);
    if (s.busy) {  // cut the sound playing off, and wait until it let the device go
      s.stop = true;
      s.cv.notify_all();
      s.cv.wait(lock, [&] { return !s.busy; });
    }
  }
  snd_pcm_t* pcm = nullptr;
  if (Alsa().snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_format_t format = w.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if (Alsa().snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, w.channels, w.rate, 1,
                         200000) < 0) {
    Alsa().snd_pcm_close(pcm);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(s.m);
    s.pcm = pcm;
    s.samples.assign(w.data, w.data + w.bytes);
    s.frameBytes = w.channels * w.bits / 8;
    s.rate = w.rate;
    s.stop = false;
    s.busy = true;
    if (!s.thread.joinable()) s.thread = std::thread([&s] { s.Run(); });
  }
  s.cv.notify_all();
  return true;
}

void X11Sound::State::Run() {
  std::unique_lock<std::mutex> lock(m);
  for (;;) {
    cv.wait(lock, [&] { return quit || (busy && pcm); });
    if (quit) return;
    snd_pcm_t* p = pcm;
    pcm = nullptr;
    std::vector<uint8_t> data;
    data.swap(samples);
    lock.unlock();
    PlayOne(p, data);
    Alsa().snd_pcm_drop(p);
    Alsa().snd_pcm_close(p);
    lock.lock();
    busy = false;
    cv.notify_all();
  }
}

// Writes the samples without blocking, so a stop request is seen within a
// few milliseconds, then waits for the device to play what it holds.
void X11Sound::State::PlayOne(snd_pcm_t* p, const std::vector<uint8_t>& data) {
  const snd_pcm_uframes_t total = data.size() / frameBytes;
  snd_pcm_uframes_t done = 0;
  while (done < total && !stop) {
    snd_pcm_sframes_t n = Alsa().snd_pcm_writei(p, data.data() + done * frameBytes,
                                         std::min<snd_pcm_uframes_t>(total - done, 1024));
    if (n == -EAGAIN) {
      Alsa().snd_pcm_wait(p, 20);
      continue;
    }
    if (n < 0 && Alsa().snd_pcm_recover(p, int(n), 1) < 0) return;
    if (n > 0) done += snd_pcm_uframes_t(n);
  }
  if (stop) return;
  if (Alsa().snd_pcm_state(p) == SND_PCM_STATE_PREPARED) Alsa().snd_pcm_start(p);  // shorter than the start threshold
  snd_pcm_sframes_t delay = 0;
  if (Alsa().snd_pcm_delay(p, &delay) < 0 || delay <= 0) return;
  std::unique_lock<std::mutex> lock(m);
  cv.wait_for(lock, std::chrono::milliseconds(delay * 1000 / rate + 20), [&] { return stop.load(); });
}

bool X11Host::PlaySound(const uint8_t* wave, uint32_t size, std::string_view name) {
  if (dead_ || !sound_->Play(wave, size)) return false;
  Trace("sound", {{"name", name}});
  return true;
}

}  // namespace winapi
