/*
 * Checks a lock that is identified by name and has a file path in the runtime folder. It must
 * exclude a second handle in the same process as well as another process, and become free when its
 * holder releases it, is destroyed or is killed. Any name, however odd or long, must map to a
 * single file name inside that folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/System/Folders.h"
#include "platform/System/NamedLock.h"

namespace {
// The process id keeps test runs at the same time from blocking each other's locks.
std::string UniqueName(const char* tag) {
  return std::string("test-") + tag + "-" + std::to_string(::getpid());
}
}  // namespace

TEST(NamedLockTest, TwoHandlesInOneProcessExcludeEachOther) {
  std::string name = UniqueName("local");
  EXPECT_FALSE(NamedLock_IsHeldElsewhere(name));
  {
    TNamedLock first;
    ASSERT_TRUE(first.TryAcquire(name));
    EXPECT_TRUE(first.Held());
    EXPECT_TRUE(NamedLock_IsHeldElsewhere(name));
    TNamedLock second;
    EXPECT_FALSE(second.TryAcquire(name));
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_FALSE(NamedLock_IsHeldElsewhere(name));
    EXPECT_TRUE(second.TryAcquire(name));
  }  // the destructor lets go
  EXPECT_FALSE(NamedLock_IsHeldElsewhere(name));
  TNamedLock other;
  EXPECT_TRUE(other.TryAcquire(name + "-other"));
  EXPECT_FALSE(NamedLock_IsHeldElsewhere(name));  // a different name is a different lock
}

TEST(NamedLockTest, LockHeldByAnotherProcessDiesWithIt) {
  std::string name = UniqueName("child");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TNamedLock lock;
    char ok = lock.TryAcquire(name) ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();  // held until killed
    ::_exit(0);
  }
  ::close(ready[1]);
  // The read blocks until the child has tried to take the lock, so the checks below cannot run too
  // early.
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');

  EXPECT_TRUE(NamedLock_IsHeldElsewhere(name));
  TNamedLock mine;
  EXPECT_FALSE(mine.TryAcquire(name));

  ::kill(child, SIGKILL);  // no chance to release: the system must drop the lock
  ::waitpid(child, nullptr, 0);
  // A kill takes effect asynchronously. The waitpid before this line makes sure that the child is
  // gone before the lock is tested.
  EXPECT_FALSE(NamedLock_IsHeldElsewhere(name));
  EXPECT_TRUE(mine.TryAcquire(name));
}

TEST(NamedLockTest, HostileNamesStayInsideTheRuntimeFolder) {
  std::string folder = Platform_RuntimeFolder() + "/";
  const char* names[] = {"../../etc/passwd", "/abs/path", "a\\b", "..", "", "name with spaces\n"};
  for (const char* name : names) {
    std::string path = NamedLock_FilePath(name);
    ASSERT_EQ(path.rfind(folder, 0), 0u) << name;
    std::string file = path.substr(folder.size());
    EXPECT_EQ(file.find('/'), std::string::npos) << name;
    EXPECT_NE(file, "..");
  }
  // Names that differ only in bytes a plain replacement would merge stay apart.
  EXPECT_NE(NamedLock_FilePath("a/b"), NamedLock_FilePath("a_b"));
  std::string longName(1000, 'x');
  // 255 bytes is the usual limit for one file name on Linux, so a 1000-byte name must be
  // shortened, yet one more byte must still give a different path.
  EXPECT_LT(NamedLock_FilePath(longName).size() - folder.size(), 255u);
  EXPECT_NE(NamedLock_FilePath(longName), NamedLock_FilePath(longName + "y"));
  TNamedLock lock;
  EXPECT_TRUE(lock.TryAcquire("../escape-" + std::to_string(::getpid())));
}
