#include "book/book.hpp"

#include <algorithm>
#include <exception>

#include "book/book_release.hpp"
#include "book/work_pool.hpp"

namespace zenip::book {

namespace {

// Books smaller than this are freed where they are dropped: handing out the work costs
// more than it saves.
constexpr std::size_t pages_freed_on_pool = 512;

}  // namespace

// A page's texts, link table and link targets were made on the load's threads, each in
// that thread's part of the heap; freed on one thread, the pages of a thousand-page
// book took a tenth of a cold load's time while the other cores waited. They are freed
// on the pool instead, a chunk of the shared lists at a time, so that a helper the
// system runs late holds up no more than one chunk; a chunk another book still shares
// only loses a count.
Book::~Book() {
  // A releasing thread frees in the background: spread over every core, its work would
  // only take the cores from the requests it was made to keep waiting less.
  if (std::max(outline.pages.size(), link_targets.size()) < pages_freed_on_pool || made_on_threads.count == 1 ||
      on_releasing_thread())
    return;
  auto pages = outline.pages.take_parts();
  auto targets = link_targets.take_parts();
  try {
    parallel_for(std::max(pages.size(), targets.size()), made_on_threads.count, [&](std::size_t i) {
      if (i < pages.size()) pages[i].reset();
      if (i < targets.size()) targets[i].reset();
    });
  } catch (...) {
    // The pool could not start its threads: the parts free the rest here.
  }
}

}  // namespace zenip::book
