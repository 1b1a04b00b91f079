#include "book/link_targets.hpp"

#include <algorithm>
#include <cstring>

#include "book/book_paths.hpp"
#include "book/link_move.hpp"
#include "book/work_pool.hpp"
#include "core/text.hpp"
#include "core/text_sort.hpp"

namespace zenip::book {

namespace {

// Whether `text` holds "parent" in any mix of cases.
bool holds_parent_key(std::string_view text) {
  constexpr std::string_view rest = "arent";
  for (std::size_t at = 0; at + 6 <= text.size(); ++at) {
    if (text[at] != 'p' && text[at] != 'P') continue;
    bool same = true;
    for (std::size_t k = 0; k < rest.size() && same; ++k) same = text::ascii_lower(text[at + 1 + k]) == rest[k];
    if (same) return true;
  }
  return false;
}

// The targets of one text, gathered for sorting: names below the page's folder as
// pieces of the text (sorted as names, since they share the folder, and made paths
// only once each), the others as paths.
class TargetList final : public MoveTargetSink {
 public:
  void name_in_folder(std::string_view folder, std::string_view name) override {
    if (names_.empty()) {
      folder_ = folder;  // the same for every name of a scan
      names_.reserve(16);  // a page of links has tens: grown from one, it moved them four times
    }
    names_.push_back(name);
  }
  void path(std::string&& path) override {
    if (is_lexically_plain(path)) {
      paths_.push_back(std::move(path));
    } else {
      paths_.push_back(std::filesystem::path(path).lexically_normal().native());
    }
  }

  // Every target once, in byte order.
  std::vector<std::string> sorted() && {
    sort_each_once();
    std::vector<std::string> out;
    out.reserve(names_.size() + paths_.size());  // kept with the book, one list per page
    std::size_t next = 0;  // the paths merged in between, one equal to a name's left out
    for (std::string_view name : names_) {
      std::string joined(folder_.size() + 1 + name.size(), '/');
      std::memcpy(joined.data(), folder_.data(), folder_.size());
      std::memcpy(joined.data() + folder_.size() + 1, name.data(), name.size());
      for (; next < paths_.size() && paths_[next] <= joined; ++next) {
        if (paths_[next] != joined) out.push_back(std::move(paths_[next]));
      }
      out.push_back(std::move(joined));
    }
    for (; next < paths_.size(); ++next) out.push_back(std::move(paths_[next]));
    out.shrink_to_fit();
    return out;
  }

  // The same targets as kept with the book, the list's folder `folder`: the names go
  // into it as they are when they lie in it, as they do unless the folder is spelled
  // otherwise than the scan's.
  LinkTargetList kept(std::string_view folder) && {
    const bool names_in_folder = names_.empty() || (folder.size() == folder_.size() + 1 && folder.back() == '/' &&
                                                    folder.starts_with(folder_)) ||
                                 folder == folder_;
    if (folder.empty() || !names_in_folder) return LinkTargetList(std::move(*this).sorted(), folder);
    sort_each_once();
    return LinkTargetList::of_names_and_paths(folder, names_, paths_);
  }

 private:
  void sort_each_once() {
    text::sort_by_text(names_, [](std::string_view name) { return name; });
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    std::sort(paths_.begin(), paths_.end());
    paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
  }

  std::string folder_;
  std::vector<std::string_view> names_;
  std::vector<std::string> paths_;
};

// Whether `text` may hold a target: every rewritten form names it after one of these,
// and most texts hold none.
bool may_hold_targets(std::string_view text) {
  constexpr std::string_view openers[] = {"](", "]:", "src", "href"};
  return std::any_of(std::begin(openers), std::end(openers),
                     [&](std::string_view opener) { return text.find(opener) != std::string_view::npos; }) ||
         holds_parent_key(text);
}

}  // namespace

std::vector<std::string> link_targets_of_text(std::string_view text, const std::filesystem::path& folder) {
  if (!may_hold_targets(text)) return {};
  TargetList targets;
  scan_move_targets(text, folder, targets);
  return std::move(targets).sorted();
}

LinkTargetList kept_link_targets_of_text(std::string_view text, const std::filesystem::path& folder) {
  if (!may_hold_targets(text)) return LinkTargetList({}, folder.native());
  TargetList targets;
  scan_move_targets(text, folder, targets);
  return std::move(targets).kept(folder.native());
}

void read_every_page_link_targets(const Book& book) {
  parallel_for(book.link_targets.size(), 0, [&](std::size_t i) { (void)*book.link_targets[i]; });
}

bool page_may_link_into(const Book& book, std::size_t index, const std::vector<std::string>& places) {
  if (index >= book.link_targets.size()) return true;
  const auto& targets = *book.link_targets[index];
  return std::any_of(places.begin(), places.end(),
                     [&](const std::string& place) { return targets.any_at_or_below(place); });
}

}  // namespace zenip::book
