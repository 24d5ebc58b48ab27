// The process heap: HeapAlloc/HeapFree over the C library's allocator.
// There is one heap, named by a fixed handle that is never a table handle.
#include <malloc.h>

#include <cstdlib>

#include "windows.h"

namespace {
HANDLE TheProcessHeap() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x00150000)); }
}  // namespace

HANDLE WINAPI GetProcessHeap(void) { return TheProcessHeap(); }

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (heap != TheProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A request for 0 bytes still gives a distinct, freeable block, as Windows does.
  if (bytes == 0) bytes = 1;
  void* p = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes) : std::malloc(bytes);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD, LPVOID memory) {
  if (heap != TheProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::free(memory);  // freeing null succeeds, as it does on Windows
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE heap, DWORD, LPCVOID memory) {
  if (heap != TheProcessHeap() || !memory) return static_cast<SIZE_T>(-1);
  return malloc_usable_size(const_cast<void*>(memory));
}
