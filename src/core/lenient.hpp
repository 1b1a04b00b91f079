#pragma once
// An optional value of the pages' own kept in a stored record, read leniently: a value
// that does not read as T (written by older pages, or by hand) reads as none and is
// logged, instead of failing the whole record around it, and so the whole file that
// holds it. Otherwise it is a std::optional<T>, read and written as one.
#include <optional>

namespace zenip {

template <class T>
class Lenient : public std::optional<T> {
 public:
  using std::optional<T>::optional;
  using std::optional<T>::operator=;

  friend bool operator==(const Lenient& a, const Lenient& b) {
    return static_cast<const std::optional<T>&>(a) == static_cast<const std::optional<T>&>(b);
  }
};

}  // namespace zenip
