/*
 * Works out the program's own path and the per-user folders from /proc, environment variables and
 * the password database. The data-folder functions build on one another, as do the two for the
 * executable. An empty string means nothing was found and is passed up, except that
 * Platform_ProgramFolder falls back to "./". Nothing is cached, so a changed environment shows in
 * the next call.
 */
#include "platform/System/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

bool IsFolder(const char* path) {
  struct stat st;
  return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd* pw = ::getpwuid(::getuid());
  if (pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

void StripTrailingSlashes(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
}

}  // namespace

std::string Platform_ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (got < 0) return {};
    // readlink cuts a long path without an error, so a result that fills the buffer may be
    // incomplete: 4096 bytes into 4096 is tried again with 8192.
    if (static_cast<size_t>(got) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(got));
    buffer.resize(buffer.size() * 2);
  }
}

std::string Platform_ProgramFolder() {
  std::string exe = Platform_ExecutablePath();
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "./";
  return exe.substr(0, slash + 1);
}

std::string Platform_LocalAppDataFolder() {
  // Relative values of XDG_DATA_HOME are invalid and ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (xdg && xdg[0] == '/') {
    folder = xdg;
  } else {
    std::string home = HomeFolder();
    if (home.empty()) return {};
    StripTrailingSlashes(home);
    // A home of "/" is dropped here, giving "/.local/share" and not "//.local/share".
    folder = (home == "/" ? std::string() : home) + "/.local/share";
  }
  StripTrailingSlashes(folder);
  return folder;
}

std::string Platform_UserDataFolder() {
  std::string base = Platform_LocalAppDataFolder();
  if (base.empty()) return {};
  if (base != "/") base += '/';
  return base + "Thornvale/";
}

std::string Platform_RuntimeFolder() {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* tmp = std::getenv("TMPDIR");
  if (runtime && runtime[0] == '/' && IsFolder(runtime))
    folder = runtime;
  else if (tmp && tmp[0] == '/' && IsFolder(tmp))
    folder = tmp;
  else
    folder = "/tmp";
  StripTrailingSlashes(folder);
  return folder;
}
