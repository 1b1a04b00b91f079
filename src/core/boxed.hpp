#pragma once
// Boxed<T>: an optional value kept on the heap. A record that holds a large member
// which is mostly absent (an agent's identity on a message, the picture of a
// reference) would otherwise carry that member's full size inline in every copy:
// ten thousand conversations then fill tens of megabytes that are almost all empty
// optionals, and every save, load and copy walks through them. Boxed costs one
// pointer when empty and reads like std::optional (`if (x)`, `x->`, `*x`, `emplace`,
// `reset`, `= std::nullopt`, `== std::nullopt`).
//
// Value semantics: copying copies the held value, comparison compares held values
// (two empty boxes are equal), moving moves the box. The record framework reads and
// writes a Boxed<T> member exactly as it does a std::optional<T> one.
#include <compare>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/heap_copy.hpp"

namespace zenip {

template <class T>
class Boxed {
 public:
  using value_type = T;

  Boxed() noexcept = default;
  Boxed(std::nullopt_t) noexcept {}
  Boxed(const T& value) { held_.emplace(value); }
  Boxed(T&& value) { held_.emplace(std::move(value)); }
  // Whatever converts to a T implicitly converts to a Boxed<T> as well, as it does to
  // a std::optional<T>: `.to = "lead"` for a Boxed<std::string>.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Boxed> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> && std::is_convertible_v<U &&, T>)
  Boxed(U&& value) {
    held_.emplace(std::forward<U>(value));
  }
  Boxed(const std::optional<T>& value) {
    if (value) held_.emplace(*value);
  }
  Boxed(std::optional<T>&& value) {
    if (value) held_.emplace(std::move(*value));
  }

  Boxed& operator=(std::nullopt_t) noexcept {
    held_.reset();
    return *this;
  }
  Boxed& operator=(const T& value) {
    held_.assign(value);
    return *this;
  }
  Boxed& operator=(T&& value) {
    held_.assign(std::move(value));
    return *this;
  }
  Boxed& operator=(const std::optional<T>& value) {
    if (value) return *this = *value;
    held_.reset();
    return *this;
  }
  Boxed& operator=(std::optional<T>&& value) {
    if (value) return *this = std::move(*value);
    held_.reset();
    return *this;
  }

  bool has_value() const noexcept { return held_.get() != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }

  // Unchecked, as std::optional's: the caller knows a value is held.
  T& operator*() noexcept { return *held_.get(); }
  const T& operator*() const noexcept { return *held_.get(); }
  T* operator->() noexcept { return held_.get(); }
  const T* operator->() const noexcept { return held_.get(); }

  // Checked: throws std::bad_optional_access when empty.
  T& value() {
    if (!has_value()) throw std::bad_optional_access();
    return **this;
  }
  const T& value() const {
    if (!has_value()) throw std::bad_optional_access();
    return **this;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return has_value() ? **this : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    return held_.emplace(std::forward<Args>(args)...);
  }
  void reset() noexcept { held_.reset(); }

  // A std::optional copy, for code that keeps the value apart from its record or
  // takes an optional; copies the held value.
  std::optional<T> optional() const { return has_value() ? std::optional<T>(**this) : std::nullopt; }
  operator std::optional<T>() const { return optional(); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
  }
  friend bool operator==(const Boxed& a, std::nullopt_t) noexcept { return !a; }
  friend bool operator==(const Boxed& a, const T& b) { return a && *a == b; }
  friend bool operator==(const Boxed& a, const std::optional<T>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
  }

 private:
  HeapCopy<T> held_;
};

}  // namespace zenip
