// The .res reader on small hand-built images: entry walking, lookups by
// ordinal, by case-insensitive name and by language, and broken files.
// Start at Builder, which writes entries the way windres lays them out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel32/resfile.h"

namespace {

using resfile::Id;
using resfile::ResFile;

void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(x & 0xFF);
  v.push_back(x >> 8);
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
void putId(std::vector<uint8_t>& v, const Id& id) {
  if (!id.isName()) {
    put16(v, 0xFFFF);
    put16(v, id.ordinal);
    return;
  }
  for (char16_t c : id.name) put16(v, c);
  put16(v, 0);
}

// Writes a .res image: the empty marker entry, then one entry per add().
struct Builder {
  std::vector<uint8_t> bytes;
  Builder() { add(Id::number(0), Id::number(0), 0, {}); }
  Builder& add(const Id& type, const Id& name, uint16_t language, std::vector<uint8_t> data) {
    std::vector<uint8_t> fields;
    putId(fields, type);
    putId(fields, name);
    while (fields.size() % 4) fields.push_back(0);
    put32(fields, 0);       // data version
    put16(fields, 0x1030);  // memory flags
    put16(fields, language);
    put32(fields, 0);  // version
    put32(fields, 0);  // characteristics
    put32(bytes, static_cast<uint32_t>(data.size()));
    put32(bytes, static_cast<uint32_t>(8 + fields.size()));
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
  }
};

std::vector<uint8_t> sample() {
  return Builder()
      .add(Id::number(2), Id::string("STAND1"), 1028, {1, 2, 3})
      .add(Id::string("WAVE"), Id::string("IDR_WAVE1"), 1028, {4, 5, 6, 7, 8})
      .add(Id::number(3), Id::number(2), 1028, {9})
      .add(Id::number(2), Id::string("STAND1"), 1033, {10, 11})
      .bytes;
}

TEST(ResFile, ReadsEveryEntryButTheMarker) {
  std::vector<uint8_t> b = sample();
  ResFile res;
  std::string error;
  ASSERT_TRUE(res.load(b.data(), b.size(), &error)) << error;
  ASSERT_EQ(res.all().size(), 4u);
  const resfile::Resource& wave = res.all()[1];
  EXPECT_EQ(wave.type.name, u"WAVE");
  EXPECT_EQ(wave.name.name, u"IDR_WAVE1");
  EXPECT_EQ(wave.language, 1028);
  EXPECT_EQ(wave.memoryFlags, 0x1030);
  ASSERT_EQ(wave.size, 5u);
  EXPECT_EQ(std::vector<uint8_t>(wave.data, wave.data + wave.size), (std::vector<uint8_t>{4, 5, 6, 7, 8}));
  EXPECT_FALSE(res.all()[2].name.isName());
  EXPECT_EQ(res.all()[2].name.ordinal, 2);
}

TEST(ResFile, FindsByTypeNameAndLanguage) {
  std::vector<uint8_t> b = sample();
  ResFile res;
  ASSERT_TRUE(res.load(b.data(), b.size()));
  struct Case {
    Id type, name;
    uint16_t language;
    int expected;  // index into all(), -1 for none
  };
  const Case cases[] = {
      {Id::number(2), Id::string("STAND1"), 0, 0},
      {Id::number(2), Id::string("stand1"), 0, 0},  // names compare case-insensitively
      {Id::number(2), Id::string("Stand1"), 1033, 3},
      {Id::number(2), Id::string("STAND1"), 2052, -1},
      {Id::string("wave"), Id::string("idr_wave1"), 1028, 1},
      {Id::number(3), Id::number(2), 0, 2},
      {Id::number(3), Id::number(1), 0, -1},
      {Id::number(3), Id::string("2"), 0, -1},  // a name is not its digits' ordinal
      {Id::string("STAND1"), Id::number(2), 0, -1},
      {Id::number(2), Id::string("STAND"), 0, -1},
      {Id::number(2), Id::string("STAND10"), 0, -1},
  };
  for (const Case& c : cases) {
    const resfile::Resource* r = res.find(c.type, c.name, c.language);
    const resfile::Resource* want = c.expected < 0 ? nullptr : &res.all()[c.expected];
    EXPECT_EQ(r, want) << "case " << (&c - cases);
  }
}

TEST(ResFile, AcceptsAMissingPadAfterTheLastEntryAndAnEmptyFile) {
  std::vector<uint8_t> b = Builder().add(Id::number(10), Id::string("X"), 0, {1, 2, 3, 4, 5}).bytes;
  b.resize(b.size() - 3);  // the last entry's data ends unpadded
  ResFile res;
  ASSERT_TRUE(res.load(b.data(), b.size()));
  ASSERT_EQ(res.all().size(), 1u);
  EXPECT_EQ(res.all()[0].size, 5u);
  EXPECT_TRUE(res.load(nullptr, 0));
  EXPECT_TRUE(res.all().empty());
}

// Each case edits a valid one-entry file into a broken one.
TEST(ResFile, RejectsBrokenFiles) {
  const std::vector<uint8_t> good = Builder().add(Id::number(2), Id::string("AB"), 1028, {7, 7, 7, 7}).bytes;
  const size_t e = 32;  // where the real entry starts, after the marker
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto edit = [&](size_t at, std::vector<uint8_t> with) {
    std::vector<uint8_t> b = good;
    for (size_t i = 0; i < with.size(); ++i) b[at + i] = with[i];
    return b;
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  const Case cases[] = {
      {"header cut inside the sizes", cut(e + 6)},
      {"header cut inside the name", cut(e + 14)},
      {"header cut inside the tail", cut(e + 30)},
      {"data cut short", cut(good.size() - 1)},
      {"header size below the smallest header", edit(e + 4, {28, 0, 0, 0})},
      {"header size not a multiple of 4", edit(e + 4, {34, 0, 0, 0})},
      {"header size past the end", edit(e + 4, {0, 0, 1, 0})},
      {"header size of 4 GiB", edit(e + 4, {0xFC, 0xFF, 0xFF, 0xFF})},
      {"header size larger than its fields", edit(e + 4, {40, 0, 0, 0})},
      {"data size past the end", edit(e, {5, 0, 0, 0})},
      {"data size of 4 GiB", edit(e, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"name running into the fixed fields", edit(e + 16, {'C', 0, 'D', 0})},
      {"empty name", edit(e + 12, {0, 0})},
      {"type and name running into the fixed fields", edit(e + 8, {'T', 0, 'U', 0, 'V', 0, 'W', 0, 'X', 0, 'Y', 0})},
      {"stray bytes after the last entry", [&] { auto b = good; b.push_back(0); b.push_back(0); return b; }()},
  };
  for (const Case& c : cases) {
    ResFile res;
    std::string error;
    EXPECT_FALSE(res.load(c.bytes.data(), c.bytes.size(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(res.all().empty()) << c.what;
  }
}

// Every prefix and every single-byte change of a valid file either loads
// with all data inside the buffer or is refused; under the sanitizers any
// read past the end fails the run.
TEST(ResFile, NeverReadsPastTheEnd) {
  const std::vector<uint8_t> good = sample();
  auto check = [](const std::vector<uint8_t>& b) {
    // A copy of exactly the given size, so the sanitizer sees any overrun.
    std::vector<uint8_t> exact(b);
    exact.shrink_to_fit();
    ResFile res;
    if (!res.load(exact.data(), exact.size())) return;
    for (const resfile::Resource& r : res.all()) {
      ASSERT_GE(r.data, exact.data());
      ASSERT_LE(r.data + r.size, exact.data() + exact.size());
    }
  };
  for (size_t n = 0; n <= good.size(); ++n) check(std::vector<uint8_t>(good.begin(), good.begin() + n));
  for (size_t i = 0; i < good.size(); ++i) {
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x7F}, uint8_t{0xFF}}) {
      std::vector<uint8_t> b = good;
      b[i] = v;
      check(b);
    }
  }
}

}  // namespace
