// The X11 host's ties to the session: the browser found by the XDG rules and
// its Exec line as a Windows command line, starting programs without a shell,
// sound through ALSA (silent when there is no device), and the trace file.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "x11_fixture.h"

namespace winapi {
namespace {

namespace fs = std::filesystem;

// --- The .desktop Exec line as a command line ----------------------------------

TEST(X11ExecTest, ExecLinesBecomeWindowsCommandLinesWithTheFileLast) {
  // Each expected command puts the file as a quoted "%1" wherever %u, %U, %f or %F stood, or at
  // the end when there is none. %i, %c and %k vanish, %% becomes %, and an argument holding a
  // field code (--url=%u) is replaced whole. Arguments with spaces are quoted again whole, so
  // --profile="a b" becomes "--profile=a b". The trailing backslash before a closing quote is
  // doubled by the Windows command-line rule.
  struct {
    const char* exec;  // as written in the .desktop file
    const char* command;
  } cases[] = {
      {"firefox %u", R"(firefox "%1")"},
      {"firefox", R"(firefox "%1")"},  // no field code: the address is appended
      {"browser %U --new-window", R"(browser --new-window "%1")"},
      {R"("/opt/My Browser/web" --profile="a b" %u)", R"("/opt/My Browser/web" "--profile=a b" "%1")"},
      {R"(web "say \\"hi\\"" %f)", R"(web "say \"hi\"" "%1")"},
      {R"(web "C:\\\\dir\\\\ x\\\\" %F)", R"(web "C:\dir\ x\\" "%1")"},
      {"web 100%% %u", R"(web 100% "%1")"},
      {"web %i %c %k --flag %u", R"(web --flag "%1")"},
      {"web --url=%u", R"(web "%1")"},
      {R"(web\sextra %u)", R"(web extra "%1")"},
      {"", ""},
  };
  // The exec line is streamed into the failure message so a failing case names its own input.
  for (const auto& c : cases) EXPECT_EQ(x11ExecToCommandLine(c.exec), c.command) << c.exec;
}

// --- The default browser by the XDG rules ------------------------------------------

class X11XdgTest : public ::testing::Test {
 protected:
  // Points HOME and all five XDG variables into one temp tree per process, so no lookup sees the
  // real user's or system's files.
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("xdg" + std::to_string(getpid()));
    // Clears what a run with the same pid may have left behind.
    fs::remove_all(root_);
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "etc").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "share").c_str(), 1);
    // Without a current desktop, no desktop-specific mimeapps list is read until a case sets one.
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  void TearDown() override { fs::remove_all(root_); }
  // `rel` is relative to root_, so "share/applications/a.desktop" lands in XDG_DATA_DIRS and
  // "config/..." in XDG_CONFIG_HOME; parent directories are created first.
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root_;
};

// A minimal application entry whose Exec is the name plus %u, so App("browser-a") answers
// `browser-a "%1"`; `extra` adds further keys such as Hidden=true.
std::string App(const char* name, const char* extra = "") {
  return std::string("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + name +
         " %u\n" + extra;
}

// In these cases the config directories (user, then etc) outrank the mimeapps lists under share.
// With GNOME:KDE, kde-mimeapps.list is read before the plain list. Removed associations knock b
// out of both the added list and the cache, leaving c. The application id joins subdirectories
// with a dash (vendor/web.desktop is vendor-web.desktop).
TEST_F(X11XdgTest, HtmlHandlerFollowsTheMimeAppsRules) {
  struct {
    const char* what;
    const char* desktop;  // XDG_CURRENT_DESKTOP
    std::vector<std::pair<const char*, std::string>> files;
    const char* id;       // the value of .htm, "" for none
    const char* command;  // the value of <id>\shell\open\command
  } cases[] = {
      {"the user's default", "",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=a.desktop\n"},
        {"share/applications/a.desktop", App("browser-a")}},
       "a.desktop", R"(browser-a "%1")"},
      {"defaults that are not installed are passed over", "",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=gone.desktop;a.desktop;\n"},
        {"share/applications/a.desktop", App("browser-a")}},
       "a.desktop", R"(browser-a "%1")"},
      {"configuration before data, the user before the system", "",
       {{"share/applications/mimeapps.list", "[Default Applications]\ntext/html=c.desktop\n"},
        {"etc/mimeapps.list", "[Default Applications]\ntext/html=b.desktop\n"},
        {"share/applications/b.desktop", App("browser-b")},
        {"share/applications/c.desktop", App("browser-c")}},
       "b.desktop", R"(browser-b "%1")"},
      {"the desktop's own list first", "GNOME:KDE",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=a.desktop\n"},
        {"config/kde-mimeapps.list", "[Default Applications]\ntext/html=b.desktop\n"},
        {"share/applications/a.desktop", App("browser-a")},
        {"share/applications/b.desktop", App("browser-b")}},
       "b.desktop", R"(browser-b "%1")"},
      {"added associations without a default", "",
       {{"share/applications/mimeapps.list", "[Added Associations]\ntext/html=b.desktop;\n"},
        {"share/applications/b.desktop", App("browser-b")}},
       "b.desktop", R"(browser-b "%1")"},
      {"removed associations hide added and cached ones", "",
       {{"config/mimeapps.list", "[Removed Associations]\ntext/html=b.desktop;\n"},
        {"share/applications/mimeapps.list", "[Added Associations]\ntext/html=b.desktop;\n"},
        {"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=b.desktop;c.desktop;\n"},
        {"share/applications/b.desktop", App("browser-b")},
        {"share/applications/c.desktop", App("browser-c")}},
       "c.desktop", R"(browser-c "%1")"},
      {"a hidden entry of the user deletes the system's", "",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=a.desktop;b.desktop\n"},
        {"data/applications/a.desktop", App("browser-a", "Hidden=true\n")},
        {"share/applications/a.desktop", App("browser-a")},
        {"share/applications/b.desktop", App("browser-b")}},
       "b.desktop", R"(browser-b "%1")"},
      {"an application in a subdirectory", "",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=vendor-web.desktop\n"},
        {"share/applications/vendor/web.desktop", App("vendor-browser")}},
       "vendor-web.desktop", R"(vendor-browser "%1")"},
      {"no browser at all", "", {{"config/mimeapps.list", "[Default Applications]\n"}}, "", ""},
  };
  // Every case starts from an empty tree, so no file from an earlier case leaks in.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    for (const auto& [path, text] : c.files) Write(path, text);
    // An empty desktop string stands for the variable being unset.
    if (*c.desktop)
      setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
    else
      unsetenv("XDG_CURRENT_DESKTOP");
    // The "unset" values show whether a lookup wrote its output at all.
    std::string id = "unset", command = "unset";
    // The lookup must succeed exactly when the case expects a handler; "no browser at all" expects
    // false and skips the command lookup.
    EXPECT_EQ(x11ClassesRootValue(".htm", id), *c.id != 0);
    if (!*c.id) continue;
    EXPECT_EQ(id, c.id);
    // The command key is the id followed by the registry-style path, with backslashes as
    // separators.
    EXPECT_TRUE(x11ClassesRootValue(id + "\\shell\\open\\command", command));
    EXPECT_EQ(command, c.command);
  }
}

// Registry paths are case-insensitive; other keys are not there.
TEST_F(X11XdgTest, KeysAreCaseInsensitiveAndOthersMissing) {
  Write("config/mimeapps.list", "[Default Applications]\ntext/html=a.desktop\n");
  Write("share/applications/a.desktop", App("browser-a"));
  std::string v;
  EXPECT_TRUE(x11ClassesRootValue(".HTM", v));
  EXPECT_EQ(v, "a.desktop");
  EXPECT_TRUE(x11ClassesRootValue("a.desktop\\Shell\\Open\\Command", v));
  EXPECT_EQ(v, R"(browser-a "%1")");
  // Only .htm is mapped here, so any other extension is not found.
  EXPECT_FALSE(x11ClassesRootValue(".txt", v));
  EXPECT_FALSE(x11ClassesRootValue("missing.desktop\\shell\\open\\command", v));
  // A key that climbs out with ".." is refused even though a.desktop exists one level up.
  EXPECT_FALSE(x11ClassesRootValue("../a.desktop\\shell\\open\\command", v));
}

// --- Programs ------------------------------------------------------------------------

// The arguments reach the program as they are: no shell expands or splits them.
TEST_F(X11Test, ProgramsStartWithTheirArgumentsAsGiven) {
  Start();
  fs::path dir = fs::path(testing::TempDir()) / ("spawn" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A name with $, backticks and spaces: touch creates it under exactly this name only if no shell
  // expands or splits the argument.
  fs::path file = dir / "$HOME and `spaces`";
  EXPECT_TRUE(host().StartProgram({"touch", file.string()}));
  // The program runs on its own, so the file is polled for up to 100 × 20 ms = 2 s.
  for (int i = 0; i < 100 && !fs::exists(file); i++) Pump(20);
  EXPECT_TRUE(fs::exists(file));
  // A program that cannot be started is reported as false, not as a started child that fails
  // later.
  EXPECT_FALSE(host().StartProgram({"/nonexistent/kibbo-no-such-program"}));
  EXPECT_FALSE(host().StartProgram({}));
  fs::remove_all(dir);
}

// --- Sound -----------------------------------------------------------------------------

std::vector<uint8_t> Wave(unsigned tag, unsigned bits, unsigned channels, uint32_t dataBytes,
                          uint32_t claimedData) {
  // Builds a 44-byte RIFF/WAVE header at 11025 Hz followed by `dataBytes` sample bytes.
  std::vector<uint8_t> w;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) w.push_back(uint8_t(v >> 8 * i)); };
  auto u16 = [&](unsigned v) { w.push_back(uint8_t(v)); w.push_back(uint8_t(v >> 8)); };
  auto tag4 = [&](const char* s) { for (int i = 0; i < 4; i++) w.push_back(uint8_t(s[i])); };
  tag4("RIFF");
  // The RIFF size counts everything after the first 8 bytes: 4 for "WAVE", 24 for the fmt chunk
  // and 8 for the data header give 36 plus the samples.
  u32(36 + dataBytes);
  tag4("WAVE");
  tag4("fmt ");
  u32(16);
  u16(tag);
  u16(channels);
  u32(11025);
  // The byte rate is rate × channels × bits / 8, e.g. 16-bit stereo gives 11025 × 2 × 16 / 8 =
  // 44100.
  u32(11025 * channels * bits / 8);
  u16(channels * bits / 8);
  u16(bits);
  tag4("data");
  // The claimed data size may exceed the bytes actually written, to check that playback stays
  // inside the image.
  u32(claimedData);
  // A repeating ramp from 128 to 188 rather than silence.
  for (uint32_t i = 0; i < dataBytes; i++) w.push_back(uint8_t(128 + (i % 16) * 4));
  return w;
}

class X11SoundTest : public X11Test {
 protected:
  void UseAlsaConfig(const char* text) {
    // A new name each time: ALSA reloads its configuration when the list of files changes.
    path_ = testing::TempDir() + "x11_alsa" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".conf";
    std::ofstream(path_) << text;
    // Points ALSA at this file alone for the test's configuration.
    setenv("ALSA_CONFIG_PATH", path_.c_str(), 1);
  }
  void TearDown() override {
    // The host is torn down before its ALSA configuration file disappears.
    X11Test::TearDown();
    unsetenv("ALSA_CONFIG_PATH");
    if (!path_.empty()) unlink(path_.c_str());
  }
  std::string path_;
};

TEST_F(X11SoundTest, NoDeviceMeansFalseAndNothingOnStderr) {
  // The default PCM names a hardware card that the test expects not to open.
  UseAlsaConfig("pcm.!default { type hw card 29 }\n");
  Start();
  std::vector<uint8_t> w = Wave(1, 8, 1, 2000, 2000);
  // ALSA would print its open failure to stderr; the host must keep it quiet.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(host().PlaySound(w.data(), uint32_t(w.size()), "BARK"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// On a device that takes anything, every PCM image plays (a new one cutting
// the last one off); images we cannot play are refused.
TEST_F(X11SoundTest, PlaysPcmImagesAndRefusesOthers) {
  // A null PCM accepts and discards any samples, so only the host's own checks decide.
  UseAlsaConfig("pcm.!default { type null }\n");
  Start();
  struct {
    const char* what;
    std::vector<uint8_t> wave;
    bool plays;
  } cases[] = {
      {"8-bit mono", Wave(1, 8, 1, 4000, 4000), true},
      {"16-bit stereo, replacing the last", Wave(1, 16, 2, 4000, 4000), true},
      {"data longer than the image", Wave(1, 8, 1, 100, 0x7fffffff), true},
      {"24 bits", Wave(1, 24, 1, 300, 300), false},
      {"ADPCM", Wave(2, 4, 1, 300, 300), false},
      {"no samples", Wave(1, 8, 1, 0, 0), false},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
      {"cut short", {'R', 'I', 'F', 'F', 4, 0}, false},
  };
  // All cases play on one host in turn, so each sound that starts replaces the one before it.
  for (const auto& c : cases)
    EXPECT_EQ(host().PlaySound(c.wave.data(), uint32_t(c.wave.size()), "S"), c.plays) << c.what;
}

// KIBBO_TRACE names a file of JSON lines: the start, then what the layer and
// the host report (a message box from the layer, a sound that started).
TEST_F(X11SoundTest, TraceWritesJsonLines) {
  // The pid keeps parallel runs from writing to one trace file.
  std::string path = testing::TempDir() + "x11_trace" + std::to_string(getpid()) + ".jsonl";
  setenv("KIBBO_TRACE", path.c_str(), 1);
  UseAlsaConfig("pcm.!default { type null }\n");
  Start();
  // The trace still receives lines after the variable is unset, so the file is chosen at Start.
  unsetenv("KIBBO_TRACE");
  host().Trace("messageBox", {{"text", "say \"hi\"\n"}, {"caption", "Rusko說"}});
  std::vector<uint8_t> w = Wave(1, 8, 1, 200, 200);
  ASSERT_TRUE(host().PlaySound(w.data(), uint32_t(w.size()), "BARK"));
  // Ten bytes cut the header short, so the sound is refused and leaves no line.
  EXPECT_FALSE(host().PlaySound(w.data(), 10, "CUT"));  // not started: not traced
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Exactly three lines: start, the message box and the BARK sound.
  ASSERT_EQ(lines.size(), 3u);
  // The start line has t 0 and the fixture's 800×600 screen at 32 bits per pixel.
  EXPECT_TRUE(std::regex_match(
      lines[0],
      std::regex(R"(\{"t":0,"ev":"start","tickCount":\d+,"utc":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ",)"
                 R"("width":800,"height":600,"bitsPerPixel":32\})")))
      << lines[0];
  // Quotes and the newline come out escaped as JSON; the non-ASCII caption is written as is.
  EXPECT_TRUE(std::regex_match(
      lines[1],
      std::regex(R"(\{"t":\d+,"ev":"messageBox","text":"say \\"hi\\"\\n","caption":"Rusko說"\})")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\{"t":\d+,"ev":"sound","name":"BARK"\})")))
      << lines[2];
  // Removes the trace file so later runs start without it.
  unlink(path.c_str());
}

}  // namespace
}  // namespace winapi
