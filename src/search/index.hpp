#pragma once
// The search index of one book: an entry per page (title, summary, properties, text
// blocks and diagram nodes, each also folded) and an entry per glossary term. Built
// from rendered pages; an unchanged page's entry (same id and content hash) is shared
// with the next index instead of being rendered and folded again, so a change costs
// the pages it changed.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/pages/book_outline.hpp"
#include "model/pages/page.hpp"
#include "search/folded_texts.hpp"

namespace zenip::search {

struct BlockEntry {
  std::string key;
  std::string text;
  FoldedTexts::Span folded;  // in its page's folded texts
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
  std::string title;
  std::string summary;     // empty when the page has none
  std::string properties;  // values joined by " · "
  std::vector<BlockEntry> blocks;
  std::vector<NodeEntry> nodes;
  std::optional<std::string> status;  // the first "status" property, when one text
  // The folded title, summary, properties and blocks: what page_match reads.
  FoldedTexts folded;
  FoldedTexts::Span title_span, summary_span, properties_span;

  std::string_view folded_title() const { return folded[title_span]; }
  std::string_view folded_summary() const { return folded[summary_span]; }
  std::string_view folded_properties() const { return folded[properties_span]; }
  std::string_view folded_block(const BlockEntry& block) const { return folded[block.folded]; }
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
  // The glossary entries and the terms they were made from, so that an unchanged
  // glossary is shared with the next index.
  std::shared_ptr<const std::vector<GlossaryEntry>> glossary_entries;
  std::shared_ptr<const std::vector<model::GlossaryTerm>> glossary_terms;
  const std::vector<GlossaryEntry>& glossary() const;
};

PageEntry build_page_entry(const model::PageView& page);
std::vector<GlossaryEntry> build_glossary_entries(std::span<const model::GlossaryTerm> terms);
// The previous index's entries by page id, looked up once per page of the next index.
class ReusableEntries {
 public:
  explicit ReusableEntries(const SearchIndex* previous);
  // The entry when its id and hash are the page's, else none.
  std::shared_ptr<const PageEntry> find(const model::PageEntry& page) const;

 private:
  std::unordered_map<std::string_view, const std::shared_ptr<const PageEntry>*> by_id_;
};
// The previous index's entry for this page when its id and hash are the same.
std::shared_ptr<const PageEntry> reusable_page_entry(const SearchIndex* previous, const model::PageEntry& page);
// The previous index's glossary entries when its terms are these, else made anew.
std::shared_ptr<const std::vector<GlossaryEntry>> glossary_entries_for(const SearchIndex* previous,
                                                                       const std::vector<model::GlossaryTerm>& terms);

struct PageMatch {
  bool matched = false;
  const BlockEntry* best = nullptr;  // reported only when it matches more terms than the title
  std::uint32_t score = 0;
};

// Per term the best of 10 x quality in the title, 4 x in the summary and in the
// properties, 6 x in a heading block and 2 x in any other block; a term found
// nowhere rejects the page (found with one look per term over its folded texts).
PageMatch page_match(const PageEntry& entry, std::span<const std::string> terms);

}  // namespace zenip::search
