#pragma once
// Locks named across processes (single-instance guards, the launcher handshake). Each name is an
// advisory lock on a file in the run-time folder; the system drops it when the holding process
// ends, so a crash never leaves a stale lock. Two TNamedLock objects in one process exclude each
// other just as two processes do.
#include <string>
#include <string_view>

class TNamedLock {
 public:
  TNamedLock() = default;
  ~TNamedLock();
  TNamedLock(const TNamedLock&) = delete;
  TNamedLock& operator=(const TNamedLock&) = delete;

  // Takes the lock without waiting; false when someone else holds it or the lock file cannot be
  // opened. A lock already held by this object is released first.
  bool TryAcquire(std::string_view name);
  // The same on a lock file of the caller's choice (a native path), for a lock that belongs to a
  // folder rather than to the run-time folder.
  bool TryAcquireFile(const std::string& nativePath);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// True when some process or some other TNamedLock holds the name.
bool NamedLock_IsHeldElsewhere(std::string_view name);
// The same for a lock file taken with TryAcquireFile.
bool NamedLock_FileHeldElsewhere(const std::string& nativePath);

// The lock file used for a name: any byte outside [A-Za-z0-9._-] is written as "%XX", so no name
// can reach outside the run-time folder; long names are cut and end in a hash of the whole name.
std::string NamedLock_FilePath(std::string_view name);
