// Shared access for the resource-set tests: the compiled kibbo.res loaded once,
// bounded little-endian reads, and the action table the frames are named from.
// Start at kibboRes() and bytesOf().
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "kernel32/resfile.h"
#include "testkit/pet_facts.h"

namespace restest {

// Win32's predefined resource types.
constexpr uint16_t kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtDialog = 5,
                   kRtGroupCursor = 12, kRtGroupIcon = 14;
constexpr uint16_t kLanguage = 1028;  // Chinese (Traditional, Taiwan)

inline const std::vector<uint8_t>& resBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(KIBBO_RES_PATH, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// The compiled resource set; a load failure fails the calling test.
inline const resfile::ResFile& kibboRes() {
  static std::string error;
  static const resfile::ResFile res = [] {
    resfile::ResFile r;
    if (resBytes().empty()) error = "cannot read " KIBBO_RES_PATH;
    else if (!r.load(resBytes().data(), resBytes().size(), &error)) r = resfile::ResFile();
    return r;
  }();
  EXPECT_TRUE(error.empty()) << error;
  return res;
}

// The bytes of one resource (any language), empty when it is missing.
inline std::span<const uint8_t> bytesOf(const resfile::Id& type, const resfile::Id& name) {
  const resfile::Resource* r = kibboRes().find(type, name);
  return r ? std::span<const uint8_t>(r->data, r->size) : std::span<const uint8_t>();
}
inline std::span<const uint8_t> bytesOf(uint16_t type, const std::string& name) {
  return bytesOf(resfile::Id::number(type), resfile::Id::string(name));
}

// Bounded reads: past the end they fail the test and read as 0.
inline uint32_t le(std::span<const uint8_t> b, size_t at, int bytes) {
  if (at + bytes > b.size()) {
    ADD_FAILURE() << "read of " << bytes << " bytes at " << at << " past the end (" << b.size() << ")";
    return 0;
  }
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}
inline uint16_t u16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(le(b, at, 2)); }
inline uint32_t u32(std::span<const uint8_t> b, size_t at) { return le(b, at, 4); }
inline int32_t i32(std::span<const uint8_t> b, size_t at) { return static_cast<int32_t>(le(b, at, 4)); }
inline std::string tag(std::span<const uint8_t> b, size_t at) {
  if (at + 4 > b.size()) return {};
  return std::string(b.begin() + at, b.begin() + at + 4);
}

// The eleven actions: base name, frame count and each frame's geometry, the
// first four from the tests' one table of actions (testkit/pet_facts.h); the
// row stride and the resource's size in bytes written out here.
struct Action {
  const char* base;
  int frames;
  int width, height, stride;
  uint32_t resourceSize;
};
inline constexpr std::array<Action, testkit::kActionCount> kActions = [] {
  constexpr struct {
    int stride;
    uint32_t resourceSize;
  } stored[testkit::kActionCount] = {
      {48, 2600}, {48, 2600}, {48, 2600}, {40, 2664}, {56, 2856}, {40, 2024},  // STAND .. SIT
      {48, 2600}, {52, 2832}, {56, 2856}, {48, 2600}, {64, 3624},              // SLEEP .. SK
  };
  std::array<Action, testkit::kActionCount> out{};
  for (int i = 0; i < testkit::kActionCount; ++i) {
    const testkit::ActionFacts& a = testkit::kActionFacts[i];
    out[i] = {a.base, a.frames, a.width, a.height, stored[i].stride, stored[i].resourceSize};
  }
  return out;
}();

}  // namespace restest
