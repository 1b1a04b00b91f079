// The loader's pools: every index is run exactly once, whatever the count and however
// many callers share the helpers at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

}  // namespace
}  // namespace zenip::book
