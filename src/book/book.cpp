#include "book/book.hpp"

#include <algorithm>
#include <exception>

#include "book/work_pool.hpp"

namespace zenip::book {

namespace {

// Pages freed per piece of work: enough to outweigh handing a piece out.
constexpr std::size_t pages_per_piece = 256;

}  // namespace

// A page's texts, link map and link targets were made on the load's threads, each in
// that thread's part of the heap; freed on one thread, the pages of a thousand-page
// book took a tenth of a cold load's time while the other cores waited. They are freed
// on the pool instead; what is left (emptied pages) goes as any member does.
Book::~Book() {
  const std::size_t count = std::max(outline.pages.size(), link_targets.size());
  if (count < 2 * pages_per_piece) return;
  const std::size_t pieces = (count + pages_per_piece - 1) / pages_per_piece;
  try {
    parallel_for(pieces, 0, [&](std::size_t piece) {
      const std::size_t end = std::min(count, (piece + 1) * pages_per_piece);
      for (std::size_t i = piece * pages_per_piece; i < end; ++i) {
        if (i < outline.pages.size()) outline.pages[i] = Page();
        if (i < link_targets.size()) link_targets[i] = Shared<std::vector<std::string>>();
      }
    });
  } catch (...) {
    // The pool could not start its threads: the members free the rest here.
  }
}

}  // namespace zenip::book
