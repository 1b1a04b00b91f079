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
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zenip {

template <class T>
class Boxed {
 public:
  using value_type = T;

  Boxed() noexcept = default;
  Boxed(std::nullopt_t) noexcept {}
  Boxed(const T& value) : held_(std::make_unique<T>(value)) {}
  Boxed(T&& value) : held_(std::make_unique<T>(std::move(value))) {}
  // Whatever converts to a T implicitly converts to a Boxed<T> as well, as it does to
  // a std::optional<T>: `.to = "lead"` for a Boxed<std::string>.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Boxed> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> && std::is_convertible_v<U &&, T>)
  Boxed(U&& value) : held_(std::make_unique<T>(std::forward<U>(value))) {}
  Boxed(const std::optional<T>& value) {
    if (value) held_ = std::make_unique<T>(*value);
  }
  Boxed(std::optional<T>&& value) {
    if (value) held_ = std::make_unique<T>(std::move(*value));
  }
  Boxed(const Boxed& other) {
    if (other.held_) held_ = std::make_unique<T>(*other.held_);
  }
  Boxed(Boxed&&) noexcept = default;
  ~Boxed() = default;

  // Reuses the held value's own storage when both hold one.
  Boxed& operator=(const Boxed& other) {
    if (this == &other) return *this;
    if (!other.held_) {
      held_.reset();
    } else if (held_) {
      *held_ = *other.held_;
    } else {
      held_ = std::make_unique<T>(*other.held_);
    }
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  Boxed& operator=(std::nullopt_t) noexcept {
    held_.reset();
    return *this;
  }
  Boxed& operator=(const T& value) {
    if (held_) {
      *held_ = value;
    } else {
      held_ = std::make_unique<T>(value);
    }
    return *this;
  }
  Boxed& operator=(T&& value) {
    if (held_) {
      *held_ = std::move(value);
    } else {
      held_ = std::make_unique<T>(std::move(value));
    }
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

  bool has_value() const noexcept { return held_ != nullptr; }
  explicit operator bool() const noexcept { return held_ != nullptr; }

  // Unchecked, as std::optional's: the caller knows a value is held.
  T& operator*() noexcept { return *held_; }
  const T& operator*() const noexcept { return *held_; }
  T* operator->() noexcept { return held_.get(); }
  const T* operator->() const noexcept { return held_.get(); }

  // Checked: throws std::bad_optional_access when empty.
  T& value() {
    if (!held_) throw std::bad_optional_access();
    return *held_;
  }
  const T& value() const {
    if (!held_) throw std::bad_optional_access();
    return *held_;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return held_ ? *held_ : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    held_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *held_;
  }
  void reset() noexcept { held_.reset(); }

  // A std::optional copy, for code that keeps the value apart from its record or
  // takes an optional; copies the held value.
  std::optional<T> optional() const { return held_ ? std::optional<T>(*held_) : std::nullopt; }
  operator std::optional<T>() const { return optional(); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.held_ || !b.held_) return !a.held_ && !b.held_;
    return *a.held_ == *b.held_;
  }
  friend bool operator==(const Boxed& a, std::nullopt_t) noexcept { return !a.held_; }
  friend bool operator==(const Boxed& a, const T& b) { return a.held_ && *a.held_ == b; }
  friend bool operator==(const Boxed& a, const std::optional<T>& b) {
    if (!a.held_ || !b) return !a.held_ && !b;
    return *a.held_ == *b;
  }

 private:
  std::unique_ptr<T> held_;
};

}  // namespace zenip
