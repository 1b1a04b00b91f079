// The loader's pools: every index is run exactly once, whatever the count and however
// many callers share the helpers at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "book/work_pool.hpp"

namespace zenip::book {
namespace {

TEST(WorkPool, EveryIndexRunsOnce) {
  for (std::size_t count : {0u, 1u, 2u, 7u, 128u, 1000u}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> parallel(count);
    parallel_for(count, 0, [&](std::size_t i) { ++parallel[i]; });
    std::vector<std::atomic<int>> helped(count);
    helped_for(count, [&](std::size_t i) { ++helped[i]; });
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(parallel[i].load(), 1);
      EXPECT_EQ(helped[i].load(), 1);
    }
  }
}

TEST(WorkPool, CallersShareTheHelpers) {
  // Several threads hand out work at once, each many times: each call still runs each
  // of its own indexes once and returns only when they are done.
  constexpr int callers = 6;
  constexpr int rounds = 50;
  constexpr std::size_t count = 300;
  std::atomic<int> wrong{0};
  std::vector<std::jthread> threads;
  for (int t = 0; t < callers; ++t) {
    threads.emplace_back([&] {
      for (int r = 0; r < rounds; ++r) {
        auto runs = std::make_unique<std::atomic<int>[]>(count);
        helped_for(count, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i)
          if (runs[i].load() != 1) ++wrong;
      }
    });
  }
  threads.clear();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(WorkPool, ParallelCallersAndNestedCallsShareThePool) {
  // Callers at once, each of whose pieces hands out work again: every inner index runs
  // once and no call waits on helpers that are all busy elsewhere.
  constexpr int callers = 4;
  constexpr std::size_t outer = 40;
  constexpr std::size_t inner = 25;
  std::atomic<int> wrong{0};
  std::vector<std::jthread> threads;
  for (int t = 0; t < callers; ++t) {
    threads.emplace_back([&] {
      parallel_for(outer, 0, [&](std::size_t) {
        auto runs = std::make_unique<std::atomic<int>[]>(inner);
        parallel_for(inner, 0, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < inner; ++i)
          if (runs[i].load() != 1) ++wrong;
      });
    });
  }
  threads.clear();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(WorkPool, AThrowingPieceStopsTheCallAndThePoolGoesOn) {
  std::atomic<int> ran{0};
  EXPECT_THROW(parallel_for(1000, 0,
                            [&](std::size_t i) {
                              ++ran;
                              if (i == 3) throw std::runtime_error("piece 3");
                            }),
               std::runtime_error);
  EXPECT_LE(ran.load(), 1000);
  std::vector<std::atomic<int>> again(500);
  parallel_for(again.size(), 0, [&](std::size_t i) { ++again[i]; });
  for (const auto& runs : again) EXPECT_EQ(runs.load(), 1);
}

TEST(WorkPool, WorkBesideTheCallerRunsEveryIndexOnceAndTheStepOnTheCaller) {
  for (std::size_t threads : {1u, 0u}) {
    for (std::size_t count : {0u, 1u, 2u, 1000u}) {
      SCOPED_TRACE(count);
      std::vector<std::atomic<int>> runs(count);
      int steps = 0;
      std::thread::id step_thread;
      parallel_for_beside(count, threads, [&](std::size_t i) { ++runs[i]; },
                          [&] {
                            ++steps;
                            step_thread = std::this_thread::get_id();
                          });
      EXPECT_EQ(steps, 1);
      EXPECT_EQ(step_thread, std::this_thread::get_id());
      for (const auto& run : runs) EXPECT_EQ(run.load(), 1);
    }
  }
}

TEST(WorkPool, TheHelpersWorkWhileTheCallersStepRuns) {
  // The step waits until the helpers have done every index: it would wait in vain if
  // they began only once it returned.
  // Fewer indexes than threads too: a single index is a helper's while the step runs.
  if (default_thread_count() < 2) GTEST_SKIP() << "no core for a helper";
  struct Case {
    std::size_t count;
    std::size_t threads;
  };
  for (const Case c : {Case{64, 4}, Case{1, 2}, Case{3, 8}}) {
    SCOPED_TRACE(c.count);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t done = 0;
    bool all_done_during_step = false;
    parallel_for_beside(
        c.count, c.threads,
        [&](std::size_t) {
          std::lock_guard guard(lock);
          ++done;
          changed.notify_all();
        },
        [&] {
          std::unique_lock guard(lock);
          all_done_during_step = changed.wait_for(guard, std::chrono::seconds(30), [&] { return done == c.count; });
        });
    EXPECT_TRUE(all_done_during_step);
    EXPECT_EQ(done, c.count);
  }
}

TEST(WorkPool, AThrowingStepBesideTheWorkIsThrownOnceTheHelpersAreDone) {
  std::vector<std::atomic<int>> runs(1000);
  EXPECT_THROW(parallel_for_beside(runs.size(), 0, [&](std::size_t i) { ++runs[i]; },
                                   [] { throw std::runtime_error("step"); }),
               std::runtime_error);
  for (const auto& run : runs) EXPECT_LE(run.load(), 1);
  std::vector<std::atomic<int>> again(500);
  parallel_for(again.size(), 0, [&](std::size_t i) { ++again[i]; });
  for (const auto& run : again) EXPECT_EQ(run.load(), 1);
}

}  // namespace
}  // namespace zenip::book
