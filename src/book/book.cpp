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

// A page's texts, link map and link targets were made on the load's threads, each in
// that thread's part of the heap; freed on one thread, the pages of a thousand-page
// book took a tenth of a cold load's time while the other cores waited. They are freed
// on the pool instead, page by page, so that a helper the system runs late holds up no
// more than one page; what is left (emptied pages) goes as any member does.
Book::~Book() {
  const std::size_t count = std::max(outline.pages.size(), link_targets.size());
  // A releasing thread frees in the background: spread over every core, its work would
  // only take the cores from the requests it was made to keep waiting less.
  if (count < pages_freed_on_pool || on_releasing_thread()) return;
  try {
    parallel_for(count, 0, [&](std::size_t i) {
      if (i < outline.pages.size()) outline.pages[i] = Page();
      if (i < link_targets.size()) link_targets[i] = Shared<std::vector<std::string>>();
    });
  } catch (...) {
    // The pool could not start its threads: the members free the rest here.
  }
}

}  // namespace zenip::book
