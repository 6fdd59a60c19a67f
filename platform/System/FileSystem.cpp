#include "platform/System/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
  uint8_t* data = nullptr;
  try {
    data = resize(buffer, size);
  } catch (...) {
    ::close(fd);  // no memory for the file: the caller hears of it, the handle is not lost
    throw;
  }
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

namespace {

// The file a path names after following its symbolic links (a relative link counts from the
// link's folder); the path itself when it is no link. Empty for a loop of links.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return {};
    target.resize(static_cast<size_t>(length));
    if (target[0] != '/') {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return {};
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFileAt(int fd, const std::string& path) {
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Takes the temporary file of a target: one name per target, created afresh (so a new file
// gets the user's umask) and locked while it is written. A file left there by a save that died
// is removed and made again; a save still writing it is waited for (at most about 10 s).
int TakeTemporary(const std::string& temp) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    const bool created = fd >= 0;
    if (!created) {
      if (errno == EINTR) continue;
      if (errno != EEXIST) return -1;
      fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) ::unlink(temp.c_str());  // a link planted at the name is never followed
        if (error == ENOENT || error == EINTR || error == ELOOP) continue;
        return -1;
      }
    }
    int waited = 0;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR) && waited < 1000) {
      ::usleep(10000);
      ++waited;
    }
    if (waited == 1000) {
      ::close(fd);
      return -1;
    }
    // The name may have moved on while we waited: the other save renamed its file or removed it.
    if (!IsFileAt(fd, temp)) {
      ::close(fd);
      continue;
    }
    if (!created) {
      ::unlink(temp.c_str());
      ::close(fd);
      continue;
    }
    return fd;
  }
  return -1;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems cannot sync a folder; the rename stands either way
  ::close(fd);
}

}  // namespace

bool Platform_WriteFileAtomic(std::string_view enginePath, const void* data, size_t size) {
  // A link stays a link: the file it names is the one replaced.
  const std::string path = FollowLinks(Platform_NativePath(enginePath));
  if (path.empty()) return false;
  const std::string temp = path + ".saving";
  const int fd = TakeTemporary(temp);
  if (fd < 0) return false;
  bool ok = true;
  // The old file's permissions before any byte is written, so a private file never shows its
  // contents to others; a new file keeps the umask it was created with.
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) {
    ok = false;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (ok && done < size) {
    ssize_t wrote = ::write(fd, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (ok) {
    SyncFolder(FolderOf(path));
  } else {
    ::unlink(temp.c_str());
  }
  // Closing releases the lock only now, after the name is free again.
  if (::close(fd) != 0) ok = false;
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
