/*
 * Builds the entries a book is searched by and scores a page against a query. build_page_entry
 * keeps a page's texts both as shown and folded, the folded ones together in one FoldedTexts
 * buffer with a span to find each again. page_match searches only that buffer and uses a span's
 * index to pick out a text's quality; its terms must be folded as query_terms folds them. When an
 * index is rebuilt, entries of unchanged pages and an unchanged glossary are shared with the
 * previous index through shared pointers.
 */
#include "search/index.hpp"
#include "search/label_text.hpp"

#include <algorithm>
#include <array>
#include <variant>

#include "core/text.hpp"
#include "questions/questions_block.hpp"
#include "search/fold.hpp"
#include "search/match.hpp"

namespace zenip::search {
namespace {

bool is_text_block(const model::PageBlock& block) {
  using K = model::BlockKind;
  if (block.kind == K::code || block.kind == K::rule || block.kind == K::diagram) return false;
  // A heading without a level counts as level 1 and is left out too; deeper headings are indexed.
  if (block.kind == K::heading && block.level.value_or(1) == 1) return false;
  return !text::trim(block.text).empty();
}

std::string property_text(const model::PropertyValue& value) {
  if (const auto* one = std::get_if<std::string>(&value)) return *one;
  std::string joined;
  for (const auto& item : std::get<std::vector<std::string>>(value)) {
    if (!joined.empty()) joined += ' ';
    joined += item;
  }
  return joined;
}

std::string properties_line(const std::vector<model::PropertyEntry>& properties) {
  std::string line;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (i > 0) line += " · ";
    line += property_text(properties[i].value);
  }
  return line;
}

std::optional<std::string> page_status(const std::vector<model::PropertyEntry>& properties) {
  for (const auto& property : properties) {
    if (!text::equals_ascii_caseless(property.name, "status")) continue;
    if (const auto* one = std::get_if<std::string>(&property.value)) return *one;
    // The first property of that name decides: when it holds a list there is no status, even if a
    // later one holds a single text.
    return std::nullopt;
  }
  return std::nullopt;
}

void add_words(std::string& into, std::string_view words) {
  // A blank piece adds nothing, not even the separating space, so an empty header or description
  // leaves no gap.
  if (text::trim(words).empty()) return;
  if (!into.empty()) into += ' ';
  into += text::trim(words);
}

// The words a reader sees of a block a plugin draws from its source: a questions
// block's headers, questions, their context and options; the names of the parts
// another plugin draws (the requests of an http block); never the source, whose keys
// and marks (`question:`, `### … # @name`) no reader reads. A plugin block that names
// no parts keeps its text.
std::string reader_text(const model::PageBlock& block) {
  if (!block.plugin) return block.text;
  const model::PluginRender& plugin = *block.plugin;
  std::string words;
  if (plugin.plugin == "questions") {
    for (const auto& question : questions::read_questions_block(plugin.source).questions) {
      add_words(words, question.header);
      add_words(words, question.question);
      add_words(words, question.context);
      for (const auto& option : question.options) {
        add_words(words, option.label);
        add_words(words, option.description);
      }
    }
    return words;
  }
  if (plugin.parts.empty()) return block.text;
  for (const auto& part : plugin.parts) add_words(words, part.label);
  return words;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

}  // namespace

PageEntry build_page_entry(const model::PageView& page) {
  PageEntry entry;
  entry.id = page.entry.id;
  entry.hash = page.entry.hash;
  entry.title = page.entry.title;
  // Title, summary and properties are added even when empty, so their spans always name a text and
  // page_match can read their qualities without a test.
  entry.title_span = entry.folded.add(fold_text(entry.title));
  entry.summary = page.entry.summary.value_or("");
  entry.summary_span = entry.folded.add(fold_text(entry.summary));
  entry.properties = properties_line(page.entry.properties);
  entry.properties_span = entry.folded.add(fold_text(entry.properties));
  entry.status = page_status(page.entry.properties);
  for (const auto& block : page.blocks) {
    if (!is_text_block(block)) continue;
    std::string words = reader_text(block);
    // A block whose own text is not blank can still show a reader nothing, such as a questions
    // block that yields no questions.
    if (text::trim(words).empty()) continue;
    // Folding has to come before the next statement, which moves the words away.
    auto folded = entry.folded.add(fold_text(words));
    entry.blocks.push_back({block.key, std::move(words), folded, block.kind == model::BlockKind::heading});
  }
  entry.folded.shrink();
  for (const auto& diagram : page.diagrams) {
    // Nodes keep their folded label beside them, outside entry.folded, so page_match does not see
    // words that occur only in a diagram.
    for (const auto& node : diagram.outline.nodes) {
      std::string label = label_text(node.label);
      if (label.empty()) label = node.key;
      std::string folded = fold_text(label);
      entry.nodes.push_back({diagram.id, diagram.title, node.key, std::move(label), std::move(folded)});
    }
  }
  return entry;
}

std::vector<GlossaryEntry> build_glossary_entries(std::span<const model::GlossaryTerm> terms) {
  std::vector<GlossaryEntry> entries;
  entries.reserve(terms.size());
  for (const auto& term : terms) {
    GlossaryEntry entry;
    entry.term = term.term;
    entry.folded_term = fold_text(term.term);
    entry.aliases = joined(term.aliases, ", ");
    entry.folded_aliases = fold_text(entry.aliases);
    entry.definition = term.definition;
    entry.folded_definition = fold_text(term.definition);
    entry.page = term.page;
    entry.anchor = term.anchor;
    entries.push_back(std::move(entry));
  }
  return entries;
}

const std::vector<GlossaryEntry>& SearchIndex::glossary() const {
  // The function returns a reference, so an index without glossary entries needs an empty list
  // that outlives the call.
  static const std::vector<GlossaryEntry> none;
  return glossary_entries ? *glossary_entries : none;
}

ReusableEntries::ReusableEntries(const SearchIndex* previous) {
  if (previous == nullptr) return;
  by_id_.reserve(previous->pages.size());
  // The map holds views of the entries' ids and pointers to the elements of previous->pages, so
  // the previous index must outlive this object and its pages must stay unchanged. Of two entries
  // with the same id the first is kept.
  for (const auto& entry : previous->pages) by_id_.emplace(entry->id, &entry);
}

std::shared_ptr<const PageEntry> ReusableEntries::find(const model::PageEntry& page) const {
  auto found = by_id_.find(page.id);
  if (found == by_id_.end() || (*found->second)->hash != page.hash) return nullptr;
  // The caller gets its own share of the entry, which can then outlive the previous index.
  return *found->second;
}

std::shared_ptr<const PageEntry> reusable_page_entry(const SearchIndex* previous, const model::PageEntry& page) {
  // This fills the whole map to look up one page; for many pages, one ReusableEntries does that
  // work once.
  return ReusableEntries(previous).find(page);
}

std::shared_ptr<const std::vector<GlossaryEntry>> glossary_entries_for(const SearchIndex* previous,
                                                                       const std::vector<model::GlossaryTerm>& terms) {
  // Terms are compared by value and in order, so a reordered glossary is made anew. Entries are
  // reused only when the terms they came from were stored beside them, since nothing else shows
  // that they still apply.
  if (previous != nullptr && previous->glossary_entries && previous->glossary_terms &&
      *previous->glossary_terms == terms) {
    return previous->glossary_entries;
  }
  return std::make_shared<const std::vector<GlossaryEntry>>(build_glossary_entries(terms));
}

PageMatch page_match(const PageEntry& entry, std::span<const std::string> terms) {
  if (terms.empty()) return {true, nullptr, 0};
  // A term absent from every text rejects the page; most pages go with this one look.
  for (const auto& term : terms) {
    if (!entry.folded.contains(term)) return {};
  }
  // Each term's quality in every text of the page, found in one pass over them.
  std::array<unsigned char, 512> small;
  std::vector<unsigned char> large;
  // One byte per text, used again for each term: qualities clears its size() entries first, so
  // nothing carries over from the term before.
  unsigned char* quality = small.data();
  if (entry.folded.size() > small.size()) {
    large.resize(entry.folded.size());
    quality = large.data();
  }
  // Per block: how many terms it matches and the sum of their qualities.
  std::vector<std::pair<std::size_t, unsigned>> per_block(entry.blocks.size());
  std::size_t title_count = 0;
  std::uint32_t score = 0;
  for (const auto& term : terms) {
    entry.folded.qualities(term, quality);
    unsigned title_quality = quality[entry.title_span.index];
    if (title_quality > 0) ++title_count;
    // The best place counts, not the sum of places. A term inside a title word gives 10 x 1 = 10;
    // if it is also a whole word in a heading block, that gives 6 x 3 = 18, and the term adds 18.
    unsigned value = std::max(
        {10u * title_quality, 4u * quality[entry.summary_span.index], 4u * quality[entry.properties_span.index]});
    for (std::size_t i = 0; i < entry.blocks.size(); ++i) {
      const auto& block = entry.blocks[i];
      unsigned quality_here = quality[block.folded.index];
      if (quality_here == 0) continue;
      ++per_block[i].first;
      per_block[i].second += quality_here;
      value = std::max(value, quality_here * (block.heading ? 6u : 2u));
    }
    if (value == 0) return {};
    score += value;
  }
  const BlockEntry* best = nullptr;
  std::pair<std::size_t, unsigned> best_key{0, 0};
  for (std::size_t i = 0; i < entry.blocks.size(); ++i) {
    const auto& [count, sum] = per_block[i];
    if (count == 0) continue;
    // More matched terms win, then the larger sum of qualities. On a full tie the later block
    // wins, except that a plain block does not replace a heading.
    bool wins = best == nullptr || count > best_key.first ||
                (count == best_key.first &&
                 (sum > best_key.second || (sum == best_key.second && (entry.blocks[i].heading || !best->heading))));
    if (wins) {
      best = &entry.blocks[i];
      best_key = {count, sum};
    }
  }
  // If the title matches one of two terms, a block with both is reported and a block with one is
  // not. The pointer leads into entry.blocks, so it is valid only as long as the entry.
  if (best != nullptr && best_key.first <= title_count) best = nullptr;
  return {true, best, score};
}

}  // namespace zenip::search
