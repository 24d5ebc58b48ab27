// Child processes of the tests: started with posix_spawn in a process group
// of their own (so a stop reaches whatever they start), every wait bounded.
// Start with Process; Run is for a command that runs to its end.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// Runs `f` every `stepMs` until it returns true or `timeoutMs` pass; true
// when it did. `f` runs at least once.
bool Eventually(const std::function<bool()>& f, int timeoutMs, int stepMs = 50);
void SleepMs(int ms);

// The last `max` bytes of a file, for failure messages.
std::string Tail(const std::string& path, size_t max = 3000);

// A process we started; stopped (TERM to its group, then KILL) when the
// object goes.
class Process {
 public:
  Process() = default;
  Process(Process&& o) noexcept : pid_(o.pid_), code_(o.code_) { o.pid_ = -1; }
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  ~Process() { Stop(); }

  // Starts `argv` (looked up on PATH) with our environment plus `env`
  // (NAME=value entries, which replace ours of the same name). Standard output
  // and errors go to the file `log` (appended; /dev/null when empty), standard
  // input is /dev/null. Descriptors without close-on-exec are inherited.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             const std::string& log = "");
  // Its exit code (128 + the signal's number when a signal ended it) once it
  // has ended, or nothing while it still runs after `timeoutMs`.
  std::optional<int> Wait(int timeoutMs);
  bool Running() { return !Wait(0).has_value(); }
  // Ends it and everything in its process group, and waits for it.
  void Stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> code_;
};

struct Output {
  int exitCode = -1;  // -1 when it did not end in time or could not start
  bool timedOut = false;
  std::string out;    // standard output (errors too when asked)
};

// Runs `argv` to its end, reading its standard output, or kills it after
// `timeoutMs`.
Output Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
           int timeoutMs = 10000, bool withErrors = false);

}  // namespace testkit
