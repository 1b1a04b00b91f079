// The loader's free helpers: what a page's text and links tell, names and titles.
#include "book/book_loader.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <boost/unordered/unordered_flat_set.hpp>

#include "book/book_folders.hpp"
#include "book/book_paths.hpp"
#include "book/book_read.hpp"
#include "book/book_walk.hpp"
#include "book/branch_links.hpp"
#include "book/filing.hpp"
#include "core/env.hpp"
#include "markdown/front_matter.hpp"
#include "book/glossary.hpp"
#include "book/known_changes.hpp"
#include "book/link_targets.hpp"
#include "book/linked_pages.hpp"
#include "book/new_page.hpp"
#include "book/outline_places.hpp"
#include "book/page_links.hpp"
#include "book/page_order.hpp"
#include "book/page_shapes.hpp"
#include "book/page_source.hpp"
#include "book/properties.hpp"
#include "book/resources.hpp"
#include "book/view_fingerprint.hpp"
#include "book/work_pool.hpp"
#include "core/cancel.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "plugin/page_walk.hpp"
#include "questions/questions_block.hpp"
#include "render/link_check.hpp"
#include "render/block_pass.hpp"
#include "render/page_paths.hpp"
#include "render/rendering_memo.hpp"

namespace zenip::book::loading {


// The texts of a page that may hold links: the shown text (`shown_text`, empty when it
// holds no link mark; `shown_targets` its targets when read already), then its property
// values and questions blocks.
std::vector<LinkSource> page_link_sources(const PageLinkJob& job, std::string_view shown_text,
                                          const std::vector<std::string_view>* shown_targets) {
  const PageRendering& rendering = *job.rendering;
  std::vector<LinkSource> sources;
  if (!shown_text.empty()) sources.push_back({rendering.shown_file, shown_text, shown_targets});
  for (auto& text : link_texts_of_page(job.properties, rendering.questions_sources, rendering.shown_file))
    sources.push_back(std::move(text));
  return sources;
}


// What page links resolve against besides the file system: the pages in book order
// (id, file, linked file, diagram files) and the ids archived pages had.
render::LinkBook link_book_of(const std::filesystem::path& dir, const model::PageList& pages,
                              const DiagramFiles& diagram_files, std::vector<std::string> archived_ids) {
  render::LinkBook book;
  book.root = dir;
  book.pages.reserve(pages.size());
  for (const auto& page : pages) {
    render::LinkBookPage entry{page.id, page.path, page.file, {}};
    if (auto diagrams = diagram_files.find(page.id); diagrams != diagram_files.end()) entry.diagram_files = diagrams->second;
    book.pages.push_back(std::move(entry));
  }
  book.archived_ids = std::move(archived_ids);
  return book;
}

// What every answer of a link book follows from, as one number.
std::uint64_t link_book_fingerprint(const render::LinkBook& book) {
  Fnv64 hash;
  auto add = [&](std::string_view piece) {
    hash.add(piece);
    hash.add(std::string_view("\0", 1));
  };
  add(book.root.native());
  for (const auto& page : book.pages) {
    add(page.id);
    add(page.file.native());
    add(page.linked_file ? page.linked_file->native() : std::string_view("\1", 1));
    for (const auto& diagram : page.diagram_files) add(diagram);
    add("\2");
  }
  add("archived");
  for (const auto& id : book.archived_ids) add(id);
  return hash.value();
}

// The ids asked, each once (its first answer: one rendering gets one answer per id), in
// the order first asked. A set rather than a sort: a page of many links asks many ids;
// a flat one, which makes no node per id.
std::vector<render::AskedPageId> each_id_once(std::vector<render::AskedPageId> asked) {
  boost::unordered_flat_set<std::string_view, std::hash<std::string_view>> seen;
  seen.reserve(asked.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    // Tried in its final place (a short id moved is copied, and the text it leaves may
    // be written over); an id seen before is written over by the next one.
    if (kept != i) asked[kept] = std::move(asked[i]);
    if (seen.insert(asked[kept].id).second) ++kept;
  }
  asked.resize(kept);  // copied into the rendering's memo (AskedIdList), then freed
  return asked;
}

bool is_folder(const std::filesystem::path& path) {
  struct stat st {};
  return os::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


// The facts of a text that its page's rendering and outline entry need, given the file
// its front matter shows (`linked_file`, markdown::front_matter_file of the text) and
// the text's hash (text::fnv1a64): the link targets and order are left to finish_facts.
OwnFacts facts_of(const std::optional<std::string>& text, std::optional<std::string> linked_file,
                  std::uint64_t text_hash) {
  OwnFacts facts;
  if (!text) {
    facts.text_hash = text::fnv1a64("");
    facts.hash = text::hex16(facts.text_hash);
    return facts;
  }
  facts.linked_file = std::move(linked_file);
  // The fields of a page's own front matter are read only when it shows another file:
  // only then are they the page's (front_matter_of); any other page's come with its
  // rendering. Only the front matter's lines are looked at: splitting the whole page
  // into lines cost more than reading the fields.
  if (facts.linked_file) {
    if (auto block = markdown::front_matter_block(*text)) facts.front_matter = markdown::front_matter_fields(*block);
  }
  facts.text_hash = text_hash;
  facts.hash = text::hex16(facts.text_hash);
  facts.empty = page_is_empty(*text);
  return facts;
}

// The facts of a text only the book's lists need: where its links lead and its `order`.
void finish_facts(OwnFacts& facts, const std::string& text, const std::filesystem::path& file,
                  std::vector<std::string_view>* message_targets) {
  facts.link_targets = PageLinkTargets::of_file(file);
  if (message_targets) *message_targets = render::message_link_target_views(text);
  facts.order = {true, front_matter_order_of_utf8(text)};  // read as UTF-8 text already
}

// All the facts of a text at once, for a page an update reads.
std::shared_ptr<const OwnFacts> whole_facts_of(const std::optional<std::string>& text,
                                               const std::filesystem::path& file) {
  auto facts = std::make_shared<OwnFacts>(facts_of(text, text ? markdown::front_matter_file(*text) : std::nullopt,
                                                   text ? text::fnv1a64(*text) : 0));
  if (text) finish_facts(*facts, *text, file);
  return facts;
}

// The files a page's rendering read besides its text.
std::vector<std::filesystem::path> rendering_dependencies(const PageRendering& rendering) {
  std::vector<std::filesystem::path> out = rendering.hashed_files;
  out.insert(out.end(), rendering.referred_files.begin(), rendering.referred_files.end());
  return out;
}

// The names a file name is shown under when it has no title of its own.
std::string title_from_file(const std::filesystem::path& file) {
  std::string name = file.filename().native();
  if (name.empty() || name == "." || name == "..") return page_title_from_file_name("untitled");
  auto dot = name.rfind('.');
  std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
  if (!text::is_valid_utf8(stem)) stem = "untitled";
  return page_title_from_file_name(stem);
}

// The last name of a path, also when it ends in a separator.
std::filesystem::path last_name(const std::filesystem::path& path) {
  if (!path.has_filename() && path.has_relative_path()) return path.parent_path().filename();
  return path.filename();
}

// The first non-blank text value of a front matter pair whose key, trimmed, is `name`.
std::optional<std::string> first_pair_text(const std::vector<std::pair<std::string, model::PropertyValue>>& pairs,
                                           std::string_view name) {
  for (const auto& [key, value] : pairs) {
    if (!text::equals_ascii_caseless(text::trim(key), name)) continue;
    const auto* text_value = std::get_if<std::string>(&value);
    if (text_value && !text::trim(*text_value).empty()) return *text_value;
  }
  return std::nullopt;
}

// Whether the folder change stamp of a book sees a file: the root is a folder, the
// file lies in it, and no name on its way is hidden or a build folder's.
bool stamp_sees(const std::filesystem::path& file, const std::filesystem::path& dir, bool opened_as_folder) {
  if (!opened_as_folder || !path_within(file, dir)) return false;
  auto relative = file.lexically_relative(dir);
  for (const auto& part : relative) {
    const auto& name = part.native();
    if (name.starts_with('.') || plugin::is_never_walked_name(name)) return false;
  }
  return true;
}

// The names a glossary page goes by (its file name in lower case, leading digits,
// dashes and underscores left out), beside the page the book file names.
constexpr std::array<std::string_view, 2> glossary_page_names = {"glossary", "glossar"};

bool is_glossary_name(std::string_view last) {
  std::string bare(last);
  for (char& c : bare) c = text::ascii_lower(c);
  std::size_t start = bare.find_first_not_of("0123456789-_");
  bare.erase(0, start == std::string::npos ? bare.size() : start);
  return std::find(glossary_page_names.begin(), glossary_page_names.end(), bare) != glossary_page_names.end();
}

}  // namespace zenip::book::loading
