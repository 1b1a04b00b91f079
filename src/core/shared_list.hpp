#pragma once
// SharedList<T>: a list read like a std::vector<T> whose elements copies of the list
// share until one of them changes an element. Copying a list of thousands costs a
// reference count per element, not a copy of each: a loaded book's pages are copied
// into every book made from it, and an update changes a few of them.
//
// Every read (`[]`, `at`, `front`, `back`, iterating) reads the shared element, also
// through a non-const list, so no read copies one by chance. A change is asked for by
// name: `edit(i)` makes element i this list's own first (copying it when another list
// holds it too), so a change never shows through another copy; `replace`, `insert`,
// `erase` and `push_back` move the elements' handles, not the elements.
//
// Not contiguous: no `data()`. Thread safety as for Shared<T>: copies of a list and of
// its elements may be read and dropped on any threads at once; one list is changed by
// one thread at a time.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "core/shared.hpp"

namespace zenip {

template <class T>
class SharedList {
  using Items = std::vector<Shared<T>>;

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
    explicit const_iterator(typename Items::const_iterator at) : at_(at) {}

    const T& operator*() const { return **at_; }
    const T* operator->() const { return &**at_; }
    const T& operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { return --at_, *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

    typename Items::const_iterator base() const { return at_; }

   private:
    typename Items::const_iterator at_{};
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
    items_.reserve(items.size());
    for (auto& item : items) items_.emplace_back(std::move(item));
  }
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void reserve(std::size_t n) { items_.reserve(n); }
  void clear() { items_.clear(); }
  void resize(std::size_t n) { items_.resize(n); }  // a new element reads as T{} until made

  const T& operator[](std::size_t i) const { return *items_[i]; }
  const T& at(std::size_t i) const { return *items_.at(i); }
  const T& front() const { return *items_.front(); }
  const T& back() const { return *items_.back(); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // Element `i` to change: this list's own, copied first when another list shares it.
  T& edit(std::size_t i) { return *items_.at(i); }
  // Element `i` replaced by `item`; the element it was is left to the lists sharing it.
  void replace(std::size_t i, T item) { items_.at(i) = Shared<T>(std::move(item)); }

  void push_back(const T& item) { items_.emplace_back(item); }
  void push_back(T&& item) { items_.emplace_back(std::move(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return *items_.emplace_back(T(std::forward<Args>(args)...));
  }
  const_iterator insert(const_iterator at, T item) {
    return const_iterator(items_.insert(at.base(), Shared<T>(std::move(item))));
  }
  const_iterator erase(const_iterator at) { return const_iterator(items_.erase(at.base())); }
  const_iterator erase(const_iterator first, const_iterator last) {
    return const_iterator(items_.erase(first.base(), last.base()));
  }

  // Whether element `i` is the very one `other`'s element `j` is (shared, not copied).
  bool shares(std::size_t i, const SharedList& other, std::size_t j) const { return items_[i].same(other.items_[j]); }

  friend bool operator==(const SharedList& a, const SharedList& b) { return a.items_ == b.items_; }

 private:
  Items items_;
};

}  // namespace zenip
