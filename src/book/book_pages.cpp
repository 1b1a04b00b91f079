// The loader's outline: each page's entry, order and links, gathered in book order.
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

namespace zenip::book::loading {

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
    entry.keys.push_back(own_sort_key(ids_[i], front_matter.order, listed));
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
PageSortKey BookLoader::own_sort_key(const std::string& id, std::optional<std::int64_t> order,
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
  key.order = order.value_or(no_order);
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
      count, threads_for(count),
      [&](std::size_t i) {
        finish_own_facts(i, *prepared.renderings[i]);
        let_text_go(i, *prepared.renderings[i]);
      },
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
    targets.push_back(found == file_at.end() ? PageLinkTargets() : own_[found->second].facts->link_targets);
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
    for (const auto probe : memo.links->probes) {
      if (probe.asked == render::LinkProbe::Asked::file_exists) add_parent(probe.path());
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
    if (auto real = find_resource_file(book_.dir, *entry.path)) add_dependency(*real);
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
  finish_facts(*own.unfinished, *own.text, page_files_[i], shown_with_links ? &own.link_views : nullptr);
  own.unfinished = nullptr;
  if (shown_with_links) own.link_views_read = true;
}

void BookLoader::let_text_go(std::size_t i, const PageRendering& rendering) {
  auto& own = own_[i];
  if (!own.text || own.unfinished) return;
  // A text whose links are resolved from it, its targets not read beforehand, stays.
  const bool links_read_from_text = rendering.link_in_text && rendering.shown_file == page_files_[i];
  if (links_read_from_text && !own.link_views_read) return;
  if (own.link_views_read) {
    std::size_t bytes = 0;
    for (std::string_view target : own.link_views) bytes += target.size();
    // The text stands for its links in link_text_of: with no byte of target to stand
    // for it (links with empty targets alone), the text stays.
    if (bytes == 0) return;
    own.link_view_bytes.reserve(bytes);
    for (std::string_view target : own.link_views) own.link_view_bytes.append(target);
    std::size_t at = 0;
    for (std::string_view& target : own.link_views) {
      target = std::string_view(own.link_view_bytes).substr(at, target.size());
      at += target.size();
    }
  }
  own.text.reset();
}

const std::vector<std::string_view>* BookLoader::read_link_targets(std::size_t i, std::string_view shown) const {
  const OwnText& own = own_[i];
  if (!own.link_views_read) return nullptr;
  const std::string_view kept = own.text ? std::string_view(*own.text) : std::string_view(own.link_view_bytes);
  return shown.data() == kept.data() ? &own.link_views : nullptr;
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
    std::vector<render::LinkProbe> probes;
    if (!sources.empty()) memo->links = page_link_table_of_sources(book, sources, &probes, inputs_.threads);
    // Kept for the next load, as long as the book, in one buffer; a load that keeps no
    // renderings reads only the files they asked about, and frees them with the load's work.
    memo->probes = render::LinkProbeList(probes);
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
  // The text went once its link targets were read: they stand for it.
  if (rendering.shown_file == page_files_[index] && own.link_views_read) return own.link_view_bytes;
  read = read_text_file(rendering.shown_file).value_or("");
  return read;
}

}  // namespace zenip::book::loading
