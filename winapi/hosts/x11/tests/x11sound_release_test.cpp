// X11Sound keeps nothing of a sound once it has played: ALSA is never mapped
// into the pet, the player process is gone, and the samples really went
// through ALSA (a `file` device writes them out). The test process adopts the
// players (a child subreaper), as the system does for the pet, to watch them.
// Self-contained: no X server is needed for the sound alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hosts/x11/x11host.h"

namespace winapi {
namespace {

namespace fs = std::filesystem;

// An 8-bit mono PCM image at 11025 Hz of `samples` bytes, a ramp that no
// silence or fill could pass for.
std::vector<uint8_t> RampWave(uint32_t samples) {
  std::vector<uint8_t> w;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) w.push_back(uint8_t(v >> 8 * i)); };
  auto u16 = [&](unsigned v) { w.push_back(uint8_t(v)); w.push_back(uint8_t(v >> 8)); };
  auto tag = [&](const char* s) { w.insert(w.end(), s, s + 4); };
  tag("RIFF");
  u32(36 + samples);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(11025);
  u32(11025);
  u16(1);
  u16(8);
  tag("data");
  u32(samples);
  for (uint32_t i = 0; i < samples; i++) w.push_back(uint8_t(i * 7 + i / 251));
  return w;
}

std::vector<uint8_t> SamplesOf(const std::vector<uint8_t>& wave) {
  return std::vector<uint8_t>(wave.begin() + 44, wave.end());
}

// The children of this process, zombies included.
std::vector<pid_t> Children() {
  std::vector<pid_t> kids;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream f(task.path() / "children");
    for (pid_t pid; f >> pid;) kids.push_back(pid);
  }
  return kids;
}

bool AlsaMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libasound") != std::string::npos) return true;
  return false;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Waits up to `seconds` for `done`, looking every 10 ms.
template <typename F>
bool Within(double seconds, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Each test names its own ALSA configuration (only that file is read) and
// the file that a `file` device writes the samples to.
class X11SoundRelease : public testing::Test {
 protected:
  void SetUp() override {
    std::string base = testing::TempDir() + "x11sound" + std::to_string(getpid()) + "_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    config_ = base + ".conf";
    out_ = base + ".raw";
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    before_ = Children();
  }
  void TearDown() override {
    unsetenv("ALSA_CONFIG_PATH");
    unlink(config_.c_str());
    unlink(out_.c_str());
  }
  void UseDevice(const std::string& pcm) {
    std::ofstream(config_) << "pcm.!default { " << pcm << " }\n";
    setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
  }
  // A device that takes the samples at once and writes them to out_.
  void UseFileDevice() {
    UseDevice("type file slave.pcm { type null } file \"" + out_ + "\" format \"raw\"");
  }
  // The players still running: children that came since SetUp (adopted
  // here) and have not ended. Those that ended are reaped.
  std::vector<pid_t> Players() const {
    std::vector<pid_t> running;
    for (pid_t pid : Children())
      if (std::find(before_.begin(), before_.end(), pid) == before_.end() &&
          waitpid(pid, nullptr, WNOHANG) == 0)
        running.push_back(pid);
    return running;
  }

  std::string config_, out_;
  std::vector<pid_t> before_;
};

// The whole path: the device takes the sound, every sample reaches it, and
// afterwards neither ALSA nor the child that played it is left.
TEST_F(X11SoundRelease, PlaysThroughAlsaAndKeepsNothingAfterwards) {
  UseFileDevice();
  const std::vector<uint8_t> wave = RampWave(3000);
  X11Sound sound;
  ASSERT_TRUE(sound.Play(wave.data(), uint32_t(wave.size())));
  EXPECT_FALSE(AlsaMapped()) << "ALSA is mapped into the pet while the sound plays";
  ASSERT_TRUE(Within(10, [&] { return Players().empty(); }))
      << "the player is still there";
  EXPECT_EQ(FileBytes(out_), SamplesOf(wave)) << "the device did not get the samples as they are";
  EXPECT_FALSE(AlsaMapped());
}

// A device that cannot be opened: false, and nothing stays either.
TEST_F(X11SoundRelease, NoDeviceMeansFalseAndNothingLeft) {
  UseDevice("type hw card 29");
  const std::vector<uint8_t> wave = RampWave(3000);
  X11Sound sound;
  EXPECT_FALSE(sound.Play(wave.data(), uint32_t(wave.size())));
  EXPECT_TRUE(Within(10, [&] { return Players().empty(); })) << "the player that found no device is still there";
  EXPECT_FALSE(AlsaMapped());
}

// A device that stops taking samples (a FIFO that nobody reads) holds the
// player up in a write, where it cannot see that it should stop. A new sound
// still starts, after a bounded wait; once the device moves again the stuck
// player sees that it was cut off and ends, and the new sound plays whole.
// Destroying X11Sound cuts its sound off the same way.
TEST_F(X11SoundRelease, AStuckPlayerDoesNotHoldUpTheNextSoundOrTheEnd) {
  ASSERT_EQ(mkfifo(out_.c_str(), 0600), 0);
  int device = open(out_.c_str(), O_RDONLY | O_NONBLOCK);  // the device's far end, not read yet
  ASSERT_GE(device, 0);
  const int capacity = fcntl(device, F_GETPIPE_SZ);
  auto full = [&] {
    int held = 0;
    return ioctl(device, FIONREAD, &held) == 0 && held > capacity - 4096;
  };
  std::vector<uint8_t> got;
  auto drain = [&] {
    uint8_t buf[4096];
    for (ssize_t n; (n = read(device, buf, sizeof buf)) > 0;) got.insert(got.end(), buf, buf + n);
  };
  UseFileDevice();
  // 20 s of sound: far more than the FIFO holds.
  const std::vector<uint8_t> longWave = RampWave(11025 * 20), shortWave = RampWave(2000);
  const std::vector<uint8_t> longSamples = SamplesOf(longWave), shortSamples = SamplesOf(shortWave);
  auto sound = std::make_unique<X11Sound>();

  ASSERT_TRUE(sound->Play(longWave.data(), uint32_t(longWave.size())));
  ASSERT_TRUE(Within(10, full)) << "the player did not fill the device";
  ASSERT_TRUE(sound->Play(shortWave.data(), uint32_t(shortWave.size())));
  ASSERT_TRUE(Within(10, [&] { drain(); return Players().empty(); })) << "a player is still there";
  drain();
  EXPECT_LT(got.size(), longSamples.size() + shortSamples.size()) << "the long sound was not cut off";
  EXPECT_NE(std::search(got.begin(), got.end(), shortSamples.begin(), shortSamples.end()), got.end())
      << "the new sound did not reach the device whole";

  got.clear();
  ASSERT_TRUE(sound->Play(longWave.data(), uint32_t(longWave.size())));
  ASSERT_TRUE(Within(10, full));
  sound.reset();
  ASSERT_TRUE(Within(10, [&] { drain(); return Players().empty(); })) << "the player outlived X11Sound";
  EXPECT_LT(got.size(), longSamples.size()) << "the long sound was not cut off";
  EXPECT_FALSE(AlsaMapped());
  close(device);
}

}  // namespace
}  // namespace winapi
