#pragma once
// The iterator of a list that keeps its items packed (in one buffer, say) and hands
// each out by its index as a value made anew (`list[index]`): input only, compared by
// index, so `begin()` is `{this, 0}` and `end()` is `{this, size()}`.
#include <cstddef>
#include <iterator>

namespace zenip {

template <class List, class Value>
class IndexedIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Value;

  IndexedIterator() = default;
  IndexedIterator(const List* list, std::size_t at) : list_(list), at_(at) {}
  Value operator*() const { return (*list_)[at_]; }
  IndexedIterator& operator++() {
    ++at_;
    return *this;
  }
  IndexedIterator operator++(int) {
    auto was = *this;
    ++at_;
    return was;
  }
  bool operator==(const IndexedIterator& other) const { return at_ == other.at_; }

 private:
  const List* list_ = nullptr;
  std::size_t at_ = 0;
};

}  // namespace zenip
