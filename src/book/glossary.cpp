/*
 * Picks a book's glossary page from its page ids and turns a page's parsed blocks into terms with
 * aliases and definitions. The choice goes by id alone, either the configured one or the best
 * candidate by name; the blocks are read in a separate call, which splits a heading's bracketed
 * part into aliases. No state is kept between calls. Length limits count characters, not bytes, so
 * an "ä" counts once.
 */
#include "book/glossary.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace zenip::book {

namespace {

// The number of characters (Unicode scalar values) of a text.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    char32_t code = 0;
    i += text::utf8_char(text.substr(i), code);
  }
  return count;
}

// The first `limit` characters of a text.
std::string_view first_characters(std::string_view text, std::size_t limit) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < limit; ++count) {
    char32_t code = 0;
    i += text::utf8_char(text.substr(i), code);
  }
  // The index has moved by whole characters, so the cut never falls inside a multi-byte one.
  return text.substr(0, i);
}

// Drops the suffix as often as it repeats: "a.md.md" becomes "a". The suffix must not be empty,
// since every text ends with an empty one and the loop would not end.
std::string strip_suffixes(std::string value, std::string_view suffix) {
  while (value.ends_with(suffix)) value.resize(value.size() - suffix.size());
  return value;
}

bool is_definition_kind(model::BlockKind kind) {
  return kind == model::BlockKind::paragraph || kind == model::BlockKind::list || kind == model::BlockKind::quote;
}

}  // namespace

bool is_glossary_page(std::string_view page_id) {
  auto slash = page_id.rfind('/');
  std::string_view name = slash == std::string_view::npos ? page_id : page_id.substr(slash + 1);
  // For "guide/01-glossary" the name is "01-glossary" and the run is 3, leaving "glossary". Case
  // counts: "Glossary" does not match.
  std::size_t run = 0;
  while (run < name.size() && ((name[run] >= '0' && name[run] <= '9') || name[run] == '-' || name[run] == '_')) ++run;
  name.remove_prefix(run);
  return name == "glossary" || name == "glossar";
}

std::vector<std::string> glossary_candidates(const render::PageIdSet& page_ids) {
  std::vector<std::string> out;
  page_ids.each([&](const std::string& id) {
    if (is_glossary_page(id)) out.push_back(id);
  });
  return out;
}

std::optional<std::string> choose_glossary_page(const std::optional<std::string>& configured,
                                                const render::PageIdSet& page_ids) {
  if (configured) {
    // ".md" goes first, so "a.markdown.md" ends as "a" but "a.md.markdown" as "a.md".
    std::string id = strip_suffixes(strip_suffixes(*configured, ".md"), ".markdown");
    if (page_ids.contains(id)) return id;
    return std::nullopt;
  }
  auto candidates = glossary_candidates(page_ids);
  if (candidates.empty()) return std::nullopt;
  auto depth = [](const std::string& id) { return std::count(id.begin(), id.end(), '/'); };
  // Candidates come in no fixed order; the tie-break by id keeps the choice the same on each load.
  return *std::min_element(candidates.begin(), candidates.end(), [&](const std::string& a, const std::string& b) {
    if (depth(a) != depth(b)) return depth(a) < depth(b);
    return a < b;
  });
}

std::vector<std::string> split_aliases(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A separator at the very end leaves one empty last piece, dropped by the length test; then
  // start passes the size and the loop ends.
  while (start <= text.size()) {
    auto end = text.find_first_of(",/;", start);
    if (end == std::string_view::npos) end = text.size();
    auto piece = text::trim(text.substr(start, end - start));
    if (character_count(piece) >= 2) out.emplace_back(piece);
    start = end + 1;
  }
  return out;
}

std::vector<GlossaryTerm> read_glossary(std::string_view page_id, const std::vector<model::PageBlock>& blocks) {
  bool has_level_three = std::any_of(blocks.begin(), blocks.end(), [](const model::PageBlock& b) {
    return b.kind == model::BlockKind::heading && b.level == 3;
  });
  // A single level 3 heading anywhere turns all level 2 headings into mere sections.
  const std::uint8_t term_level = has_level_three ? 3 : 2;
  std::vector<GlossaryTerm> terms;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto& heading = blocks[i];
    if (heading.kind != model::BlockKind::heading || heading.level != term_level) continue;
    std::string_view text = text::trim(heading.text);
    GlossaryTerm term;
    // Only the last bracket group holds aliases. In "Foo (a)" open is 4 and the size 7, so the
    // inner length is 7 - 4 - 2 = 1.
    auto open = text.rfind('(');
    if (open != std::string_view::npos && text.ends_with(')')) {
      term.term = std::string(text::trim(text.substr(0, open)));
      term.aliases = split_aliases(text.substr(open + 1, text.size() - open - 2));
    } else {
      term.term = std::string(text);
    }
    if (character_count(term.term) < 2) continue;
    const model::PageBlock* definition = nullptr;
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      // Headings of any level end the search, so a term directly followed by a deeper heading is
      // left out.
      if (blocks[j].kind == model::BlockKind::heading) break;
      if (is_definition_kind(blocks[j].kind) && !blocks[j].text.empty()) {
        definition = &blocks[j];
        break;
      }
    }
    if (!definition) continue;
    // Only the plain text is cut, to 423 characters with the dots; the HTML stays whole, as a cut
    // could split a tag.
    term.definition = character_count(definition->text) > 420 ? std::string(first_characters(definition->text, 420)) + "..."
                                                              : definition->text;
    term.definition_html = definition->html;
    term.page = std::string(page_id);
    term.anchor = heading.slug.value_or("");
    terms.push_back(std::move(term));
  }
  return terms;
}

}  // namespace zenip::book
