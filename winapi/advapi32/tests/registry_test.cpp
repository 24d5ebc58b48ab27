// The read-only view of HKEY_CLASSES_ROOT: default values from the
// scenario, the size rules of RegQueryValueExA, and full access refused
// where the scenario says the user may not write there.
#include <gtest/gtest.h>
#include <windows.h>

#include "hosts/sim/sim.h"

namespace {

// The scenario maps registry paths under HKEY_CLASSES_ROOT to their default values; the JSON
// escapes decode the second value to "C:\b\web.exe" "%1" with its quotes, 19 characters.
const char* kScenario = R"({"registry": {".htm": "htmlfile",
    "htmlfile\\shell\\open\\command": "\"C:\\b\\web.exe\" \"%1\""}})";

TEST(Registry, ReadsDefaultValuesOfClassesRoot) {
  ASSERT_TRUE(sim::Reset(kScenario));
  HKEY key;
  // The scenario holds ".htm" but the test opens ".HTM", so the host's lookup is expected to
  // ignore case. KEY_ALL_ACCESS succeeds because this scenario does not deny writing.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".HTM", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  char buffer[128];
  DWORD type = 0, size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "htmlfile");
  // "htmlfile" is 8 bytes plus the terminator, which RegQueryValueExA counts in the size it
  // reports.
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The first close removes the handle, so a second Lookup of it fails.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "closed once";

  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", 0, KEY_READ, &key), ERROR_SUCCESS);
  char small[8];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  // 19 characters plus the terminator; the 8-byte buffer is left unwritten and only the size is
  // reported.
  EXPECT_EQ(size, 20u) << "the size needed, terminator included";
  size = sizeof buffer;
  // A null value name reads the same default value as "".
  ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "\"C:\\b\\web.exe\" \"%1\"");
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".txt", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, FullAccessIsRefusedWhereTheUserMayNotWrite) {
  ASSERT_TRUE(sim::Reset(R"({"registry": {".htm": "htmlfile"}, "registryDeniesFullAccess": true})"));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".htm", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  // RegOpenKeyExA clears *result before any check, so a refused open leaves no stale handle.
  EXPECT_EQ(key, nullptr);
  // KEY_READ has none of the bits in kWriteAccess, so it opens even where writing is denied.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".htm", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(WinExec, TracesTheCommandAndStartsItsProgram) {
  ASSERT_TRUE(sim::Reset("{}"));
  // A result above 31 is WinExec's success; the trace keeps the command as given, runs of spaces
  // included.
  EXPECT_GT(WinExec("\"C:\\b\\web.exe\"   kibbo.dogpaw.example", SW_RESTORE), 31u);
  EXPECT_EQ(sim::TraceOf("exec").at(0),
            R"({"t":0,"ev":"exec","command":"\"C:\\b\\web.exe\"   kibbo.dogpaw.example"})");
  EXPECT_LE(WinExec("   ", SW_RESTORE), 31u) << "nothing to start";
}

}  // namespace
