// Starting, reading and ending child processes with posix_spawn, poll and
// waitpid. Start with Spawn.
#include "wine/e2e/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

// Runs child programs for the tests. RunCapturing starts a program with posix_spawnp, with stdin
// from /dev/null and stdout into a pipe. It reads the pipe with poll until the child closes it or
// the deadline passes, then reaps the child, killing it with SIGKILL on timeout. RunWindows puts
// "wine" in front and replaces the locale variables with KIBBO_WINE_LOCALE. Program holds one
// long-running wine process whose output goes to a log file. It caches the exit code once waitpid
// reports it, and its destructor kills and reaps the child if it still runs.
extern char** environ;

namespace wine_e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Our environment, plus the locale for Wine: Wine takes the ANSI code page from it.
std::vector<std::string> Environment(bool forWine) {
  // LC_ALL and LANG are dropped only when KIBBO_WINE_LOCALE is set, so they are replaced rather
  // than duplicated.
  std::vector<std::string> env;
  const char* locale = std::getenv("KIBBO_WINE_LOCALE");
  for (char** e = environ; *e != nullptr; ++e) {
    if (forWine && locale != nullptr &&
        (std::strncmp(*e, "LC_ALL=", 7) == 0 || std::strncmp(*e, "LANG=", 5) == 0))
      continue;
    env.emplace_back(*e);
  }
  if (forWine && locale != nullptr) {
    env.push_back(std::string("LC_ALL=") + locale);
    env.push_back(std::string("LANG=") + locale);
  }
  return env;
}

// The pointers point into the strings' own buffers, so `strings` must outlive the result and must
// not be resized. The trailing nullptr ends the array as posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts argv with standard output on `outFd` (and errors too when `errFd` >= 0).
pid_t Spawn(std::vector<std::string> argv, bool forWine, int outFd, int errFd) {
  std::vector<std::string> env = Environment(forWine);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  pid_t pid = -1;
  std::vector<char*> args = Pointers(argv), envp = Pointers(env);
  // posix_spawnp searches PATH for args[0]; any failure is reported as pid -1.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal gets the shell's convention: SIGKILL (9) gives 137.
  return 128 + WTERMSIG(status);
}

Output RunCapturing(const std::vector<std::string>& argv, bool forWine, milliseconds limit) {
  Output result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  const pid_t pid = Spawn(argv, forWine, pipeFds[1], -1);
  // The parent's write end must be closed, or read would never return 0 after the child closes its
  // copy.
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return result;
  }
  const auto deadline = Clock::now() + limit;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fd{pipeFds[0], POLLIN, 0};
    // A poll timeout or interruption loops back so the deadline is checked again before the next
    // read.
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the child closed its output
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  // Output closed or the child killed: it ends at once, or its limit says so.
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (Clock::now() > deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  // On a timeout exitCode keeps its default, because the status came from a killed child.
  if (!result.timedOut) result.exitCode = ExitCodeOf(status);
  return result;
}

}  // namespace

Output Run(const std::vector<std::string>& argv, milliseconds limit) {
  return RunCapturing(argv, false, limit);
}

Output RunWindows(const std::vector<std::string>& argv, milliseconds limit) {
  std::vector<std::string> withWine{"wine"};
  withWine.insert(withWine.end(), argv.begin(), argv.end());
  return RunCapturing(withWine, true, limit);
}

std::optional<Program> Program::Start(const std::string& exe, const std::string& logPath,
                                      std::string& error) {
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) {
    error = "cannot write " + logPath + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t pid = Spawn({"wine", exe}, true, log, log);
  close(log);
  if (pid < 0) {
    error = "cannot start wine " + exe;
    return std::nullopt;
  }
  return Program(pid);
}

// The moved-from object gets pid -1, so its destructor and WaitForExit leave the child alone and
// only one object reaps it.
Program::Program(Program&& other) noexcept : pid_(other.pid_), exitCode_(other.exitCode_) {
  other.pid_ = -1;
}

Program::~Program() {
  if (pid_ > 0 && Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// A zero limit makes WaitForExit check once without sleeping.
bool Program::Running() { return !WaitForExit(milliseconds(0)).has_value(); }

std::optional<int> Program::WaitForExit(milliseconds limit) {
  // Once an exit code is cached it is returned without calling waitpid again, since an already
  // reaped pid can no longer be waited for.
  if (exitCode_ || pid_ <= 0) return exitCode_;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exitCode_ = ExitCodeOf(status);
      return exitCode_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

}  // namespace wine_e2e
