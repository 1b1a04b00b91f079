#include "book/book_load.hpp"

#include "book/book_loader.hpp"
#include "core/env.hpp"
#include "core/fs_ops.hpp"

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
    if (os::stat(page.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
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
      if (os::stat(file.c_str(), &st) == 0) {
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
  // texts, freed once rendered and their facts read (let_text_go), so lie together in
  // each thread's heap, not between the facts that stay, and the room they leave serves
  // the load's later steps or goes back to the system whole.
  if (own.text) own.linked_file = markdown::front_matter_file(*own.text);
}

// The stages of a load, each reading what the ones before it found.
LoadedBook BookLoader::load() {
  read_config();
  find_page_files();
  read_page_texts();
  cancel::stop_if_cancelled();  // nobody waits for the rest
  link_page_files();
  cancel::stop_if_cancelled();
  build_pages();  // render, order, link
  finish_book();
  return {std::move(book_), std::move(kept_), rendered_.load()};
}

void BookLoader::read_config() {
  kept_ = std::make_shared<PageRenderings>();
  opened_as_folder_ = is_folder(root_);
  book_.dir = opened_as_folder_ ? root_ : root_.parent_path();
  book_.outline.root = root_;
  config_ = read_book_config(book_.dir, opened_as_folder_, diagnostics_);
  book_.repo = config_.repo;  // read by the branch link check of a page rendered for its answer

  for (const auto& plugin : config_.plugins) plugin_dirs_.push_back(book_.dir / plugin);
  if (inputs_.register_plugins) {
    book_.outline.plugins = inputs_.register_plugins(plugin_dirs_, diagnostics_);
    block_plugins_ = with_book_plugins(std::move(block_plugins_), book_.outline.plugins);
  }
  if (!config_.pages.empty())
    diagnostics_.push_back({model::Severity::warning,
                            std::string(book_file_name) + " names " + std::to_string(config_.pages.size()) +
                                " files in [[pages]]; the server makes a page with `file:` of each when it reads the book",
                            std::nullopt});
}

// Each page file's id, and its facts: the earlier load's while its mark holds, else
// read from its text. A mark the walk left out is taken first, before any read. The
// texts read are hashed four at a time, while they are in the cache.
void BookLoader::read_page_texts() {
  ids_.resize(page_files_.size());
  if (opened_as_folder_ && !earlier_) book_folder_fd_ = fs::open_file(book_.dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
}

// The pages that show another file, the ids links resolve against, the archive, the
// files outside the book its pages read and the glossary page.
void BookLoader::link_page_files() {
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
  book_.files = outside_book_files(book_.dir, linked_, plugin_dirs_, config_.resources);
  for (const auto& file : book_.files) seen_dependencies_.insert(file.native());
  glossary_id_ = choose_glossary_page(config_.glossary, lookups_.page_ids);
}

// What the book holds besides its pages: templates, filing, and what a next update needs.
void BookLoader::finish_book() {
  if (opened_as_folder_) book_.outline.templates = list_book_templates(book_.dir);
  for (auto& [name, property] : filing_properties(config_, book_.dir, diagnostics_))
    book_.file_into.emplace_back(name, std::move(property.file_into));
  book_.outline.show_progress = config_.page_list.progress;
  if (opened_as_folder_ && keeps_renderings_) keep_update_basis();
  book_.made_on_threads.count = inputs_.threads;
}

}  // namespace zenip::book::loading

namespace zenip::book {

using loading::BookLoader;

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
