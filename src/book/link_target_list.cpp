/*
 * Packs a sorted list of paths into one text buffer with one 32-bit entry per path: the offset
 * where its text ends, and a top bit saying that the shared folder was cut from its front. Both
 * builders fill these same three fields, so reading does not depend on which one ran. Lookups
 * compare folder and name piece by piece without joining them. They use binary search, so entries
 * must have been added in byte order; the builders take that order from their input and do not
 * sort.
 */
#include "book/link_target_list.hpp"

#include <algorithm>
#include <stdexcept>

namespace zenip::book {

namespace {

// `head` followed by `tail` compared with `text`, as std::string_view::compare would
// compare the two joined.
int compare_joined(std::string_view head, std::string_view tail, std::string_view text) {
  // With head "/b/", tail "x.md" and text "/b/y.md", the heads match over three bytes and "x.md"
  // against "y.md" decides, giving a negative result.
  const std::size_t shared = std::min(head.size(), text.size());
  if (const int order = head.substr(0, shared).compare(text.substr(0, shared)); order != 0) return order;
  if (shared < head.size()) return 1;  // the text ends within the head
  return tail.compare(text.substr(shared));
}

// A text no longer than the head is decided by the head alone. Otherwise it must cover the whole
// head, and its rest must begin the tail: "/b/su" matches "/b/" with "sub/x.md".
bool joined_starts_with(std::string_view head, std::string_view tail, std::string_view text) {
  if (text.size() <= head.size()) return head.starts_with(text);
  return text.starts_with(head) && tail.starts_with(text.substr(head.size()));
}

}  // namespace

LinkTargetList::LinkTargetList(const std::vector<std::string>& paths, std::string_view folder) {
  if (!folder.empty()) {
    folder_.assign(folder);
    if (!folder_.ends_with('/')) folder_ += '/';
  } else if (!paths.empty()) {
    // "/b/c/x.md" gives the folder "/b/c/". Without a slash the folder stays empty and each path
    // is stored whole.
    if (const auto slash = paths.front().rfind('/'); slash != std::string::npos)
      folder_ = paths.front().substr(0, slash + 1);
  }
  auto in_folder = [&](const std::string& path) { return !folder_.empty() && path.starts_with(folder_); };
  std::size_t bytes = 0;
  for (const auto& path : paths) bytes += path.size() - (in_folder(path) ? folder_.size() : 0);
  // A page's targets are far below 2 GiB; more would run into the entries' folder bit.
  if (bytes >= in_folder_bit) throw std::length_error("link targets of 2 GiB or more");
  texts_.reserve(bytes);
  ends_.reserve(paths.size());
  for (const auto& path : paths) {
    const bool inside = in_folder(path);
    texts_.append(std::string_view(path).substr(inside ? folder_.size() : 0));
    // For the folder "/b/", the paths "/b/a.md" and "/c/d.md" give the text "a.md/c/d.md" and the
    // ends 4 (with the bit) and 11. The size check above keeps offsets clear of that bit.
    ends_.push_back(static_cast<std::uint32_t>(texts_.size()) | (inside ? in_folder_bit : 0));
  }
}

LinkTargetList LinkTargetList::of_names_and_paths(std::string_view folder, std::span<const std::string_view> names,
                                                  std::span<const std::string> paths) {
  LinkTargetList list;
  list.folder_.assign(folder);
  if (!list.folder_.ends_with('/')) list.folder_ += '/';
  // This is a view into the list's own folder, which must not change until the merge is over.
  const std::string_view head = list.folder_;
  auto in_folder = [&](std::string_view path) { return !head.empty() && path.starts_with(head); };
  // An upper bound: a path equal to a joined name is counted here but not stored, hence the
  // shrinking at the end.
  std::size_t bytes = 0;
  for (std::string_view name : names) bytes += name.size();
  for (std::string_view path : paths) bytes += path.size() - (in_folder(path) ? head.size() : 0);
  if (bytes >= in_folder_bit) throw std::length_error("link targets of 2 GiB or more");
  list.texts_.reserve(bytes);
  list.ends_.reserve(names.size() + paths.size());
  auto add_path = [&](std::string_view path) {
    const bool inside = in_folder(path);
    list.texts_.append(path.substr(inside ? head.size() : 0));
    list.ends_.push_back(static_cast<std::uint32_t>(list.texts_.size()) | (inside ? in_folder_bit : 0));
  };
  // With folder "/b/", names "a.md" and "c.md", and paths "/b/b/x.md", "/b/c.md" and "/z.md", the
  // order becomes a.md, b/x.md, c.md, /z.md; "/b/c.md" is passed over as a duplicate.
  std::size_t next = 0;
  for (std::string_view name : names) {
    // The paths up to the joined name go first; one equal to it is the name's entry.
    for (; next < paths.size(); ++next) {
      const int order = compare_joined(head, name, paths[next]);
      if (order < 0) break;
      if (order > 0) add_path(paths[next]);
    }
    list.texts_.append(name);
    list.ends_.push_back(static_cast<std::uint32_t>(list.texts_.size()) | in_folder_bit);
  }
  for (; next < paths.size(); ++next) add_path(paths[next]);
  // The shrunk list of a page with few targets, as the constructor's.
  if (list.texts_.size() < bytes) list.texts_.shrink_to_fit();
  return list;
}

LinkTargetList::Parts LinkTargetList::parts(std::size_t index) const {
  // An entry begins where the one before it ends, so the folder bit must be masked off both
  // offsets. The index is not checked and must be below size().
  const std::size_t from = index == 0 ? 0 : ends_[index - 1] & ~in_folder_bit;
  const std::size_t to = ends_[index] & ~in_folder_bit;
  const bool inside = (ends_[index] & in_folder_bit) != 0;
  // Both views point into this list's buffers and last only as long as those stay unchanged.
  return {inside ? std::string_view(folder_) : std::string_view(), std::string_view(texts_).substr(from, to - from)};
}

std::string LinkTargetList::operator[](std::size_t index) const {
  const Parts path = parts(index);
  std::string out;
  out.reserve(path.folder.size() + path.name.size());
  return out.append(path.folder).append(path.name);
}

std::size_t LinkTargetList::lower_bound(std::string_view text) const {
  std::size_t low = 0, high = size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const Parts path = parts(middle);
    if (compare_joined(path.folder, path.name, text) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Entries that merely share the prefix can come first: for "/b/a", "/b/a-x.md" sorts before
// "/b/a/x.md" because "-" precedes "/". The loop therefore walks on until the prefix no longer
// matches.
bool LinkTargetList::any_at_or_below(std::string_view place) const {
  // The place itself sorts first of everything at or below it.
  for (std::size_t at = lower_bound(place); at < size(); ++at) {
    const Parts path = parts(at);
    if (!joined_starts_with(path.folder, path.name, place)) return false;
    const std::size_t length = path.folder.size() + path.name.size();
    if (length == place.size() || place.ends_with('/')) return true;
    // The path is longer than the place here, so this byte exists, either in the folder or in the
    // name.
    const char next =
        place.size() < path.folder.size() ? path.folder[place.size()] : path.name[place.size() - path.folder.size()];
    if (next == '/') return true;
  }
  return false;
}

bool LinkTargetList::operator==(const LinkTargetList& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    const Parts mine = parts(i), theirs = other.parts(i);
    // Whole paths are compared, so lists cut at different folders can still be equal. Checking
    // lengths first spares joining strings that cannot match.
    if (mine.folder.size() + mine.name.size() != theirs.folder.size() + theirs.name.size() || (*this)[i] != other[i])
      return false;
  }
  return true;
}

}  // namespace zenip::book
