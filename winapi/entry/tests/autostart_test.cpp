// The autostart entry in-process: how a command is written into an Exec line
// (read back by an independent reader of the Desktop Entry rules), where the
// entry lives, and writing it atomically into folders that may not exist.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "entry/autostart.h"
#include "run_process.h"

namespace winapi {
namespace {

namespace fs = std::filesystem;

// Reads an Exec value back into words, as a launcher does: string escapes
// first, then quoting, then %% to %. False for anything malformed.
bool ReadExec(const std::string& value, std::vector<std::string>& words) {
  // First pass: the string escapes. Only \\, \s, \n, \t and \r are known; any other sequence, or a
  // backslash at the very end, fails.
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      unescaped += value[i];
      continue;
    }
    if (++i == value.size()) return false;
    switch (value[i]) {
      case '\\': unescaped += '\\'; break;
      case 's': unescaped += ' '; break;
      case 'n': unescaped += '\n'; break;
      case 't': unescaped += '\t'; break;
      case 'r': unescaped += '\r'; break;
      default: return false;
    }
  }
  // Second pass: splits the text on spaces into words, which may be quoted or unquoted.
  words.clear();
  size_t i = 0;
  while (i < unescaped.size()) {
    if (unescaped[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    // Inside quotes, a backslash may only come before ", `, $ or \, and a bare ` or $ is
    // malformed.
    if (unescaped[i] == '"') {
      for (++i;; ++i) {
        if (i == unescaped.size()) return false;
        char c = unescaped[i];
        if (c == '"') break;
        if (c == '\\') {
          if (++i == unescaped.size() || std::string("\"`$\\").find(unescaped[i]) == std::string::npos)
            return false;
          c = unescaped[i];
        } else if (c == '`' || c == '$') {
          return false;
        }
        word += c;
      }
      ++i;
      // A closing quote must be followed by a space or by the end of the text, so "a"b is refused.
      if (i < unescaped.size() && unescaped[i] != ' ') return false;
    } else {
      // An unquoted word ends at a space and may hold none of the characters that would have
      // needed quotes.
      for (; i < unescaped.size() && unescaped[i] != ' '; ++i) {
        if (std::string("\t\n\"'\\><~|&;$*?#()`").find(unescaped[i]) != std::string::npos) return false;
        word += unescaped[i];
      }
    }
    // Third pass: %% becomes %. A % followed by anything else, or a % at the end, is refused.
    std::string plain;
    for (size_t k = 0; k < word.size(); ++k) {
      if (word[k] == '%') {
        if (k + 1 == word.size() || word[k + 1] != '%') return false;  // a field code
        ++k;
      }
      plain += word[k];
    }
    words.push_back(plain);
  }
  return true;
}

TEST(AutostartExec, QuotesAndEscapesWhatTheRulesRequire) {
  struct Case {
    std::vector<std::string> words;
    std::string exec;
  };
  // The C++ escapes double every backslash. The case /opt/a\b/kibbo is quoted as "/opt/a\\b/kibbo"
  // and written as "/opt/a\\\\b/kibbo", with four backslashes. The % case needs no quotes, so only
  // its % is doubled.
  const Case cases[] = {
      {{"/usr/bin/kibbo"}, "/usr/bin/kibbo"},
      {{"/usr/bin/kibbo", "--desktop=copy"}, "/usr/bin/kibbo --desktop=copy"},
      {{"/home/a b/kibbo"}, "\"/home/a b/kibbo\""},
      {{"/opt/$HOME/kibbo"}, "\"/opt/\\\\$HOME/kibbo\""},
      {{"/opt/a\\b/kibbo"}, "\"/opt/a\\\\\\\\b/kibbo\""},
      {{"/opt/say \"hi\"/kibbo"}, "\"/opt/say \\\\\"hi\\\\\"/kibbo\""},
      {{"/opt/`x`/kibbo"}, "\"/opt/\\\\`x\\\\`/kibbo\""},
      {{"/opt/100%/kibbo"}, "/opt/100%%/kibbo"},
      {{"/opt/it's/kibbo"}, "\"/opt/it's/kibbo\""},
      {{"/opt/~me/kibbo"}, "\"/opt/~me/kibbo\""},
      {{"/opt/a;b&c|d/kibbo"}, "\"/opt/a;b&c|d/kibbo\""},
      {{"/opt/\xe7\x8b\x97/kibbo"}, "/opt/\xe7\x8b\x97/kibbo"},
      {{"/opt/x", ""}, "/opt/x \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    std::string exec, error;
    ASSERT_TRUE(DesktopEntryExec(c.words, exec, error)) << error;
    EXPECT_EQ(exec, c.exec);
    std::vector<std::string> back;
    ASSERT_TRUE(ReadExec(exec, back)) << exec;
    // The round trip proves that each Exec line reads back as exactly the words it was made from.
    EXPECT_EQ(back, c.words);
  }
}

TEST(AutostartExec, RefusesWhatAnEntryCannotCarry) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  const Case cases[] = {
      {{}, "no program to start"},
      {{""}, "no program to start"},
      {{"/opt/a\nb"}, "'/opt/a\nb' holds a control character"},
      {{"/opt/a\tb"}, "'/opt/a\tb' holds a control character"},
      {{"/opt/\xff/kibbo"}, "'/opt/\xff/kibbo' is not UTF-8 text"},
      {{"/opt/\xc0\xaf"}, "'/opt/\xc0\xaf' is not UTF-8 text"},          // an overlong '/'
      {{"/opt/\xed\xa0\x80"}, "'/opt/\xed\xa0\x80' is not UTF-8 text"},  // a surrogate
      {{"/opt/\xe7\x8b"}, "'/opt/\xe7\x8b' is not UTF-8 text"},          // cut short
  };
  for (const Case& c : cases) {
    std::string exec = "unchanged", error;
    EXPECT_FALSE(DesktopEntryExec(c.words, exec, error));
    // The error text is compared in full, so the test shows which check refused each word: an
    // empty first word, a control character or bad UTF-8.
    EXPECT_EQ(error, c.error);
  }
}

// Restores the variable as it was when the guard was made, so the path tests do not leak changes
// into later tests.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v, had_ = true;
  }
  // A variable that was not set before is unset again, not set to an empty string.
  ~EnvGuard() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }
  void Set(const char* value) { value ? setenv(name_, value, 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(AutostartPath, FollowsXdgConfigHomeElseHome) {
  EnvGuard xdg("XDG_CONFIG_HOME"), home("HOME");
  struct Case {
    const char* xdg;
    const char* home;
    std::string path;
  };
  // Rows three to five show that an unset, empty or relative XDG_CONFIG_HOME all fall back to
  // HOME.
  const Case cases[] = {
      {"/x/conf", "/h", "/x/conf/autostart/kibbo.desktop"},
      {"/x/conf/", "/h", "/x/conf/autostart/kibbo.desktop"},
      {nullptr, "/h", "/h/.config/autostart/kibbo.desktop"},
      {"", "/h", "/h/.config/autostart/kibbo.desktop"},
      {"relative/conf", "/h", "/h/.config/autostart/kibbo.desktop"},
  };
  for (const Case& c : cases) {
    xdg.Set(c.xdg);
    home.Set(c.home);
    std::string error;
    EXPECT_EQ(AutostartEntryPath(error), c.path) << (c.xdg ? c.xdg : "(unset)");
  }
}

// Each test gets a fresh folder from mkdtemp, and TearDown removes it with everything in it.
class AutostartFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kibbo-autostart.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_F(AutostartFiles, WritesIntoNewFoldersReplacesAndRemoves) {
  std::string path = dir_ + "/conf/autostart/kibbo.desktop", error;
  ASSERT_TRUE(WriteFileAtomically(path, "first\n", error)) << error;
  EXPECT_EQ(ReadWholeFile(path), "first\n");
  // Matches the 0700 that MakeFolders asks for.
  EXPECT_EQ(fs::status(dir_ + "/conf").permissions(), fs::perms::owner_all) << "new folders are the user's own";
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(WriteFileAtomically(path, AutostartEntryText("/usr/bin/kibbo"), error)) << error;
  EXPECT_EQ(ReadWholeFile(path), AutostartEntryText("/usr/bin/kibbo"));
  EXPECT_NE(ReadWholeFile(path).find("\nExec=/usr/bin/kibbo\n"), std::string::npos);
  auto entries = fs::directory_iterator(dir_ + "/conf/autostart");
  // The temporary file was renamed or unlinked, so only the entry remains.
  EXPECT_EQ(std::distance(fs::begin(entries), fs::end(entries)), 1) << "no temporary file is left behind";
  EXPECT_EQ(RemoveAutostartEntry(path, error), 1);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(RemoveAutostartEntry(path, error), 0) << "nothing to remove";
}

TEST_F(AutostartFiles, SaysWhyItCannotWrite) {
  // A file where the autostart folder should be.
  std::string blocked = dir_ + "/conf", error;
  // Writes a plain file named conf. mkdir of conf/autostart then fails with ENOTDIR, so the error
  // names the path under blocked.
  ASSERT_TRUE(WriteFileAtomically(blocked, "not a folder", error)) << error;
  EXPECT_FALSE(WriteFileAtomically(blocked + "/autostart/kibbo.desktop", "x", error));
  EXPECT_NE(error.find(blocked), std::string::npos) << error;
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  // A folder where the entry should be cannot be removed as an entry.
  fs::create_directories(dir_ + "/a/kibbo.desktop");
  // unlink cannot remove a folder, and that error is not ENOENT.
  EXPECT_EQ(RemoveAutostartEntry(dir_ + "/a/kibbo.desktop", error), -1);
  EXPECT_NE(error.find("cannot remove"), std::string::npos) << error;
}

}  // namespace
}  // namespace winapi
