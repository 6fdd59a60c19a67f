/*
 * Checks the recursive lock and the auto-reset event, mostly by letting other threads try what
 * must block or wake them. A successful wait consumes an event's signal, and a wait for several
 * events consumes all of their signals together or none. A wait of 0 only polls, which is how the
 * tests look at an event's state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/System/Sync.h"

TEST(SyncTest, RecursiveLockReentersOnOwnerAndExcludesOthers) {
  TRecursiveLock lock;
  lock.Enter();
  {
    std::lock_guard<TRecursiveLock> again(lock);  // same thread: no deadlock
    bool otherGot = true;
    // The attempt needs another thread because the owner would simply re-enter. The join makes the
    // result ready to read.
    std::thread([&] { otherGot = lock.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);
  }
  bool stillHeld = true;
  std::thread([&] { stillHeld = !lock.TryEnter(); }).join();
  EXPECT_TRUE(stillHeld);  // one Leave is still owed
  lock.Leave();
  bool freed = false;
  std::thread([&] {
    // Ownership belongs to the thread, so the one that got the lock must also leave it.
    freed = lock.TryEnter();
    if (freed) lock.Leave();
  }).join();
  EXPECT_TRUE(freed);
}

TEST(SyncTest, AutoEventResetsOnTheWaitThatTakesIt) {
  TAutoEvent event;
  EXPECT_FALSE(event.Wait(0));
  EXPECT_FALSE(event.Wait(10));
  event.Set();
  event.Set();  // setting twice is still one signal
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
  TAutoEvent preset(true);
  EXPECT_TRUE(preset.Wait(0));
  preset.Set();
  preset.Reset();
  EXPECT_FALSE(preset.Wait(0));
}

TEST(SyncTest, OneSetWakesExactlyOneOfTwoWaiters) {
  TAutoEvent event;
  std::atomic<int> woken{0};
  auto waiter = [&] {
    // The waiter that misses the signal times out and adds nothing, so a signal that woke both
    // would show as 2.
    if (event.Wait(300)) ++woken;
  };
  std::thread a(waiter), b(waiter);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Set();
  a.join();
  b.join();
  EXPECT_EQ(woken.load(), 1);
}

TEST(SyncTest, WaitAllTakesNothingUntilEverySignalIsThere) {
  TAutoEvent first, second;
  first.Set();
  EXPECT_FALSE(TAutoEvent::WaitAll({&first, &second}, 20));
  EXPECT_TRUE(first.Wait(0));  // the time-out left the set event alone
  first.Set();

  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    second.Set();
  });
  EXPECT_TRUE(TAutoEvent::WaitAll({&first, &second}));
  late.join();
  EXPECT_FALSE(first.Wait(0));
  EXPECT_FALSE(second.Wait(0));
  EXPECT_TRUE(TAutoEvent::WaitAll({}, 0));
}

TEST(SyncTest, WaitAllOverManyWorkerEvents) {
  constexpr int kWorkers = 12;
  std::vector<std::unique_ptr<TAutoEvent>> done;
  std::vector<TAutoEvent*> handles;
  for (int i = 0; i < kWorkers; ++i) {
    done.push_back(std::make_unique<TAutoEvent>());
    handles.push_back(done.back().get());
  }
  for (int round = 0; round < 50; ++round) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkers; ++i) threads.emplace_back([&, i] { done[i]->Set(); });
    ASSERT_TRUE(TAutoEvent::WaitAll(handles, 5000)) << "round " << round;
    for (auto& t : threads) t.join();
    // All 12 signals must be used up, or one left over would let the next round's wait succeed too
    // early.
    for (TAutoEvent* e : handles) ASSERT_FALSE(e->Wait(0));
  }
}
