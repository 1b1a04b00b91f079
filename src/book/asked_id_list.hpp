#pragma once
// The page ids one page's rendering asked the book about, with the answers, as a load
// keeps them for the next (a reused rendering holds while the book answers alike): all
// ids in one buffer, one small entry per id, in the order asked. A book keeps a list
// for every page, and a page of twenty links asks twenty ids.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/indexed_iterator.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

class AskedIdList {
 public:
  // One id as the list holds it, viewing the list's buffer (valid as long as the list is).
  struct View {
    std::string_view id;
    bool known = false;
  };

  using const_iterator = IndexedIterator<AskedIdList, View>;
  using iterator = const_iterator;

  AskedIdList() = default;
  // The ids in their order (each_id_once gives each once).
  explicit AskedIdList(const std::vector<render::AskedPageId>& asked);

  bool empty() const { return ends_.empty(); }
  std::size_t size() const { return ends_.size(); }
  View operator[](std::size_t index) const {
    const std::size_t from = index == 0 ? 0 : ends_[index - 1] & ~known_bit;
    const std::size_t to = ends_[index] & ~known_bit;
    return {std::string_view(texts_).substr(from, to - from), (ends_[index] & known_bit) != 0};
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, ends_.size()}; }

  bool operator==(const AskedIdList& other) const { return ends_ == other.ends_ && texts_ == other.texts_; }

 private:
  // Where each id ends in texts_, and in the top bit whether the book knew it.
  static constexpr std::uint32_t known_bit = std::uint32_t{1} << 31;
  std::vector<std::uint32_t> ends_;
  std::string texts_;
};

}  // namespace zenip::book
