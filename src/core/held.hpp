#pragma once
// Held<T>: a required value kept on the heap. A variant holds each of its
// alternatives in the room of the largest, so one large member (a whole session, a
// conversation with its reply) makes every value of the variant that large: the
// event log's hundred thousand events would each take the room of a session even
// when most are a page edit of a few strings, and reading a log would spend its time
// touching fresh memory. Held costs one pointer inline and reads like a pointer to T
// (`x->`, `*x`); it converts from a T, so `CommentAdded{comment}` still builds.
//
// A null pointer stands for a default-made T: a default-made or moved-from Held
// allocates nothing and reads as `T{}` (const access to an empty Held gives one
// shared default value; non-const access makes the value first).
//
// Value semantics: copying copies the held value, assigning a copy reuses the
// value's own storage, moving moves the pointer, comparison compares values (an
// empty Held equals one holding `T{}`). The record framework reads and writes a
// Held<T> member exactly as it does a T one. The optional sibling is core/boxed.hpp.
#include <type_traits>
#include <utility>

#include "core/heap_copy.hpp"

namespace zenip {

template <class T>
class Held {
 public:
  using value_type = T;

  Held() noexcept = default;
  Held(const T& value) { held_.emplace(value); }
  Held(T&& value) { held_.emplace(std::move(value)); }
  // Whatever converts to a T implicitly converts to a Held<T> as well, as it does to
  // a std::optional<T>: `.to = "lead"` for a Held<std::optional<std::string>>.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Held> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             std::is_convertible_v<U &&, T>)
  Held(U&& value) {
    held_.emplace(std::forward<U>(value));
  }

  Held& operator=(const T& value) {
    held_.assign(value);
    return *this;
  }
  Held& operator=(T&& value) {
    held_.assign(std::move(value));
    return *this;
  }

  // Non-const access makes the value when none is held yet, so that a write through
  // it lands in this Held rather than in the shared default.
  T& operator*() { return made(); }
  T* operator->() { return &made(); }
  const T& operator*() const { return held_.get() ? *held_.get() : fresh(); }
  const T* operator->() const { return &**this; }

  friend bool operator==(const Held& a, const Held& b) { return *a == *b; }
  friend bool operator==(const Held& a, const T& b) { return *a == b; }

 private:
  T& made() { return held_.get() ? *held_.get() : held_.emplace(); }
  // What an empty Held reads as; made on first use, never changed.
  static const T& fresh() {
    static const T value{};
    return value;
  }

  HeapCopy<T> held_;
};

}  // namespace zenip
