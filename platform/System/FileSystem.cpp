#include "platform/System/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace {

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Finds an entry of folder whose name equals name ignoring ASCII case; empty when none.
std::string FindCaseInsensitive(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string Platform_NativePath(std::string_view enginePath) {
  std::string path(enginePath);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || PathExists(path)) return path;

  // Walk the components, fixing the case of each one that is missing as written.
  std::string result;
  size_t start = 0;
  if (path[0] == '/') {
    result = "/";
    start = 1;
  }
  bool resolving = true;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty()) {
      std::string candidate = result + component;
      if (resolving && component != "." && component != ".." && !PathExists(candidate)) {
        std::string folder = result.empty() ? std::string() : result;
        std::string match = FindCaseInsensitive(folder, component);
        if (!match.empty())
          candidate = result + match;
        else
          resolving = false;  // nothing below a missing folder can exist
      }
      result = candidate;
      if (end < path.size()) result += '/';
    } else if (end < path.size() && !result.empty() && result.back() != '/') {
      result += '/';
    }
    start = end + 1;
  }
  return result;
}

bool Platform_ReadFileInto(std::string_view enginePath, void* buffer, TReadFileResize resize) {
  std::string path = Platform_NativePath(enginePath);
  if (path.empty()) return false;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  uint8_t* data = resize(buffer, size);
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  if (done != size) resize(buffer, done);  // the file shrank while it was read
  return true;
}

bool Platform_WriteFileAtomic(std::string_view enginePath, const void* data, size_t size) {
  std::string path = Platform_NativePath(enginePath);
  if (path.empty()) return false;
  static std::atomic<unsigned> counter{0};
  std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t wrote = ::write(fd, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool Platform_FileExists(std::string_view enginePath) {
  struct stat st;
  std::string path = Platform_NativePath(enginePath);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Platform_DirExists(std::string_view enginePath) {
  struct stat st;
  std::string path = Platform_NativePath(enginePath);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Platform_CreateDirs(std::string_view enginePath) {
  std::string path = Platform_NativePath(enginePath);
  if (path.empty()) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return Platform_DirExists(path);
}
