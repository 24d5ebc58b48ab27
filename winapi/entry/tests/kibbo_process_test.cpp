// kibbo's command line as a user meets it: the real binary run as a process
// with no display, its exit codes and messages; the autostart entry written
// for a binary in an awkward folder, checked by desktop-file-validate and
// started by GLib's launcher; and entry_probe, which shows that the program's
// static initialisers already see KIBBO_DESKTOP, KIBBO_SCALE and KIBBO_MONITOR
// and WinMain the whole line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entry/options.h"
#include "run_process.h"

namespace winapi {
namespace {

namespace fs = std::filesystem;

class KibboProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kibbo-entry.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/home");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // No DISPLAY; a home and a configuration folder of the test's own.
  std::vector<std::string> Env(const std::string& config = "") {
    return {"PATH=/usr/bin:/bin", "HOME=" + dir_ + "/home",
            "XDG_CONFIG_HOME=" + (config.empty() ? dir_ + "/conf" : config)};
  }
  ProcessResult Run(const std::string& program, std::vector<std::string> args,
                    const std::vector<std::string>& env) {
    args.insert(args.begin(), program);
    return RunProcess(args, env, dir_);
  }
  std::string dir_;
};

TEST_F(KibboProcess, AnswersEachOptionAndMistakeWithoutADisplay) {
  const std::string usage = KibboUsage();
  const std::string noDisplay = "kibbo: cannot open the X display \"\"\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // exactly
    std::string err;  // exactly
  };
  const Case cases[] = {
      {{"--version"}, 0, "kibbo " KIBBO_VERSION "\n", ""},
      {{"--help"}, 0, usage, ""},
      {{"-h", "--desktop=copy"}, 0, usage, ""},
      {{"--bark"}, 2, "", "kibbo: unknown option '--bark'\n" + usage},
      {{"scenario.json"}, 2, "", "kibbo: unexpected argument 'scenario.json'\n" + usage},
      {{"--desktop=glass"}, 2, "", "kibbo: option '--desktop' takes see-through or copy, not 'glass'\n" + usage},
      {{"--desktop"}, 2, "", "kibbo: option '--desktop' needs a value: see-through or copy\n" + usage},
      {{"--autostart"}, 2, "", "kibbo: option '--autostart' needs a value: on or off\n" + usage},
      {{"--autostart", "maybe"}, 2, "", "kibbo: option '--autostart' takes on or off, not 'maybe'\n" + usage},
      {{"--version=1"}, 2, "", "kibbo: option '--version' takes no value\n" + usage},
      {{"--scale=0"}, 2, "", "kibbo: option '--scale' takes a whole number from 1 to 16, not '0'\n" + usage},
      {{"--scale", "x2"}, 2, "", "kibbo: option '--scale' takes a whole number from 1 to 16, not 'x2'\n" + usage},
      {{"--monitor"}, 2, "", "kibbo: option '--monitor' needs a value: a monitor's name (xrandr --listmonitors)\n" + usage},
      // Accepted options still need a display to start the pet.
      {{}, 1, "", noDisplay},
      {{"--desktop=copy"}, 1, "", noDisplay},
      {{"--desktop", "see-through"}, 1, "", noDisplay},
      {{"--scale=2", "--monitor=DP-1"}, 1, "", noDisplay},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    ProcessResult r = Run(KIBBO_PROGRAM, c.args, Env());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(KibboProcess, AutostartEntryStartsTheSameProgramFromAnAwkwardFolder) {
  // A copy of kibbo in a folder whose name needs quoting and escaping. (Not
  // a %: the entry writes it as %%, as the rules say, but GLib looks for the
  // program before it reads %% as %, so it would not find it.)
  std::string folder = dir_ + "/Bob's $HOME (\"pets\") & \xe7\x8b\x97";
  fs::create_directories(folder);
  std::string program = folder + "/kibbo";
  fs::copy_file(KIBBO_PROGRAM, program);
  std::string entry = dir_ + "/conf/autostart/kibbo.desktop";

  ProcessResult on = Run(program, {"--desktop", "copy", "--scale", "2", "--autostart", "on"}, Env());
  ASSERT_EQ(on.exitCode, 0) << on.err;
  EXPECT_EQ(on.out, "Kibbo starts when you log in (" + entry + ").\n");
  EXPECT_EQ(on.err, "");
  std::string text = ReadWholeFile(entry);
  ASSERT_NE(text.find("[Desktop Entry]\n"), std::string::npos) << text;

  ProcessResult valid = Run(KIBBO_DESKTOP_FILE_VALIDATE, {entry}, Env());
  EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err << text;
  EXPECT_EQ(valid.out + valid.err, "") << text;

  // Whatever the launcher starts records how it was started.
  std::string record = dir_ + "/started";
  fs::remove(program);
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" << record << ".tmp'\nmv '" << record
           << ".tmp' '" << record << "'\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  ProcessResult launch = Run(KIBBO_GIO, {"launch", entry}, Env());
  EXPECT_EQ(launch.exitCode, 0) << launch.err;
  for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadWholeFile(record), program + "|--desktop=copy|--scale=2|") << text;

  ProcessResult off = Run(KIBBO_PROGRAM, {"--autostart=off"}, Env());
  EXPECT_EQ(off.exitCode, 0) << off.err;
  EXPECT_EQ(off.out, "Kibbo no longer starts when you log in (removed " + entry + ").\n");
  EXPECT_FALSE(fs::exists(entry));
  ProcessResult again = Run(KIBBO_PROGRAM, {"--autostart", "off"}, Env());
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "Kibbo was not set to start when you log in (" + entry + " does not exist).\n");
}

TEST_F(KibboProcess, AutostartFallsBackToHomeAndSaysWhenItCannotWrite) {
  ProcessResult on = Run(KIBBO_PROGRAM, {"--autostart", "on"}, {"HOME=" + dir_ + "/home"});
  ASSERT_EQ(on.exitCode, 0) << on.err;
  std::string entry = dir_ + "/home/.config/autostart/kibbo.desktop";
  std::string text = ReadWholeFile(entry);
  EXPECT_NE(text.find("\nExec=" + fs::canonical(KIBBO_PROGRAM).string() + "\n"), std::string::npos) << text;

  // A file where the configuration folder should be.
  { std::ofstream(dir_ + "/blocked") << "a file"; }
  ProcessResult blocked = Run(KIBBO_PROGRAM, {"--autostart", "on"}, Env(dir_ + "/blocked"));
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_EQ(blocked.err, "kibbo: cannot make the folder " + dir_ + "/blocked/autostart: Not a directory\n");
  EXPECT_EQ(blocked.out, "");
}

TEST_F(KibboProcess, TheProgramSeesItsChoicesFromItsFirstStaticInitialiser) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exitCode;
    std::string out;  // a part of the output; "" for none expected
  };
  const Case cases[] = {
      {{"--desktop=copy"}, {}, 7, "static-init\ndesktop=copy\ncmdline=[--desktop=copy]\n"},
      {{"--desktop", "see-through"}, {}, 7, "static-init\ndesktop=see-through\ncmdline=[--desktop see-through]\n"},
      {{"--desktop=copy"}, {"KIBBO_DESKTOP=see-through"}, 7, "desktop=copy\n"},
      {{}, {"KIBBO_DESKTOP=copy"}, 7, "static-init\ndesktop=copy\ncmdline=[]\n"},
      {{}, {}, 7, "static-init\ndesktop=(unset)\ncmdline=[]\nscale=(unset)\nmonitor=(unset)\n"},
      {{"--scale", "2", "--monitor=DP-1"}, {}, 7, "cmdline=[--scale 2 --monitor=DP-1]\nscale=2\nmonitor=DP-1\n"},
      {{"--scale=3"}, {"KIBBO_SCALE=5", "KIBBO_MONITOR=L"}, 7, "scale=3\nmonitor=L\n"},
      {{"--scale=0"}, {}, 2, ""},
      {{"--bark"}, {}, 2, ""},
      {{"--version"}, {}, 0, "kibbo " KIBBO_VERSION "\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    ProcessResult r = Run(KIBBO_ENTRY_PROBE, c.args, env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode != 7) {
      EXPECT_EQ(r.out.find("static-init"), std::string::npos) << "ended before the program";
    }
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
  }
}

}  // namespace
}  // namespace winapi
