// A loaded book brought up to date in place, when only texts of pages that stand
// alone changed.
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
#include "render/block_pass.hpp"
#include "render/page_paths.hpp"
#include "render/rendering_memo.hpp"

namespace zenip::book::loading {

namespace {

// Renderings to update from `earlier`: its memos kept under the new ones (or folded
// into one table once the updated ones are many).
std::shared_ptr<PageRenderings> renderings_over(const std::shared_ptr<const PageRenderings>& earlier) {
  // A full load's renderings have no base, so they become the base themselves and the layer over
  // them starts empty. After an earlier update the same base is taken over and only the layer over
  // it is copied, so a lookup never has more than two tables to go through.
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
  // These names hide memos that the base still holds. Without an earlier base nothing is hidden
  // yet.
  if (earlier->base) kept->removed = earlier->removed;
  constexpr std::size_t fold_at = 1024;
  // The layer is copied at each update, so its cost grows with the pages changed since the load.
  // Once it holds 1024 memos the base's are merged in: try_emplace leaves a file already in the
  // layer alone, so the newer memo wins, and removed files are passed over. With no base left, the
  // next update takes this table as its base and begins with an empty layer.
  if (kept->by_file.size() >= fold_at) {
    for (const auto& [file, memo] : kept->base->by_file) {
      if (!kept->removed.contains(file)) kept->by_file.try_emplace(file, memo);
    }
    kept->base.reset();
    kept->removed.clear();
  }
  return kept;
}

// The folders of the files a page's links asked about.
std::vector<std::string> probed_folders(const std::shared_ptr<const PageLinkMemo>& links) {
  std::vector<std::string> folders;
  if (links) {
    for (const auto probe : links->probes) {
      if (probe.asked == render::LinkProbe::Asked::file_exists) folders.push_back(std::filesystem::path(probe.path()).parent_path().native());
    }
  }
  // Sorted and without repeats, so that two of these lists can be compared with a plain !=. One
  // more link into a folder already asked about leaves the list the same.
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

}  // namespace

// Moves the configuration, lookups, link book and named parents out of the loader, so it may run
// only when nothing later in this loader needs those members. The basis hangs on kept_ and so goes
// along with the renderings; a later update reads it as earlier_->basis.
void BookLoader::keep_update_basis() {
  auto basis = std::make_shared<loading::UpdateBasis>();
  // update gives up at once on a book for which this is false: one with views, with anything in
  // linked_, or whose outline does not have exactly as many pages as there are page files.
  basis->pages_stand_alone = !has_views_ && linked_.empty() && book_.outline.pages.size() == page_files_.size();
  basis->config = std::move(config_);
  basis->lookups = PageLookups{std::move(lookups_)};
  // lookups_ has just been moved from, so the pointer has to follow the tables to where they are
  // held now.
  lookups_in_use_ = &basis->lookups->links;
  basis->link_book = std::make_shared<const loading::PendingLinkBook>(
      std::make_shared<const render::LinkBook>(std::move(link_book_)));
  basis->glossary_id = glossary_id_;
  basis->block_plugins = block_plugins_;
  basis->named_parents = std::make_shared<const std::unordered_set<std::string>>(std::move(named_parents_));
  kept_->basis = std::move(basis);
}

// Tells whether a full walk would list this new file without its list of folders changing. The
// count passed in includes the new page, so a page that would bring the book to book_page_limit is
// refused as well. On false walk_changes gives up; it does not leave the file out.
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
  // For a page in guide/setup/linux this looks for guide, then guide/setup, and then, with no
  // slash left, substr takes the whole name. Only after that last lookup succeeds is the page
  // taken.
  for (std::size_t slash = relative.find('/');; slash = relative.find('/', slash + 1)) {
    if (std::find(folders.begin(), folders.end(), relative.substr(0, slash)) == folders.end()) return false;
    if (slash == std::string::npos) return true;
  }
}

// Sorts the paths known to have changed into pages to render again, to add and to remove. A path
// that fits none of these gives nullopt, which ends the update. The lists may all be empty, as
// when only hidden files changed; the book then stays as it is.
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
    // Memos are found by the path as spelled under root_, not by the component spelling used for
    // the comparisons above. For the same reason a root spelled differently from the earlier one
    // ends the update at the start.
    const std::filesystem::path page = root_ / relative;
    const bool known_page = earlier_->memo_of(page.native()) != nullptr;
    // What is on disk now decides, not what happened to the file in between: a page deleted and
    // written again is simply a page to update.
    struct stat st {};
    const bool present = os::stat(page.c_str(), &st) == 0;
    if (present && S_ISREG(st.st_mode)) {
      if (known_page) {
        files.push_back(page.native());
      } else if (walk_would_take(page, basis, before.outline.pages.size() + changes.added.size() + 1)) {
        changes.added.push_back(page);
      } else {
        return std::nullopt;
      }
    } else if (!present && errno == ENOENT && known_page) {
      // Only ENOENT shows that the page is gone. Another failure, such as a folder that may not be
      // searched, says nothing about the page and ends the update.
      changes.removed.push_back(page.native());
    } else {
      return std::nullopt;  // a folder, or a file that is no page
    }
  }
  auto touched = [&](const std::filesystem::path& file) { return known_->touches(file); };
  // These are files the book draws on beside its walked pages. Nothing further down reads them
  // again, so a change to one of them cannot be handled here.
  if (std::any_of(before.unwalked_files.begin(), before.unwalked_files.end(), touched) ||
      std::any_of(before.files.begin(), before.files.end(), touched))
    return std::nullopt;
  // Pages whose renderings read a changed file (a page that embeds another) change too.
  earlier_->each_memo_reading_files([&](const std::string& file, const RenderingMemo& memo) {
    if (std::any_of(memo.dependencies->begin(), memo.dependencies->end(),
                    [&](const auto& dependency) { return touched(dependency.first); }))
      files.push_back(file);
  });
  // The same path may have been reported more than once. The order also matters to the
  // binary_search below, so this list is sorted before files is filtered.
  std::sort(changes.removed.begin(), changes.removed.end());
  changes.removed.erase(std::unique(changes.removed.begin(), changes.removed.end()), changes.removed.end());
  std::sort(changes.added.begin(), changes.added.end());
  changes.added.erase(std::unique(changes.added.begin(), changes.added.end()), changes.added.end());
  // A removed page can have got into files by reading another changed file. It must not stay
  // there, since update would go on to read and render a file that is gone.
  std::erase_if(files, [&](const std::string& file) {
    return std::binary_search(changes.removed.begin(), changes.removed.end(), file);
  });
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return changes;
}


// Resolves the links of the page in slot k against the given link book and records the questions
// asked on the way. Those probes are kept beside the table because pages_asking_about later
// matches them with the files that came or went, to find the pages whose links must be resolved
// again.
std::shared_ptr<PageLinkMemo> BookLoader::resolve_page_links(std::size_t k, const std::string& id,
                                                             const PageRendering& rendering, const Page& page,
                                                             const loading::PendingLinkBook& link_book) const {
  PageLinkJob job;
  job.page = k;
  job.id = id;
  job.rendering = &rendering;
  job.properties = page.properties;
  auto links = std::make_shared<PageLinkMemo>();
  std::string read;
  auto sources = page_link_sources(job, link_text_of(k, rendering, read));
  std::vector<render::LinkProbe> probes;
  // Without sources links->links stays unset, and the callers then leave page.links as page_of
  // made it.
  if (!sources.empty()) links->links = page_link_table_of_sources(link_book.get(), sources, &probes, inputs_.threads);
  links->probes = render::LinkProbeList(probes);
  return links;
}

// Renders slot k again and puts the result at the index where the page already stands. The tests
// all come before the first change to book_, so false leaves this page untouched; pages handled
// before it stay changed, which is why update then gives up as a whole.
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
  // The front matter was just found to name the same parent as before, so the parent already
  // worked out is carried over.
  page.parent = at.parent;

  auto links = resolve_page_links(k, ids_[k], *rendering, page, link_book);
  // The book's used folders hold those of the files links ask about.
  if (probed_folders(links) != probed_folders(earlier_memo.links)) return false;
  if (links->links) page.links = *links->links;
  memo.links = std::move(links);

  if (page.properties != at.properties) properties_changed = true;
  // The earlier rendering counts too: a page that has lost its last open question must also be
  // gathered again, or its old blocks would stay in the book.
  if (!before.open_questions.empty() || !rendering->open_questions.empty()) question_pages.push_back(page.id);
  if (glossary_id_ && page.id == *glossary_id_) book_.outline.glossary = read_glossary(page.id, rendering->blocks);
  // link_targets, page_orders and page_shapes run parallel to outline.pages, so all four are
  // replaced at the same index. The page itself goes last, as shape_of still reads it and at
  // refers to the one it replaces.
  book_.link_targets.replace(index, memo.facts->link_targets);
  book_.page_orders[index] = memo.facts->order;
  book_.page_shapes[index] = shape_of(page);
  pages.replace(index, std::move(page));
  // Slots are handled in rising order, so this adds one place at a time. When open questions are
  // gathered, update reads a rendering for every slot.
  slot_renderings_.resize(k + 1);
  slot_renderings_[k] = rendering;
  kept_->by_file.insert_or_assign(file.native(), std::move(memo));
  return true;
}

// Gives the keys by which a page is placed in the outline. The memo is taken from kept_, so pages
// rendered in this update are judged by their new order. nullopt means that the order is not
// known, and callers must then give up.
std::optional<SortableEntry> BookLoader::order_entry(const Page& page) const {
  const RenderingMemo* memo = kept_->memo_of(page.path.native());
  if (!memo || !memo->sort_order.known) return std::nullopt;
  const auto& config = earlier_->basis->config;
  SortableEntry entry;
  // The folder's keys stand before the page's own, so pages are told apart by folder first and
  // then within it; the id is the text of the entry.
  entry.keys = folder_level_keys(page.section.value_or(""), config.sections);
  entry.keys.push_back(own_sort_key(page.id, memo->sort_order.order, listed_));
  entry.text = page.id;
  return entry;
}

// Finds the pages whose rendering or links asked about a page that came or went. Both directions
// count: an added page can answer a question that had no answer, and a removed one can take an
// answer away. A page may be returned several times, once for each id or path it asked about, so
// the caller removes repeats.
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
    // The base's entry is out of date for these files. A replaced page is judged by its newer memo
    // in the loop over the layer, and a page removed earlier is no longer in the book.
    for (auto file : found->second) {
      if (layered && (earlier_->by_file.contains(std::string(file)) || earlier_->removed.contains(std::string(file))))
        continue;
      asking.emplace_back(file);
    }
  };
  for (const auto& id : ids) take(index.by_id, id);
  for (const auto& file : files) take(index.by_path, file);
  auto among = [](const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  if (layered) {
    for (const auto& [file, memo] : earlier_->by_file) {
      const bool asked = std::any_of(memo.asked->begin(), memo.asked->end(),
                                     [&](const AskedIdList::View& question) { return among(ids, question.id); });
      auto probed_file = [&](const render::LinkProbeList::View& probe) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& file) { return probe.path_is(file); });
      };
      const bool probed =
          memo.links && std::any_of(memo.links->probes.begin(), memo.links->probes.end(), probed_file);
      if (asked || probed) asking.push_back(file);
    }
  }
  // A page that has itself been removed may have asked about another that went, or about itself,
  // but it has no text left to render.
  std::erase_if(asking, [&](const std::string& file) { return among(files, file); });
  return asking;
}

// Takes one page out of the book, provided nothing but the page lists, their counts and the
// gathered blocks depends on it. Every test comes before the first change, and pages removed
// earlier in the same update are already gone from the outline when the tests run.
bool BookLoader::remove_page(const std::string& file, std::vector<std::string>& question_pages,
                             bool& properties_changed) {
  const RenderingMemo* memo = earlier_->memo_of(file);
  if (!memo || !memo->rendering) return false;
  const PageRendering& rendering = *memo->rendering;
  // The book's files and used folders stay as they were.
  if (!rendering.hashed_files.empty() || !rendering.referred_files.empty()) return false;
  auto& pages = book_.outline.pages;
  const auto index = page_index_by_file(book_, file);
  // The last page is not removed in place, so an update never leaves the book without pages at
  // this step.
  if (!index || pages.size() == 1) return false;
  const auto at = pages.begin() + static_cast<std::ptrdiff_t>(*index);
  // No page sits under it, by name or by number.
  if (earlier_->basis->named_parents->contains(at->id) || has_numbered_name(at->id)) return false;
  const std::filesystem::path path(file);
  const auto folder = path.parent_path();
  std::unordered_set<std::string> walk_folders{book_.dir.native()};
  for (const auto& name : earlier_->folders) walk_folders.insert((book_.dir / name).native());
  // A folder outside the walk may be in use on account of this page's links alone, and would then
  // have to leave the used folders. Folders of the walk are in use without it.
  for (const auto& probed : probed_folders(memo->links)) {
    if (!walk_folders.contains(probed)) return false;
  }
  // Its folder keeps another page, so the walk lists the same folders.
  if (folder != book_.dir) {
    const std::string prefix = folder.native() + "/";
    // Only a page directly in the folder counts: guide/setup/a.md still has a slash after the
    // prefix guide/ and is passed over. If a.md and b.md are the only pages of guide and both go,
    // the first is removed because b.md is still there, and the second finds no other page and
    // ends the update.
    if (std::none_of(pages.begin(), pages.end(), [&](const Page& other) {
          const auto& path = other.path.native();
          return path != file && path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos;
        }))
      return false;
  }
  if (!at->properties.empty()) properties_changed = true;
  if (!rendering.open_questions.empty()) question_pages.push_back(at->id);
  // The offsets are worked out from at, which points into pages, so the page is erased after its
  // entries in the three parallel lists.
  book_.link_targets.erase(book_.link_targets.begin() + (at - pages.begin()));
  book_.page_orders.erase(book_.page_orders.begin() + (at - pages.begin()));
  book_.page_shapes.erase(book_.page_shapes.begin() + (at - pages.begin()));
  pages.erase(at);
  // The base may still hold a memo of this file and is shared with the earlier renderings, so it
  // is not changed. The name in removed hides that memo, and keeps it out when the tables are
  // merged.
  kept_->by_file.erase(file);
  kept_->removed.insert(file);
  return true;
}

// Renders a page the book does not have yet, in a new slot behind those of the updated pages, and
// inserts it at its place in the outline. False can come after the slot lists or kept_ have grown,
// so the caller must drop the whole update and not just this page.
bool BookLoader::add_page(const std::filesystem::path& file, const loading::PendingLinkBook& link_book,
                          std::vector<std::string>& question_pages, bool& properties_changed) {
  const std::string id = render::page_path_of_file(file, book_.dir);
  // Other pages may name this id as their parent, or belong with it by number, and would then have
  // to move in the outline.
  if (earlier_->basis->named_parents->contains(id) || has_numbered_name(id) || (glossary_id_ && *glossary_id_ == id))
    return false;
  OwnText own;
  // The mark is taken before the text is read. If the file is written in between, the older mark
  // is the one kept, so a later comparison can still notice the change.
  own.mark = file_mark(file);
  if (!own.mark.exists) return false;
  own.text = read_text_file(file);
  own.read = true;
  own.facts = whole_facts_of(own.text, file);
  if (own.facts->linked_file) return false;
  // page_files_, ids_ and own_ are all indexed by slot, so each must have its entry before render
  // is called with k.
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

  auto links = resolve_page_links(k, id, *rendering, page, link_book);
  // used_folders is not extended by an update, so links may ask only about folders it holds
  // already. The binary_search needs it sorted.
  const auto& used = book_.used_folders;
  for (const auto& folder : probed_folders(links)) {
    if (!std::binary_search(used.begin(), used.end(), std::filesystem::path(folder))) return false;
  }
  if (links->links) page.links = *links->links;
  memo.links = std::move(links);

  // It goes in front of the first top-level page that sorts after it.
  kept_->removed.erase(file.native());
  // order_entry looks the memo up in kept_, so it has to be there before the page's place is
  // sought. It is copied and not moved, since its facts are read again below.
  kept_->by_file.insert_or_assign(file.native(), memo);
  bool entries_known = true;
  // The callback has no way to report failure. It hands back an empty entry and clears
  // entries_known, and a place found with such an entry is then not used.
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
  // The same place is used in all four lists to keep them parallel. The page goes in last because
  // shape_of reads it before it is moved.
  book_.link_targets.insert(book_.link_targets.begin() + static_cast<std::ptrdiff_t>(*place), memo.facts->link_targets);
  book_.page_orders.insert(book_.page_orders.begin() + static_cast<std::ptrdiff_t>(*place), memo.facts->order);
  book_.page_shapes.insert(book_.page_shapes.begin() + static_cast<std::ptrdiff_t>(*place), shape_of(page));
  pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(*place), std::move(page));
  slot_renderings_.resize(k + 1);
  slot_renderings_[k] = rendering;
  return true;
}

// Works in two stages: first it checks what changed and reads the texts, then it changes a copy of
// the book by removing, updating and adding pages, in that order. nullopt at any point means the
// change cannot be made in place; book_ may be half changed by then, but before is only read.
std::optional<LoadedBook> BookLoader::update(const Book& before, std::shared_ptr<const PageRenderings> earlier) {
  // The shared handle is kept because renderings_over may make these renderings the base of the
  // new ones.
  earlier_shared_ = std::move(earlier);
  if (!earlier_ || !known_ || !earlier_->basis || !earlier_->basis->pages_stand_alone) return std::nullopt;
  const loading::UpdateBasis& basis = *earlier_->basis;
  opened_as_folder_ = is_folder(root_);
  book_.dir = root_;
  // The parallel lists are read and changed by page index, so a book whose lists do not match its
  // pages in length cannot be updated.
  if (!opened_as_folder_ || before.dir != root_ || before.link_targets.size() != before.outline.pages.size() ||
      before.page_orders.size() != before.outline.pages.size() || !has_shapes(before))
    return std::nullopt;
  // Rendered as the earlier load rendered: same lookups, plugins and glossary.
  lookups_in_use_ = &basis.lookups->links;
  glossary_id_ = basis.glossary_id;
  block_plugins_ = with_book_plugins(inputs_.block_plugins, before.outline.plugins);
  // Another fingerprint means the kept renderings were made under other conditions, so they cannot
  // stand beside new ones.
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
    // Removed ids leave before new ones are entered, so that a file which yields the id of a page
    // removed in the same update can take it over.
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
    // From here on pages are rendered and links resolved against the changed set of ids.
    lookups_in_use_ = &lookups->links;
    std::vector<render::LinkBookPage> added;
    for (const auto& file : changes->added) added.push_back({render::page_path_of_file(file, book_.dir), file, std::nullopt, {}});
    link_book = basis.link_book->with(changes->removed, added);
    // These pages may be in files already or be named more than once. Each must appear once, as
    // each entry becomes a slot of its own.
    for (auto& file : pages_asking_about(*changes)) files.push_back(std::move(file));
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
  }

  // Filled in step with page_files_, ids_ and own_, so that slot k means the same page in all
  // four. The pointers lead into the earlier renderings, which the update does not change.
  std::vector<const RenderingMemo*> earlier_memos;
  for (const auto& file : files) {
    const RenderingMemo* found = earlier_->memo_of(file);
    if (!found || !found->rendering) return std::nullopt;
    const RenderingMemo& memo = *found;
    OwnText own;
    own.mark = file_mark(file);
    // With an unchanged mark the text need not be read to get its facts. The page is still
    // rendered again, because something it refers to has changed.
    if (own.mark == memo.own) {
      own.facts = memo.facts;  // a page that reads a changed file, or asked about one
    } else {
      own.text = read_text_file(file);
      own.read = true;
      own.facts = whole_facts_of(own.text, file);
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
  // Removal and insertion shift indexes, so update_page and remove_page look up a page's index by
  // its file each time. New pages come last, when the pages they are sorted among have their new
  // memos.
  for (const auto& file : changes->removed) {
    if (!remove_page(file, question_pages, properties_changed)) return std::nullopt;
  }
  for (std::size_t k = 0; k < earlier_memos.size(); ++k) {
    if (!update_page(k, *earlier_memos[k], *link_book, question_pages, properties_changed)) return std::nullopt;
  }
  auto& outline = book_.outline;
  if (pages_change) {
    // order_entry ranks pages by listed_, so it must be filled before the first page is added.
    listed_ = listed_pages_of(basis.config);
    for (const auto& file : changes->added) {
      if (!add_page(file, *link_book, question_pages, properties_changed)) return std::nullopt;
    }
    // The link book is handed over here, after add_page has used it for the last time.
    if (!finish_page_set(*changes, basis, lookups, std::move(link_book))) return std::nullopt;
  }
  if (properties_changed) outline.properties = build_property_declarations(basis.config.properties, outline.pages);
  // Blocks are gathered again only if a page that has or had questions was updated, added or
  // removed. All others are carried over from the earlier book.
  if (!question_pages.empty()) {
    // In book order, then page order, as a load gathers them.
    std::unordered_set<std::string> asking(question_pages.begin(), question_pages.end());
    for (const auto& block : before.open_questions) asking.insert(block.page);
    // The keys are views into before.open_questions and ids_, neither of which changes while this
    // map is in use.
    std::unordered_map<std::string_view, std::vector<OpenQuestionsBlock>> of_page;
    for (const auto& block : before.open_questions) of_page[block.page].push_back(block);
    for (std::size_t k = 0; k < page_files_.size(); ++k) {
      auto& blocks = of_page[ids_[k]];
      // The slots hold the updated and added pages, whose earlier blocks are replaced by those of
      // the new rendering, possibly by none.
      blocks.clear();
      for (const auto& [key, summary] : slot_renderings_[k]->open_questions) blocks.push_back({ids_[k], key, summary});
    }
    book_.open_questions.clear();
    // Going through the outline gives the order: if a and c had blocks and b now gains one, the
    // result is a, b, c. A removed page is no longer in the outline, so its blocks are not taken
    // over.
    for (const auto& page : outline.pages) {
      if (!asking.contains(page.id)) continue;
      auto found = of_page.find(page.id);
      if (found == of_page.end()) continue;
      book_.open_questions.insert(book_.open_questions.end(), found->second.begin(), found->second.end());
      // An id met a second time finds nothing, so its blocks are entered once.
      of_page.erase(found);
    }
  }
  book_.made_on_threads.count = inputs_.threads;
  // The book and renderings are moved out, so the loader has neither left after this.
  return LoadedBook{std::move(book_), std::move(kept_), rendered_.load()};
}

// Must be called once the outline holds its final pages, since it may answer with the first of
// them. The full search is also made when the home itself has left the set of ids.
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
  // If the home was only the first page, a new page sorted in front of it becomes the home.
  return is_home_page_name(home) ? home : pages.front().id;
}

// Brings up to date what depends on the set of pages as a whole: section counts and places, the
// home, the lookups, and the basis for the next update. It runs after all pages are removed and
// added.
bool BookLoader::finish_page_set(const WalkChanges& changes, const loading::UpdateBasis& basis,
                                 const Shared<PageLookups>& lookups,
                                 std::shared_ptr<const loading::PendingLinkBook> link_book) {
  auto& outline = book_.outline;
  for (auto& section : outline.sections) {
    // The slash keeps guide from counting guidebook/a. A page guide/setup/a counts for guide and
    // for guide/setup, where both are sections.
    const std::string prefix = section.id + "/";
    for (const auto& file : changes.removed)
      section.pages -= render::page_path_of_file(file, book_.dir).starts_with(prefix) ? 1 : 0;
    for (const auto& file : changes.added)
      section.pages += render::page_path_of_file(file, book_.dir).starts_with(prefix) ? 1 : 0;
  }
  // A page without an order key, taken as sorting first, would lead the search for a
  // folder's place astray, to a page of another folder, for as long as the book is held.
  bool entries_known = true;
  place_sections(outline.sections, outline.pages, book_.page_shapes,
                 [&](const Page& page) {
                   auto entry = order_entry(page);
                   if (!entry) entries_known = false;
                   return entry.value_or(SortableEntry{});
                 },
                 basis.config.sections);
  if (!entries_known) return false;
  outline.home = updated_home(changes, basis, lookups->links.page_ids);
  book_.page_lookups = lookups;

  // The earlier list of page files no longer matches the book, so it is emptied and the walk
  // marked as not known.
  kept_->page_files = Shared<std::vector<std::filesystem::path>>();
  kept_->walk_known = false;
  kept_->link_book.reset();  // its pages no longer stand in book order

  // The earlier basis is shared and stays as it is. The new one takes the changed lookups and link
  // book, so the next update starts from this set of pages.
  auto next = std::make_shared<loading::UpdateBasis>();
  next->config = basis.config;
  next->lookups = lookups;
  next->link_book = std::move(link_book);
  next->glossary_id = basis.glossary_id;
  next->block_plugins = basis.block_plugins;
  next->pages_stand_alone = true;
  // No new parent name can have come up: add_page refuses a page that names a parent, and
  // update_page one whose parent changed. A name left behind by a removed page only makes later
  // updates refuse more.
  next->named_parents = basis.named_parents;
  kept_->basis = std::move(next);
  return true;
}

}  // namespace zenip::book::loading
