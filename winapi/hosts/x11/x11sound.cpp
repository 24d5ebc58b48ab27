// The X11 host's sound: RIFF WAVE images played through ALSA by a short-lived
// player process, a new sound cutting off the one playing.
// Start at X11Sound::Play; the player's side is x11PlayInChild.
//
// Why a process: ALSA costs about a megabyte while it plays (its library, its
// configuration and the code that reads it), more than the rest of the pet
// together, and a barking pet would otherwise keep that high-water mark for
// good. The player, forked from the pet (so it already holds the samples),
// maps ALSA, plays and exits; the pet itself never maps it. It is forked
// twice over, so that the system adopts it and the pet needs no thread to
// reap it; it is bounded by its pipes and an alarm instead of by a pid.
#include "x11host.h"

#include "kernel32/lazylib.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>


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

// The calls of ALSA that the player makes, bound once it opened the library.
struct X11Alsa {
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

  bool Load() {
    void* lib = OpenLibrary({"libasound.so.2"});
    bool ok = lib != nullptr;
#define BIND(name) ok = ok && BindSymbol(lib, #name, name)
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
    if (ok) snd_lib_error_set_handler(x11QuietAlsa);
    return ok;
  }
};

// True once the pet closed its end of the stop pipe (or died), waiting up to
// `ms` for it.
bool x11StopAsked(int stopFd, int ms) {
  pollfd p = {stopFd, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// Closes every descriptor of the player but the standard three, `a` and `b`:
// the player holds nothing of the pet's (its X connection above all) while it plays.
void x11CloseAllBut(int a, int b) {
  if (a > b) std::swap(a, b);
  if (a > 3) close_range(3, unsigned(a - 1), 0);
  if (b > a + 1) close_range(unsigned(a + 1), unsigned(b - 1), 0);
  close_range(unsigned(b + 1), ~0u, 0);
}

// The player: opens the device, tells the pet through `statusFd` whether the
// sound started (one byte, or nothing and the end of the pipe), plays it, and
// exits without running anything of the pet's (no exit handlers, no flushing
// of its buffers); its end of `statusFd` closes as it exits. The pet closing
// `stopFd` (or dying) cuts the sound off; a device that holds the player up
// for good meets the alarm, a few seconds after the sound would have ended.
[[noreturn]] void x11PlayInChild(const X11Wave& w, int statusFd, int stopFd) {
  for (int sig = 1; sig < NSIG; sig++) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  x11CloseAllBut(statusFd, stopFd);
  const unsigned frameBytes = w.channels * w.bits / 8;
  alarm(w.bytes / frameBytes / w.rate + 5);

  X11Alsa alsa;
  snd_pcm_t* p = nullptr;
  if (!alsa.Load() ||
      alsa.snd_pcm_open(&p, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
    _exit(1);
  snd_pcm_format_t format = w.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  const char started = 1;
  if (alsa.snd_pcm_set_params(p, format, SND_PCM_ACCESS_RW_INTERLEAVED, w.channels, w.rate, 1,
                              200000) < 0 ||
      write(statusFd, &started, 1) != 1)
    _exit(1);

  // Writes without blocking, so that a stop is seen within a few
  // milliseconds, then waits for the device to play what it holds.
  const snd_pcm_uframes_t total = w.bytes / frameBytes;
  snd_pcm_uframes_t done = 0;
  bool stopped = false;
  while (done < total && !(stopped = x11StopAsked(stopFd, 0))) {
    snd_pcm_sframes_t n = alsa.snd_pcm_writei(p, w.data + done * frameBytes,
                                              std::min<snd_pcm_uframes_t>(total - done, 1024));
    if (n == -EAGAIN) {
      alsa.snd_pcm_wait(p, 20);
      continue;
    }
    if (n < 0 && alsa.snd_pcm_recover(p, int(n), 1) < 0) break;
    if (n > 0) done += snd_pcm_uframes_t(n);
  }
  if (!stopped) {
    if (alsa.snd_pcm_state(p) == SND_PCM_STATE_PREPARED) alsa.snd_pcm_start(p);  // shorter than the start threshold
    snd_pcm_sframes_t delay = 0;
    if (alsa.snd_pcm_delay(p, &delay) == 0 && delay > 0)
      x11StopAsked(stopFd, int(std::min<snd_pcm_sframes_t>(delay * 1000 / w.rate + 20, 60000)));
  }
  alsa.snd_pcm_drop(p);
  alsa.snd_pcm_close(p);
  _exit(0);
}

}  // namespace

// The player of the sound playing, if any, through the pet's ends of its
// pipes (the player's pid is not kept: the system reaps it and may reuse it).
struct X11Sound::State {
  int statusFd = -1, stopFd = -1;

  void Stop();
};

// Cuts the sound off (the player sees the end of its stop pipe) and waits a
// bounded time for the player to go, so that the next one finds the device
// free. A player that the device holds up ends at its alarm.
void X11Sound::State::Stop() {
  if (statusFd < 0) return;
  close(stopFd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (char c;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p = {statusFd, POLLIN, 0};
    int ready = left.count() > 0 ? poll(&p, 1, int(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || read(statusFd, &c, 1) <= 0) break;
  }
  close(statusFd);
  statusFd = stopFd = -1;
}

X11Sound::X11Sound() : s_(std::make_unique<State>()) {}

X11Sound::~X11Sound() { s_->Stop(); }

// Starts the sound and returns once the player reports that the device took
// it. False, silently, for an image we do not play or when the device is
// missing or busy (it is opened non-blocking).
bool X11Sound::Play(const uint8_t* wave, uint32_t size) {
  X11Wave w;
  if (!x11ParseWave(wave, size, w)) return false;
  State& s = *s_;
  s.Stop();
  int status[2], stop[2];
  if (pipe2(status, O_CLOEXEC) != 0) return false;
  if (pipe2(stop, O_CLOEXEC) != 0) {
    close(status[0]);
    close(status[1]);
    return false;
  }
  // The first child only forks the player and ends; the player is the system's.
  pid_t first = fork();
  if (first == 0) {
    pid_t player = fork();
    if (player == 0) x11PlayInChild(w, status[1], stop[0]);
    _exit(player < 0);
  }
  close(status[1]);
  close(stop[0]);
  s.statusFd = status[0];
  s.stopFd = stop[1];
  if (first > 0)
    while (waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
  pollfd p = {s.statusFd, POLLIN, 0};
  char started = 0;
  if (first > 0 && poll(&p, 1, 3000) == 1 && read(s.statusFd, &started, 1) == 1 && started == 1)
    return true;
  s.Stop();
  return false;
}

bool X11Host::PlaySound(const uint8_t* wave, uint32_t size, std::string_view name) {
  if (dead_ || !sound_->Play(wave, size)) return false;
  Trace("sound", {{"name", name}});
  return true;
}

}  // namespace winapi
