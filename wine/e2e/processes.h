// Child processes of the end-to-end checks: Windows programs under Wine (in the
// Traditional Chinese locale of the session) and native helpers such as
// xdotool. Every wait has a time limit. Start with Program.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace wine_e2e {

using std::chrono::milliseconds;

struct Output {
  int exitCode = -1;     // -1 when it did not end in time or could not start
  std::string out;       // standard output
  bool timedOut = false;
};

// Runs `argv` to its end, or kills it after `limit`.
Output Run(const std::vector<std::string>& argv, milliseconds limit);

// The same for a Windows program, started by Wine.
Output RunWindows(const std::vector<std::string>& argv, milliseconds limit);

// A Windows program that runs beside the checks, its output going to a log file.
class Program {
 public:
  // Starts `exe` under Wine; `logPath` receives its standard output and errors.
  static std::optional<Program> Start(const std::string& exe, const std::string& logPath,
                                      std::string& error);
  Program(Program&& other) noexcept;
  Program& operator=(Program&&) = delete;
  ~Program();  // a program still running is killed

  // Its exit code once it has ended, or nothing while it still runs after `limit`.
  std::optional<int> WaitForExit(milliseconds limit);
  bool Running();

 private:
  explicit Program(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

}  // namespace wine_e2e
