// The two WAVE resources: complete RIFF files of 8-bit mono PCM at 11025 Hz
// with an exact chunk layout, an INFO list of exact size, and real sound in
// them. Start at kSounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "res_access.h"

namespace {

using namespace restest;

struct Sound {
  const char* name;
  uint32_t resourceSize;
  uint32_t riffSize;
  uint32_t dataBytes;
  uint32_t listBytes;
};
constexpr Sound kSounds[] = {
    {"IDR_WAVE1", 15364, 15356, 15230, 82},  // double bark
    {"IDR_WAVE2", 6130, 6122, 5994, 84},     // whimper
};

std::span<const uint8_t> wave(const char* name) {
  return bytesOf(resfile::Id::string("WAVE"), resfile::Id::string(name));
}

TEST(Sounds, RiffLayoutIsExact) {
  for (const Sound& s : kSounds) {
    SCOPED_TRACE(s.name);
    std::span<const uint8_t> b = wave(s.name);
    ASSERT_EQ(b.size(), s.resourceSize);
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(u32(b, 4), s.riffSize);
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1) << "PCM";
    EXPECT_EQ(u16(b, 22), 1) << "channels";
    EXPECT_EQ(u32(b, 24), 11025u) << "samples per second";
    EXPECT_EQ(u32(b, 28), 11025u) << "bytes per second";
    EXPECT_EQ(u16(b, 32), 1) << "block alignment";
    EXPECT_EQ(u16(b, 34), 8) << "bits per sample";
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(u32(b, 40), s.dataBytes);
    const size_t list = 44 + s.dataBytes;  // even sizes: no pad byte after the data
    EXPECT_EQ(tag(b, list), "LIST");
    EXPECT_EQ(u32(b, list + 4), s.listBytes);
    EXPECT_EQ(list + 8 + s.listBytes, b.size()) << "the LIST chunk ends the file";
  }
}

// The INFO list is a run of text subchunks that fills the LIST exactly.
TEST(Sounds, InfoListHoldsTerminatedTexts) {
  for (const Sound& s : kSounds) {
    SCOPED_TRACE(s.name);
    std::span<const uint8_t> b = wave(s.name);
    ASSERT_EQ(b.size(), s.resourceSize);
    const size_t end = b.size();
    size_t at = 44 + s.dataBytes + 8;
    EXPECT_EQ(tag(b, at), "INFO");
    at += 4;
    int texts = 0;
    while (at < end) {
      ASSERT_LE(at + 8, end) << "subchunk header past the LIST";
      std::string id = tag(b, at);
      uint32_t size = u32(b, at + 4);
      ASSERT_LE(at + 8 + size, end) << id << " runs past the LIST";
      EXPECT_EQ(id[0], 'I') << id;
      ASSERT_GT(size, 1u) << id;
      EXPECT_EQ(b[at + 8 + size - 1], 0) << id << " is not zero-terminated";
      for (uint32_t i = 0; i + 1 < size; ++i) {
        uint8_t c = b[at + 8 + i];
        EXPECT_TRUE(c == 0 || (c >= 0x20 && c < 0x7F)) << id << " byte " << i;
      }
      at += 8 + size + (size & 1);
      ++texts;
    }
    EXPECT_EQ(at, end);
    EXPECT_GE(texts, 1);
  }
}

// Real sound: loud enough to hear, not clipped flat, silent at both ends so
// starting and stopping does not click.
TEST(Sounds, SamplesAreAudibleAndStartAndEndQuiet) {
  for (const Sound& s : kSounds) {
    SCOPED_TRACE(s.name);
    std::span<const uint8_t> b = wave(s.name);
    ASSERT_EQ(b.size(), s.resourceSize);
    std::span<const uint8_t> pcm = b.subspan(44, s.dataBytes);
    int peak = 0, clipped = 0;
    double energy = 0;
    for (uint8_t v : pcm) {
      int a = std::abs(int(v) - 128);
      peak = std::max(peak, a);
      clipped += v == 0 || v == 255;
      energy += double(a) * a;
    }
    EXPECT_GE(peak, 64);
    EXPECT_LT(clipped, 8);
    EXPECT_GT(std::sqrt(energy / pcm.size()), 4.0);
    for (size_t i : {size_t{0}, pcm.size() - 1}) EXPECT_LE(std::abs(int(pcm[i]) - 128), 4) << "sample " << i;
  }
}

}  // namespace
