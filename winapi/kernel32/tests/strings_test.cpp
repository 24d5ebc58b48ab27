// lstr* and wsprintfA as the program uses them (names built with "%s%d",
// texts copied with "%s"), the Windows cap of 1024 bytes, and the Windows
// rules for splitting a command line.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "kernel32/process.h"

namespace {

// All calls share out, and each string is copied through the comma operator. The elements of a
// braced list are evaluated in order, so each copy happens before the next call overwrites out.
TEST(Wsprintf, FormatsLikeWindows) {
  char out[1100];
  struct Case {
    std::string got, want;
  } cases[] = {
      {(wsprintfA(out, "%s%d", "STAND", 6), out), "STAND6"},
      {(wsprintfA(out, "%s", "#########"), out), "#########"},
      {(wsprintfA(out, "%d|%i|%u", -42, 7, 4000000000u), out), "-42|7|4000000000"},
      {(wsprintfA(out, "%x|%X|%#x|%08X", 255, 255, 255, 0xBEEFu), out), "ff|FF|0xff|0000BEEF"},
      {(wsprintfA(out, "[%5d][%-5d][%05d]", 42, 42, -42), out), "[   42][42   ][-0042]"},
      {(wsprintfA(out, "[%.3s][%c][%%]", "abcdef", 'Z'), out), "[abc][Z][%]"},
      {(wsprintfA(out, "%ld|%lu|%hd", 123, 456u, 7), out), "123|456|7"},
      {(wsprintfA(out, "%s", static_cast<const char*>(nullptr)), out), "(null)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, StopsAt1024BytesWithTheTerminator) {
  std::string big(2000, 'x');
  char out[2100];
  int n = wsprintfA(out, "%s", big.c_str());
  // 1023 is the 1024-byte cap minus the terminator. out is larger than the cap, so writing past
  // the cap would show here.
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(std::string(out).size(), 1023u);
}

TEST(Lstr, CopyConcatenateMeasure) {
  char path[128];
  EXPECT_EQ(lstrcpyA(path, "htmlfile"), path);
  lstrcatA(path, "\\shell\\open\\command");
  EXPECT_STREQ(path, "htmlfile\\shell\\open\\command");
  // 27 = 8 bytes of "htmlfile" plus 19 of "\shell\open\command".
  EXPECT_EQ(lstrlenA(path), 27);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  char small[4];
  // Four bytes with the terminator leave room for three characters.
  lstrcpynA(small, "abcdef", sizeof small);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(lstrcmpiA("Zibbert", "ZIBBERT"), 0);
  EXPECT_LT(lstrcmpA("a", "b"), 0);
}

// An unquoted program name ends at the first blank, even inside a path. A backslash counts only
// before a quote, so in g\\"h i" the pair yields one backslash and the quote opens a group. A line
// of blanks gives no words, and an unterminated quoted name runs to the end.
TEST(CommandLine, SplitsByTheWindowsRules) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    V words;
  } cases[] = {
      {R"("C:\b\web.exe"   kibbo.dogpaw.example)", V{R"(C:\b\web.exe)", "kibbo.dogpaw.example"}},
      {R"(C:\Program Files\web.exe  x)", V{R"(C:\Program)", R"(Files\web.exe)", "x"}},
      {R"(prog "a b" c\"d "e\"f" g\\"h i")", V{"prog", "a b", R"(c"d)", R"(e"f)", R"(g\h i)"}},
      {R"(prog a\\\b "x""y")", V{"prog", R"(a\\\b)", R"(x"y)"}},
      {"   ", V{}},
      {R"("unterminated name)", V{"unterminated name"}},
  };
  for (const Case& c : cases) EXPECT_EQ(winapi::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Heap, ZeroedAllocationsAndTheOneHeap) {
  HANDLE heap = GetProcessHeap();
  // HEAP_ZERO_MEMORY must zero every byte of the block. The loop checks all 1032 of them.
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 4 * 256 + 8));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4 * 256 + 8; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_TRUE(HeapFree(heap, 0, p));
  // A handle that is not the process heap gets null.
  EXPECT_EQ(HeapAlloc(reinterpret_cast<HANDLE>(0x10000), 0, 8), nullptr) << "not a heap";
  // A zero-byte request still returns a non-null block, which is then freed.
  void* empty = HeapAlloc(heap, 0, 0);
  EXPECT_NE(empty, nullptr);
  HeapFree(heap, 0, empty);
}

}  // namespace
