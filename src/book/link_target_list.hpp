#pragma once
// The files one page's links lead to (Book::link_targets), as the book keeps them: in
// byte order, each once, all in one buffer with one small entry per path. A loaded
// book keeps a list for every page and a page of twenty links has twenty: as strings,
// each absolute path on the heap of its own, they held about as much as the pages'
// Markdown did.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::book {

class LinkTargetList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const LinkTargetList* list, std::size_t at) : list_(list), at_(at) {}
    std::string_view operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      auto was = *this;
      ++at_;
      return was;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const LinkTargetList* list_ = nullptr;
    std::size_t at_ = 0;
  };
  using iterator = const_iterator;

  LinkTargetList() = default;
  // The paths as they are given (sorted, each once, as link_targets_of_text gives them).
  LinkTargetList(const std::vector<std::string>& paths);

  bool empty() const { return ends_.empty(); }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t index) const {
    const std::size_t from = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(texts_).substr(from, ends_[index] - from);
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, ends_.size()}; }
  // The index of the first path not before `text` in byte order.
  std::size_t lower_bound(std::string_view text) const;

  bool operator==(const LinkTargetList& other) const { return ends_ == other.ends_ && texts_ == other.texts_; }

 private:
  std::vector<std::uint32_t> ends_;  // where each path ends in texts_
  std::string texts_;
};

}  // namespace zenip::book
