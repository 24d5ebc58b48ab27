// Child processes over posix_spawn, poll and waitpid, and bounded waits.
// Start with Spawn.
#include "testkit/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;

// Ours with `extra` put over it, NAME=value entries.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced |= x.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts argv in a process group of its own. Standard output goes to `outFd`
// when it is >= 0, else to the file `log` (or /dev/null); errors follow
// standard output when `errors` is set.
pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, int outFd,
            const std::string& log, bool errors) {
  if (argv.empty()) return -1;
  std::vector<std::string> env = Environment(extraEnv);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (outFd >= 0)
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, log.empty() ? "/dev/null" : log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (errors) posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  std::vector<char*> args = Pointers(argv), envp = Pointers(env);
  if (posix_spawnp(&pid, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return pid;
}

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return int(std::max<long long>(0, left.count()));
}

// Every process below `root`, from the parent links in /proc: a child that
// made a process group of its own (dbus-daemon under dbus-run-session) is
// not reached through ours.
std::vector<pid_t> Descendants(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> links;  // (pid, parent)
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');  // the command name may hold anything
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state;
    pid_t parent = 0;
    if (rest >> state >> parent) links.emplace_back(pid_t(std::stol(name)), parent);
  }
  std::vector<pid_t> found = {root};
  for (size_t i = 0; i < found.size(); i++)
    for (const auto& [pid, parent] : links)
      if (parent == found[i]) found.push_back(pid);
  found.erase(found.begin());
  return found;
}

int CodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool Eventually(const std::function<bool()>& f, int timeoutMs, int stepMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (f()) return true;
    if (Clock::now() >= end) return false;
    SleepMs(stepMs);
  }
}

std::string Tail(const std::string& path, size_t max) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string s = ss.str();
  return s.size() > max ? "..." + s.substr(s.size() - max) : s;
}

bool Process::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& log) {
  Stop();
  code_.reset();
  pid_ = Spawn(argv, env, -1, log, true);
  return pid_ > 0;
}

std::optional<int> Process::Wait(int timeoutMs) {
  if (code_ || pid_ <= 0) return code_;
  Eventually(
      [&] {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) code_ = CodeOf(status);
        if (r < 0) code_ = -1;  // not our child any more
        return code_.has_value();
      },
      timeoutMs, 10);
  return code_;
}

void Process::Stop() {
  if (pid_ <= 0) return;
  const std::vector<pid_t> below = Descendants(pid_);
  if (!code_) {
    kill(-pid_, SIGTERM);
    for (pid_t p : below) kill(p, SIGTERM);
    if (!Wait(3000)) {
      kill(-pid_, SIGKILL);
      int status = 0;
      if (waitpid(pid_, &status, 0) == pid_) code_ = CodeOf(status);
    }
  }
  // What it started may outlive it, in its group or out of it.
  kill(-pid_, SIGKILL);
  for (pid_t p : below) kill(p, SIGKILL);
  pid_ = -1;
}

Output Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
           int timeoutMs, bool withErrors) {
  Output result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  const pid_t pid = Spawn(argv, env, fds[1], "", withErrors);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return result;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  for (;;) {
    const int left = MsLeft(deadline);
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // it closed its output
    result.out.append(buffer, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  // Its output closed: it ends at once, or its limit says so.
  const bool ended =
      !result.timedOut &&
      Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, MsLeft(deadline), 10);
  if (!ended) {
    result.timedOut = true;
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return result;
  }
  result.exitCode = CodeOf(status);
  return result;
}

}  // namespace testkit
