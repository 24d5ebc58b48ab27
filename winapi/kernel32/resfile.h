// Reader of compiled resource files (.res, as windres -O res writes them).
// Start at ResFile::load, which walks the entries in place; find() is the
// lookup that FindResource and friends build on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace resfile {

// A resource type or name: a 16-bit ordinal, or a string.
struct Id {
  uint16_t ordinal = 0;  // used when name is empty
  std::u16string name;   // as stored (windres upper-cases names)
  bool isName() const { return !name.empty(); }
  static Id number(uint16_t n);
  static Id string(std::string_view ascii);
  // Windows' rule: ordinals by value, strings case-insensitively (ASCII letters).
  bool matches(const Id& other) const;
};

struct Resource {
  Id type;
  Id name;
  uint16_t language;
  uint16_t memoryFlags;
  const uint8_t* data;
  uint32_t size;
};

class ResFile {
 public:
  // Parses a compiled .res image in place (the bytes must outlive the object).
  // Malformed input gives false and a message; it never reads past `size`.
  bool load(const uint8_t* data, size_t size, std::string* error = nullptr);
  const std::vector<Resource>& all() const { return resources_; }
  // Name/type match: ordinals by value, strings case-insensitively (ASCII), as Windows does.
  // language 0 matches any language (the first such entry in file order);
  // any other value matches only resources of exactly that language.
  const Resource* find(const Id& type, const Id& name, uint16_t language = 0) const;

 private:
  std::vector<Resource> resources_;
};

}  // namespace resfile
