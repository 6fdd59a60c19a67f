/*
 * Finds a program on disk, starts it as a child process with posix_spawn and later collects its
 * exit status. The start checks the program and the folder first, then prepares the argument
 * array, the folder change and the signal set-up, which take effect in the child before the
 * program runs. The process id it hands out is what the wait takes. An ended child normally stays
 * in the process table until that wait collects it.
 */
#include "platform/System/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

// Folders carry execute bits too, so the regular-file test is needed beside X_OK. stat follows
// links, so a link to a program passes.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The full path of the program, or empty when there is none that can run.
std::string ResolveProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  // The fixed list stands in only for an unset PATH; a PATH set to nothing yields one empty entry
  // and no match.
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // With "/a:/b" (size 5) the entries start at 0 and 3; start then becomes 6 and ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {  // relative PATH entries would depend on the current folder
      std::string candidate = dir + (dir.back() == '/' ? "" : "/") + program;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

bool Platform_StartProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workingDir, int* pidOut) {
  if (pidOut) *pidOut = -1;
  std::string resolved = ResolveProgram(program);
  if (resolved.empty()) return false;
  if (!workingDir.empty()) {
    struct stat st;
    if (::stat(workingDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  // The program sees the name as the caller wrote it, while the resolved path goes to posix_spawn.
  // The array borrows the callers' strings, which outlive the call.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  bool ok = true;
  if (!workingDir.empty() && posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str()) != 0)
    ok = false;
  // The child starts with every signal at its default and none blocked, whatever this process
  // ignores or blocks in its own threads.
  sigset_t noSignals, allSignals;
  sigemptyset(&noSignals);
  sigfillset(&allSignals);
  if (ok && (posix_spawnattr_setsigmask(&attributes, &noSignals) != 0 ||
             posix_spawnattr_setsigdefault(&attributes, &allSignals) != 0 ||
             posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0))
    ok = false;
  pid_t pid = -1;
  // glibc reports a failing exec in the child as the result of posix_spawn.
  if (ok && ::posix_spawn(&pid, resolved.c_str(), &actions, &attributes, argv.data(), environ) != 0)
    ok = false;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (ok && pidOut) *pidOut = pid;
  return ok;
}

int Platform_WaitProcess(int pid) {
  if (pid <= 0) return -1;
  int status = 0;
  pid_t result;
  do {
    // A signal handler in this process can interrupt the wait; that is not the child's end, so it
    // waits again.
    result = ::waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
