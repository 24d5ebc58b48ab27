// FindResourceA, LoadResource, LockResource, SizeofResource over the embedded
// .res image (kibbo_res_begin..kibbo_res_end). An HRSRC points at the parsed
// entry; LoadResource and LockResource give the bytes in place.
#include "kernel32/resources.h"

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/sim/sim_failures.h"
#include "windows.h"

extern "C" const unsigned char kibbo_res_begin[];
extern "C" const unsigned char kibbo_res_end[];

namespace winapi {

HMODULE ProgramModule() {
  // The classic image base of a 32-bit program: a fixed, recognisable value.
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

bool IsProgramModule(HMODULE module) { return module == nullptr || module == ProgramModule(); }

const resfile::ResFile& ProgramResources() {
  static const resfile::ResFile* set = [] {
    auto* f = new resfile::ResFile;
    std::string error;
    size_t size = static_cast<size_t>(kibbo_res_end - kibbo_res_begin);
    if (!f->load(kibbo_res_begin, size, &error)) {
      std::fprintf(stderr, "kibbo: the embedded resources are unreadable: %s\n", error.c_str());
      *f = resfile::ResFile();
    }
    return f;
  }();
  return *set;
}

resfile::Id ResourceId(LPCSTR nameOrType) {
  if (IS_INTRESOURCE(nameOrType))
    return resfile::Id::number(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(nameOrType)));
  // "#123" names the ordinal 123, as in Windows.
  if (nameOrType[0] == '#' && nameOrType[1] != '\0') {
    unsigned long n = 0;
    const char* p = nameOrType + 1;
    while (*p >= '0' && *p <= '9' && n <= 0xffff) n = n * 10 + static_cast<unsigned long>(*p++ - '0');
    if (*p == '\0' && n <= 0xffff) return resfile::Id::number(static_cast<uint16_t>(n));
  }
  return resfile::Id::string(nameOrType);
}

namespace {
// Names the simulated desktop hides for a test (its scenario's "hideResources"):
// the module then behaves as if it lacked them. Empty in every real run.
std::vector<std::string>& HiddenNames() {
  static auto* names = new std::vector<std::string>;  // never destroyed, like the layer
  return *names;
}

bool IsHidden(const resfile::Id& name) {
  for (const std::string& hidden : HiddenNames())
    if (name.isName() && name.matches(resfile::Id::string(hidden))) return true;
  return false;
}
}  // namespace

void HideProgramResources(const std::vector<std::string>& names) { HiddenNames() = names; }

const resfile::Resource* FindProgramResource(const resfile::Id& type, const resfile::Id& name) {
  if (IsHidden(name)) return nullptr;
  return ProgramResources().find(type, name);
}

const resfile::Resource* FindProgramResource(LPCSTR type, LPCSTR name) {
  if (!type || !name) return nullptr;
  return FindProgramResource(ResourceId(type), ResourceId(name));
}

namespace {
// An HRSRC is the address of a parsed entry; only addresses inside the
// parsed list are accepted back.
const resfile::Resource* EntryOf(HRSRC handle) {
  const auto& all = ProgramResources().all();
  auto* r = reinterpret_cast<const resfile::Resource*>(handle);
  if (all.empty() || r < all.data() || r >= all.data() + all.size()) return nullptr;
  return r;
}
}  // namespace

}  // namespace winapi

using namespace winapi;

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) return ProgramModule();
  SetLastError(ERROR_FILE_NOT_FOUND);  // the program's module is the only one
  return nullptr;
}

HRSRC WINAPI FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
  if (!IsProgramModule(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const resfile::Id id = ResourceId(name);
  const resfile::Resource* r = IsHidden(id) ? nullptr : ProgramResources().find(ResourceId(type), id, language);
  if (!r) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<resfile::Resource*>(r));
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  return FindResourceExA(module, type, name, 0);
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  const resfile::Resource* r = EntryOf(resource);
  if (!IsProgramModule(module) || !r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<uint8_t*>(r->data);
}

LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  const resfile::Resource* r = EntryOf(resource);
  if (!IsProgramModule(module) || !r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return r->size;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }  // resources live as long as the program
