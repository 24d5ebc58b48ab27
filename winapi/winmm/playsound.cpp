// PlaySoundA of WAVE resources: the sound is looked up by name under the
// resource type "WAVE" and handed to the host, which plays it without
// waiting; a sound that cannot play is given up silently.
#include "host.h"
#include "kernel32/codepage.h"
#include "kernel32/resources.h"
#include "mmsystem.h"
#undef PlaySound  // the Win32 alias would hide the host's PlaySound

BOOL WINAPI PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags) {
  if (!sound) return TRUE;  // stopping: nothing here plays for long enough to stop
  if ((flags & SND_RESOURCE) != SND_RESOURCE) return FALSE;  // only resources are served
  if (!winapi::IsProgramModule(module)) return FALSE;
  const resfile::Resource* r = winapi::FindProgramResource("WAVE", sound);
  if (!r) return FALSE;
  std::string name = IS_INTRESOURCE(sound) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(sound))
                                           : winapi::AnsiToUtf8(sound);
  return winapi::TheHost().PlaySound(r->data, r->size, name) ? TRUE : FALSE;
}
