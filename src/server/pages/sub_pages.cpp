/*
 * Finds pages by key and gathers the pages below one by following `parent` keys. Each level of the
 * recursion scans the whole list again, and all levels share one `seen` set and one output vector,
 * so results come out depth first.
 */
#include "server/pages/sub_pages.hpp"

#include <set>
#include <string>

namespace zenip::server::pages {
namespace {

// Over the book's pages (a list shared between books) or its archived ones (a vector).
template <class Pages>
void collect_below(const Pages& pages, std::string_view key, std::set<std::string, std::less<>>& seen,
                   std::vector<book::Page>& out) {
  for (const auto& page : pages) {
    if (!page.parent || *page.parent != key) continue;
    // Marked before going deeper, so a cycle ends: if a and b name each other as parent, a walk
    // from a adds b, then finds a already seen.
    if (!seen.insert(page.id).second) continue;
    out.push_back(page);
    collect_below(pages, page.id, seen, out);
  }
}

template <class Pages>
std::vector<book::Page> sub_pages_of(const Pages& pages, std::string_view key) {
  std::set<std::string, std::less<>> seen{std::string(key)};
  std::vector<book::Page> out;
  collect_below(pages, key, seen, out);
  return out;
}

template <class Pages>
const book::Page* page_by_key(const Pages& pages, std::string_view key) {
  for (const auto& page : pages) {
    // Points into `pages`, so the result is usable only while that list lives.
    if (page.id == key) return &page;
  }
  return nullptr;
}

}  // namespace

std::vector<book::Page> collect_sub_pages(const model::PageList& pages, std::string_view key) {
  return sub_pages_of(pages, key);
}
std::vector<book::Page> collect_sub_pages(const std::vector<book::Page>& pages, std::string_view key) {
  return sub_pages_of(pages, key);
}

const book::Page* find_page_by_key(const model::PageList& pages, std::string_view key) { return page_by_key(pages, key); }
const book::Page* find_page_by_key(const std::vector<book::Page>& pages, std::string_view key) {
  return page_by_key(pages, key);
}

}  // namespace zenip::server::pages
