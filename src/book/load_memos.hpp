#pragma once
// What one load of a book keeps for the next: each page file's marks, facts and
// rendering, the links it found, and what an update in place starts from.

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

#include "book/asked_id_list.hpp"
#include "book/book_load.hpp"
#include "book/book_read.hpp"
#include "book/page_link_targets.hpp"
#include "book/page_order.hpp"
#include "core/env.hpp"
#include "core/text.hpp"
#include "markdown/front_matter.hpp"
#include "render/link_check.hpp"
#include "render/link_probe_list.hpp"
#include "render/page_paths.hpp"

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

inline FileMark mark_of(const struct stat& st) {
  return {true,
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec,
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_dev)};
}

inline FileMark mark_of(const OpenedFile& opened) {
  return {true, opened.size, opened.modified, opened.changed, opened.inode, opened.device};
}

inline FileMark file_mark(const std::filesystem::path& path) {
  struct stat st {};
  if (os::stat(path.c_str(), &st) != 0) return {};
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
  PageLinkTargets link_targets;  // see Book::link_targets
  PageFileOrder order;                            // see Book::page_orders
};

// The links a load found in a page. They follow from the page's rendering, whether it
// shows another file, and the answers of the book and the file system to `probes`;
// while all of these hold, a reload takes them.
struct PageLinkMemo {
  bool linked = false;
  std::optional<Shared<model::PageLinks>> links;  // none: no text of the page holds a link; shared with its pages
  render::LinkProbeList probes;
};

struct RenderingMemo {
  FileMark own;
  std::shared_ptr<const OwnFacts> facts;  // shared with the load that read them
  FileMark shown;
  // The vectors are shared with the memos of later loads that reuse the rendering.
  Shared<std::vector<std::pair<std::filesystem::path, FileMark>>> dependencies;
  std::shared_ptr<const PageRendering> rendering;
  // The `order` of the rendering's front matter, which places the page among the others:
  // kept when the rendering is not (a file it draws changed while it rendered), since an
  // update that adds or removes pages places them and the folders by the pages it keeps.
  PageFileOrder sort_order;
  // The page ids its links asked the book about, each once, with the answers: the
  // rendering holds while the book answers alike, whatever other pages came or went.
  Shared<AskedIdList> asked;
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
// or goes changes those pages alone. Its texts are those of the memos it was made from,
// but for the paths, which the memos' probe lists do not hold whole.
struct AskingIndex {
  std::unordered_map<std::string_view, std::vector<std::string_view>> by_id;
  std::unordered_map<std::string, std::vector<std::string_view>> by_path;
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
        for (const auto question : *memo.asked) index->by_id[question.id].push_back(file);
        if (!memo.links) continue;
        for (const auto probe : memo.links->probes) {
          if (probe.asked != render::LinkProbe::Asked::diagram_file) index->by_path[probe.path()].push_back(file);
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

}  // namespace zenip::book
