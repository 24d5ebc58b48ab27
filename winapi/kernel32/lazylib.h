// Shared libraries opened at their first use, for the parts of the layer a
// program may never reach (the texts of dialogs, sound): a pet that never
// shows a dialog or barks never maps them, nor all that they pull in.
#pragma once

#include <initializer_list>

namespace winapi {

// The first of `names` that opens (they are never closed); null when none does.
void* OpenLibrary(std::initializer_list<const char*> names);

// The function `name` of an opened library, into `slot`; false when missing.
void* LibrarySymbol(void* library, const char* name);
template <typename F>
bool BindSymbol(void* library, const char* name, F*& slot) {
  slot = reinterpret_cast<F*>(LibrarySymbol(library, name));
  return slot != nullptr;
}

}  // namespace winapi
