#pragma once
// A visit that names every alternative: `std::visit(Overloaded{[](const A&) {...},
// [](const OneOf<B, C> auto&) {...}}, value)` fails to build when the variant gains an
// alternative no lambda takes, where a chain of get_if would let it fall through.
#include <concepts>

namespace zenip {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// `T` is one of `U...`: a lambda taking `const OneOf<B, C> auto&` takes B and C alone.
template <class T, class... U>
concept OneOf = (std::same_as<T, U> || ...);

}  // namespace zenip
