#include "book/work_pool.hpp"

#include <sched.h>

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

// The threads of `parallel_for`, one per core besides the caller's, started at the first
// call and kept for the process: a book's load runs several rounds of page work, and
// threads started for each round cost their start and came to every round with cold
// per-thread caches (the parser's blocks among them). Callers may share them and call
// in from their work: each caller takes indexes of its own job too, so a job finishes
// even when every helper is busy elsewhere.
class Pool {
 public:
  static Pool& get() {
    static Pool* pool = new Pool();  // never destroyed: its threads outlive main
    return *pool;
  }

  void run(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work,
           const std::function<void()>* beside = nullptr) {
    auto job = std::make_shared<Job>();
    job->count = count;
    job->work = &work;
    job->helpers_wanted = threads - 1;
    {
      std::lock_guard guard(lock_);
      jobs_.push_back(job);
    }
    if (job->helpers_wanted >= helper_count_) {
      wake_.notify_all();
    } else {
      for (std::size_t i = 0; i < job->helpers_wanted; ++i) wake_.notify_one();
    }
    std::exception_ptr beside_error;
    if (beside) {
      try {
        (*beside)();
      } catch (...) {
        beside_error = std::current_exception();
        job->failed = true;
      }
    }
    take(*job);
    {
      std::lock_guard guard(lock_);
      std::erase(jobs_, job);
    }
    std::unique_lock guard(job->lock);
    job->finished.wait(guard, [&] { return job->helping == 0; });
    if (beside_error) std::rethrow_exception(beside_error);
    if (job->error) std::rethrow_exception(job->error);
  }

 private:
  struct Job {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::size_t count = 0;
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t helpers_wanted = 0;
    std::size_t helpers_joined = 0;  // under the pool's lock
    std::mutex lock;                 // guards `helping` and `error`
    std::condition_variable finished;
    std::size_t helping = 0;
    std::exception_ptr error;
    bool open() const { return !failed.load(std::memory_order_relaxed) && next.load(std::memory_order_relaxed) < count; }
  };

  Pool() : helper_count_(default_thread_count() - 1) {
    for (std::size_t i = 0; i < helper_count_; ++i) std::thread([this] { serve(); }).detach();
  }

  static void take(Job& job) {
    while (!job.failed.load(std::memory_order_relaxed)) {
      std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
      if (i >= job.count) return;
      try {
        (*job.work)(i);
      } catch (...) {
        std::lock_guard guard(job.lock);
        if (!job.error) job.error = std::current_exception();
        job.failed = true;
      }
    }
  }

  // A job with work left and room for one more helper, counted in; none when there is none.
  std::shared_ptr<Job> join_one() {
    for (const auto& job : jobs_) {
      if (job->helpers_joined < job->helpers_wanted && job->open()) {
        ++job->helpers_joined;
        std::lock_guard guard(job->lock);
        ++job->helping;
        return job;
      }
    }
    return nullptr;
  }

  void serve() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [&] { return (job = join_one()) != nullptr; });
      }
      take(*job);
      std::lock_guard guard(job->lock);
      if (--job->helping == 0) job->finished.notify_all();
    }
  }

  const std::size_t helper_count_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<Job>> jobs_;  // in the order they came
};

}  // namespace

std::size_t default_thread_count() {
  // The cores this process may run on, which a pinned process has fewer of than the
  // machine: more threads than those only take turns.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&cores));
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

void parallel_for(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work) {
  if (threads == 0) threads = default_thread_count();
  threads = std::min(threads, count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  Pool::get().run(count, threads, work);
}

void parallel_for_beside(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work,
                         const std::function<void()>& beside) {
  if (threads == 0) threads = default_thread_count();
  // The calling thread runs `beside` first: one piece of work already wants a helper.
  threads = std::min(threads, count + 1);
  if (threads <= 1) {
    beside();
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  Pool::get().run(count, threads, work, &beside);
}

void helped_for(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count < 2 || default_thread_count() < 2) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  Helpers::get().run(count, work);
}

}  // namespace zenip::book
