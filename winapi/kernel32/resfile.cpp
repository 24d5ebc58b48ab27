// Reader of compiled resource files: walks the entries of a .res image in
// place and answers lookups by type, name and language.
// Start at ResFile::load; every read goes through Cursor, which knows the end.
#include "kernel32/resfile.h"

#include <string>

namespace resfile {

namespace {

// Layout of one entry, all little-endian:
//   u32 dataSize, u32 headerSize, TYPE, NAME, pad to 4,
//   u32 dataVersion, u16 memoryFlags, u16 language, u32 version, u32 characteristics,
//   then dataSize bytes of data, padded to 4.
// TYPE and NAME are either 0xFFFF followed by a u16 ordinal, or a
// zero-terminated UTF-16 string.
constexpr size_t kFixedTail = 16;       // dataVersion .. characteristics
constexpr size_t kMinHeader = 8 + 4 + 4 + kFixedTail;  // two ordinals

size_t alignUp4(size_t n) { return (n + 3) & ~size_t{3}; }

// Bounded little-endian reader over [begin, end).
class Cursor {
 public:
  Cursor(const uint8_t* base, size_t pos, size_t end) : base_(base), pos_(pos), end_(end) {}
  size_t pos() const { return pos_; }
  bool u16(uint16_t* out) {
    if (end_ - pos_ < 2) return false;
    *out = static_cast<uint16_t>(base_[pos_] | base_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t* out) {
    if (end_ - pos_ < 4) return false;
    *out = static_cast<uint32_t>(base_[pos_]) | static_cast<uint32_t>(base_[pos_ + 1]) << 8 |
           static_cast<uint32_t>(base_[pos_ + 2]) << 16 | static_cast<uint32_t>(base_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  // A type or name field: ordinal or zero-terminated string.
  bool id(Id* out) {
    uint16_t first;
    if (!u16(&first)) return false;
    if (first == 0xFFFF) return u16(&out->ordinal);
    out->ordinal = 0;
    out->name.clear();
    for (uint16_t c = first; c != 0;) {
      out->name.push_back(static_cast<char16_t>(c));
      if (!u16(&c)) return false;
    }
    // An empty string cannot name a resource, and would read as ordinal 0.
    return !out->name.empty();
  }

 private:
  const uint8_t* base_;
  size_t pos_;
  size_t end_;
};

char16_t foldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool fail(std::string* error, size_t offset, const char* what) {
  if (error) *error = "resource file: " + std::string(what) + " (entry at byte " + std::to_string(offset) + ")";
  return false;
}

}  // namespace

Id Id::number(uint16_t n) {
  Id id;
  id.ordinal = n;
  return id;
}

Id Id::string(std::string_view ascii) {
  Id id;
  for (char c : ascii) id.name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return id;
}

bool Id::matches(const Id& other) const {
  if (isName() != other.isName()) return false;
  if (!isName()) return ordinal == other.ordinal;
  if (name.size() != other.name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (foldAscii(name[i]) != foldAscii(other.name[i])) return false;
  return true;
}

bool ResFile::load(const uint8_t* data, size_t size, std::string* error) {
  resources_.clear();
  if (data == nullptr && size != 0) return fail(error, 0, "no data");
  std::vector<Resource> found;
  size_t offset = 0;
  while (offset < size) {
    Cursor c(data, offset, size);
    uint32_t dataSize = 0, headerSize = 0;
    if (!c.u32(&dataSize) || !c.u32(&headerSize)) return fail(error, offset, "truncated entry header");
    if (headerSize < kMinHeader || headerSize % 4 != 0)
      return fail(error, offset, "bad header size");
    if (headerSize > size - offset) return fail(error, offset, "header runs past the end");
    // Type and name must lie inside the header, before its fixed tail.
    Cursor h(data, c.pos(), offset + headerSize - kFixedTail);
    Resource r{};
    if (!h.id(&r.type) || !h.id(&r.name)) return fail(error, offset, "bad type or name");
    Cursor tail(data, offset + headerSize - kFixedTail, offset + headerSize);
    if (alignUp4(h.pos()) != tail.pos()) return fail(error, offset, "header size does not match its fields");
    uint32_t dataVersion, version, characteristics;
    tail.u32(&dataVersion);
    tail.u16(&r.memoryFlags);
    tail.u16(&r.language);
    tail.u32(&version);
    tail.u32(&characteristics);
    size_t dataAt = offset + headerSize;
    if (dataSize > size - dataAt) return fail(error, offset, "data runs past the end");
    r.data = data + dataAt;
    r.size = dataSize;
    // The file opens with an empty entry (type 0, name 0, no data) that marks
    // it as a 32-bit resource file; it is no resource.
    bool marker = dataSize == 0 && !r.type.isName() && r.type.ordinal == 0 && !r.name.isName() &&
                  r.name.ordinal == 0;
    if (!marker) found.push_back(std::move(r));
    size_t next = dataAt + dataSize;
    // The padding after the last entry may be missing; anything else must fit.
    offset = alignUp4(next);
    if (offset > size) offset = size;
  }
  resources_ = std::move(found);
  return true;
}

const Resource* ResFile::find(const Id& type, const Id& name, uint16_t language) const {
  for (const Resource& r : resources_) {
    if (language != 0 && r.language != language) continue;
    if (r.type.matches(type) && r.name.matches(name)) return &r;
  }
  return nullptr;
}

}  // namespace resfile
