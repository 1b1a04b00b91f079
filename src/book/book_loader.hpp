#pragma once
// The loader of one book: its steps share the state of one load, and each file of
// the loader holds one stage (book_load.cpp the pipeline and the reading, book_render.cpp
// the renderings, book_pages.cpp the outline and the links, book_update.cpp the update in
// place). Nothing outside these files sees it: book_load.hpp is the interface.

#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "book/book_walk.hpp"
#include "book/known_changes.hpp"
#include "book/link_targets.hpp"
#include "book/linked_pages.hpp"
#include "book/load_memos.hpp"
#include "book/page_links.hpp"
#include "book/view_fingerprint.hpp"
#include "core/fs.hpp"
#include "render/block_pass.hpp"

namespace zenip::book::loading {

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

// The diagram files of each page id, as relative slash paths: those of the first page
// of the id.
using DiagramFiles = std::unordered_map<std::string, std::vector<std::string>>;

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
  // Once the facts are finished the text goes (let_text_go): the load keeps the bytes of
  // its link targets alone, here, which `link_views` then point into.
  std::string link_view_bytes;
};

// The texts of a page that may hold links: the shown text (`shown_text`, empty when it
// holds no link mark; `shown_targets` its targets when read already), then its property
// values and questions blocks.
std::vector<LinkSource> page_link_sources(const PageLinkJob& job, std::string_view shown_text,
                                          const std::vector<std::string_view>* shown_targets = nullptr);
// What page links resolve against besides the file system: the pages in book order
// (id, file, linked file, diagram files) and the ids archived pages had.
render::LinkBook link_book_of(const std::filesystem::path& dir, const model::PageList& pages,
                              const DiagramFiles& diagram_files, std::vector<std::string> archived_ids);
// What every answer of a link book follows from, as one number.
std::uint64_t link_book_fingerprint(const render::LinkBook& book);
// The ids asked, each once (its first answer), in the order first asked.
std::vector<render::AskedPageId> each_id_once(std::vector<render::AskedPageId> asked);
bool is_folder(const std::filesystem::path& path);
// The facts of a text that its page's rendering and outline entry need (see loader_facts.cpp).
OwnFacts facts_of(const std::optional<std::string>& text, std::optional<std::string> linked_file,
                  std::uint64_t text_hash);
// The facts of the text of `file` only the book's lists need: where its links lead (read
// from the file when first asked for) and its `order`; with `message_targets`, the text's
// render::message_link_target_views too.
void finish_facts(OwnFacts& facts, const std::string& text, const std::filesystem::path& file,
                  std::vector<std::string_view>* message_targets = nullptr);
// All the facts of the text of `file` at once, for a page an update reads.
std::shared_ptr<const OwnFacts> whole_facts_of(const std::optional<std::string>& text,
                                               const std::filesystem::path& file);
// The files a page's rendering read besides its text.
std::vector<std::filesystem::path> rendering_dependencies(const PageRendering& rendering);
// The names a file name is shown under when it has no title of its own.
std::string title_from_file(const std::filesystem::path& file);
// The last name of a path, also when it ends in a separator.
std::filesystem::path last_name(const std::filesystem::path& path);
// The first non-blank text value of a front matter pair whose key, trimmed, is `name`.
std::optional<std::string> first_pair_text(const std::vector<std::pair<std::string, model::PropertyValue>>& pairs,
                                           std::string_view name);
// Whether the folder change stamp of a book sees a file: the root is a folder, the
// file lies in it, and no name on its way is hidden or a build folder's.
bool stamp_sees(const std::filesystem::path& file, const std::filesystem::path& dir, bool opened_as_folder);
// Whether a page file's last name makes it the glossary page.
bool is_glossary_name(std::string_view last);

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
  // The links of update slot `k`'s page (`id`, as `rendering` and `page` hold it),
  // resolved against `link_book`, with the files they asked about.
  std::shared_ptr<PageLinkMemo> resolve_page_links(std::size_t k, const std::string& id,
                                                   const PageRendering& rendering, const Page& page,
                                                   const loading::PendingLinkBook& link_book) const;
  // The page's order key path, from its front matter's `order` as last rendered (kept
  // with the page's memo, whether its rendering is or not); none when it has no memo.
  std::optional<SortableEntry> order_entry(const Page& page) const;
  // The home page after pages came or went, as a load chooses it.
  std::string updated_home(const WalkChanges& changes, const loading::UpdateBasis& basis,
                           const render::PageIdSet& page_ids) const;
  // After pages came or went: the sections, the home page, the lookups, the walk's page
  // files and what the next update starts from. False when a page the sections are
  // placed by has no order key kept (order_entry), and a load must place them.
  bool finish_page_set(const WalkChanges& changes, const loading::UpdateBasis& basis,
                       const Shared<PageLookups>& lookups, std::shared_ptr<const loading::PendingLinkBook> link_book);
  // The page files whose renderings or links asked about the pages that come or go.
  std::vector<std::string> pages_asking_about(const WalkChanges& changes) const;
  // The stages of load().
  void read_config();
  void read_page_texts();
  void link_page_files();
  void finish_book();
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
  PageSortKey own_sort_key(const std::string& id, std::optional<std::int64_t> order,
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
  // Frees page file `i`'s text once its rendering and facts are made: of it, only the
  // targets its links are resolved for are read later, and those are kept.
  void let_text_go(std::size_t i, const PageRendering& rendering);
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
  std::vector<std::filesystem::path> plugin_dirs_;  // the book file's `plugins`, joined to the book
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

}  // namespace zenip::book::loading
