#pragma once
// SharedList<T>: a list read like a std::vector<T> whose elements copies of the list
// share until one of them changes an element. Copying a list of thousands copies none
// of them: a loaded book's pages are copied into every book made from it, and an
// update changes a few of them.
//
// Every read (`[]`, `at`, `front`, `back`, iterating) reads the shared element, also
// through a non-const list, so no read copies one by chance. A change is asked for by
// name: `edit(i)` makes element i this list's own first (copying it when another list
// holds it too), so a change never shows through another copy; `replace`, `insert`,
// `erase` and `push_back` move the elements' handles, not the elements.
//
// The elements stand in chunks of a few dozen, each chunk shared between copies as the
// elements are: copying a list costs a reference count per chunk, a change copies the
// handles of its element's chunk. Not contiguous: no `data()`; `[]` finds the chunk
// (a binary search over the chunks), iterating walks them in order.
//
// Thread safety as for Shared<T>: copies of a list and of its elements may be read and
// dropped on any threads at once; one list is changed by one thread at a time.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <stdexcept>
#include <vector>

#include "core/shared.hpp"

namespace zenip {

template <class T>
class SharedList {
  using Chunk = std::vector<Shared<T>>;
  static constexpr std::size_t chunk_size = 64;  // a full chunk; one grows to twice that before it splits

 public:
  // Reads the elements; a list is changed through its own members only.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;

    const T& operator*() const { return *list_->handle_at(*this); }
    const T* operator->() const { return &**this; }
    const T& operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() {
      ++at_;
      if (++offset_ == list_->chunks_[chunk_]->size()) {
        ++chunk_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      auto was = *this;
      ++*this;
      return was;
    }
    const_iterator& operator--() {
      --at_;
      if (offset_ == 0) {
        --chunk_;
        offset_ = list_->chunks_[chunk_]->size();
      }
      --offset_;
      return *this;
    }
    const_iterator operator--(int) {
      auto was = *this;
      --*this;
      return was;
    }
    const_iterator& operator+=(difference_type n) { return *this = list_->iterator_at(at_ + static_cast<std::size_t>(n)); }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    friend class SharedList;
    const_iterator(const SharedList* list, std::size_t at, std::size_t chunk, std::size_t offset)
        : list_(list), at_(at), chunk_(chunk), offset_(offset) {}
    const SharedList* list_ = nullptr;
    std::size_t at_ = 0;  // the element's index in the list
    std::size_t chunk_ = 0;
    std::size_t offset_ = 0;
  };
  using iterator = const_iterator;
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = const T&;
  using const_reference = const T&;
  // The record framework reads and writes it as the list of its elements.
  using record_list = T;

  SharedList() = default;
  SharedList(std::vector<T> items) {
    for (auto& item : items) push_back(std::move(item));
  }
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
  bool empty() const { return size() == 0; }
  void reserve(std::size_t) {}
  void clear() {
    chunks_.clear();
    ends_.clear();
  }
  void resize(std::size_t n) {  // a new element reads as T{} until made
    while (size() > n) erase(end() - 1);
    while (size() < n) push_back(Shared<T>());
  }

  const T& operator[](std::size_t i) const { return *handle(i); }
  const T& at(std::size_t i) const { return *handle(check(i)); }
  const T& front() const { return *handle(0); }
  const T& back() const { return *handle(size() - 1); }
  const_iterator begin() const { return {this, 0, 0, 0}; }
  const_iterator end() const { return {this, size(), chunks_.size(), 0}; }
  // Element `i` as shared.
  const Shared<T>& handle(std::size_t i) const {
    auto [chunk, offset] = locate(i);
    const Chunk& items = *chunks_[chunk];
    return items[offset];
  }

  // Element `i` to change: this list's own, copied first when another list shares it.
  T& edit(std::size_t i) { return *own_handle(check(i)); }
  // Element `i` replaced by `item`; the element it was is left to the lists sharing it.
  void replace(std::size_t i, Shared<T> item) { own_handle(check(i)) = std::move(item); }
  void replace(std::size_t i, T item) { replace(i, Shared<T>(std::move(item))); }

  void push_back(Shared<T> item) {
    if (chunks_.empty() || chunks_.back()->size() >= chunk_size) {
      chunks_.push_back(std::make_shared<Chunk>());
      chunks_.back()->reserve(chunk_size);
      ends_.push_back(size());
    }
    own_chunk(chunks_.size() - 1).push_back(std::move(item));
    ++ends_.back();
  }
  void push_back(const T& item) { push_back(Shared<T>(item)); }
  void push_back(T&& item) { push_back(Shared<T>(std::move(item))); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    push_back(Shared<T>(T(std::forward<Args>(args)...)));
    return *own_handle(size() - 1);
  }
  const_iterator insert(const_iterator at, Shared<T> item) {
    const std::size_t i = at.at_;
    if (i == size()) {
      push_back(std::move(item));
      return iterator_at(i);
    }
    auto [chunk, offset] = locate(i);
    Chunk& items = own_chunk(chunk);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(offset), std::move(item));
    for (std::size_t c = chunk; c < ends_.size(); ++c) ++ends_[c];
    if (items.size() >= 2 * chunk_size) split(chunk);
    return iterator_at(i);
  }
  const_iterator insert(const_iterator at, T item) { return insert(at, Shared<T>(std::move(item))); }
  const_iterator erase(const_iterator at) {
    const std::size_t i = at.at_;
    auto [chunk, offset] = locate(i);
    Chunk& items = own_chunk(chunk);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(offset));
    for (std::size_t c = chunk; c < ends_.size(); ++c) --ends_[c];
    if (items.empty()) {
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
      ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(chunk));
    }
    return iterator_at(i);
  }
  const_iterator erase(const_iterator first, const_iterator last) {
    const std::size_t i = first.at_;
    for (std::size_t n = last.at_ - first.at_; n > 0; --n) erase(iterator_at(i));
    return iterator_at(i);
  }

  // Whether element `i` is the very one `other`'s element `j` is (shared, not copied).
  bool shares(std::size_t i, const SharedList& other, std::size_t j) const { return handle(i).same(other.handle(j)); }

  // Empties the list and hands over its chunks, so that a large list can be dropped on
  // several threads at once, a chunk each (what other copies share stays theirs).
  using Part = std::shared_ptr<const std::vector<Shared<T>>>;
  std::vector<Part> take_parts() {
    std::vector<Part> parts(std::make_move_iterator(chunks_.begin()), std::make_move_iterator(chunks_.end()));
    chunks_.clear();
    ends_.clear();
    return parts;
  }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    if (a.size() != b.size()) return false;
    auto other = b.begin();
    for (auto at = a.begin(); at != a.end(); ++at, ++other) {
      if (!(a.handle_at(at) == b.handle_at(other))) return false;
    }
    return true;
  }

 private:
  // The chunk holding element `i` and its place there; for `size()`, one past the last.
  std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
    const auto chunk = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), i) - ends_.begin());
    return {chunk, chunk == 0 ? i : i - ends_[chunk - 1]};
  }
  const_iterator iterator_at(std::size_t i) const {
    if (i >= size()) return end();
    auto [chunk, offset] = locate(i);
    return {this, i, chunk, offset};
  }
  // Through a const chunk: reading an element never makes it this list's own.
  const Shared<T>& handle_at(const const_iterator& at) const {
    const Chunk& items = *chunks_[at.chunk_];
    return items[at.offset_];
  }
  std::size_t check(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("SharedList: no such element");
    return i;
  }
  // Chunk `c` as this list's own: its handles copied first when another list shares it.
  Chunk& own_chunk(std::size_t c) {
    if (chunks_[c].use_count() > 1) chunks_[c] = std::make_shared<Chunk>(*chunks_[c]);
    return *chunks_[c];
  }
  Shared<T>& own_handle(std::size_t i) {
    auto [chunk, offset] = locate(i);
    return own_chunk(chunk)[offset];
  }
  // A chunk grown to twice the size splits in two.
  void split(std::size_t c) {
    Chunk& items = *chunks_[c];
    auto tail = std::make_shared<Chunk>(std::make_move_iterator(items.begin() + chunk_size),
                                        std::make_move_iterator(items.end()));
    items.erase(items.begin() + chunk_size, items.end());
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(c), ends_[c] - (chunks_[c + 1]->size()));
  }

  std::vector<std::shared_ptr<Chunk>> chunks_;  // none empty
  std::vector<std::size_t> ends_;               // for each chunk: the index after its last element
};

}  // namespace zenip
