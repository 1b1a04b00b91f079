#pragma once
// The files one page's links lead to (Book::link_targets), as the book keeps them: in
// byte order, each once, all in one buffer with one small entry per path, the page's
// folder written once rather than at the start of every path in it. A loaded book keeps
// a list for every page and a page of twenty links has twenty: as strings, each
// absolute path on the heap of its own, they held about as much as the pages' Markdown.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/indexed_iterator.hpp"

namespace zenip::book {

class LinkTargetList {
 public:
  // Yields each path whole, as a new string.
  using const_iterator = IndexedIterator<LinkTargetList, std::string>;
  using iterator = const_iterator;

  LinkTargetList() = default;
  // The paths as they are given (sorted, each once, as link_targets_of_text gives them);
  // those in `folder` (the page's, where its links are read from; without it, the first
  // path's) are kept without it.
  LinkTargetList(const std::vector<std::string>& paths, std::string_view folder = {});
  // The same list as the constructor's of `folder` ("/" added when it has none) joined
  // with each of `names`, merged in byte order with `paths` (a path equal to a joined
  // name once), given `folder`: made from the pieces, without the joined strings. Names
  // and paths each sorted and each once.
  static LinkTargetList of_names_and_paths(std::string_view folder, std::span<const std::string_view> names,
                                           std::span<const std::string> paths);

  bool empty() const { return ends_.empty(); }
  std::size_t size() const { return ends_.size(); }
  std::string operator[](std::size_t index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, ends_.size()}; }
  // The index of the first path not before `text` in byte order.
  std::size_t lower_bound(std::string_view text) const;
  // Whether a path is `place` or lies below it (`place` ending in "/": starts with it).
  bool any_at_or_below(std::string_view place) const;

  bool operator==(const LinkTargetList& other) const;

 private:
  // Where each path ends in texts_, and in the top bit whether it lies in folder_.
  static constexpr std::uint32_t in_folder_bit = std::uint32_t{1} << 31;
  struct Parts {
    std::string_view folder;
    std::string_view name;
  };
  Parts parts(std::size_t index) const;

  std::vector<std::uint32_t> ends_;
  std::string folder_;  // ending in "/"
  std::string texts_;
};

}  // namespace zenip::book
