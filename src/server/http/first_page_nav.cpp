#include "server/http/first_page_nav.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/html_writer.hpp"
#include "server/http/first_page.hpp"

namespace zenip::server::http {

namespace {
namespace page_list {

using render::append_attribute;
using render::append_escaped;

struct PageNode {
  const model::PageEntry* page = nullptr;
  std::vector<PageNode*> children;
};
struct FolderNode;
struct Entry {
  FolderNode* folder = nullptr;
  PageNode* page = nullptr;
};
struct FolderNode {
  const model::SectionEntry* section = nullptr;
  std::vector<Entry> entries;
};

// The book as the pages' tree of it (bookTree, nav.ts): each page under its parent page
// when that came before it, else in its folder, each folder placed in its parent's
// entries where it was first needed; folders without pages at the end.
class Tree {
 public:
  explicit Tree(const model::BookOutline& book) : book_(book) {
    for (const auto& section : book.sections) sections_.emplace(section.id, &section);
    pages_.reserve(book.pages.size());
    for (const auto& page : book.pages) pages_.push_back(PageNode{&page, {}});
    std::unordered_map<std::string_view, PageNode*> by_id;
    by_id.reserve(book.pages.size());
    for (auto& node : pages_) {
      const auto& page = *node.page;
      const auto parent = page.parent ? by_id.find(*page.parent) : by_id.end();
      by_id.emplace(page.id, &node);
      if (parent != by_id.end()) {
        parent->second->children.push_back(&node);
        continue;
      }
      FolderNode* folder = page.section ? folder_of(*page.section, 0) : nullptr;
      (folder != nullptr ? folder->entries : root).push_back(Entry{nullptr, &node});
    }
    for (const auto& section : book.sections) folder_of(section.id, 0);
  }

  std::vector<Entry> root;

 private:
  FolderNode* folder_of(const std::string& id, int depth) {
    const auto known = folders_.find(id);
    if (known != folders_.end()) return &known->second;
    const auto section = sections_.find(id);
    if (section == sections_.end() || depth > 64) return nullptr;
    FolderNode& folder = folders_[id];
    folder.section = section->second;
    FolderNode* parent = section->second->parent ? folder_of(*section->second->parent, depth + 1) : nullptr;
    (parent != nullptr ? parent->entries : root).push_back(Entry{&folder, nullptr});
    return &folder;
  }

  const model::BookOutline& book_;
  std::unordered_map<std::string_view, const model::SectionEntry*> sections_;
  std::vector<PageNode> pages_;  // reserved: the nodes stay where they are
  std::unordered_map<std::string, FolderNode> folders_;  // node-based: each folder stays where it is
};

// A step button as the pages make one (stepButton, nav_menu.ts): its label drawn by the
// style sheet.
void put_step(std::string& out, std::string_view label, std::string_view title, std::string_view extra_class,
              std::initializer_list<std::pair<std::string_view, std::string_view>> attributes, bool in_menu = false) {
  out += "<button type=\"button\" class=\"ui-button nav-step";
  out += extra_class;
  out += '"';
  append_attribute(out, "title", title);
  append_attribute(out, "aria-label", title);
  append_attribute(out, "data-label", label);
  for (const auto& [name, value] : attributes) append_attribute(out, name, value);
  if (in_menu) out += " role=\"menuitem\"";
  out += "></button>";
}

class Drawer {
 public:
  Drawer(const model::BookOutline& book, std::string_view document, std::string_view current)
      : book_(book), document_(document), current_(current) {
  }

  void list(std::string& out, const std::vector<Entry>& entries) {
    std::vector<std::string> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries) rows.push_back(view_ ? row_in_view(entry) : entry_row(entry));
    in_runs(out, rows);
  }

  // The book's own list: as `list`, but in a book of more rows than a long list runs to,
  // each folder at its head stands in a run of its own (folderRuns, nav_runs.ts), laid
  // out only near the view. A run far from the open page's row (more rows away than a
  // window of 900 pixels shows from it, the row standing a third of the way down) holds
  // its rows in a <noscript>: read as text where the pages run (they draw the list
  // themselves a moment later), shown as rows where they do not, so the first frame
  // neither builds nor lays out rows no one sees; so does each folder inside a near run
  // that the view cannot show. A taller window's list shows more: the head's script
  // builds the runs it shows from their text before the first frame (index.html), which
  // costs that window what building them here would have.
  void book_list(std::string& out, const std::vector<Entry>& entries) {
    // Each entry's first row and its count, and the open page's row, counted before any
    // row is drawn: each run is drawn once, as it stands near or far.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    spans.reserve(entries.size());
    std::size_t total = 0;
    std::optional<std::size_t> current_row;
    for (const auto& entry : entries) {
      const std::size_t count = entry.folder != nullptr ? rows_of(*entry.folder, total, current_row) : rows_of(*entry.page, total, current_row);
      spans.emplace_back(total, count);
      total += count;
    }
    if (total <= 2 * per_run || entries.size() > 2 * per_run) {
      list(out, entries);
      return;
    }
    // The rows the list of a window of 900 pixels shows, as the head's script reckons
    // them (index.html): at most 30 rows of 1.84rem under the top bar, the open page's row
    // a third of the way down them where the first rows would not show it, so 11 above it
    // (one more for the row the view's top edge cuts) and 20 below; the first 30 where
    // they do.
    constexpr std::size_t shown = 30;
    constexpr std::size_t above = 11;
    constexpr std::size_t below = 20;
    const std::size_t at = current_row.value_or(0);
    const std::size_t first = at < shown ? 0 : at - above;
    const std::size_t last = std::max(shown, at + below);
    out += "<ul class=\"nav-list\">";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string key = folder_key(entries[i]);
      if (key.empty()) {
        out += entry_row(entries[i]);
        continue;
      }
      const auto [from, count] = spans[i];
      if (from + count <= first || from > last) {
        held_run(out, key, count, entries[i]);
        continue;
      }
      // A near run's rows are built, but the folders inside it that the view cannot show
      // hold theirs as the far runs do (row_in_view).
      view_ = View{first, last};
      row_ = from;
      const std::string row = entry_row(entries[i]);
      view_.reset();
      out += "<li class=\"nav-run\"";
      append_attribute(out, "data-run", key);
      out += " data-near=\"\" style=\"--rows: " + std::to_string(count) + ";\">";
      out += std::string_view(row).substr(4, row.size() - 9);
      out += "</li>";
    }
    out += "</ul>";
  }

 private:
  static constexpr std::size_t per_run = 50;

  // The rows an entry draws (itself and all it holds, as `folder` and `page` draw them),
  // the first of them row `from`; `current` takes the open page's row among them.
  std::size_t rows_of(const FolderNode& node, std::size_t from, std::optional<std::size_t>& current) const {
    std::size_t count = 1;
    for (const auto& entry : node.entries) {
      count += entry.folder != nullptr ? rows_of(*entry.folder, from + count, current) : rows_of(*entry.page, from + count, current);
    }
    return count;
  }
  std::size_t rows_of(const PageNode& node, std::size_t from, std::optional<std::size_t>& current) const {
    if (node.page->id == current_) current = from;
    std::size_t count = 1;
    for (const auto* child : node.children) count += rows_of(*child, from + count, current);
    return count;
  }

  std::string entry_row(const Entry& entry) {
    std::string row;
    if (entry.folder != nullptr) {
      folder(row, *entry.folder);
    } else {
      page(row, *entry.page);
    }
    return row;
  }

  // The rows of the list's view, the first and the last, reckoned for a near run's
  // drawing.
  struct View {
    std::size_t first = 0;
    std::size_t last = 0;
  };

  // An entry of a near run: its rows built where the view can show any of them, else
  // held as a run of its own (a folder's, or a page's with sub pages).
  std::string row_in_view(const Entry& entry) {
    std::optional<std::size_t> current;
    const std::size_t count = entry.folder != nullptr ? rows_of(*entry.folder, 0, current) : rows_of(*entry.page, 0, current);
    const std::string key = folder_key(entry);
    if (!key.empty() && (row_ + count <= view_->first || row_ > view_->last)) {
      row_ += count;
      std::string out;
      held_run(out, key, count, entry);
      return out;
    }
    return entry_row(entry);
  }

  // An entry's rows held in a run of its own, named by its folder, as text in a
  // <noscript>. The entry's row is its own <li>: the run takes its place, holding what it
  // held. Its rows are drawn bare (`bare_`): the text is read by every load that runs the
  // pages and shown only to a reader without them, for whom the pages' hooks (a row's
  // key, its dragging, its steps to come) mean nothing; the head's script gives them back
  // when it builds the rows (index.html).
  void held_run(std::string& out, const std::string& key, std::size_t count, const Entry& entry) {
    const auto view = std::exchange(view_, std::nullopt);
    const std::size_t at = row_;
    bare_ = true;
    const std::string row = entry_row(entry);
    bare_ = false;
    view_ = view;
    row_ = at;
    out += "<li class=\"nav-run\"";
    append_attribute(out, "data-run", key);
    out += " data-far=\"\" style=\"--rows: " + std::to_string(count) + ";\"><noscript>";
    out += std::string_view(row).substr(4, row.size() - 9);
    out += "</noscript></li>";
  }

  // The key of the folder an entry's row opens (its details' data-folder), none for a page
  // without sub pages.
  static std::string folder_key(const Entry& entry) {
    if (entry.folder != nullptr) return "section:" + entry.folder->section->id;
    if (entry.page != nullptr && !entry.page->children.empty()) return "page:" + entry.page->page->id;
    return {};
  }

  // As inRuns (nav_runs.ts): a long list in runs of 50 rows.
  static void in_runs(std::string& out, const std::vector<std::string>& rows) {
    out += "<ul class=\"nav-list\">";
    if (rows.size() <= 2 * per_run) {
      for (const auto& row : rows) out += row;
    } else {
      for (std::size_t at = 0; at < rows.size(); at += per_run) {
        const std::size_t end = std::min(rows.size(), at + per_run);
        out += "<li class=\"nav-run\" style=\"--rows: " + std::to_string(end - at) + ";\"><ul class=\"nav-list\">";
        for (std::size_t i = at; i < end; ++i) out += rows[i];
        out += "</ul></li>";
      }
    }
    out += "</ul>";
  }

  void folder(std::string& out, const FolderNode& node) {
    ++row_;
    const auto& section = *node.section;
    out += "<li><details";
    append_attribute(out, "data-folder", "section:" + section.id);
    // Its steps come when the pointer or the focus first comes to the row (nav.ts,
    // giveFolderSteps): the list drawn here holds no pinned folder.
    out += bare_ ? " open=\"\"><summary><span class=\"nav-folder\"" : " open=\"\"><summary data-steps=\"later\"><span class=\"nav-folder\"";
    append_attribute(out, "data-section", section.id);
    out += bare_ ? ">" : " draggable=\"true\">";
    append_escaped(out, section.title);
    const std::string count = std::to_string(section.pages);
    out += "<span class=\"nav-count\"";
    append_attribute(out, "title", count + " pages");
    append_attribute(out, "data-label", count);
    out += "></span></span></summary>";
    list(out, node.entries);
    out += "</details></li>";
  }

  static void more(std::string& out, std::string_view name, std::string_view key) {
    out += "<button type=\"button\" class=\"ui-button nav-step nav-more\" title=\"More steps\" aria-label=\"More steps\" "
           "aria-haspopup=\"menu\" aria-expanded=\"false\" data-label=\"⋯\"";
    append_attribute(out, name, key);
    out += "></button><span class=\"nav-menu\" role=\"menu\" hidden=\"\">";
  }

  // The open page's steps, in their room (rowSteps, nav.ts).
  static void kept_steps(std::string& out, std::string_view key) {
    out += "<span class=\"nav-steps\" data-kept=\"\">";
    put_step(out, "+", "New sub page", "", {{"data-add-parent", key}});
    put_step(out, "☆", "Pin to Favorites", "", {{"data-favorite", key}, {"aria-pressed", "false"}});
    more(out, "data-more", key);
    put_step(out, "Rename", "Rename", "", {{"data-rename", key}}, true);
    put_step(out, "Rename file…", "Rename file…", "", {{"data-rename-file", key}}, true);
    out += "</span></span>";
  }

  bool holds_current(const PageNode& node) const {
    if (node.page->id == current_) return true;
    for (const auto* child : node.children) {
      if (holds_current(*child)) return true;
    }
    return false;
  }

  // Whether the page list shows the page's progress: its own word or its parents', the
  // book's, else the reader's setting, off unless they turned it on (the pages' word then).
  bool shows_progress(const model::PageEntry& page) const {
    // The pages by their keys, made when a row with progress first asks.
    if (by_id_.empty()) {
      by_id_.reserve(book_.pages.size());
      for (const auto& each : book_.pages) by_id_.emplace(each.id, &each);
    }
    std::set<std::string_view> seen;
    for (const model::PageEntry* up = &page; up != nullptr && seen.insert(up->id).second;) {
      if (up->show_progress) return *up->show_progress;
      const auto parent = up->parent ? by_id_.find(*up->parent) : by_id_.end();
      up = parent == by_id_.end() ? nullptr : parent->second;
    }
    return book_.show_progress.value_or(false);
  }

  void link(std::string& out, const model::PageEntry& page) const {
    out += "<a";
    append_attribute(out, "class", page.missing ? "nav-page nav-missing" : "nav-page");
    append_attribute(out, "href", page_address(document_, page.id));
    if (!bare_) {
      append_attribute(out, "data-page", page.id);
      out += " draggable=\"true\"";
    }
    if (page.id == current_) out += " aria-current=\"page\"";
    out += '>';
    append_escaped(out, page.title);
    if (page.file_label) {
      out += "<span class=\"nav-file\"";
      append_attribute(out, "title", page.file ? page.file->string() : *page.file_label);
      out += '>';
      append_escaped(out, *page.file_label);
      out += "</span>";
    }
    if (page.missing) out += "<span class=\"nav-note\">missing</span>";
    if (page.progress && page.progress->total > 0 && shows_progress(page)) progress(out, *page.progress);
    out += "</a>";
  }

  static void progress(std::string& out, const model::TaskCount& count) {
    const std::string label = std::to_string(count.done) + "/" + std::to_string(count.total);
    const auto filled = static_cast<long>(std::floor(100.0 * count.done / std::max<std::uint32_t>(1, count.total) + 0.5));
    out += "<span class=\"nav-progress\"";
    append_attribute(out, "data-state", count.done == count.total ? "done" : "open");
    append_attribute(out, "title", label + " tasks done");
    out += "><svg viewBox=\"0 0 16 16\" class=\"nav-progress-ring\" aria-hidden=\"true\">"
           "<circle cx=\"8\" cy=\"8\" r=\"6\" pathLength=\"100\" class=\"nav-progress-track\"></circle>"
           "<circle cx=\"8\" cy=\"8\" r=\"6\" pathLength=\"100\" class=\"nav-progress-done\" stroke-dasharray=\"";
    out += std::to_string(filled);
    out += " 100\"></circle></svg>";
    out += label;
    out += "</span>";
  }

  void page(std::string& out, const PageNode& node) {
    ++row_;
    const bool current = node.page->id == current_;
    if (node.children.empty()) {
      out += current || bare_ ? "<li>" : "<li data-steps=\"later\">";
      link(out, *node.page);
      if (current) kept_steps(out, node.page->id);
      out += "</li>";
      return;
    }
    out += "<li><details";
    append_attribute(out, "data-folder", "page:" + node.page->id);
    out += current || bare_ ? " open=\"\"><summary>" : " open=\"\"><summary data-steps=\"later\">";
    link(out, *node.page);
    if (current) kept_steps(out, node.page->id);
    out += "</summary>";
    std::vector<Entry> children;
    for (auto* child : node.children) children.push_back(Entry{nullptr, child});
    list(out, children);
    out += "</details></li>";
  }

  const model::BookOutline& book_;
  std::string_view document_;
  std::string_view current_;
  mutable std::unordered_map<std::string_view, const model::PageEntry*> by_id_;
  bool bare_ = false;     // drawing a far run's rows, without the pages' hooks
  std::optional<View> view_;  // drawing a near run: the rows the list's view shows
  std::size_t row_ = 0;       // the row the next one drawn stands at, within a near run
};

// A live section (liveSections, nav_live.ts) with its moves (placeSections, nav_sections.ts).
void live_section(std::string& out, std::string_view key, std::string_view title, std::string_view none, bool up, bool down) {
  out += "<details";
  append_attribute(out, "data-folder", key);
  out += " open=\"\"";
  append_attribute(out, "data-nav-section", key);
  out += "><summary><span class=\"nav-folder\">";
  append_escaped(out, title);
  out += "</span><span class=\"nav-steps nav-section-steps\"";
  append_attribute(out, "data-moves", key);
  out += '>';
  if (up) put_step(out, "↑", "Move section up", " nav-section-move", {});
  if (down) put_step(out, "↓", "Move section down", " nav-section-move", {});
  out += "</span></summary><ul class=\"nav-list\"><li class=\"nav-none\">";
  append_escaped(out, none);
  out += "</li></ul></details>";
}

}  // namespace page_list
}  // namespace

std::string page_list_markup(const model::BookOutline& book, std::string_view document, std::string_view current,
                             bool has_favorites, const PageListFacts& facts) {
  if (has_favorites || !book.archived.empty() || !book.archived_folders.empty() || !book.resources.empty()) return {};
  if (!facts.no_open_questions || !facts.no_open_conversations) return {};
  std::string out;
  out.reserve(256 + book.pages.size() * 160 + book.sections.size() * 1400);
  out += "<nav class=\"book-nav\" aria-label=\"Pages\"";
  render::append_attribute(out, "data-document", document);
  out += " data-served=\"\"><h2 class=\"nav-title\">";
  render::append_escaped(out, book.title);
  out += "</h2>";
  using page_list::live_section;
  using page_list::put_step;
  put_step(out, "+", "New page", "", {{"data-add-book", ""}});
  put_step(out, "New folder", "New folder", "", {{"data-new-folder", ""}});
  live_section(out, "questions", "Questions", "No open questions", false, true);
  live_section(out, "conversations", "Conversations", "No open conversations", true, true);
  out += "<div class=\"nav-section-heading\" data-nav-section=\"pages\"><span class=\"nav-folder\">Pages</span>"
         "<span class=\"nav-steps nav-section-steps\" data-moves=\"pages\">";
  put_step(out, "↑", "Move section up", " nav-section-move", {});
  out += "</span></div>";
  page_list::Tree tree(book);
  std::string pages;
  page_list::Drawer(book, document, current).book_list(pages, tree.root);
  // The pages' list is the section's: it carries the section's name.
  out += "<ul class=\"nav-list\" data-nav-section=\"pages\"";
  out += pages.substr(std::string_view("<ul class=\"nav-list\"").size());
  put_step(out, "Link a file…", "Link a file…", "", {{"data-link-file", ""}});
  out += "</nav>";
  return out;
}

}  // namespace zenip::server::http
