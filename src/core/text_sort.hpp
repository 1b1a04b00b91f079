#pragma once
// Sorting many texts that begin alike, as the paths and targets of a page of many
// links do ("notes/note-10000.md", "notes/note-10001.md", ...): each comparison of a
// plain sort walks the shared beginning again. Here the beginning all texts share is
// found once, the eight bytes after it are read as one number per text, and a
// comparison looks at the rest of the texts only when those numbers are equal.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::text {

// The order of the items by the texts `text_of` gives (std::string_view, byte by byte,
// as std::sort with `<` on the texts): their indices, equal texts in no particular
// order. The items stay where they are.
template <class T, class TextOf>
std::vector<std::size_t> order_by_text(const std::vector<T>& items, TextOf text_of) {
  std::vector<std::size_t> order;
  if (items.empty()) return order;
  std::size_t shared = text_of(items[0]).size();
  const std::string_view first = text_of(items[0]);
  for (const T& item : items) {
    const std::string_view text = text_of(item);
    const std::string_view head = first.substr(0, shared);
    shared = static_cast<std::size_t>(std::mismatch(head.begin(), head.end(), text.begin(), text.end()).first -
                                      head.begin());
    if (shared == 0) break;
  }
  struct Keyed {
    std::uint64_t head;  // the eight bytes after the shared beginning, big end first, 0 past the end
    std::size_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view text = text_of(items[i]);
    std::uint64_t head = 0;
    if (text.size() >= shared + 8) {
      std::memcpy(&head, text.data() + shared, 8);
      if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap64(head);
    } else {
      for (std::size_t at = shared; at < shared + 8; ++at) {
        head = head << 8 | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
      }
    }
    keyed.push_back({head, i});
  }
  // Unequal numbers order their texts as the bytes do (a text that ends reads as 0,
  // which orders it before any longer text but ties with a zero byte: the rest decides).
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    return std::string_view(text_of(items[a.index])).substr(shared) <
           std::string_view(text_of(items[b.index])).substr(shared);
  });
  order.reserve(items.size());
  for (const Keyed& k : keyed) order.push_back(k.index);
  return order;
}

// The items themselves put in that order.
template <class T, class TextOf>
void sort_by_text(std::vector<T>& items, TextOf text_of) {
  const auto order = order_by_text(items, text_of);
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

}  // namespace zenip::text
