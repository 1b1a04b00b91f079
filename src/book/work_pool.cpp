#include "book/work_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zenip::book {

namespace {

// The helpers of `helped_for`. The caller takes indexes as well and waits only for the
// ones a helper took, so a helper that the system runs late costs nothing.
class Helpers {
 public:
  static Helpers& get() {
    static Helpers* helpers = new Helpers();  // never destroyed: its threads outlive main
    return *helpers;
  }

  // Runs `work(i)` for every i in [0, count) and returns when all are done.
  void run(std::size_t count, const std::function<void(std::size_t)>& work) {
    auto job = std::make_shared<Job>();
    job->count = count;
    job->work = &work;
    {
      std::lock_guard guard(lock_);
      job_ = job;
      ++generation_;
    }
    wake_.notify_all();
    take(*job);
    while (job->done.load(std::memory_order_acquire) < count) std::this_thread::yield();
    std::lock_guard guard(lock_);
    if (job_ == job) job_.reset();
  }

 private:
  struct Job {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::size_t count = 0;
    const std::function<void(std::size_t)>* work = nullptr;
  };

  Helpers() {
    const std::size_t helpers = std::min<std::size_t>(3, default_thread_count() - 1);
    for (std::size_t i = 0; i < helpers; ++i) std::thread([this] { serve(); }).detach();
  }

  static void take(Job& job) {
    for (std::size_t i; (i = job.next.fetch_add(1, std::memory_order_relaxed)) < job.count;) {
      (*job.work)(i);
      job.done.fetch_add(1, std::memory_order_release);
    }
  }

  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [&] { return generation_ != seen; });
        seen = generation_;
        job = job_;
      }
      if (job) take(*job);
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::shared_ptr<Job> job_;
  std::uint64_t generation_ = 0;
};

}  // namespace

std::size_t default_thread_count() { return std::max<std::size_t>(1, std::thread::hardware_concurrency()); }

void parallel_for(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work) {
  if (threads == 0) threads = default_thread_count();
  threads = std::min(threads, count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first_error;
  std::mutex error_lock;
  auto run = [&] {
    while (!failed.load(std::memory_order_relaxed)) {
      std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        std::lock_guard guard(error_lock);
        if (!first_error) first_error = std::current_exception();
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    run();
  }
  if (first_error) std::rethrow_exception(first_error);
}

void helped_for(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count < 2 || default_thread_count() < 2) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  Helpers::get().run(count, work);
}

}  // namespace zenip::book
