#pragma once
// HeapCopy<T>: the storage of Boxed<T> and Held<T>, a value on the heap that copies
// with its owner. Copying copies the value, assigning a copy or a value reuses the
// value's own storage when one is there, moving moves the pointer.
#include <memory>
#include <utility>

namespace zenip {

template <class T>
class HeapCopy {
 public:
  HeapCopy() noexcept = default;
  HeapCopy(const HeapCopy& other) {
    if (other.value_) value_ = std::make_unique<T>(*other.value_);
  }
  HeapCopy(HeapCopy&&) noexcept = default;
  ~HeapCopy() = default;

  HeapCopy& operator=(const HeapCopy& other) {
    if (this == &other) return *this;
    if (other.value_) {
      assign(*other.value_);
    } else {
      value_.reset();
    }
    return *this;
  }
  HeapCopy& operator=(HeapCopy&&) noexcept = default;

  template <class U>
  void assign(U&& value) {
    if (value_) {
      *value_ = std::forward<U>(value);
    } else {
      value_ = std::make_unique<T>(std::forward<U>(value));
    }
  }
  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() noexcept { value_.reset(); }
  T* get() const noexcept { return value_.get(); }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace zenip
