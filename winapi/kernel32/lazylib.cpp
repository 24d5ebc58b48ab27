// dlopen and dlsym behind the two calls of lazylib.h.
#include "kernel32/lazylib.h"

#include <dlfcn.h>

namespace winapi {

void* OpenLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
  return nullptr;
}

void* LibrarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace winapi
