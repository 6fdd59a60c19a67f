/*
 * Checks that the pool calls back once per index, splits a range as expected, and starts, keeps
 * and ends its threads at the right times. Record notes the call count and calling thread per
 * index in a TCalls, which the tests read after Run returns. A pool is given its width by Init or
 * InitExact first and is closed with Done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/Tv6_System/Parallelizer.h"

namespace {

struct TCalls {
  // Atomic counters, so that an index handed to two workers shows up as 2 instead of being lost in
  // a race.
  std::vector<std::atomic<int>> Counts;
  std::mutex Lock;
  std::vector<std::thread::id> Threads;
  explicit TCalls(size_t size) : Counts(size), Threads(size) {}
};

void Record(int32_t index, void* data) {
  auto* calls = static_cast<TCalls*>(data);
  calls->Counts[index]++;
  std::lock_guard<std::mutex> lock(calls->Lock);
  calls->Threads[index] = std::this_thread::get_id();
}

// Each worker but the last gets (Last - First) / 4 indexes, rounded down, and the last takes the
// rest. For 0 to 9 that is 9 / 4 = 2, leaving 6 to 9; for 0 to 2 it is 0, leaving everything to
// the last.
TEST(ParallelizerTest, SplitsTheRangeByTheDifference) {
  struct TCase {
    int32_t First, Last;
    std::vector<std::pair<int32_t, int32_t>> Parts;
  } cases[] = {
      {0, 9, {{0, 1}, {2, 3}, {4, 5}, {6, 9}}},
      {0, 2, {{0, -1}, {0, -1}, {0, -1}, {0, 2}}},  // fewer than five indexes: the last worker
      {10, 14, {{10, 10}, {11, 11}, {12, 12}, {13, 14}}},
      {-3, 8, {{-3, -2}, {-1, 0}, {1, 2}, {3, 8}}},
  };
  TParallelizer pool;
  pool.InitExact(4);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.First);
    TCalls calls(40);
    const int32_t offset = 20;  // indexes may be negative
    struct TShift {
      TCalls* Calls;
    } shift{&calls};
    // Adds 20 so that negative indexes fit the arrays: -3 is recorded in slot 17.
    auto callback = [](int32_t index, void* data) { Record(index + 20, static_cast<TShift*>(data)->Calls); };
    pool.Run(callback, c.First, c.Last, &shift, true);
    for (int32_t i = 0; i < 4; ++i) {
      // An empty part is any part whose last index is below its first.
      const TParallelJob& job = pool.Job(i);
      if (c.Parts[i].second < c.Parts[i].first) {
        EXPECT_LT(job.LastIndex, job.FirstIndex) << i;
      } else {
        EXPECT_EQ(c.Parts[i], std::make_pair(job.FirstIndex, job.LastIndex)) << i;
      }
    }
    std::set<std::thread::id> threads;
    for (int32_t i = 0; i < 40; ++i) {
      const bool inside = i - offset >= c.First && i - offset <= c.Last;
      EXPECT_EQ(inside ? 1 : 0, calls.Counts[i].load()) << i;
      if (inside) {
        EXPECT_NE(std::this_thread::get_id(), calls.Threads[i]);
        threads.insert(calls.Threads[i]);
      }
    }
    // If the last part spans the entire range, one thread did all the work; otherwise four
    // different threads took part.
    EXPECT_EQ(static_cast<size_t>(c.Parts[3].second - c.Parts[3].first == c.Last - c.First ? 1 : 4),
              threads.size());
  }
  pool.Done();
}

TEST(ParallelizerTest, EveryIndexOnceForAnyWidthAndRange) {
  for (int32_t workers = 1; workers <= 9; ++workers) {
    TParallelizer pool;
    pool.InitExact(workers);
    for (int32_t length = 1; length <= 30; ++length) {
      TCalls calls(40);
      // Even lengths keep the threads for the next run and odd ones do not, so one pool goes
      // through both kinds of change.
      pool.Run(Record, 3, 3 + length - 1, &calls, length % 2 == 0);
      for (int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(i >= 3 && i < 3 + length ? 1 : 0, calls.Counts[i].load())
            << workers << " " << length << " " << i;
      }
    }
    pool.Done();
  }
}

TEST(ParallelizerTest, ShortRangesRunOnTheCaller) {
  TParallelizer pool;
  pool.InitExact(3);
  TCalls calls(10);
  pool.Run(Record, 5, 5, &calls, true);
  EXPECT_EQ(1, calls.Counts[5].load());
  EXPECT_EQ(std::this_thread::get_id(), calls.Threads[5]);
  pool.Run(Record, 6, 4, &calls, true);
  int total = 0;
  for (auto& count : calls.Counts) total += count.load();
  EXPECT_EQ(1, total);
  // A single index or an empty range starts no threads, even when the call asks to keep them.
  EXPECT_EQ(0, pool.RunningThreads());
  pool.Done();
}

TEST(ParallelizerTest, WorkerCountAndThreadLifetime) {
  const int32_t processors = Parallel_ProcessorCount();
  TParallelizer pool;
  pool.Init(2);
  // Init treats the processor count as a minimum, while InitExact takes the number as given.
  EXPECT_EQ(std::max(2, processors), pool.WorkerCount());
  pool.Init(-1);
  EXPECT_EQ(processors, pool.WorkerCount());
  pool.Init(processors + 3);
  EXPECT_EQ(processors + 3, pool.WorkerCount());
  EXPECT_EQ(0, pool.RunningThreads());  // no thread before the first run

  std::atomic<int64_t> sum{0};
  auto add = [](int32_t index, void* data) { *static_cast<std::atomic<int64_t>*>(data) += index; };
  pool.Run(add, 1, 1000, &sum, false);
  EXPECT_EQ(500500, sum.load());
  EXPECT_EQ(0, pool.RunningThreads());
  // Kept threads are the same threads on the next run.
  TCalls first(64), second(64);
  pool.Run(Record, 0, 63, &first, true);
  pool.Run(Record, 0, 63, &second, true);
  // Equal ids slot by slot also show that each worker got the same part both times.
  EXPECT_EQ(first.Threads, second.Threads);
  for (int run = 0; run < 200; ++run) pool.Run(add, 1, 100, &sum, true);
  EXPECT_EQ(500500 + 200 * 5050, sum.load());
  EXPECT_EQ(pool.WorkerCount(), pool.RunningThreads());
  pool.Done();
  EXPECT_EQ(0, pool.RunningThreads());
  EXPECT_EQ(0, pool.WorkerCount());
}

}  // namespace
