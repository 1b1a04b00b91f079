#pragma once
// The `links` map of each page: every link target written in a page, resolved against
// the book (a page, a diagram a page shows, another file, or nothing and why). The
// page's body and the places of a page that are no markdown body but may hold links
// (front matter values and questions blocks) are resolved alike, with the one link
// resolution of the book (render/link_check.hpp).
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/pages/book_outline.hpp"
#include "render/link_check.hpp"

namespace zenip::book {

using LinkMap = std::map<std::string, model::LinkTarget>;

// A text of a page with the file its relative links are read against. The text is not
// held: whoever resolves its links keeps it meanwhile (the tables made copy what they keep).
struct LinkSource {
  std::filesystem::path file;
  std::string_view text;
  // The targets written in `text` (render::message_link_target_views), when read
  // already; none: read here.
  const std::vector<std::string_view>* targets = nullptr;
};

// The texts outside a page's body that hold an inline link mark "](": the values of its
// properties (list items one by one), then the given questions block sources, each
// whole and as written, paired with `shown_file`; views into `properties` and
// `questions_sources`.
std::vector<LinkSource> link_texts_of_page(std::span<const model::PropertyEntry> properties,
                                           std::span<const std::string> questions_sources,
                                           const std::filesystem::path& shown_file);

// Whether a property value (a list item one by one) holds an inline link mark "](": only
// then does link_texts_of_page take any of them.
bool properties_hold_link_mark(std::span<const model::PropertyEntry> properties);

// The targets of one text resolved against `base`; a target written twice has one entry.
// What the resolution asked of the file system goes to `probes` when given.
LinkMap page_links_of_text(const render::LinkBook& book, const std::filesystem::path& base, std::string_view text,
                           std::vector<render::LinkProbe>* probes = nullptr);

// The targets of several sources, each read against its file's folder (the book folder
// when it has none); for a target two sources share, the later source's entry wins.
LinkMap page_links_of_sources(const render::LinkBook& book, std::span<const LinkSource> sources,
                              std::vector<render::LinkProbe>* probes = nullptr);

// The same as a page's compact table of links. A text of very many links has them
// resolved on up to `threads` threads (0: one per core); the result does not depend on
// how many.
model::PageLinks page_link_table_of_sources(const render::LinkBook& book, std::span<const LinkSource> sources,
                                            std::vector<render::LinkProbe>* probes = nullptr,
                                            std::size_t threads = 0);

// One map per page id; a later entry with the same id replaces the earlier one. The
// pages are read on up to `threads` threads; the result does not depend on how many.
std::unordered_map<std::string, LinkMap> collect_page_links(
    const render::LinkBook& book, std::span<const std::pair<std::string, std::vector<LinkSource>>> pages,
    std::size_t threads = 1);

}  // namespace zenip::book
