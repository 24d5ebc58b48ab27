// The Win32 header of our own subset: what the program includes as <windows.h>.
// Base types first (win/types.h), then GDI, KERNEL32, USER32 and ADVAPI32.
// Every name carries its real Win32 value; the code behind it is in winapi/.
#pragma once
#include "win/types.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/registry.h"
