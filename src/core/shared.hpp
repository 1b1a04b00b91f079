#pragma once
// Shared<T>: a value that copies share until one of them changes it. Copying costs a
// reference count, not a copy of the value: a loaded book's pages are copied into each
// new book made from it, and the link maps of its thousands of unchanged pages need
// not be copied (nor freed) each time.
//
// It reads like a pointer to T (`x->`, `*x`). Const access shares; non-const access
// first makes the value this Shared's own (copying it when another Shared holds it too),
// so a change never shows through another copy. A default-made or moved-from Shared
// holds nothing and reads as `T{}`.
//
// Thread safety: copies may be made, read and dropped on any threads at once, as with
// a `std::shared_ptr<const T>`; one Shared object is changed by one thread at a time.
// Comparison compares values. The record framework reads and writes a Shared<T> member
// exactly as it does a T one.
#include <memory>
#include <type_traits>
#include <utility>

namespace zenip {

template <class T>
class Shared {
 public:
  using value_type = T;

  Shared() noexcept = default;
  Shared(const T& value) : value_(std::make_shared<T>(value)) {}
  Shared(T&& value) : value_(std::make_shared<T>(std::move(value))) {}

  Shared& operator=(const T& value) {
    value_ = std::make_shared<T>(value);
    return *this;
  }
  Shared& operator=(T&& value) {
    value_ = std::make_shared<T>(std::move(value));
    return *this;
  }

  const T& operator*() const { return value_ ? *value_ : fresh(); }
  const T* operator->() const { return &**this; }
  T& operator*() { return own(); }
  T* operator->() { return &own(); }

  // Whether both hold the very same value (shared, not copied).
  bool same(const Shared& other) const { return value_ && value_ == other.value_; }

  friend bool operator==(const Shared& a, const Shared& b) { return a.value_ == b.value_ || *a == *b; }
  friend bool operator==(const Shared& a, const T& b) { return *a == b; }

 private:
  T& own() {
    if (!value_) {
      value_ = std::make_shared<T>();
    } else if (value_.use_count() > 1) {
      value_ = std::make_shared<T>(*value_);
    }
    return *value_;
  }
  static const T& fresh() {
    static const T value{};
    return value;
  }

  std::shared_ptr<T> value_;
};

}  // namespace zenip
