/*
 * Turns a name into a lock file path and uses flock on that file as a lock between processes.
 * TNamedLock keeps the lock as long as it keeps its descriptor open; the probes open the same path
 * and give up whatever they lock. Only the lock counts, not whether the file exists, so a file
 * left by a dead process blocks nobody.
 */
#include "platform/System/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/System/Folders.h"

namespace {

constexpr size_t kMaxEncodedName = 160;

uint64_t NameHash(std::string_view name) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string EncodeName(std::string_view name) {
  std::string encoded;
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '-';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      // "%" is itself encoded, so different names stay different: "a b" gives "a%20b", while
      // "a%20b" gives "a%2520b".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  // The hash covers the whole name, so long names that share their first 160 encoded characters
  // still differ. The result is 160 + 17 = 177 characters.
  if (encoded.size() > kMaxEncodedName) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(NameHash(name)));
    encoded.resize(kMaxEncodedName);
    encoded += hash;
  }
  return encoded;
}

int OpenLockFile(const std::string& path, bool create) {
  // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and the lock with
  // it.
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  if (create) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int LockNoWait(int fd, int mode) {
  int result;
  do {
    result = ::flock(fd, mode | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

std::string NamedLock_FilePath(std::string_view name) {
  // The user id keeps users apart when the folder is a shared temporary one.
  return Platform_RuntimeFolder() + "/Thornvale-" + std::to_string(::getuid()) + "-" + EncodeName(name) +
         ".lock";
}

TNamedLock::~TNamedLock() { Release(); }

bool TNamedLock::TryAcquire(std::string_view name) { return TryAcquireFile(NamedLock_FilePath(name)); }

bool TNamedLock::TryAcquireFile(const std::string& nativePath) {
  // The old lock goes first, so after a failed attempt the object holds nothing.
  Release();
  int fd = OpenLockFile(nativePath, true);
  if (fd < 0) return false;
  if (LockNoWait(fd, LOCK_EX) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void TNamedLock::Release() {
  if (fd_ < 0) return;
  // The file stays: removing it would let a late opener lock a file nobody else sees.
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

bool NamedLock_IsHeldElsewhere(std::string_view name) {
  return NamedLock_FileHeldElsewhere(NamedLock_FilePath(name));
}

// flock ties a lock to the open file, not the process, so a TNamedLock held in this same process
// also reads as held.
bool NamedLock_FileHeldElsewhere(const std::string& nativePath) {
  int fd = OpenLockFile(nativePath, false);
  if (fd < 0) return false;  // never taken since the folder was cleared
  // A shared probe conflicts only with a holder, not with other probes.
  bool held = LockNoWait(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
  if (!held) ::flock(fd, LOCK_UN);
  ::close(fd);
  return held;
}
