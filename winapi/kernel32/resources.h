// The program's own resources: the compiled kibbo.res linked into the binary,
// parsed once on first use. FindResourceA and friends build on this, and so do
// user32, gdi32 and winmm when they need a resource's bytes. Start at FindProgramResource.
#pragma once
#include <cstdint>

#include "kernel32/resfile.h"
#include "win/types.h"

namespace winapi {

// The module handle of the program itself (what GetModuleHandleA(nullptr) gives).
HMODULE ProgramModule();
// True for the handles that name the program's module: null and ProgramModule().
bool IsProgramModule(HMODULE module);

// Turns a Win32 resource name or type (an ordinal in the pointer, "#123", or a
// string) into a lookup key.
resfile::Id ResourceId(LPCSTR nameOrType);

// The resource of that type and name in the program, or null.
const resfile::Resource* FindProgramResource(LPCSTR type, LPCSTR name);
const resfile::Resource* FindProgramResource(const resfile::Id& type, const resfile::Id& name);

// The parsed resource set (empty when the embedded image is broken).
const resfile::ResFile& ProgramResources();

}  // namespace winapi
