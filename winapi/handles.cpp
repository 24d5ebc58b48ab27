// The one handle table: a slot vector whose handles carry the slot index and a
// generation, so a stale handle of a freed object never finds its successor.
// Start at AddHandle; LookupHandle is the hot path (no allocation, no hashing).
#include "handles.h"

#include <vector>

namespace winapi {
namespace {

// A handle is ((index + 1) << 16) | generation: never null, never below
// 0x10000 (so never mistaken for an ordinal or a predefined HWND_* value).
struct Slot {
  std::unique_ptr<Object> object;
  uint16_t generation = 0;
};

struct Table {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<std::unique_ptr<Object>> retired;  // dropped by a reset, kept alive
  int gdiObjects = 0;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: exit handlers still use it
  return *table;
}

Slot* SlotOf(const void* handle) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  if (value < 0x10000) return nullptr;
  uintptr_t index = (value >> 16) - 1;
  Table& t = TheTable();
  if (index >= t.slots.size()) return nullptr;
  Slot& slot = t.slots[index];
  if (!slot.object || slot.generation != static_cast<uint16_t>(value & 0xffff)) return nullptr;
  return &slot;
}

void Forget(Table& t, Object& o) {
  if (IsGdiKind(o.kind) && !o.stock) --t.gdiObjects;
}

}  // namespace

void* AddHandle(std::unique_ptr<Object> object) {
  if (!object) return nullptr;
  Table& t = TheTable();
  uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  Slot& slot = t.slots[index];
  slot.generation = static_cast<uint16_t>(slot.generation + 1);
  if (IsGdiKind(object->kind) && !object->stock) ++t.gdiObjects;
  slot.object = std::move(object);
  return reinterpret_cast<void*>((static_cast<uintptr_t>(index) + 1) << 16 | slot.generation);
}

Object* LookupHandle(const void* handle) {
  Slot* slot = SlotOf(handle);
  return slot ? slot->object.get() : nullptr;
}

bool RemoveHandle(const void* handle) {
  Slot* slot = SlotOf(handle);
  if (!slot || slot->object->stock) return false;
  Table& t = TheTable();
  Forget(t, *slot->object);
  // Take the object out of its slot before destroying it: a destructor that
  // looks up other handles must not find this one half-destroyed.
  std::unique_ptr<Object> dying = std::move(slot->object);
  t.freeSlots.push_back(static_cast<uint32_t>(slot - t.slots.data()));
  dying.reset();
  return true;
}

int CountGdiObjects() { return TheTable().gdiObjects; }

void ResetHandlesKeepStock() {
  Table& t = TheTable();
  for (size_t i = 0; i < t.slots.size(); ++i) {
    Slot& slot = t.slots[i];
    if (!slot.object || slot.object->stock) continue;
    Forget(t, *slot.object);
    t.retired.push_back(std::move(slot.object));
    t.freeSlots.push_back(static_cast<uint32_t>(i));
  }
}

}  // namespace winapi
