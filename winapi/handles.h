// Every handle the layer gives out (windows, device contexts, bitmaps,
// palettes, icons, registry keys...) is a typed object in one table.
// Start here to see how a HANDLE turns back into the object behind it.
#pragma once
#include <cstdint>
#include <memory>

namespace winapi {

enum class Kind : uint8_t {
  Window,
  DC,
  Bitmap,
  Palette,
  Brush,
  Font,
  Icon,
  Cursor,
  RegistryKey,
  Module,
};

// True for the kinds that GetGuiResources(GR_GDIOBJECTS) counts.
constexpr bool IsGdiKind(Kind k) {
  return k == Kind::DC || k == Kind::Bitmap || k == Kind::Palette || k == Kind::Brush ||
         k == Kind::Font;
}

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  const Kind kind;
  bool stock = false;  // stock objects are never freed and are not counted
};

// Puts an object in the table and returns its handle (never null, never reused
// while the object lives).
void* AddHandle(std::unique_ptr<Object> object);

// The object behind a handle, or null for an unknown handle or one of another kind.
Object* LookupHandle(const void* handle);
template <class T>
T* Lookup(const void* handle) {
  Object* o = LookupHandle(handle);
  return o && o->kind == T::kKind ? static_cast<T*>(o) : nullptr;
}

// Frees the object behind a handle. False for unknown and stock handles.
bool RemoveHandle(const void* handle);

// Live GDI objects (not counting stock objects).
int CountGdiObjects();

// Drops every non-stock object from the table (ResetLayerState's last step).
// The objects are kept alive but unreachable through handles, so pointers held
// elsewhere in the layer never dangle and no destructor runs in an unknown order.
void ResetHandlesKeepStock();

}  // namespace winapi

// The host's window behind a window handle of this process (0 if none): the
// bridge that lets gdi32's window device contexts reach the host.
namespace winapi {
uint32_t HostWindowOf(const void* hwnd);
}
