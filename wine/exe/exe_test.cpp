// kibbo.exe as the Windows build makes it: a stripped 32-bit GUI program that
// imports from the system's own DLLs only, built from program sources that
// decide nothing by platform. Prints the exe's size beside its resources'.
// Start with the KibboDotExe tests; objdump reads the exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "wine/e2e/paths.h"
#include "testkit/process.h"

namespace wine_e2e {
namespace {

namespace fs = std::filesystem;

// Uppercases byte by byte. The cast to unsigned char keeps toupper defined for bytes above 127.
// This makes "kernel32.dll" match "KERNEL32.DLL" whatever case objdump prints.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class KibboDotExe : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(KibboExe())) << KibboExe()
                                        << " is missing: build the windows preset first (make test does)";
  }
  // Runs the MinGW objdump with one option on the exe, with a 60-second limit. A failure is only
  // an EXPECT, and whatever was printed is still returned, so the callers' own checks then fail
  // too.
  static std::string Objdump(const std::string& option) {
    testkit::Output out = testkit::Run({KIBBO_MINGW_OBJDUMP, option, KibboExe()}, {}, 60000);
    EXPECT_EQ(out.exitCode, 0) << KIBBO_MINGW_OBJDUMP << " " << option << " failed";
    return out.out;
  }
};

TEST_F(KibboDotExe, ImportsFromTheSystemsOwnDllsOnly) {
  // The C run-time is Windows' own msvcrt; everything of C++ is linked in.
  const std::set<std::string> allowed = {"USER32.DLL", "GDI32.DLL",  "KERNEL32.DLL",
                                         "ADVAPI32.DLL", "WINMM.DLL", "MSVCRT.DLL"};
  // Captures the first token after "DLL Name:" in objdump's private-header dump.
  const std::regex dllLine(R"(^\s*DLL Name:\s*(\S+))");
  std::istringstream dump(Objdump("-p"));
  std::string line;
  std::vector<std::string> imported;
  for (std::smatch m; std::getline(dump, line);)
    if (std::regex_search(line, m, dllLine)) imported.push_back(m[1]);
  // An empty list means no import lines were parsed, so the test stops rather than passing with
  // nothing checked.
  ASSERT_FALSE(imported.empty()) << "no import table found";
  for (const std::string& dll : imported)
    EXPECT_TRUE(allowed.count(Upper(dll))) << "kibbo.exe imports " << dll;
}

TEST_F(KibboDotExe, IsAStrippedThirtyTwoBitGuiProgram) {
  const std::string headers = Objdump("-p");
  // -f gives the architecture line, and PE subsystem 2 is the Windows GUI. For an exe with no
  // symbol table, -t prints "no symbols".
  EXPECT_NE(Objdump("-f").find("architecture: i386,"), std::string::npos);
  EXPECT_TRUE(std::regex_search(headers, std::regex(R"(Subsystem\s+00000002\s+\(Windows GUI\))")));
  EXPECT_NE(Objdump("-t").find("no symbols"), std::string::npos) << "kibbo.exe carries a symbol table";

  // The figures for the README: the whole exe, and its resource section.
  const std::regex section(R"(^\s*\d+\s+(\S+)\s+([0-9a-f]{8})\s)");
  // Each row of the -h section table holds an index, a name and the size as 8 hex digits. For
  // example, "3 .rsrc 0001a2c0 ..." sets resources to 0x1a2c0, which is 107200.
  std::istringstream table(Objdump("-h"));
  std::string line;
  long resources = 0, code = 0;
  for (std::smatch m; std::getline(table, line);) {
    if (!std::regex_search(line, m, section)) continue;
    if (m[1] == ".rsrc") resources = std::stol(m[2], nullptr, 16);
    if (m[1] == ".text") code = std::stol(m[2], nullptr, 16);
  }
  // Only the resource section must be present; the code size is printed but not checked.
  EXPECT_GT(resources, 0) << "no resource section";
  const auto total = static_cast<long>(fs::file_size(KibboExe()));
  std::cout << "kibbo.exe: " << total << " bytes; resources (.rsrc) " << resources
            << " bytes; code (.text) " << code << " bytes\n";
  // RecordProperty puts both figures into the XML test report.
  RecordProperty("exe_bytes", static_cast<int>(total));
  RecordProperty("rsrc_bytes", static_cast<int>(resources));
}

// Every macro that one of the two builds' compilers predefines, or that one of
// the two <windows.h> (ours in winapi/include, MinGW's) defines.
std::set<std::string> PlatformMacros() {
  // The probe includes windows.h and mmsystem.h, so the macros those headers define are listed
  // too.
  const fs::path probe = fs::temp_directory_path() / "kibbo-platform-macros.cpp";
  // The temporary stream flushes and closes at the end of this statement, before any compiler
  // reads the file.
  std::ofstream(probe) << "#include <windows.h>\n#include <mmsystem.h>\n";
  // Each compiler's predefined macros on empty input, then each compiler with the probe. The
  // native compiler gets the layer's include directory, so its windows.h is the one in
  // winapi/include.
  const std::vector<std::vector<std::string>> dumps = {
      {KIBBO_NATIVE_CXX, "-dM", "-E", "-x", "c++", "/dev/null"},
      {KIBBO_MINGW_CXX, "-dM", "-E", "-x", "c++", "/dev/null"},
      {KIBBO_NATIVE_CXX, "-dM", "-E", "-I", KIBBO_LAYER_INCLUDE_DIR, probe.string()},
      {KIBBO_MINGW_CXX, "-dM", "-E", probe.string()},
  };
  std::set<std::string> names;
  // The name stops before "(", so function-like macros are caught by their name alone.
  const std::regex define(R"(^#define\s+([A-Za-z_][A-Za-z0-9_]*))");
  for (const auto& argv : dumps) {
    testkit::Output out = testkit::Run(argv, {}, 120000);
    EXPECT_EQ(out.exitCode, 0) << argv[0] << " could not list its macros";
    std::istringstream lines(out.out);
    std::string line;
    for (std::smatch m; std::getline(lines, line);)
      if (std::regex_search(line, m, define)) names.insert(m[1]);
  }
  fs::remove(probe);
  return names;
}

// Every identifier in a conditional directive of the program sources must not be a platform macro.
// The _WIN32 assertion keeps an empty macro set from making the test pass with nothing checked.
TEST(ProgramSources, DecideNothingByCompilerOrWindowsHeaderMacros) {
  const std::set<std::string> platform = PlatformMacros();
  ASSERT_TRUE(platform.count("_WIN32")) << "the MinGW compiler's own macros are missing";
  const std::regex conditional(R"(^\s*#\s*(if|ifdef|ifndef|elif)\b(.*))");
  const std::regex word(R"([A-Za-z_][A-Za-z0-9_]*)");
  const std::regex defineLine(R"(^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*))");
  int files = 0;
  // Only these five directories are scanned, recursively, and only .cpp and .h files.
  for (const char* dir : {"app", "sprites", "behaviour", "render", "dialog"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KIBBO_SOURCE_DIR) / dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      ++files;
      std::ifstream in(entry.path());
      std::vector<std::string> lines;
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_search(lines[i], m, conditional)) continue;
        const std::string tested = m[2];
        // An include guard: #ifndef X followed by #define X.
        std::smatch d;
        // This skips an include guard: #ifndef followed directly by a #define whose name appears
        // in the condition. For example, "#ifndef APP_H" with "#define APP_H" on the next line is
        // passed over.
        if (m[1] == "ifndef" && i + 1 < lines.size() && std::regex_search(lines[i + 1], d, defineLine) &&
            tested.find(d[1]) != std::string::npos)
          continue;
        // Every word of the condition is checked except the defined operator. In "#if
        // defined(_WIN32) && FOO", the word _WIN32 fails.
        for (auto it = std::sregex_iterator(tested.begin(), tested.end(), word);
             it != std::sregex_iterator(); ++it) {
          const std::string name = it->str();
          EXPECT_FALSE(name != "defined" && platform.count(name))
              << entry.path().string() << ":" << i + 1 << " decides by " << name << ": " << lines[i];
        }
      }
    }
  }
  // Fails if no source files were found, so a wrong KIBBO_SOURCE_DIR cannot pass with nothing
  // checked.
  EXPECT_GT(files, 0) << "no program sources found under " << KIBBO_SOURCE_DIR;
}

}  // namespace
}  // namespace wine_e2e
