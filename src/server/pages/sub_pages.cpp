#include "server/pages/sub_pages.hpp"

#include <set>
#include <string>

namespace zenip::server::pages {
namespace {

void collect_below(const std::vector<book::Page>& pages, std::string_view key, std::set<std::string, std::less<>>& seen,
                   std::vector<book::Page>& out) {
  for (const auto& page : pages) {
    if (!page.parent || *page.parent != key) continue;
    if (!seen.insert(page.id).second) continue;
    out.push_back(page);
    collect_below(pages, page.id, seen, out);
  }
}

}  // namespace

std::vector<book::Page> collect_sub_pages(const std::vector<book::Page>& pages, std::string_view key) {
  std::set<std::string, std::less<>> seen{std::string(key)};
  std::vector<book::Page> out;
  collect_below(pages, key, seen, out);
  return out;
}

const book::Page* find_page_by_key(const std::vector<book::Page>& pages, std::string_view key) {
  for (const auto& page : pages) {
    if (page.id == key) return &page;
  }
  return nullptr;
}

}  // namespace zenip::server::pages
