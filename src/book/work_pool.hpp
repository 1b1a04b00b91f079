#pragma once
// A small pool for the loader's per-page work: every index of a range handed out once
// to a few threads, the calling thread among them. Results go into slots the caller
// owns by index, so what comes out does not depend on how many threads ran.
#include <cstddef>
#include <functional>

namespace zenip::book {

// One thread per core this process may run on (at least one).
std::size_t default_thread_count();

// Runs `work(i)` for every i in [0, count) on up to `threads` threads (0: one per core)
// and returns when all are done. When a call throws, the remaining indexes are skipped
// and the first exception is thrown again here.
void parallel_for(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work);

// The same, with `beside()` run on the calling thread while the helpers begin the work;
// the caller joins the work once it returns. For a serial step that needs none of the
// work's results and touches nothing the work writes: the helpers would otherwise wait
// for it, or it for them. When `beside` throws, the work not yet begun is skipped and
// its exception thrown here once the helpers are done.
void parallel_for_beside(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work,
                         const std::function<void()>& beside);

// Runs `work(i)` for every i in [0, count) on the calling thread, with a few helper
// threads joining in as the system runs them; returns when all are done. Meant for
// short pieces of blocking work, such as reading the metadata of many files: help is
// offered, never awaited, so a loaded machine costs no more than doing it alone. The
// helpers start at the first call and live as long as the process. `work` must not
// throw.
void helped_for(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace zenip::book
