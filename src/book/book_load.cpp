#include "book/book_load.hpp"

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
#include "render/block_pass.hpp"
#include "render/page_paths.hpp"
#include "render/rendering_memo.hpp"

namespace zenip::book {

namespace loading {

// What tells a reload that a file is unchanged: more than the cache's stamp (the
// change time and inode as well), since a reused rendering must match a new one.
struct FileMark {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool operator==(const FileMark&) const = default;
};

FileMark mark_of(const struct stat& st) {
  return {true,
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec,
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_dev)};
}

FileMark mark_of(const OpenedFile& opened) {
  return {true, opened.size, opened.modified, opened.changed, opened.inode, opened.device};
}

FileMark file_mark(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return mark_of(st);
}

// What rendering gave for one page.
struct PageRendering {
  markdown::FrontMatter front_matter;
  std::optional<std::string> title_heading;
  std::uint32_t tasks_done = 0;
  std::uint32_t tasks_total = 0;
  std::string hash;  // the shown text, the hashed files, the blocks' checksums
  std::vector<model::PageBlock> blocks;  // kept for the glossary page only
  std::vector<std::filesystem::path> hashed_files;    // diagram files the page draws
  std::vector<std::filesystem::path> referred_files;  // pictures, players, posters, request files
  bool shown_missing = false;  // a linked page's file could not be read
  std::filesystem::path shown_file;
  // Whether the shown text holds a link mark. The text itself is not kept: a load
  // resolving the links of a reused rendering reads its unchanged file again.
  bool link_in_text = false;
  std::vector<std::string> view_sources;       // of its view blocks, in order
  std::vector<std::string> questions_sources;  // of its questions blocks that hold a link mark
  std::vector<std::pair<std::string, model::QuestionsBlockSummary>> open_questions;  // by block key
};

// What the loader takes from a page file's own text; kept for the next load, which
// need not read the file again while its mark holds.
struct OwnFacts {
  std::optional<std::string> linked_file;  // its front matter's `file`, when not empty
  markdown::FrontMatter front_matter;                 // of its own front matter
  std::string hash;                         // FNV-1a of the text, 16 digits
  std::uint64_t text_hash = 0;              // the same as a number
  bool empty = true;                        // nothing but front matter, a title and blank lines
  Shared<std::vector<std::string>> link_targets;  // see Book::link_targets
  PageFileOrder order;                            // see Book::page_orders
};

// The links a load found in a page. They follow from the page's rendering, whether it
// shows another file, and the answers of the book and the file system to `probes`;
// while all of these hold, a reload takes them.
struct PageLinkMemo {
  bool linked = false;
  std::optional<Shared<model::PageLinks>> links;  // none: no text of the page holds a link; shared with its pages
  std::vector<render::LinkProbe> probes;
};

struct RenderingMemo {
  FileMark own;
  std::shared_ptr<const OwnFacts> facts;  // shared with the load that read them
  FileMark shown;
  // The vectors are shared with the memos of later loads that reuse the rendering.
  Shared<std::vector<std::pair<std::filesystem::path, FileMark>>> dependencies;
  std::shared_ptr<const PageRendering> rendering;
  // The page ids its links asked the book about, each once, with the answers: the
  // rendering holds while the book answers alike, whatever other pages came or went.
  Shared<std::vector<render::AskedPageId>> asked;
  std::shared_ptr<const PageLinkMemo> links;
};

// The link book an update resolves links against: a load's, with the pages updates
// added and removed since, made whole only when a link is resolved against it. A page
// made and taken back leaves it as it was, and most new pages hold no link. The pages
// added stand after the others: each page file and id is one page's, and pages that
// come or go draw no diagram (add_page, remove_page), so no answer depends on it.
class PendingLinkBook {
 public:
  explicit PendingLinkBook(std::shared_ptr<const render::LinkBook> base) : base_(std::move(base)) {}

  // This book with the page files `removed` taken out and `added` put in.
  std::shared_ptr<const PendingLinkBook> with(const std::vector<std::string>& removed,
                                              const std::vector<render::LinkBookPage>& added) const {
    const bool made = made_ready_.load(std::memory_order_acquire);  // then the base to start from
    auto next = std::make_shared<PendingLinkBook>(made ? made_ : base_);
    if (!made) {
      next->added_ = added_;
      next->removed_ = removed_;
    }
    for (const auto& file : removed) {
      auto own = std::find_if(next->added_.begin(), next->added_.end(),
                              [&](const render::LinkBookPage& page) { return page.file.native() == file; });
      if (own != next->added_.end()) {
        next->added_.erase(own);
      } else {
        next->removed_.push_back(file);
      }
    }
    next->added_.insert(next->added_.end(), added.begin(), added.end());
    return next;
  }

  const render::LinkBook& get() const {
    if (added_.empty() && removed_.empty()) return *base_;
    std::call_once(once_, [&] {
      auto book = std::make_shared<render::LinkBook>(*base_);
      std::unordered_set<std::string_view> gone(removed_.begin(), removed_.end());
      std::erase_if(book->pages, [&](const render::LinkBookPage& page) { return gone.contains(page.file.native()); });
      book->pages.insert(book->pages.end(), added_.begin(), added_.end());
      render::index_link_pages(*book);
      made_ = std::move(book);
      made_ready_.store(true, std::memory_order_release);
    });
    return *made_;
  }

 private:
  std::shared_ptr<const render::LinkBook> base_;  // indexed
  std::vector<render::LinkBookPage> added_;
  std::vector<std::string> removed_;
  mutable std::once_flag once_;
  mutable std::shared_ptr<const render::LinkBook> made_;
  mutable std::atomic<bool> made_ready_{false};
};

// What updating a loaded book in place needs of the load that made it, besides the
// renderings: what its pages were rendered and their links resolved against.
struct UpdateBasis {
  BookConfig config;
  Shared<PageLookups> lookups;  // the book's own when it was updated with pages added or removed
  std::shared_ptr<const PendingLinkBook> link_book;
  std::optional<std::string> glossary_id;
  std::vector<render::BlockPluginFences> block_plugins;
  // Whether every page file has an id of its own and is no linked page, and no page
  // shows a view: then a page's text changes only its own part of the book.
  bool pages_stand_alone = false;
  // The ids pages name as their parents (resolved and as written), whether a page has
  // them or not: a page that comes or goes under one of them moves others in the tree.
  std::shared_ptr<const std::unordered_set<std::string>> named_parents;
};

// Which page files' renderings asked about a page id, and whose links asked about a
// path (a page file, or whether a file exists), by that id or path: a page that comes
// or goes changes those pages alone. Its texts are those of the memos it was made from.
struct AskingIndex {
  std::unordered_map<std::string_view, std::vector<std::string_view>> by_id;
  std::unordered_map<std::string_view, std::vector<std::string_view>> by_path;
};

}  // namespace loading

struct PageRenderings {
  std::uint64_t context = 0;
  std::unordered_map<std::string, loading::RenderingMemo> by_file;  // by the page file's path
  // Page files of `base` an update removed from the book.
  std::unordered_set<std::string> removed;
  // What the walk found, for a reload told that only known pages' texts changed: the
  // root as given, the page files in walk order, the folders, the walk's diagnostics.
  std::filesystem::path root;
  Shared<std::vector<std::filesystem::path>> page_files;
  // Whether `page_files` holds them: an update that adds or removes pages does not keep
  // the walk's order (copying every path would cost more than the update), so the next
  // load walks again.
  bool walk_known = true;
  std::vector<std::string> folders;
  std::vector<model::Diagnostic> walk_diagnostics;
  // The fingerprint of what links resolve against in the book (pages, their files and
  // diagram files, archived ids): while it holds, what links asked of the book holds.
  // None after an update that added or removed pages.
  std::optional<std::uint64_t> link_book;
  // Set by a load of a folder; none: the book cannot be updated in place.
  std::shared_ptr<const loading::UpdateBasis> basis;
  // After an update in place: the renderings of the load it started from, under
  // `by_file`, which then holds only the pages updates rendered again (so an update
  // copies what it changed, not every page's memo). A base has no base itself.
  std::shared_ptr<const PageRenderings> base;

  // The memo of a page file, none when the load had no such page.
  const loading::RenderingMemo* memo_of(const std::string& file) const {
    if (auto found = by_file.find(file); found != by_file.end()) return &found->second;
    if (!base || removed.contains(file)) return nullptr;
    auto found = base->by_file.find(file);
    return found == base->by_file.end() ? nullptr : &found->second;
  }
  // The asking index of `by_file`, made at its first use: most books never need it.
  const loading::AskingIndex& asking_index() const {
    std::call_once(asking_once_, [&] {
      auto index = std::make_unique<loading::AskingIndex>();
      for (const auto& [file, memo] : by_file) {
        for (const auto& question : *memo.asked) index->by_id[question.id].push_back(file);
        if (!memo.links) continue;
        for (const auto& probe : memo.links->probes) {
          if (probe.asked != render::LinkProbe::Asked::diagram_file) index->by_path[probe.path].push_back(file);
        }
      }
      asking_ = std::move(index);
    });
    return *asking_;
  }
  // Every page file's memo whose rendering read other files (the pages it embeds),
  // once each: a base's are listed at the first use, not looked for among all memos.
  template <class Visit>
  void each_memo_reading_files(const Visit& visit) const {
    const PageRenderings& listed = base ? *base : *this;
    std::call_once(listed.reading_once_, [&] {
      for (const auto& entry : listed.by_file) {
        if (!entry.second.dependencies->empty()) listed.reading_.push_back(&entry);
      }
    });
    for (const auto* entry : listed.reading_) {
      if (base && (by_file.contains(entry->first) || removed.contains(entry->first))) continue;
      visit(entry->first, entry->second);
    }
    if (!base) return;
    for (const auto& [file, memo] : by_file) {
      if (!memo.dependencies->empty()) visit(file, memo);
    }
  }

 private:
  mutable std::once_flag asking_once_;
  mutable std::unique_ptr<const loading::AskingIndex> asking_;
  mutable std::once_flag reading_once_;
  mutable std::vector<const std::pair<const std::string, loading::RenderingMemo>*> reading_;
};


namespace {

using loading::FileMark;
using loading::PageLinkMemo;
using loading::PageRendering;
using loading::RenderingMemo;
using loading::file_mark;

// One page's part of the book's links: what they are read from, and what an earlier
// load found when the page's rendering was reused.
struct PageLinkJob {
  std::size_t page = 0;  // index into the loader's page files
  std::string id;
  bool linked = false;
  const PageRendering* rendering = nullptr;
  std::vector<model::PropertyEntry> properties;
  std::shared_ptr<const PageLinkMemo> earlier;
};

// The texts of a page that may hold links: the shown text (`shown_text`, empty when it
// holds no link mark; `shown_targets` its targets when read already), then its property
// values and questions blocks.
std::vector<LinkSource> page_link_sources(const PageLinkJob& job, std::string_view shown_text,
                                          const std::vector<std::string_view>* shown_targets = nullptr) {
  const PageRendering& rendering = *job.rendering;
  std::vector<LinkSource> sources;
  if (!shown_text.empty()) sources.push_back({rendering.shown_file, shown_text, shown_targets});
  for (auto& text : link_texts_of_page(job.properties, rendering.questions_sources, rendering.shown_file))
    sources.push_back(std::move(text));
  return sources;
}

// The diagram files of each page id, as relative slash paths: those of the first page
// of the id.
using DiagramFiles = std::unordered_map<std::string, std::vector<std::string>>;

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
  asked.resize(kept);
  asked.shrink_to_fit();  // kept with the rendering for the book's lifetime
  return asked;
}

bool is_folder(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using loading::OwnFacts;

// A page file as this load knows it: its mark (taken before any read), its facts, and
// its text when this load read it.
struct OwnText {
  FileMark mark;
  bool marked = false;  // whether `mark` was taken (the walk may leave it to the load)
  std::shared_ptr<const OwnFacts> facts;
  std::optional<std::string> text;
  bool read = false;
  std::optional<OpenedFile> opened;  // what the read found of the file it opened
  // The file its text's front matter shows, taken when the text is read: the rest of the
  // facts of a text read are made by the load's second round, beside its rendering.
  std::optional<std::string> linked_file;
  std::uint64_t text_hash = 0;  // of `text`, taken beside the reads of its neighbours
  std::string link_text;  // the shown text this load rendered, when it holds a link mark
  // The facts this load made of its text, while their link targets and order are still
  // to be read (finish_facts, in the load's round beside its serial steps).
  OwnFacts* unfinished = nullptr;
  // The link targets written in `text`, read by that round when the page shows its own
  // text and it holds a link mark: views into `text`.
  std::vector<std::string_view> link_views;
  bool link_views_read = false;
};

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
void finish_facts(OwnFacts& facts, const std::string& text, const std::filesystem::path& folder) {
  facts.link_targets = link_targets_of_text(text, folder);
  facts.order = {true, front_matter_order_of_utf8(text)};  // read as UTF-8 text already
}

// All the facts of a text at once, for a page an update reads.
std::shared_ptr<const OwnFacts> whole_facts_of(const std::optional<std::string>& text,
                                               const std::filesystem::path& folder) {
  auto facts = std::make_shared<OwnFacts>(facts_of(text, text ? markdown::front_matter_file(*text) : std::nullopt,
                                                   text ? text::fnv1a64(*text) : 0));
  if (text) finish_facts(*facts, *text, folder);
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

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return text::ascii_lower(c); };
           return lower(x) == lower(y);
         });
}

// The first non-blank text value of a front matter pair whose key, trimmed, is `name`.
std::optional<std::string> first_pair_text(const std::vector<std::pair<std::string, model::PropertyValue>>& pairs,
                                           std::string_view name) {
  for (const auto& [key, value] : pairs) {
    if (!ascii_iequals(text::trim(key), name)) continue;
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

class BookLoader {
 public:
  BookLoader(const std::filesystem::path& root, const BookLoadInputs& inputs, const PageRenderings* earlier,
             const KnownChanges* known)
      : root_(root), inputs_(inputs), earlier_(earlier), known_(earlier ? known : nullptr),
        block_plugins_(inputs.block_plugins) {
    if (known_) file_unchanged_ = [this](const std::filesystem::path& file) { return known_unchanged(file); };
  }

  LoadedBook load();
  // A load whose caller takes the book alone: it keeps no renderings, nor what only a
  // next load reads.
  void drop_renderings() { keeps_renderings_ = false; }
  // The earlier book with the changes `known` names applied in place (see update_book);
  // none when they reach further than the texts of pages that stand alone.
  std::optional<LoadedBook> update(const Book& before, std::shared_ptr<const PageRenderings> earlier);

 private:
  // Keeps what an update of this load's book needs (kept_->basis).
  void keep_update_basis();
  // What the watcher's paths are to the earlier walk: the page files an update renders
  // again (those reported changed and those whose renderings read a changed file), the
  // page files that came and those that went. None: the changes need a load.
  struct WalkChanges {
    std::vector<std::string> update;
    std::vector<std::filesystem::path> added;
    std::vector<std::string> removed;
  };
  std::optional<WalkChanges> walk_changes(const Book& before) const;
  // Whether a walk of the earlier load's tree would take `file` as a page file, the
  // book then holding `pages` pages.
  bool walk_would_take(const std::filesystem::path& file, const loading::UpdateBasis& basis, std::size_t pages) const;
  // Renders the page of update slot `k` again and applies it to book_; false when the
  // change reaches past the page (its order, files or the folders it uses).
  bool update_page(std::size_t k, const RenderingMemo& earlier_memo, const loading::PendingLinkBook& link_book,
                   std::vector<std::string>& question_pages, bool& properties_changed);
  // Takes a page file that went out of book_; false when that moves other pages.
  bool remove_page(const std::string& file, std::vector<std::string>& question_pages, bool& properties_changed);
  // Renders a new page file and puts it in its place in book_; false when it reaches
  // past its own place (a parent, a file it draws, a place the order cannot tell).
  bool add_page(const std::filesystem::path& file, const loading::PendingLinkBook& link_book,
                std::vector<std::string>& question_pages, bool& properties_changed);
  // The page's order key path, from its front matter as last rendered; none when that is
  // not kept.
  std::optional<SortableEntry> order_entry(const Page& page) const;
  // The home page after pages came or went, as a load chooses it.
  std::string updated_home(const WalkChanges& changes, const loading::UpdateBasis& basis,
                           const render::PageIdSet& page_ids) const;
  // After pages came or went: the sections, the home page, the lookups, the walk's page
  // files and what the next update starts from.
  void finish_page_set(const WalkChanges& changes, const loading::UpdateBasis& basis,
                       const Shared<PageLookups>& lookups, std::shared_ptr<const loading::PendingLinkBook> link_book);
  // The page files whose renderings or links asked about the pages that come or go.
  std::vector<std::string> pages_asking_about(const WalkChanges& changes) const;
  void read_archive();
  // Page file `i`'s mark and, unless the earlier load's facts of it hold, its text.
  void read_own_text(std::size_t i);
  // The name of a page file that lies in the book's folder itself, as it ends the file's
  // path; none for one in a folder below, or while the book's folder is not open.
  const char* name_in_book_folder(const std::filesystem::path& file) const;
  // The page files and folders: walked, or the earlier load's when the changes known
  // since are only to the texts of its pages.
  void find_page_files();
  bool earlier_walk_holds() const;
  // Whether the watcher's word says `file` is as the earlier load found it.
  bool known_unchanged(const std::filesystem::path& file) const;
  void collect_archived_page(const std::filesystem::path& file, Page& page, std::optional<std::string>& parent);
  std::uint64_t context_fingerprint() const;
  // Takes the earlier load's rendering of a page whose files are unchanged; false when
  // the page must be rendered. Sets the marks of `memo` either way.
  bool reuse(std::size_t index, RenderingMemo& memo, std::shared_ptr<const PageRendering>& rendering);
  std::shared_ptr<const PageRendering> render(std::size_t index, RenderingMemo& memo);
  void build_pages();
  // The steps of build_pages.
  struct PreparedPages {
    std::vector<RenderingMemo> memos;
    std::vector<std::shared_ptr<const PageRendering>> renderings;
    std::vector<std::uint8_t> reused;  // not vector<bool>: threads set neighbouring entries
    std::vector<Page> pages;
    std::vector<SortableEntry> entries;
  };
  PreparedPages prepare_pages(const std::unordered_map<std::string, std::uint64_t>& listed);
  struct GatheredPages;
  // The pages' shared parts gathered in page order (gather_pages), the outline ordered
  // and described, and the link book made: the serial steps after prepare_pages.
  void gather_pages(PreparedPages& prepared, GatheredPages& gathered);
  void order_and_describe(PreparedPages& prepared, GatheredPages& gathered);
  const LinkedPage* linked_page(std::size_t i) const;
  const markdown::FrontMatter& front_matter_of(std::size_t i, const PageRendering& rendering,
                                               const LinkedPage* linked) const;
  std::unordered_map<std::string, std::uint64_t> listed_pages_of(const BookConfig& config) const;
  Page page_of(std::size_t i, const PageRendering& rendering, const LinkedPage* linked,
               const markdown::FrontMatter& front_matter) const;
  PageSortKey own_sort_key(const std::string& id, const markdown::FrontMatter& front_matter,
                           const std::unordered_map<std::string, std::uint64_t>& listed) const;
  void order_outline(std::vector<Page>& pages, std::vector<SortableEntry>& entries,
                     const std::unordered_map<std::string, std::string>& parents);
  void choose_home_and_title();
  void add_dependency(const std::filesystem::path& file);
  void read_book_resources();
  void collect_open_questions(const std::vector<std::shared_ptr<const loading::PageRendering>>& renderings);
  void add_view_fingerprints(const std::vector<PageViews>& views);
  // The folders the book uses (Book::used_folders): first those of its own files, then
  // with those its links asked about.
  void collect_own_used_folders();
  void collect_used_folders(const std::vector<RenderingMemo>& memos);
  void collect_link_targets();
  void collect_page_lookups();
  // Frees what build_pages made per page and the book does not hold, on the loader's threads.
  void release_page_work(std::vector<RenderingMemo>& memos,
                         std::vector<std::shared_ptr<const loading::PageRendering>>& renderings,
                         std::vector<SortableEntry>& entries);
  // The book the pages' links resolve against (link_book_) and its fingerprint.
  void make_link_book(const DiagramFiles& diagram_files);
  // Resolves the pages' links on the pool, running `beside` on this thread meanwhile.
  void add_page_links(std::vector<PageLinkJob>& jobs, std::vector<RenderingMemo>& memos,
                      const std::function<void()>& beside);
  // The link targets and order of page file `i`'s text, when this load read it, and the
  // targets its links are resolved for, when it is the text `rendering` shows.
  void finish_own_facts(std::size_t i, const PageRendering& rendering);
  // The same, given whether the page shows its own text and it holds a link mark.
  void finish_own_facts(std::size_t i, bool shown_with_links);
  // Renders the page's shown text (`shows_own_text`: its own file's); a large text's own
  // facts are finished beside it.
  render::RenderedPage render_text(std::size_t index, const render::PageSource& source, bool shows_own_text);
  // Those targets, when `shown` is that text.
  const std::vector<std::string_view>* read_link_targets(std::size_t i, std::string_view shown) const;
  // `read` holds a text read again for it.
  std::string_view link_text_of(std::size_t index, const PageRendering& rendering, std::string& read) const;
  // Threads for `count` pieces of page work: starting threads costs more than a few pages.
  std::size_t threads_for(std::size_t count) const { return count < 8 ? 1 : inputs_.threads; }

  const std::filesystem::path root_;
  const BookLoadInputs& inputs_;
  const PageRenderings* earlier_;
  std::shared_ptr<const PageRenderings> earlier_shared_;  // an update's
  const KnownChanges* known_;  // none: every file is asked
  std::function<bool(const std::filesystem::path&)> file_unchanged_;
  // The inputs' block plugins and the fences of the book's own plugins.
  std::vector<render::BlockPluginFences> block_plugins_;

  bool opened_as_folder_ = false;
  // The book's folder, open while the pages' texts are read: opened relative to it, a
  // page's path is not looked up again from the root for each page.
  fs::OwnedFd book_folder_fd_;
  Book book_;
  BookConfig config_;
  std::vector<model::Diagnostic>& diagnostics_ = book_.outline.diagnostics;
  std::vector<std::filesystem::path> page_files_;
  std::vector<std::string> folders_;
  std::vector<OwnText> own_;
  std::vector<std::string> ids_;
  std::vector<LinkedPage> linked_;
  std::unordered_map<std::string, std::size_t> linked_of_file_;  // page file -> index in linked_
  render::LinkLookups lookups_;
  const render::LinkLookups* lookups_in_use_ = &lookups_;  // an update's are its basis's
  render::LinkBook link_book_;
  bool has_views_ = false;
  std::optional<std::string> glossary_id_;
  std::unordered_set<std::string> seen_dependencies_;
  std::unordered_set<std::string> named_parents_;
  std::unordered_set<std::string> used_folders_;  // collect_own_used_folders's, till the links add theirs
  // An update's renderings of its pages, by slot (page_files_).
  std::vector<std::shared_ptr<const PageRendering>> slot_renderings_;
  std::unordered_map<std::string, std::uint64_t> listed_;  // an update's listed_pages()
  std::shared_ptr<PageRenderings> kept_;
  std::atomic<std::size_t> rendered_{0};
  bool keeps_renderings_ = true;
  // Whether an extension is a diagram format's, made once for every page the load renders.
  std::once_flag diagram_extension_once_;
  std::function<bool(std::string_view)> is_diagram_extension_;
};

std::uint64_t BookLoader::context_fingerprint() const {
  Fnv64 hash;
  auto add = [&](std::string_view piece) {
    hash.add(piece);
    hash.add(std::string_view("\0", 1));
  };
  // The page ids and archived ids are not part of it: each rendering keeps the ids it
  // asked about (RenderingMemo::asked).
  add(book_.dir.native());
  add("linked");
  for (const auto& [target, id] : lookups_in_use_->linked_files) {
    add(target.native());
    add(id);
  }
  add("formats");
  if (inputs_.formats) {
    for (const auto* format : *inputs_.formats) {
      add(format->id());
      for (auto extension : format->extensions()) add(extension);
    }
  }
  add("glossary");
  add(glossary_id_.value_or(""));
  add("plugins");
  for (const auto& plugin : block_plugins_) {
    add(plugin.plugin);
    for (const auto& fence : plugin.fences) add(fence);
  }
  return hash.value();
}

bool BookLoader::reuse(std::size_t index, RenderingMemo& memo, std::shared_ptr<const PageRendering>& rendering) {
  const auto& page_file = page_files_[index];
  auto linked = linked_of_file_.find(page_file.native());
  memo.own = own_[index].mark;
  memo.facts = own_[index].facts;
  memo.shown = linked == linked_of_file_.end() ? memo.own : file_mark(linked_[linked->second].target);
  if (!earlier_ || earlier_->context != kept_->context) return false;
  const RenderingMemo* before = earlier_->memo_of(page_file.native());
  if (!before || !before->rendering || before->own != memo.own || before->shown != memo.shown) return false;
  for (const auto& [file, mark] : *before->dependencies) {
    if (!known_unchanged(file) && file_mark(file) != mark) return false;
  }
  for (const auto& asked : *before->asked) {
    const bool known = lookups_.page_ids.contains(asked.id) || lookups_.archived_ids.contains(asked.id);
    if (known != asked.known) return false;
  }
  memo = *before;
  rendering = memo.rendering;
  return true;
}

std::shared_ptr<const PageRendering> BookLoader::render(std::size_t index, RenderingMemo& memo) {
  const auto& page_file = page_files_[index];
  auto linked = linked_of_file_.find(page_file.native());
  // The page's own text is read where the load keeps it, not copied: a copy of every
  // page's text made here would stand between the renderings kept.
  std::string linked_text;
  std::string_view shown_text;
  bool shown_missing = false;
  std::filesystem::path shown_file = page_file;
  std::optional<std::string> oversized;
  if (linked != linked_of_file_.end()) {
    shown_file = linked_[linked->second].target;
    oversized = oversized_page_warning(shown_file);
    auto target_text = read_text_file(shown_file);
    shown_missing = !target_text && !oversized;
    linked_text = std::move(target_text).value_or("");
    shown_text = linked_text;
  } else {
    // Told by the file this load's read opened, else looked at now.
    const auto& opened = own_[index].opened;
    oversized = opened ? oversized_page_warning(page_file, *opened) : oversized_page_warning(page_file);
    // Read now when the facts came from the earlier load.
    if (!own_[index].read) own_[index].text = read_text_file(page_file);
    if (own_[index].text) shown_text = *own_[index].text;
  }
  rendered_.fetch_add(1, std::memory_order_relaxed);
  const auto started = std::chrono::system_clock::now();
  render::PageSource source;
  source.text = shown_text;
  source.file_path = shown_file;
  source.root = book_.dir;
  source.lookups = lookups_in_use_;
  source.picture_checksums = inputs_.picture_checksums;
  const format::FormatRegistry* formats = inputs_.formats;
  if (formats) {
    // The load's one test, made at the first page; each page's copy holds only the loader.
    std::call_once(diagram_extension_once_, [&] { is_diagram_extension_ = format::diagram_extension_test(*formats); });
    source.is_diagram_extension = [this](std::string_view extension) { return is_diagram_extension_(extension); };
  }
  source.formats = formats;
  source.block_plugins = block_plugins_;
  source.oversized = std::move(oversized);
  // The load reads no block's HTML but the glossary page's: the page view renders its own.
  const bool glossary = glossary_id_ && ids_[index] == *glossary_id_;
  source.html = glossary;
  // The page a load for its answer renders as the answer does, for the answer to take.
  std::optional<BranchLinkChecker> answer_links;
  const bool for_answer = inputs_.answer && ids_[index] == inputs_.answer->page && render::worth_keeping_rendering(source);
  if (for_answer) {
    source.html = true;
    source.document = inputs_.answer->document;
    source.keep_parse = false;
    source.link_check = answer_links.emplace(book_, *inputs_.answer->git).as_link_check();
    source.parallel = [this](std::size_t count, const std::function<void(std::size_t)>& work) {
      parallel_for(count, inputs_.threads, work);
    };
  }
  // What the page's links asked the book is read only by a next load, to tell whether
  // the rendering holds: a load that keeps no renderings asks nothing, and the block
  // pass then skips the links of the blocks it writes no HTML for.
  std::vector<render::AskedPageId> asked;
  if (keeps_renderings_) source.asked_page_ids = &asked;
  auto rendered = render_text(index, source, shown_file == page_file);
  if (keeps_renderings_) memo.asked = each_id_once(std::move(asked));

  auto rendering = std::make_shared<PageRendering>();
  rendering->front_matter = for_answer ? rendered.front_matter : std::move(rendered.front_matter);
  rendering->title_heading = for_answer ? rendered.first_heading : std::move(rendered.first_heading);
  rendering->tasks_done = rendered.tasks_done;
  rendering->tasks_total = rendered.tasks_total;
  rendering->shown_missing = shown_missing;
  rendering->shown_file = shown_file;
  rendering->link_in_text = shown_text.find("](") != std::string_view::npos;
  for (const auto& diagram : rendered.diagrams) {
    if (diagram.path) rendering->hashed_files.push_back(*diagram.path);
  }
  rendering->referred_files = rendered.shown_files;
  for (const auto& block : rendered.blocks) {
    if (block.kind == model::BlockKind::video) {
      // The poster picture found beside a video may appear or go.
      for (const auto& file : rendered.shown_files) {
        for (const char* extension : {".png", ".jpg", ".jpeg", ".webp"}) {
          auto poster = file;
          rendering->referred_files.push_back(poster.replace_extension(extension));
        }
      }
    }
    if (block.plugin && block.plugin->plugin == "view") rendering->view_sources.push_back(block.plugin->source);
    if (block.plugin && block.plugin->plugin == "questions" && block.plugin->source.find("](") != std::string::npos)
      rendering->questions_sources.push_back(block.plugin->source);
    if (block.plugin && block.plugin->plugin == "questions" && block.plugin->lang == "questions") {
      if (auto summary = questions::open_questions_summary(block.plugin->source))
        rendering->open_questions.emplace_back(block.key, std::move(*summary));
    }
    if (block.plugin && block.plugin->plugin == "http" && block.plugin->data && block.plugin->data->is_object()) {
      const auto* file = block.plugin->data->as_object().if_contains("file");
      if (file && file->is_string()) {
        std::string_view relative(file->as_string());
        if (relative.find("@up") == std::string_view::npos) rendering->referred_files.push_back(book_.dir / relative);
      }
    }
  }

  // The page's own text, read by this load, was hashed with its facts already.
  const bool own_text_hashed = linked == linked_of_file_.end() && own_[index].read;
  Fnv64 hash = own_text_hashed ? Fnv64(own_[index].facts->text_hash) : Fnv64();
  if (!own_text_hashed) hash.add(shown_text);
  for (const auto& file : rendering->hashed_files) {
    if (auto bytes = read_regular_file(file, embedded_file_limit)) hash.add(*bytes);
  }
  for (const auto& block : rendered.blocks) {
    if (block.checksum) hash.add(*block.checksum);
  }
  rendering->hash = text::hex16(hash.value());
  // Only the glossary page's blocks are read after rendering; keeping every page's
  // blocks would hold the whole rendered book in memory for nothing.
  if (glossary) rendering->blocks = for_answer ? rendered.blocks : std::move(rendered.blocks);
  if (for_answer) {
    source.asked_page_ids = nullptr;
    render::keep_rendering(source, branch_checks_of(book_), std::move(rendered));
  }

  // A file that changed while the page rendered may have been read in either state:
  // such a rendering is not kept for reuse.
  const auto settled = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           (started - std::chrono::milliseconds(50)).time_since_epoch())
                           .count();
  bool reusable = true;
  for (const auto& file : rendering_dependencies(*rendering)) {
    FileMark mark = file_mark(file);
    if (mark.exists && (mark.changed >= settled || mark.modified >= settled)) reusable = false;
    memo.dependencies->emplace_back(file, mark);
  }
  memo.rendering = rendering;
  if (!reusable) memo.rendering.reset();
  // For this load's links alone (see link_text_of); the page's own text is kept already.
  if (rendering->link_in_text && linked != linked_of_file_.end()) own_[index].link_text = std::move(linked_text);
  return rendering;
}

// A text this large renders for several milliseconds: long enough to hand the reading
// of its own facts (its link targets, twice over the text) to a core that is free, as
// the pages of a book of one large page leave all but one core.
constexpr std::size_t facts_beside_min_bytes = 256 * 1024;

render::RenderedPage BookLoader::render_text(std::size_t index, const render::PageSource& source,
                                             bool shows_own_text) {
  const bool beside = own_[index].unfinished && own_[index].text &&
                      own_[index].text->size() >= facts_beside_min_bytes && inputs_.threads != 1;
  if (!beside) return render::read_columns(source);
  // Read as the rendering reads it (PageRendering::link_in_text).
  const bool shown_with_links = shows_own_text && source.text.find("](") != std::string_view::npos;
  render::RenderedPage rendered;
  // The facts touch only the page's own text and facts, which the rendering reads but
  // never writes; when no core is free the facts follow the rendering on this thread.
  parallel_for_beside(
      1, 2, [&](std::size_t) { finish_own_facts(index, shown_with_links); },
      [&] { rendered = render::read_columns(source); });
  return rendered;
}

void BookLoader::collect_archived_page(const std::filesystem::path& file, Page& page,
                                       std::optional<std::string>& parent) {
  page.id = render::page_path_of_file(file, book_.dir);
  page.path = file;
  std::string text = read_text_file(file).value_or("");
  auto lines = text::split_lines(text);
  std::vector<std::pair<std::string, model::PropertyValue>> pairs;
  auto span = markdown::find_front_matter(lines);
  if (span.found) {
    std::string block;
    for (std::size_t i = 1; i < span.closing_line; ++i) {
      if (i > 1) block += '\n';
      block += lines[i];
    }
    pairs = markdown::read_front_matter_pairs(block);
  }
  if (auto value = first_pair_text(pairs, "parent")) {
    auto folder = file.has_parent_path() ? file.parent_path() : book_.dir;
    parent = render::page_path_of_file(normalize_lexically(folder / *value), book_.dir);
  }
  if (auto title = first_pair_text(pairs, "title")) {
    page.title = *title;
  } else if (auto heading = page_title_of_source(text)) {
    page.title = heading->title;
  } else {
    page.title = title_from_file(file);
  }
  page.hash = text::hex16(text::fnv1a64(text));
  page.summary = first_pair_text(pairs, "summary");
  if (auto progress = first_pair_text(pairs, "progress")) page.show_progress = markdown::parse_yes_no(*progress);
  page.properties = page_properties_of(pairs);
  page.empty = page_is_empty(text);
}

void BookLoader::read_archive() {
  std::vector<std::filesystem::path> files;
  plugin::collect_page_files(book_.dir / archive_folder_name, {}, files);
  std::vector<std::string> no_folders;
  for (auto& warning : leave_out_names_not_utf8(files, no_folders)) diagnostics_.push_back(std::move(warning));
  std::stable_sort(files.begin(), files.end(), [&](const auto& a, const auto& b) {
    return natural_page_id_less(a, b, book_.dir);
  });
  std::vector<Page> pages(files.size());
  std::vector<std::optional<std::string>> parents(files.size());
  parallel_for(files.size(), threads_for(files.size()),
               [&](std::size_t i) { collect_archived_page(files[i], pages[i], parents[i]); });
  std::unordered_set<std::string> ids;
  for (const auto& page : pages) ids.insert(page.id);
  std::unordered_map<std::string, std::string> parent_map;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (parents[i] && ids.contains(*parents[i])) parent_map[pages[i].id] = *parents[i];
  }
  book_.outline.archived = order_pages_as_tree(std::move(pages), parent_map);
  for (const auto& page : book_.outline.archived) lookups_.archived_ids.insert(archive_key_of(page.id));

  std::vector<std::string> names;
  if (plugin::sorted_entry_names(book_.dir / archive_folder_name, names)) {
    std::vector<std::filesystem::path> entries;
    for (const auto& name : names) entries.push_back(book_.dir / archive_folder_name / name);
    book_.outline.archived_folders = collect_archived_folders(entries, book_.dir, config_, book_.outline.archived);
  }
}

void BookLoader::add_dependency(const std::filesystem::path& file) {
  if (!seen_dependencies_.insert(file.native()).second) return;
  if (!path_within(file, book_.dir)) {
    book_.files.push_back(file);
  } else if (!stamp_sees(file, book_.dir, opened_as_folder_)) {
    book_.unwalked_files.push_back(file);
  }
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

const LinkedPage* BookLoader::linked_page(std::size_t i) const {
  auto linked_at = linked_of_file_.find(page_files_[i].native());
  return linked_at == linked_of_file_.end() ? nullptr : &linked_[linked_at->second];
}

// A linked page's front matter is its own file's; the shown file's is the target's.
const markdown::FrontMatter& BookLoader::front_matter_of(std::size_t i, const PageRendering& rendering,
                                                         const LinkedPage* linked) const {
  return linked ? own_[i].facts->front_matter : rendering.front_matter;
}

// Each page's facts of a text this load read, its rendering (the earlier load's while
// its files are unchanged, else made now), its outline entry and its sort keys, in one
// round on the loader's threads: they read only the page's own files, facts and
// rendering, and the facts, the rendering and the entry are made one after the other
// while the text is in the cache of the core that reads it. What the pages share is
// gathered afterwards, in order.
BookLoader::PreparedPages BookLoader::prepare_pages(const std::unordered_map<std::string, std::uint64_t>& listed) {
  const std::size_t count = page_files_.size();
  PreparedPages prepared;
  prepared.memos.resize(count);
  prepared.renderings.resize(count);
  prepared.reused.assign(count, 0);
  prepared.pages.resize(count);
  prepared.entries.resize(count);
  parallel_for(count, threads_for(count), [&](std::size_t i) {
    auto& own = own_[i];
    if (own.read && !own.facts) {
      auto facts = std::make_shared<OwnFacts>(facts_of(own.text, own.linked_file, own.text_hash));
      if (own.text) own.unfinished = facts.get();
      own.facts = std::move(facts);
    }
    auto& rendering = prepared.renderings[i];
    prepared.reused[i] = reuse(i, prepared.memos[i], rendering) ? 1 : 0;
    if (!prepared.reused[i]) rendering = render(i, prepared.memos[i]);
    const LinkedPage* linked = linked_page(i);
    const markdown::FrontMatter& front_matter = front_matter_of(i, *rendering, linked);
    Page& page = prepared.pages[i];
    page = page_of(i, *rendering, linked, front_matter);
    SortableEntry& entry = prepared.entries[i];
    entry.keys = folder_level_keys(page.section.value_or(""), config_.sections);
    entry.keys.push_back(own_sort_key(ids_[i], front_matter, listed));
    entry.text = ids_[i];
  });
  return prepared;
}

// The pages the book file's `order` lists, by id, with their place in it.
std::unordered_map<std::string, std::uint64_t> BookLoader::listed_pages_of(const BookConfig& config) const {
  std::unordered_map<std::string, std::uint64_t> listed;
  for (std::size_t k = 0; k < config.order.size(); ++k)
    listed.emplace(render::page_path_of_file(book_.dir / config.order[k], book_.dir), k);
  return listed;
}

// The outline's record of page `i`: its title, place, front matter facts and progress.
Page BookLoader::page_of(std::size_t i, const PageRendering& rendering, const LinkedPage* linked,
                         const markdown::FrontMatter& front_matter) const {
  const auto& file = page_files_[i];
  const std::string& id = ids_[i];
  Page page;
  page.id = id;
  page.path = file;
  page.hash = rendering.hash;
  if (linked) page.hash += own_[i].facts->hash;
  if (auto slash = id.rfind('/'); slash != std::string::npos) page.section = id.substr(0, slash);

  if (front_matter.title) {
    page.title = *front_matter.title;
  } else if (rendering.title_heading) {
    page.title = *rendering.title_heading;
  } else if (linked) {
    page.title = text::from_utf8_lossy(linked->target.filename().native());
  } else {
    page.title = title_from_file(file);
  }

  page.summary = front_matter.summary;
  for (const auto& [key, value] : front_matter.properties) page.properties.push_back({key, value});
  page.show_progress = front_matter.progress;
  if (rendering.tasks_total > 0) page.progress = PageProgress{rendering.tasks_done, rendering.tasks_total};
  if (linked) {
    page.linked = linked->file;
    page.file = linked->target;
    page.file_label = file_label_of(linked->target);
    page.missing = rendering.shown_missing;
  } else {
    page.empty = own_[i].facts->empty;
  }
  return page;
}

// Where a page sorts among its folder's pages: listed in the book file, the glossary,
// the home page or any other; then its `order`, then its name.
PageSortKey BookLoader::own_sort_key(const std::string& id, const markdown::FrontMatter& front_matter,
                                     const std::unordered_map<std::string, std::uint64_t>& listed) const {
  auto slash = id.rfind('/');
  std::string last = slash == std::string::npos ? id : id.substr(slash + 1);
  const bool is_glossary = is_glossary_name(last) || id == glossary_id_;
  PageSortKey key;
  if (auto listed_at = listed.find(id); listed_at != listed.end()) {
    key.class_rank = class_listed;
    key.listed = listed_at->second;
  } else {
    key.class_rank = is_glossary ? class_glossary : is_home_page_name(id) ? class_home : class_other;
  }
  key.order = front_matter.order.value_or(no_order);
  key.name = name_chunks(last);
  return key;
}

// The pages in their order, as a tree under their parents, and the folders' sections.
void BookLoader::order_outline(std::vector<Page>& pages, std::vector<SortableEntry>& entries,
                               const std::unordered_map<std::string, std::string>& parents) {
  const std::size_t count = pages.size();
  std::vector<std::size_t> sorted(count);
  for (std::size_t i = 0; i < count; ++i) sorted[i] = i;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](std::size_t a, std::size_t b) { return compare_order_key_paths(entries[a], entries[b]) < 0; });
  std::unordered_map<std::string, std::size_t> positions;
  // The pages are ordered through pointers and moved once, into the outline: they were
  // made on the pool's threads, and each move reads a whole page from another core.
  // Moved here, in book order, they lie together in this thread's heap, which the
  // book's readers walk in that order.
  std::vector<Page*> sorted_pages;
  std::vector<SortableEntry> sorted_entries;
  sorted_pages.reserve(count);
  sorted_entries.reserve(count);
  for (std::size_t at = 0; at < count; ++at) {
    positions[ids_[sorted[at]]] = at;
    sorted_pages.push_back(&pages[sorted[at]]);
    sorted_entries.push_back(std::move(entries[sorted[at]]));
  }
  auto& outline = book_.outline;
  outline.pages.clear();
  for (Page* page : order_pages_as_tree(std::move(sorted_pages), parents)) outline.pages.push_back(std::move(*page));
  outline.sections = build_book_sections(sort_folder_entries(folders_, config_.sections), sorted_entries,
                                         outline.pages, positions, config_);
  // Kept in the caller's entries and freed with the rest of the page work on the pool:
  // made on the pool's threads, their keys freed here took about a millisecond while
  // the other cores waited.
  entries = std::move(sorted_entries);
}

// The home page: the book file's, else the first page named as a home page, else the
// first page. The title: the book file's, else a single file's first page, else the
// folder's name.
void BookLoader::choose_home_and_title() {
  auto& outline = book_.outline;
  if (config_.home) {
    std::string home = render::page_path_of_file(book_.dir / *config_.home, book_.dir);
    if (lookups_.page_ids.contains(home)) outline.home = home;
  }
  if (outline.home.empty()) {
    auto home = std::find_if(outline.pages.begin(), outline.pages.end(),
                             [](const Page& p) { return is_home_page_name(p.id); });
    if (home != outline.pages.end()) {
      outline.home = home->id;
    } else if (!outline.pages.empty()) {
      outline.home = outline.pages.front().id;
    }
  }

  if (config_.title) {
    outline.title = *config_.title;
  } else if (!opened_as_folder_ && !outline.pages.empty()) {
    outline.title = outline.pages.front().title;
  } else {
    outline.title = title_from_file(last_name(root_));
  }
}

// What the pages share, gathered in page order from their renderings.
struct BookLoader::GatheredPages {
  std::unordered_map<std::string, std::string> parents;
  const std::vector<model::PageBlock>* glossary_blocks = nullptr;
  std::vector<PageViews> views;
  std::vector<PageLinkJob> link_jobs;
  DiagramFiles diagram_files;  // by page id, the first page's
};

void BookLoader::gather_pages(PreparedPages& prepared, GatheredPages& gathered) {
  const std::size_t count = page_files_.size();
  gathered.link_jobs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& file = page_files_[i];
    const auto& rendering = *prepared.renderings[i];
    const std::string& id = ids_[i];
    const LinkedPage* linked = linked_page(i);
    const markdown::FrontMatter& front_matter = front_matter_of(i, rendering, linked);

    for (const auto& dependency : rendering.hashed_files) add_dependency(dependency);
    for (const auto& dependency : rendering.referred_files) add_dependency(dependency);

    if (glossary_id_ && id == *glossary_id_) gathered.glossary_blocks = &rendering.blocks;

    if (front_matter.parent) {
      auto folder = file.has_parent_path() ? file.parent_path() : book_.dir;
      std::string parent_id = render::page_path_of_file(normalize_lexically(folder / *front_matter.parent), book_.dir);
      gathered.parents[id] = lookups_.page_ids.contains(parent_id) ? parent_id : *front_matter.parent;
      named_parents_.insert(parent_id);
      named_parents_.insert(*front_matter.parent);
    }

    if (!rendering.view_sources.empty()) gathered.views.push_back({id, rendering.view_sources});
    PageLinkJob& job = gathered.link_jobs.emplace_back();
    job.page = i;
    job.id = id;
    job.linked = linked != nullptr;
    job.rendering = &rendering;
    // Copied only when a value may hold a link: most pages have none to resolve.
    const auto& properties = prepared.pages[i].properties;
    if (properties_hold_link_mark(properties)) job.properties = properties;
    if (prepared.reused[i]) job.earlier = prepared.memos[i].links;
    // An id's diagram files are those of its first page that draws any: only such pages
    // are entered, most pages drawing none.
    if (!rendering.hashed_files.empty()) {
      auto& diagrams = gathered.diagram_files.try_emplace(id).first->second;
      if (diagrams.empty()) {
        for (const auto& diagram : rendering.hashed_files)
          diagrams.push_back(render::relative_slash_path(diagram, book_.dir));
      }
    }
  }
}

void BookLoader::order_and_describe(PreparedPages& prepared, GatheredPages& gathered) {
  gather_pages(prepared, gathered);
  order_outline(prepared.pages, prepared.entries, gathered.parents);
  choose_home_and_title();
  auto& outline = book_.outline;
  if (gathered.glossary_blocks) outline.glossary = read_glossary(*glossary_id_, *gathered.glossary_blocks);
  collect_open_questions(prepared.renderings);

  if (page_files_.empty())
    diagnostics_.push_back({model::Severity::error, root_.string() + " holds no markdown pages", std::nullopt});
  read_book_resources();
  outline.properties = build_property_declarations(config_.properties, outline.pages);
  has_views_ = !gathered.views.empty();
  add_view_fingerprints(gathered.views);
  make_link_book(gathered.diagram_files);
}

void BookLoader::build_pages() {
  const std::size_t count = page_files_.size();
  kept_->context = context_fingerprint();
  PreparedPages prepared = prepare_pages(listed_pages_of(config_));
  GatheredPages gathered;
  // The pages are gathered and ordered on this thread while the pool reads what only
  // the book's lists and links need of each text (its link targets and order, and the
  // targets its links are resolved for); then the lists, the lookups and the folders of
  // the book's own files are made while the pool resolves the links. Each of these
  // serial steps had the other cores wait.
  parallel_for_beside(
      count, threads_for(count), [&](std::size_t i) { finish_own_facts(i, *prepared.renderings[i]); },
      [&] { order_and_describe(prepared, gathered); });
  add_page_links(gathered.link_jobs, prepared.memos, [&] {
    collect_link_targets();
    collect_page_lookups();
    collect_own_used_folders();
  });
  collect_used_folders(prepared.memos);
  if (keeps_renderings_) {
    for (std::size_t i = 0; i < count; ++i) kept_->by_file.emplace(page_files_[i].native(), std::move(prepared.memos[i]));
  }
  release_page_work(prepared.memos, prepared.renderings, prepared.entries);
}

void BookLoader::collect_link_targets() {
  std::unordered_map<std::string_view, std::size_t> file_at;
  file_at.reserve(page_files_.size());
  for (std::size_t i = 0; i < page_files_.size(); ++i) file_at.emplace(page_files_[i].native(), i);
  auto& targets = book_.link_targets;
  targets.reserve(book_.outline.pages.size());
  book_.page_orders.reserve(book_.outline.pages.size());
  for (const auto& page : book_.outline.pages) {
    auto found = file_at.find(page.path.native());
    targets.push_back(found == file_at.end() ? Shared<std::vector<std::string>>() : own_[found->second].facts->link_targets);
    book_.page_orders.push_back(found == file_at.end() ? PageFileOrder{} : own_[found->second].facts->order);
  }
  book_.page_shapes = shapes_of(book_.outline.pages);
}

void BookLoader::collect_page_lookups() {
  PageLookups lookups;
  for (const auto& page : book_.outline.pages) {
    lookups.links.page_ids.insert(page.id);
    if (page.file) lookups.links.linked_files.emplace(*page.file, page.id);
  }
  for (const auto& page : book_.outline.archived) lookups.links.archived_ids.insert(archive_key_of(page.id));
  book_.page_lookups = std::move(lookups);
}

void BookLoader::collect_own_used_folders() {
  auto& folders = used_folders_;
  auto add_parent = [&](const std::filesystem::path& file) { folders.insert(file.parent_path().native()); };
  folders.insert(book_.dir.native());
  for (const auto& file : page_files_) add_parent(file);
  for (const auto& folder : folders_) folders.insert((book_.dir / folder).native());
  for (const auto& file : seen_dependencies_) add_parent(file);
}

void BookLoader::collect_used_folders(const std::vector<RenderingMemo>& memos) {
  std::unordered_set<std::string> folders = std::move(used_folders_);
  auto add_parent = [&](const std::filesystem::path& file) { folders.insert(file.parent_path().native()); };
  for (const auto& memo : memos) {
    if (!memo.links) continue;
    for (const auto& probe : memo.links->probes) {
      if (probe.asked == render::LinkProbe::Asked::file_exists) add_parent(probe.path);
    }
  }
  auto& used = book_.used_folders;
  used.assign(folders.begin(), folders.end());
  std::sort(used.begin(), used.end());
}

void BookLoader::collect_open_questions(const std::vector<std::shared_ptr<const PageRendering>>& renderings) {
  // Most books wait for no answer: then no page needs finding.
  if (std::none_of(renderings.begin(), renderings.end(), [](const auto& rendering) { return !rendering->open_questions.empty(); }))
    return;
  std::unordered_map<std::string, std::size_t> rendering_of;
  for (std::size_t i = 0; i < ids_.size() && i < renderings.size(); ++i) rendering_of.emplace(ids_[i], i);
  for (const auto& page : book_.outline.pages) {
    auto found = rendering_of.find(page.id);
    if (found == rendering_of.end()) continue;
    for (const auto& [key, summary] : renderings[found->second]->open_questions)
      book_.open_questions.push_back({page.id, key, summary});
  }
}

void BookLoader::read_book_resources() {
  book_.outline.resources = read_resources(book_.dir, config_.resources, diagnostics_);
  // A changed resource file must reload the book: its size and version are listed.
  for (const auto& entry : config_.resources) {
    if (!entry.path || entry.url) continue;
    std::filesystem::path written(*entry.path);
    add_dependency(normalize_lexically(written.is_absolute() ? written : book_.dir / written));
    if (auto real = resolve_resource_file(book_.dir, *entry.path)) add_dependency(*real);
  }
}

void BookLoader::add_view_fingerprints(const std::vector<PageViews>& views) {
  auto& outline = book_.outline;
  if (views.empty()) return;
  ViewContext context{outline.pages, outline.properties, book_.dir};
  for (const auto& [id, fingerprint] : view_fingerprints(views, context)) {
    auto page = std::find_if(outline.pages.begin(), outline.pages.end(), [&](const Page& p) { return p.id == id; });
    if (page != outline.pages.end()) outline.pages.edit(page - outline.pages.begin()).hash += text::hex16(fingerprint);
  }
}

void BookLoader::finish_own_facts(std::size_t i, const PageRendering& rendering) {
  finish_own_facts(i, rendering.link_in_text && rendering.shown_file == page_files_[i]);
}

void BookLoader::finish_own_facts(std::size_t i, bool shown_with_links) {
  auto& own = own_[i];
  if (!own.unfinished) return;
  finish_facts(*own.unfinished, *own.text, page_files_[i].parent_path());
  own.unfinished = nullptr;
  if (shown_with_links) {
    own.link_views = render::message_link_target_views(*own.text);
    own.link_views_read = true;
  }
}

const std::vector<std::string_view>* BookLoader::read_link_targets(std::size_t i, std::string_view shown) const {
  const OwnText& own = own_[i];
  return own.link_views_read && own.text && shown.data() == own.text->data() ? &own.link_views : nullptr;
}

void BookLoader::make_link_book(const DiagramFiles& diagram_files) {
  std::vector<std::string> archived_ids(lookups_.archived_ids.begin(), lookups_.archived_ids.end());
  std::sort(archived_ids.begin(), archived_ids.end());
  link_book_ = link_book_of(book_.dir, book_.outline.pages, diagram_files, std::move(archived_ids));
  render::index_link_pages(link_book_);
  // Only a load reusing renderings, or the next load, reads what the book answered.
  if (earlier_ || keeps_renderings_) kept_->link_book = link_book_fingerprint(link_book_);
}

void BookLoader::add_page_links(std::vector<PageLinkJob>& jobs, std::vector<RenderingMemo>& memos,
                                const std::function<void()>& beside) {
  auto& outline = book_.outline;
  const render::LinkBook& book = link_book_;
  // A page whose rendering was reused takes its earlier links while the book and the
  // file system answer what they were resolved with alike; the others are resolved
  // now, in parallel.
  const bool same_context = earlier_ && earlier_->context == kept_->context;
  render::ProbesKnown known;
  known.book_unchanged = earlier_ && earlier_->link_book == kept_->link_book;
  if (known_) known.file_unchanged = &file_unchanged_;
  std::vector<std::size_t> to_resolve;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const auto& earlier = jobs[k].earlier;
    if (same_context && earlier && earlier->linked == jobs[k].linked &&
        render::link_probes_hold(book, earlier->probes, known)) {
      memos[jobs[k].page].links = earlier;
    } else {
      to_resolve.push_back(k);
    }
  }
  parallel_for_beside(to_resolve.size(), threads_for(to_resolve.size()), [&](std::size_t n) {
    const PageLinkJob& job = jobs[to_resolve[n]];
    auto memo = std::make_shared<PageLinkMemo>();
    memo->linked = job.linked;
    std::string read;
    const std::string_view shown = link_text_of(job.page, *job.rendering, read);
    auto sources = page_link_sources(job, shown, read_link_targets(job.page, shown));
    // Kept compact, in one go: the map the resolution built is freed here.
    if (!sources.empty()) memo->links = page_link_table_of_sources(book, sources, &memo->probes, inputs_.threads);
    // Kept for the next load, as long as the book; a load that keeps no renderings
    // reads only the files they asked about, and frees them with the load's work.
    if (keeps_renderings_) memo->probes.shrink_to_fit();
    memos[job.page].links = std::move(memo);
  }, beside);
  // Gathered in page order: of two pages with one id, the later one's links win, and
  // they go to the first page of that id.
  std::unordered_map<std::string_view, const Shared<model::PageLinks>*> links_of_id;
  for (const auto& job : jobs) {
    const auto& memo = memos[job.page].links;
    if (memo && memo->links) links_of_id.insert_or_assign(job.id, &*memo->links);
  }
  for (std::size_t i = 0; i < outline.pages.size(); ++i) {
    if (links_of_id.empty()) break;
    auto found = links_of_id.find(outline.pages[i].id);
    if (found == links_of_id.end()) continue;
    // Shared with the memo, which keeps the map for the next load.
    outline.pages.edit(i).links = *found->second;
    links_of_id.erase(found);
  }
}

// The pages' texts and facts, and the renderings when nobody keeps them, are freed on
// the loader's threads: freed on the calling thread alone, the blocks of a thousand
// pages took about a tenth of a cold load, while the other cores waited.
void BookLoader::release_page_work(std::vector<RenderingMemo>& memos,
                                   std::vector<std::shared_ptr<const PageRendering>>& renderings,
                                   std::vector<SortableEntry>& entries) {
  // What only this load read is freed on this thread meanwhile: the link book and the
  // walk's paths were made here, and freed on it they took most of a millisecond after
  // the pool was done.
  parallel_for_beside(
      own_.size(), threads_for(own_.size()),
      [&](std::size_t i) {
        own_[i] = OwnText();
        renderings[i].reset();
        memos[i] = RenderingMemo();
        entries[i] = SortableEntry();
      },
      [&] {
        if (keeps_renderings_) return;  // a next load's basis takes them
        link_book_ = render::LinkBook();
        page_files_ = std::vector<std::filesystem::path>();
      });
}

// The shown text of page file `index` when it holds a link mark, else empty: as this
// load rendered it (not copied: the links are resolved while the load holds it), else
// (a reused rendering, whose files are unchanged) read again into `read`.
std::string_view BookLoader::link_text_of(std::size_t index, const PageRendering& rendering, std::string& read) const {
  if (!rendering.link_in_text) return {};
  const OwnText& own = own_[index];
  if (!own.link_text.empty()) return own.link_text;
  if (rendering.shown_file == page_files_[index] && own.text) return *own.text;
  read = read_text_file(rendering.shown_file).value_or("");
  return read;
}

bool BookLoader::known_unchanged(const std::filesystem::path& file) const {
  // The watcher covers the book's folder tree as the stamps see it.
  return known_ && stamp_sees(file, book_.dir, opened_as_folder_) && !known_->touches(file);
}

bool BookLoader::earlier_walk_holds() const {
  if (!known_ || !opened_as_folder_ || earlier_->root.native() != root_.native() || !earlier_->walk_known)
    return false;
  for (const auto& changed : known_->paths()) {
    const std::string spelling = component_spelling(changed.native());
    const std::string dir = component_spelling(book_.dir.native());
    if (!path_within(spelling, dir)) continue;  // a file outside: no page, no folder of the book
    if (spelling == dir) return false;
    const auto relative = std::filesystem::path(spelling).lexically_relative(dir);
    // Hidden names are no part of the walk (a saving's temporary file among them).
    if (std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part.native().starts_with('.'); }))
      continue;
    // Else only a page the earlier walk found, still a file, leaves the walk as it was.
    if (relative.native() == book_file_name) return false;
    const std::string page = (root_ / relative).native();
    if (!earlier_->memo_of(page)) return false;
    struct stat st {};
    if (::stat(page.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  }
  return true;
}

void BookLoader::find_page_files() {
  if (!opened_as_folder_) {
    page_files_.push_back(root_);
    own_.resize(1);
    own_[0].mark = file_mark(root_);
    own_[0].marked = true;
    return;
  }
  kept_->root = root_;
  if (earlier_walk_holds()) {
    page_files_ = *earlier_->page_files;
    folders_ = earlier_->folders;
    kept_->page_files = earlier_->page_files;
    kept_->folders = earlier_->folders;
    kept_->walk_diagnostics = earlier_->walk_diagnostics;
    own_.resize(page_files_.size());
    for (std::size_t i = 0; i < page_files_.size(); ++i) {
      const RenderingMemo* before = earlier_->memo_of(page_files_[i].native());
      own_[i].mark = before && !known_->touches(page_files_[i]) ? before->own : file_mark(page_files_[i]);
      own_[i].marked = true;
    }
  } else {
    std::vector<WalkedFile> walked;
    // The page files' marks are taken by the load's first round, on every core.
    WalkLimits limits = walk_book_tree(book_.dir, book_excluded_paths(book_.dir, config_), walked, folders_,
                                       PageStatus::left_to_caller);
    kept_->walk_diagnostics = walk_limit_warnings(root_, limits);
    for (auto& warning : leave_out_names_not_utf8(walked, folders_)) kept_->walk_diagnostics.push_back(std::move(warning));
    own_.resize(walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
      page_files_.push_back(std::move(walked[i].path));
      if (walked[i].status) own_[i].mark = loading::mark_of(*walked[i].status);
      own_[i].marked = walked[i].status.has_value();
    }
    // Copied only for a next load: a thousand paths cost a tenth of a millisecond.
    if (keeps_renderings_) {
      kept_->page_files = page_files_;
      kept_->folders = folders_;
    }
  }
  diagnostics_.insert(diagnostics_.end(), kept_->walk_diagnostics.begin(), kept_->walk_diagnostics.end());
}

// Renderings to update from `earlier`: its memos kept under the new ones (or folded
// into one table once the updated ones are many).
std::shared_ptr<PageRenderings> renderings_over(const std::shared_ptr<const PageRenderings>& earlier) {
  auto kept = std::make_shared<PageRenderings>();
  kept->context = earlier->context;
  kept->root = earlier->root;
  kept->page_files = earlier->page_files;
  kept->walk_known = earlier->walk_known;
  kept->folders = earlier->folders;
  kept->walk_diagnostics = earlier->walk_diagnostics;
  kept->link_book = earlier->link_book;
  kept->basis = earlier->basis;
  kept->base = earlier->base ? earlier->base : earlier;
  kept->by_file = earlier->base ? earlier->by_file : decltype(earlier->by_file){};
  if (earlier->base) kept->removed = earlier->removed;
  constexpr std::size_t fold_at = 1024;
  if (kept->by_file.size() >= fold_at) {
    for (const auto& [file, memo] : kept->base->by_file) {
      if (!kept->removed.contains(file)) kept->by_file.try_emplace(file, memo);
    }
    kept->base.reset();
    kept->removed.clear();
  }
  return kept;
}

void BookLoader::keep_update_basis() {
  auto basis = std::make_shared<loading::UpdateBasis>();
  basis->pages_stand_alone = !has_views_ && linked_.empty() && book_.outline.pages.size() == page_files_.size();
  basis->config = std::move(config_);
  basis->lookups = PageLookups{std::move(lookups_)};
  lookups_in_use_ = &basis->lookups->links;
  basis->link_book = std::make_shared<const loading::PendingLinkBook>(
      std::make_shared<const render::LinkBook>(std::move(link_book_)));
  basis->glossary_id = glossary_id_;
  basis->block_plugins = block_plugins_;
  basis->named_parents = std::make_shared<const std::unordered_set<std::string>>(std::move(named_parents_));
  kept_->basis = std::move(basis);
}

bool BookLoader::walk_would_take(const std::filesystem::path& file, const loading::UpdateBasis& basis,
                                 std::size_t pages) const {
  // A walk cut short, or whose names were left out, is not taken further here.
  if (!earlier_->walk_diagnostics.empty() || pages >= book_page_limit) return false;
  if (!text::is_valid_utf8(file.native()) || !plugin::is_page_file_name(file.filename().native())) return false;
  for (const auto& excluded : book_excluded_paths(book_.dir, basis.config)) {
    if (path_within(file, excluded)) return false;
  }
  // Its folder, and each above it, must be one the walk entered and listed already: a
  // page in a folder that held none may add folders to the book.
  if (file.parent_path() == book_.dir) return true;
  const std::string relative = render::relative_slash_path(file.parent_path(), book_.dir);
  const auto& folders = earlier_->folders;
  for (std::size_t slash = relative.find('/');; slash = relative.find('/', slash + 1)) {
    if (std::find(folders.begin(), folders.end(), relative.substr(0, slash)) == folders.end()) return false;
    if (slash == std::string::npos) return true;
  }
}

std::optional<BookLoader::WalkChanges> BookLoader::walk_changes(const Book& before) const {
  if (!opened_as_folder_ || earlier_->root.native() != root_.native()) return std::nullopt;
  const loading::UpdateBasis& basis = *earlier_->basis;
  const std::string dir = component_spelling(book_.dir.native());
  WalkChanges changes;
  auto& files = changes.update;
  for (const auto& changed : known_->paths()) {
    const std::string spelling = component_spelling(changed.native());
    // A file outside may be one the book uses; the folder itself is no page.
    if (!path_within(spelling, dir) || spelling == dir) return std::nullopt;
    const auto relative = std::filesystem::path(spelling).lexically_relative(dir);
    // A plugin folder is registered anew by a load, wherever it lies.
    for (const auto& plugin : basis.config.plugins) {
      if (path_within(spelling, component_spelling((book_.dir / plugin).native()))) return std::nullopt;
    }
    // Hidden names are no part of the walk (a saving's temporary file among them); the
    // files pages use there are checked below.
    if (std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part.native().starts_with('.'); }))
      continue;
    if (relative.native() == book_file_name) return std::nullopt;
    const std::filesystem::path page = root_ / relative;
    const bool known_page = earlier_->memo_of(page.native()) != nullptr;
    struct stat st {};
    const bool present = ::stat(page.c_str(), &st) == 0;
    if (present && S_ISREG(st.st_mode)) {
      if (known_page) {
        files.push_back(page.native());
      } else if (walk_would_take(page, basis, before.outline.pages.size() + changes.added.size() + 1)) {
        changes.added.push_back(page);
      } else {
        return std::nullopt;
      }
    } else if (!present && errno == ENOENT && known_page) {
      changes.removed.push_back(page.native());
    } else {
      return std::nullopt;  // a folder, or a file that is no page
    }
  }
  auto touched = [&](const std::filesystem::path& file) { return known_->touches(file); };
  if (std::any_of(before.unwalked_files.begin(), before.unwalked_files.end(), touched) ||
      std::any_of(before.files.begin(), before.files.end(), touched))
    return std::nullopt;
  // Pages whose renderings read a changed file (a page that embeds another) change too.
  earlier_->each_memo_reading_files([&](const std::string& file, const RenderingMemo& memo) {
    if (std::any_of(memo.dependencies->begin(), memo.dependencies->end(),
                    [&](const auto& dependency) { return touched(dependency.first); }))
      files.push_back(file);
  });
  std::sort(changes.removed.begin(), changes.removed.end());
  changes.removed.erase(std::unique(changes.removed.begin(), changes.removed.end()), changes.removed.end());
  std::sort(changes.added.begin(), changes.added.end());
  changes.added.erase(std::unique(changes.added.begin(), changes.added.end()), changes.added.end());
  std::erase_if(files, [&](const std::string& file) {
    return std::binary_search(changes.removed.begin(), changes.removed.end(), file);
  });
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return changes;
}

// The folders of the files a page's links asked about.
std::vector<std::string> probed_folders(const std::shared_ptr<const PageLinkMemo>& links) {
  std::vector<std::string> folders;
  if (links) {
    for (const auto& probe : links->probes) {
      if (probe.asked == render::LinkProbe::Asked::file_exists) folders.push_back(std::filesystem::path(probe.path).parent_path().native());
    }
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

bool BookLoader::update_page(std::size_t k, const RenderingMemo& earlier_memo, const loading::PendingLinkBook& link_book,
                             std::vector<std::string>& question_pages, bool& properties_changed) {
  const auto& file = page_files_[k];
  RenderingMemo memo;
  memo.own = own_[k].mark;
  memo.facts = own_[k].facts;
  memo.shown = memo.own;
  auto rendering = render(k, memo);
  const PageRendering& before = *earlier_memo.rendering;
  // Its place in the order, the book's files and the link book stay as they were.
  if (rendering->front_matter.order != before.front_matter.order ||
      rendering->front_matter.parent != before.front_matter.parent || rendering->hashed_files != before.hashed_files ||
      rendering->referred_files != before.referred_files || rendering->shown_missing || !rendering->view_sources.empty())
    return false;

  auto& pages = book_.outline.pages;
  const auto found = page_index_by_file(book_, file);
  if (!found) return false;
  const auto index = *found;
  const Page& at = pages[index];
  Page page = page_of(k, *rendering, nullptr, rendering->front_matter);
  page.parent = at.parent;

  PageLinkJob job;
  job.page = k;
  job.id = ids_[k];
  job.rendering = rendering.get();
  job.properties = page.properties;
  auto links = std::make_shared<PageLinkMemo>();
  std::string read;
  auto sources = page_link_sources(job, link_text_of(k, *rendering, read));
  if (!sources.empty()) links->links = page_link_table_of_sources(link_book.get(), sources, &links->probes, inputs_.threads);
  // The book's used folders hold those of the files links ask about.
  if (probed_folders(links) != probed_folders(earlier_memo.links)) return false;
  if (links->links) page.links = *links->links;
  memo.links = std::move(links);

  if (page.properties != at.properties) properties_changed = true;
  if (!before.open_questions.empty() || !rendering->open_questions.empty()) question_pages.push_back(page.id);
  if (glossary_id_ && page.id == *glossary_id_) book_.outline.glossary = read_glossary(page.id, rendering->blocks);
  book_.link_targets.replace(index, memo.facts->link_targets);
  book_.page_orders[index] = memo.facts->order;
  book_.page_shapes[index] = shape_of(page);
  pages.replace(index, std::move(page));
  slot_renderings_.resize(k + 1);
  slot_renderings_[k] = rendering;
  kept_->by_file.insert_or_assign(file.native(), std::move(memo));
  return true;
}

std::optional<SortableEntry> BookLoader::order_entry(const Page& page) const {
  const RenderingMemo* memo = kept_->memo_of(page.path.native());
  if (!memo || !memo->rendering) return std::nullopt;
  const auto& config = earlier_->basis->config;
  SortableEntry entry;
  entry.keys = folder_level_keys(page.section.value_or(""), config.sections);
  entry.keys.push_back(own_sort_key(page.id, memo->rendering->front_matter, listed_));
  entry.text = page.id;
  return entry;
}

std::vector<std::string> BookLoader::pages_asking_about(const WalkChanges& changes) const {
  std::vector<std::string> files(changes.removed.begin(), changes.removed.end());
  for (const auto& file : changes.added) files.push_back(file.native());
  std::vector<std::string> ids;
  for (const auto& file : files) ids.push_back(render::page_path_of_file(file, book_.dir));
  // The load's memos through its index, but for those an update replaced or removed
  // since: the few of those are asked one by one.
  const PageRenderings& base = earlier_->base ? *earlier_->base : *earlier_;
  const bool layered = earlier_->base != nullptr;
  const loading::AskingIndex& index = base.asking_index();
  std::vector<std::string> asking;
  auto take = [&](const auto& table, const std::string& key) {
    auto found = table.find(key);
    if (found == table.end()) return;
    for (auto file : found->second) {
      if (layered && (earlier_->by_file.contains(std::string(file)) || earlier_->removed.contains(std::string(file))))
        continue;
      asking.emplace_back(file);
    }
  };
  for (const auto& id : ids) take(index.by_id, id);
  for (const auto& file : files) take(index.by_path, file);
  auto among = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  if (layered) {
    for (const auto& [file, memo] : earlier_->by_file) {
      const bool asked = std::any_of(memo.asked->begin(), memo.asked->end(),
                                     [&](const render::AskedPageId& question) { return among(ids, question.id); });
      const bool probed = memo.links && std::any_of(memo.links->probes.begin(), memo.links->probes.end(),
                                                    [&](const render::LinkProbe& probe) { return among(files, probe.path); });
      if (asked || probed) asking.push_back(file);
    }
  }
  std::erase_if(asking, [&](const std::string& file) { return among(files, file); });
  return asking;
}

bool BookLoader::remove_page(const std::string& file, std::vector<std::string>& question_pages,
                             bool& properties_changed) {
  const RenderingMemo* memo = earlier_->memo_of(file);
  if (!memo || !memo->rendering) return false;
  const PageRendering& rendering = *memo->rendering;
  // The book's files and used folders stay as they were.
  if (!rendering.hashed_files.empty() || !rendering.referred_files.empty()) return false;
  auto& pages = book_.outline.pages;
  const auto index = page_index_by_file(book_, file);
  if (!index || pages.size() == 1) return false;
  const auto at = pages.begin() + static_cast<std::ptrdiff_t>(*index);
  // No page sits under it, by name or by number.
  if (earlier_->basis->named_parents->contains(at->id) || has_numbered_name(at->id)) return false;
  const std::filesystem::path path(file);
  const auto folder = path.parent_path();
  std::unordered_set<std::string> walk_folders{book_.dir.native()};
  for (const auto& name : earlier_->folders) walk_folders.insert((book_.dir / name).native());
  for (const auto& probed : probed_folders(memo->links)) {
    if (!walk_folders.contains(probed)) return false;
  }
  // Its folder keeps another page, so the walk lists the same folders.
  if (folder != book_.dir) {
    const std::string prefix = folder.native() + "/";
    if (std::none_of(pages.begin(), pages.end(), [&](const Page& other) {
          const auto& path = other.path.native();
          return path != file && path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos;
        }))
      return false;
  }
  if (!at->properties.empty()) properties_changed = true;
  if (!rendering.open_questions.empty()) question_pages.push_back(at->id);
  book_.link_targets.erase(book_.link_targets.begin() + (at - pages.begin()));
  book_.page_orders.erase(book_.page_orders.begin() + (at - pages.begin()));
  book_.page_shapes.erase(book_.page_shapes.begin() + (at - pages.begin()));
  pages.erase(at);
  kept_->by_file.erase(file);
  kept_->removed.insert(file);
  return true;
}

bool BookLoader::add_page(const std::filesystem::path& file, const loading::PendingLinkBook& link_book,
                          std::vector<std::string>& question_pages, bool& properties_changed) {
  const std::string id = render::page_path_of_file(file, book_.dir);
  if (earlier_->basis->named_parents->contains(id) || has_numbered_name(id) || (glossary_id_ && *glossary_id_ == id))
    return false;
  OwnText own;
  own.mark = file_mark(file);
  if (!own.mark.exists) return false;
  own.text = read_text_file(file);
  own.read = true;
  own.facts = whole_facts_of(own.text, file.parent_path());
  if (own.facts->linked_file) return false;
  const std::size_t k = page_files_.size();
  page_files_.push_back(file);
  ids_.push_back(id);
  own_.push_back(std::move(own));
  RenderingMemo memo;
  memo.own = own_[k].mark;
  memo.facts = own_[k].facts;
  memo.shown = memo.own;
  auto rendering = render(k, memo);
  if (!rendering->hashed_files.empty() || !rendering->referred_files.empty() || rendering->shown_missing ||
      !rendering->view_sources.empty() || rendering->front_matter.parent || !memo.rendering)
    return false;
  Page page = page_of(k, *rendering, nullptr, rendering->front_matter);

  PageLinkJob job;
  job.page = k;
  job.id = id;
  job.rendering = rendering.get();
  job.properties = page.properties;
  auto links = std::make_shared<PageLinkMemo>();
  std::string read;
  auto sources = page_link_sources(job, link_text_of(k, *rendering, read));
  if (!sources.empty()) links->links = page_link_table_of_sources(link_book.get(), sources, &links->probes, inputs_.threads);
  const auto& used = book_.used_folders;
  for (const auto& folder : probed_folders(links)) {
    if (!std::binary_search(used.begin(), used.end(), std::filesystem::path(folder))) return false;
  }
  if (links->links) page.links = *links->links;
  memo.links = std::move(links);

  // It goes in front of the first top-level page that sorts after it.
  kept_->removed.erase(file.native());
  kept_->by_file.insert_or_assign(file.native(), memo);
  bool entries_known = true;
  const EntryOf entry_of = [&](const Page& other) {
    auto entry = order_entry(other);
    if (!entry) entries_known = false;
    return entry.value_or(SortableEntry{});
  };
  auto own_entry = order_entry(page);
  if (!own_entry) return false;
  auto place = top_level_place(book_.outline.pages, book_.page_shapes, entry_of, *own_entry);
  if (!place || !entries_known) return false;
  if (!page.properties.empty()) properties_changed = true;
  if (!rendering->open_questions.empty()) question_pages.push_back(id);
  auto& pages = book_.outline.pages;
  book_.link_targets.insert(book_.link_targets.begin() + static_cast<std::ptrdiff_t>(*place), memo.facts->link_targets);
  book_.page_orders.insert(book_.page_orders.begin() + static_cast<std::ptrdiff_t>(*place), memo.facts->order);
  book_.page_shapes.insert(book_.page_shapes.begin() + static_cast<std::ptrdiff_t>(*place), shape_of(page));
  pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(*place), std::move(page));
  slot_renderings_.resize(k + 1);
  slot_renderings_[k] = rendering;
  return true;
}

std::optional<LoadedBook> BookLoader::update(const Book& before, std::shared_ptr<const PageRenderings> earlier) {
  earlier_shared_ = std::move(earlier);
  if (!earlier_ || !known_ || !earlier_->basis || !earlier_->basis->pages_stand_alone) return std::nullopt;
  const loading::UpdateBasis& basis = *earlier_->basis;
  opened_as_folder_ = is_folder(root_);
  book_.dir = root_;
  if (!opened_as_folder_ || before.dir != root_ || before.link_targets.size() != before.outline.pages.size() ||
      before.page_orders.size() != before.outline.pages.size() || !has_shapes(before))
    return std::nullopt;
  // Rendered as the earlier load rendered: same lookups, plugins and glossary.
  lookups_in_use_ = &basis.lookups->links;
  glossary_id_ = basis.glossary_id;
  block_plugins_ = with_book_plugins(inputs_.block_plugins, before.outline.plugins);
  if (context_fingerprint() != earlier_->context) return std::nullopt;
  auto changes = walk_changes(before);
  if (!changes) return std::nullopt;
  auto& files = changes->update;

  // Pages that come or go change what links and page names resolve to: the lookups and
  // the link book, and the pages whose renderings or links asked about them.
  const bool pages_change = !changes->added.empty() || !changes->removed.empty();
  Shared<PageLookups> lookups = basis.lookups;
  std::shared_ptr<const loading::PendingLinkBook> link_book = basis.link_book;
  if (pages_change) {
    auto& ids = lookups->links.page_ids;
    for (const auto& file : changes->removed) ids.erase(render::page_path_of_file(file, book_.dir));
    for (const auto& file : changes->added) {
      // A new page of an id the book has already: which one wins is the walk's to say.
      if (!ids.insert(render::page_path_of_file(file, book_.dir))) return std::nullopt;
    }
    // Which page is the glossary changes only with a page of a glossary's name or the
    // named one: asking it of every id costs a scan of them all.
    auto named_glossary = [&](const auto& file) { return is_glossary_page(render::page_path_of_file(file, book_.dir)); };
    const bool glossary_may_change = basis.config.glossary ||
                                     std::any_of(changes->removed.begin(), changes->removed.end(), named_glossary) ||
                                     std::any_of(changes->added.begin(), changes->added.end(), named_glossary);
    if (glossary_may_change && choose_glossary_page(basis.config.glossary, ids) != glossary_id_) return std::nullopt;
    lookups_in_use_ = &lookups->links;
    std::vector<render::LinkBookPage> added;
    for (const auto& file : changes->added) added.push_back({render::page_path_of_file(file, book_.dir), file, std::nullopt, {}});
    link_book = basis.link_book->with(changes->removed, added);
    for (auto& file : pages_asking_about(*changes)) files.push_back(std::move(file));
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
  }

  std::vector<const RenderingMemo*> earlier_memos;
  for (const auto& file : files) {
    const RenderingMemo* found = earlier_->memo_of(file);
    if (!found || !found->rendering) return std::nullopt;
    const RenderingMemo& memo = *found;
    OwnText own;
    own.mark = file_mark(file);
    if (own.mark == memo.own) {
      own.facts = memo.facts;  // a page that reads a changed file, or asked about one
    } else {
      own.text = read_text_file(file);
      own.read = true;
      own.facts = whole_facts_of(own.text, std::filesystem::path(file).parent_path());
      if (own.facts->linked_file) return std::nullopt;  // it now shows another file
    }
    page_files_.emplace_back(file);
    ids_.push_back(render::page_path_of_file(page_files_.back(), book_.dir));
    own_.push_back(std::move(own));
    earlier_memos.push_back(&memo);
  }

  book_ = before;  // its pages shared, not copied: those it changes are replaced
  kept_ = renderings_over(earlier_shared_);
  std::vector<std::string> question_pages;
  bool properties_changed = false;
  for (const auto& file : changes->removed) {
    if (!remove_page(file, question_pages, properties_changed)) return std::nullopt;
  }
  for (std::size_t k = 0; k < earlier_memos.size(); ++k) {
    if (!update_page(k, *earlier_memos[k], *link_book, question_pages, properties_changed)) return std::nullopt;
  }
  auto& outline = book_.outline;
  if (pages_change) {
    listed_ = listed_pages_of(basis.config);
    for (const auto& file : changes->added) {
      if (!add_page(file, *link_book, question_pages, properties_changed)) return std::nullopt;
    }
    finish_page_set(*changes, basis, lookups, std::move(link_book));
  }
  if (properties_changed) outline.properties = build_property_declarations(basis.config.properties, outline.pages);
  if (!question_pages.empty()) {
    // In book order, then page order, as a load gathers them.
    std::unordered_set<std::string> asking(question_pages.begin(), question_pages.end());
    for (const auto& block : before.open_questions) asking.insert(block.page);
    std::unordered_map<std::string_view, std::vector<OpenQuestionsBlock>> of_page;
    for (const auto& block : before.open_questions) of_page[block.page].push_back(block);
    for (std::size_t k = 0; k < page_files_.size(); ++k) {
      auto& blocks = of_page[ids_[k]];
      blocks.clear();
      for (const auto& [key, summary] : slot_renderings_[k]->open_questions) blocks.push_back({ids_[k], key, summary});
    }
    book_.open_questions.clear();
    for (const auto& page : outline.pages) {
      if (!asking.contains(page.id)) continue;
      auto found = of_page.find(page.id);
      if (found == of_page.end()) continue;
      book_.open_questions.insert(book_.open_questions.end(), found->second.begin(), found->second.end());
      of_page.erase(found);
    }
  }
  book_.made_on_threads.count = inputs_.threads;
  return LoadedBook{std::move(book_), std::move(kept_), rendered_.load()};
}

std::string BookLoader::updated_home(const WalkChanges& changes, const loading::UpdateBasis& basis,
                                     const render::PageIdSet& page_ids) const {
  const auto& pages = book_.outline.pages;
  const std::string& home = book_.outline.home;
  // Without a named home, the first page of a home page's name is the home, else the
  // first page: while no page of such a name came or went, the home stays such a page,
  // or the first page it was.
  auto home_named = [&](const auto& file) { return is_home_page_name(render::page_path_of_file(file, book_.dir)); };
  if (basis.config.home || pages.empty() || std::any_of(changes.removed.begin(), changes.removed.end(), home_named) ||
      std::any_of(changes.added.begin(), changes.added.end(), home_named) || !page_ids.contains(home))
    return home_page_of(pages, basis.config.home, book_.dir, page_ids);
  return is_home_page_name(home) ? home : pages.front().id;
}

void BookLoader::finish_page_set(const WalkChanges& changes, const loading::UpdateBasis& basis,
                                 const Shared<PageLookups>& lookups,
                                 std::shared_ptr<const loading::PendingLinkBook> link_book) {
  auto& outline = book_.outline;
  for (auto& section : outline.sections) {
    const std::string prefix = section.id + "/";
    for (const auto& file : changes.removed)
      section.pages -= render::page_path_of_file(file, book_.dir).starts_with(prefix) ? 1 : 0;
    for (const auto& file : changes.added)
      section.pages += render::page_path_of_file(file, book_.dir).starts_with(prefix) ? 1 : 0;
  }
  place_sections(outline.sections, outline.pages, book_.page_shapes,
                 [&](const Page& page) { return order_entry(page).value_or(SortableEntry{}); }, basis.config.sections);
  outline.home = updated_home(changes, basis, lookups->links.page_ids);
  book_.page_lookups = lookups;

  kept_->page_files = Shared<std::vector<std::filesystem::path>>();
  kept_->walk_known = false;
  kept_->link_book.reset();  // its pages no longer stand in book order

  auto next = std::make_shared<loading::UpdateBasis>();
  next->config = basis.config;
  next->lookups = lookups;
  next->link_book = std::move(link_book);
  next->glossary_id = basis.glossary_id;
  next->block_plugins = basis.block_plugins;
  next->pages_stand_alone = true;
  next->named_parents = basis.named_parents;
  kept_->basis = std::move(next);
}

const char* BookLoader::name_in_book_folder(const std::filesystem::path& file) const {
  if (!book_folder_fd_) return nullptr;
  const std::string& path = file.native();
  const std::string& dir = book_.dir.native();
  if (dir.empty() || !path.starts_with(dir)) return nullptr;
  std::size_t at = dir.size();
  if (dir.back() != '/') {
    if (path.size() <= at || path[at] != '/') return nullptr;
    ++at;
  }
  const std::string_view name = std::string_view(path).substr(at);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return nullptr;
  return path.c_str() + at;
}

void BookLoader::read_own_text(std::size_t i) {
  auto& own = own_[i];
  const auto& file = page_files_[i];
  if (!own.marked && !earlier_) {
    // No earlier facts to keep: a file the walk listed without its status (regular by
    // its listing) is opened at once, and the open file gives its mark; the read checks
    // its kind on the open file. One that does not open is marked as a stat finds it.
    const char* name = name_in_book_folder(file);
    own.text = name ? read_text_file_seen_regular_at(book_folder_fd_.get(), name, own.opened)
                    : read_text_file_seen_regular(file, own.opened);
    own.mark = own.opened ? loading::mark_of(*own.opened) : loading::file_mark(file);
  } else {
    bool seen_regular = false;  // by the stat of the mark: the read need not look again
    if (!own.marked) {
      struct stat st {};
      if (::stat(file.c_str(), &st) == 0) {
        own.mark = loading::mark_of(st);
        seen_regular = S_ISREG(st.st_mode);
      }
    }
    own.marked = true;
    const RenderingMemo* before = earlier_ ? earlier_->memo_of(file.native()) : nullptr;
    if (before && before->own == own.mark && own.mark.exists) {
      own.facts = before->facts;
      return;
    }
    own.text = seen_regular ? read_text_file_seen_regular(file, own.opened) : read_text_file(file, own.opened);
  }
  own.marked = true;
  own.read = true;
  // Only which file the page shows is needed before the pages render; what else the
  // text tells is read where it renders, while the text is in that core's cache. The
  // texts, freed at the end of the load, so lie together in each thread's heap, not
  // between the facts that stay, and the room they leave goes back to the system whole.
  if (own.text) own.linked_file = markdown::front_matter_file(*own.text);
}

LoadedBook BookLoader::load() {
  kept_ = std::make_shared<PageRenderings>();
  opened_as_folder_ = is_folder(root_);
  book_.dir = opened_as_folder_ ? root_ : root_.parent_path();
  book_.outline.root = root_;
  config_ = read_book_config(book_.dir, opened_as_folder_, diagnostics_);
  book_.repo = config_.repo;  // read by the branch link check of a page rendered for its answer

  std::vector<std::filesystem::path> plugin_dirs;
  for (const auto& plugin : config_.plugins) plugin_dirs.push_back(book_.dir / plugin);
  if (inputs_.register_plugins) {
    book_.outline.plugins = inputs_.register_plugins(plugin_dirs, diagnostics_);
    block_plugins_ = with_book_plugins(std::move(block_plugins_), book_.outline.plugins);
  }

  find_page_files();
  if (!config_.pages.empty())
    diagnostics_.push_back({model::Severity::warning,
                            std::string(book_file_name) + " names " + std::to_string(config_.pages.size()) +
                                " files in [[pages]]; the server makes a page with `file:` of each when it reads the book",
                            std::nullopt});

  // Each page file's id, and its facts: the earlier load's while its mark holds, else
  // read from its text. A mark the walk left out is taken first, before any read. The
  // texts read are hashed four at a time, while they are in the cache.
  ids_.resize(page_files_.size());
  if (opened_as_folder_ && !earlier_)
    book_folder_fd_ = fs::OwnedFd(::open(book_.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  constexpr std::size_t read_together = 4;
  const std::size_t groups = (own_.size() + read_together - 1) / read_together;
  parallel_for(groups, threads_for(own_.size()), [&](std::size_t group) {
    const std::size_t first = group * read_together;
    const std::size_t end = std::min(first + read_together, own_.size());
    std::array<std::string_view, read_together> texts;
    std::array<std::size_t, read_together> of;
    std::size_t read = 0;
    for (std::size_t i = first; i < end; ++i) {
      ids_[i] = render::page_path_of_file(page_files_[i], book_.dir);
      read_own_text(i);
      if (own_[i].read && own_[i].text) {
        texts[read] = *own_[i].text;
        of[read++] = i;
      }
    }
    std::array<std::uint64_t, read_together> hashes;
    text::fnv1a64_each(std::span(texts.data(), read), std::span(hashes.data(), read));
    for (std::size_t k = 0; k < read; ++k) own_[of[k]].text_hash = hashes[k];
  });
  book_folder_fd_ = fs::OwnedFd();
  cancel::stop_if_cancelled();  // nobody waits for the rest
  std::vector<std::optional<std::string>> linked_files;
  linked_files.reserve(own_.size());
  for (const auto& own : own_) linked_files.push_back(own.facts ? own.facts->linked_file : own.linked_file);
  linked_ = linked_pages_of(book_.dir, page_files_, linked_files, diagnostics_);
  for (std::size_t i = 0; i < linked_.size(); ++i) linked_of_file_.emplace(linked_[i].page_file.native(), i);

  for (const auto& id : ids_) lookups_.page_ids.insert(id);
  for (const auto& page : linked_) {
    lookups_.linked_files.emplace(page.target, render::page_path_of_file(page.page_file, book_.dir));
  }
  if (opened_as_folder_) read_archive();
  book_.files = outside_book_files(book_.dir, linked_, plugin_dirs, config_.resources);
  for (const auto& file : book_.files) seen_dependencies_.insert(file.native());
  glossary_id_ = choose_glossary_page(config_.glossary, lookups_.page_ids);

  cancel::stop_if_cancelled();
  build_pages();

  if (opened_as_folder_) book_.outline.templates = list_book_templates(book_.dir);
  for (auto& [name, property] : filing_properties(config_, book_.dir, diagnostics_))
    book_.file_into.emplace_back(name, std::move(property.file_into));
  book_.outline.show_progress = config_.page_list.progress;
  if (opened_as_folder_ && keeps_renderings_) keep_update_basis();
  book_.made_on_threads.count = inputs_.threads;
  return {std::move(book_), std::move(kept_), rendered_.load()};
}

}  // namespace

std::vector<render::BlockPluginFences> with_book_plugins(std::vector<render::BlockPluginFences> base,
                                                         const std::vector<model::PluginInfo>& plugins) {
  for (const auto& plugin : plugins) {
    if (!plugin.builtin && !plugin.fences.empty()) base.push_back({plugin.id, plugin.fences});
  }
  return base;
}

Book load_book(const std::filesystem::path& root, const BookLoadInputs& inputs) {
  BookLoader loader(root, inputs, nullptr, nullptr);
  loader.drop_renderings();
  return loader.load().book;
}

LoadedBook load_book_reusing(const std::filesystem::path& root, const BookLoadInputs& inputs,
                             const PageRenderings* earlier, const KnownChanges* known) {
  return BookLoader(root, inputs, earlier, known).load();
}

std::optional<LoadedBook> update_book(const std::filesystem::path& root, const BookLoadInputs& inputs,
                                      const Book& earlier_book, const std::shared_ptr<const PageRenderings>& earlier,
                                      const KnownChanges& known) {
  if (!earlier) return std::nullopt;
  BookLoader loader(root, inputs, earlier.get(), &known);
  return loader.update(earlier_book, earlier);
}

}  // namespace zenip::book
