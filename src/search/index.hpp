#pragma once
// The search index of one book: an entry per page (title, summary, properties, text
// blocks and diagram nodes, each also folded) and an entry per glossary term. Built
// from rendered pages; an unchanged page's entry (same id and content hash) is shared
// with the next index instead of being rendered and folded again.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/book_outline.hpp"
#include "model/page.hpp"

namespace zenip::search {

struct BlockEntry {
  std::string key;
  std::string text;
  std::string folded;
  bool heading = false;
};

struct NodeEntry {
  std::string diagram;        // the diagram's id
  std::string diagram_title;
  std::string key;
  std::string label;          // the key when the label is blank
  std::string folded_label;
};

struct PageEntry {
  std::string id;
  std::string hash;
  std::string title, folded_title;
  std::string summary, folded_summary;        // empty when the page has none
  std::string properties, folded_properties;  // values joined by " · "
  std::vector<BlockEntry> blocks;
  std::vector<NodeEntry> nodes;
  std::optional<std::string> status;  // the first "status" property, when one text
};

struct GlossaryEntry {
  std::string term, folded_term;
  std::string aliases, folded_aliases;  // joined by ", "
  std::string definition, folded_definition;
  std::string page;
  std::string anchor;
};

struct SearchIndex {
  std::uint64_t revision = 0;  // the document's revision it was built at
  std::chrono::steady_clock::time_point built;
  std::vector<std::shared_ptr<const PageEntry>> pages;
  std::vector<GlossaryEntry> glossary;
};

PageEntry build_page_entry(const model::PageView& page);
std::vector<GlossaryEntry> build_glossary_entries(std::span<const model::GlossaryTerm> terms);
// The previous index's entry for this page when its id and hash are the same.
std::shared_ptr<const PageEntry> reusable_page_entry(const SearchIndex* previous, const model::PageEntry& page);

struct PageMatch {
  bool matched = false;
  const BlockEntry* best = nullptr;  // reported only when it matches more terms than the title
  std::uint32_t score = 0;
};

// Per term the best of 10 x quality in the title, 4 x in the summary and in the
// properties, 6 x in a heading block and 2 x in any other block; a term found
// nowhere rejects the page.
PageMatch page_match(const PageEntry& entry, std::span<const std::string> terms);

}  // namespace zenip::search
