// The home page launcher: the cut of the open command as a table over
// BuildLaunchCommand, and OpenHomePage over scenario registries (the
// association's usual shapes, tabs, values at the buffers' limits, a missing
// key, a key that denies full access).
#include <string>
#include <vector>

#include "dialog/tests/program_run.h"

namespace {

using namespace dialogtest;

struct Cut {
  std::string command;  // the open command as read
  bool made;            // whether a command to start comes out
  std::string result;   // it, when one does
};

TEST(BuildLaunchCommand, CutsTheTrailingArgumentAndAppendsTheHost) {
  const std::string host = "example.org";
  const Cut cuts[] = {
      // The quoted program and the quoted placeholder: three spaces in all.
      {R"("C:\b\web.exe" "%1")", true, R"("C:\b\web.exe"   example.org)"},
      // A switch stays, only the placeholder goes.
      {R"("C:\b\web.exe" -new-window "%1")", true, R"("C:\b\web.exe" -new-window   example.org)"},
      // A quoted path with spaces in it is cut after the last space all the same.
      {R"("C:\Program Files\Web\web.exe" "%1")", true, R"("C:\Program Files\Web\web.exe"   example.org)"},
      // An unquoted path with a space, no arguments: cut after its last space.
      {R"(C:\Program Files\web.exe)", true, R"(C:\Program   example.org)"},
      // No space: the first character is all that is left.
      {"web.exe", true, "w  example.org"},
      {"", true, "  example.org"},
      // Only a space stops the cut: not a tab, not a quotation mark.
      {"web.exe\t\"%1\"", true, "w  example.org"},
      {"web.exe -a\t%1", true, "web.exe   example.org"},
      // Ending in a space: nothing is cut. A space at position 0 is never looked at.
      {"web.exe ", true, "web.exe   example.org"},
      {" web.exe", true, "   example.org"},
      // The result fills the 128 bytes exactly, or would need one more.
      {std::string(113, 'a') + " x", true, std::string(113, 'a') + "   example.org"},
      {std::string(114, 'a') + " x", false, ""},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.command);
    char buffer[LAUNCH_BUFFER_SIZE] = {};
    c.command.copy(buffer, c.command.size());
    EXPECT_EQ(BuildLaunchCommand(buffer, host.c_str()), c.made);
    if (c.made) {
      EXPECT_EQ(std::string(buffer), c.result);
    }
    else EXPECT_EQ(std::string(buffer), c.command) << "left as it was";
  }
  // A buffer without a terminator in its 128 bytes is refused.
  char full[LAUNCH_BUFFER_SIZE];
  std::fill(std::begin(full), std::end(full), 'a');
  EXPECT_FALSE(BuildLaunchCommand(full, host.c_str()));
  EXPECT_FALSE(BuildLaunchCommand(nullptr, host.c_str()));
}

struct Launch {
  const char* what;
  json scenario;
  std::vector<std::string> launched;  // the exec commands, HOST for the host name
};

std::string WithHost(std::string command, const std::string& host) {
  if (size_t at = command.find("HOST"); at != std::string::npos) command.replace(at, 4, host);
  return command;
}

// The host the launch ends in is the one the build configured (KIBBO_HOMEPAGE),
// not whatever the program happens to append.
TEST(OpenHomePage, AppendsTheConfiguredHomePageHost) {
  const std::string host = KIBBO_CONFIGURED_HOMEPAGE;
  ASSERT_FALSE(host.empty());
  EXPECT_EQ(ProgramHomePage(), host);
}

TEST(OpenHomePage, StartsTheCutOpenCommandOfTheHtmClass) {
  const std::string host = KIBBO_CONFIGURED_HOMEPAGE;
  const std::string quoted = R"("C:\b\web.exe" "%1")";
  auto registry = [](const std::string& cls, const std::string& command) {
    return json({{"registry", {{".htm", cls}, {cls + "\\shell\\open\\command", command}}}});
  };
  const std::string class108(108, 'c'), class109(109, 'c');
  const Launch launches[] = {
      {"the usual association", registry("htmlfile", quoted), {R"("C:\b\web.exe"   HOST)"}},
      {"a switch", registry("htmlfile", R"("C:\b\web.exe" -private "%1")"), {R"("C:\b\web.exe" -private   HOST)"}},
      {"an unquoted path with a space", registry("htmlfile", R"(C:\Program Files\web.exe)"), {R"(C:\Program   HOST)"}},
      {"no space", registry("htmlfile", "web.exe"), {"w  HOST"}},
      {"an empty command", registry("htmlfile", ""), {"  HOST"}},
      {"a tab before the placeholder", registry("htmlfile", "\"C:\\b\\web.exe\"\t\"%1\""), {"\"  HOST"}},
      {"a command of 127 bytes", registry("htmlfile", std::string(100, 'a') + " " + std::string(26, 'b')),
       {std::string(100, 'a') + "   HOST"}},
      {"a command of 128 bytes, one more than its buffer holds with the terminator",
       registry("htmlfile", std::string(100, 'a') + " " + std::string(27, 'b')), {}},
      {"a class name of 108 characters", registry(class108, quoted), {R"("C:\b\web.exe"   HOST)"}},
      {"a class name of 109 characters, too long for the key path", registry(class109, quoted), {}},
      {"no .htm key", json({{"registry", json::object()}}), {}},
      // Without the command key the class name itself is taken as the command.
      {"no open command key", json({{"registry", {{".htm", "htmlfile"}}}}), {"h  HOST"}},
      // The program asks for read access only, so a key the user may not
      // write to still gives its value.
      {"a key that denies full access", [&] {
         json s = registry("htmlfile", quoted);
         s["registryDeniesFullAccess"] = true;
         return s;
       }(),
       {R"("C:\b\web.exe"   HOST)"}},
  };
  for (const Launch& l : launches) {
    SCOPED_TRACE(l.what);
    ASSERT_TRUE(sim::Reset(l.scenario.dump()));
    OpenHomePage();
    std::vector<std::string> commands;
    for (const json& j : Trace("exec")) commands.push_back(j["command"]);
    std::vector<std::string> want;
    for (const std::string& c : l.launched) want.push_back(WithHost(c, host));
    EXPECT_EQ(commands, want);
  }
}

}  // namespace
