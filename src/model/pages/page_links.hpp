#pragma once
// Where the links written in one page lead, by target as written. A loaded book keeps
// one for every page (ten thousand pages hold hundreds of thousands of links), so it is
// held compactly: all texts of the page's links in one buffer, one small entry per
// link, sorted by target. Each link is given out as the LinkTarget it stands for.
// Written and read exactly as a `std::map<std::string, LinkTarget>`: an object of the
// targets in ascending byte order.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/indexed_iterator.hpp"
#include "core/record.hpp"
#include "model/pages/link_target.hpp"

namespace zenip::model {

class PageLinks {
 public:
  // One link as the page holds it, its texts viewing the page's buffer.
  struct View {
    std::string_view target;
    std::optional<std::string_view> page, diagram, fragment, file, broken;
  };

  // Yields `std::pair<std::string_view, LinkTarget>`: `for (const auto& [target, link] : links)`.
  using const_iterator = IndexedIterator<PageLinks, std::pair<std::string_view, LinkTarget>>;
  using iterator = const_iterator;

  PageLinks() = default;
  PageLinks(std::initializer_list<std::pair<std::string, LinkTarget>> links);
  // Made in one go from a map, which is already in target order.
  explicit PageLinks(const std::map<std::string, LinkTarget>& links) : PageLinks(in_order(links)) {}
  // Made in one go from links already in target order, each target once: a map, or a
  // sorted list of target and link.
  template <class Links>
  static PageLinks in_order(const Links& links) {
    PageLinks out;
    std::size_t bytes = 0;
    for (const auto& [target, link] : links) bytes += std::string_view(target).size() + text_bytes(link);
    out.texts_.reserve(bytes);
    out.entries_.reserve(std::size(links));
    for (const auto& [target, link] : links) out.entries_.push_back(out.add_texts(target, link));
    return out;
  }

  // Links in any order, each target once, made into a table: each link's texts go into
  // the table as the link comes, with no list of the links beside it, and the entries
  // are put in target order at the end. A page of many links resolves them one by one.
  class Builder;

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, entries_.size()}; }

  // The link written as `target`, if the page has one.
  std::optional<LinkTarget> find(std::string_view target) const;
  // The same for a target the page has; std::out_of_range for another.
  LinkTarget at(std::string_view target) const;
  // The link at `index` in target order, without copying its texts.
  View view(std::size_t index) const;
  // The same with its texts copied, as the iteration yields it.
  std::pair<std::string_view, LinkTarget> operator[](std::size_t index) const;

  // Sets the link of `target`, keeping the order (the record reader's way in).
  void insert_or_assign(std::string_view target, const LinkTarget& link);
  void clear();

  friend bool operator==(const PageLinks& a, const PageLinks& b);

 private:
  // A link's texts stand one after the other from `at`: the target, then each field
  // present, in View's order; a field's size is `absent` when it is not there.
  static constexpr std::uint32_t absent = UINT32_MAX;
  static constexpr std::size_t field_count = 5;
  struct Entry {
    std::uint32_t at = 0;
    std::uint32_t target = 0;
    std::uint32_t fields[field_count] = {absent, absent, absent, absent, absent};
  };

  Entry add_texts(std::string_view target, const LinkTarget& link);
  static std::size_t text_bytes(const LinkTarget& link);
  std::string_view target_of(const Entry& entry) const { return {texts_.data() + entry.at, entry.target}; }
  std::size_t lower_bound(std::string_view target) const;

  std::vector<Entry> entries_;  // sorted by target
  std::string texts_;
};

class PageLinks::Builder {
 public:
  // Room for `links` links whose texts take about `bytes` bytes in all.
  void reserve(std::size_t links, std::size_t bytes);
  void add(std::string_view target, const LinkTarget& link) { links_.entries_.push_back(links_.add_texts(target, link)); }
  // The links another builder holds added after these (none of its targets here).
  void append(Builder&& later);
  PageLinks done() &&;

 private:
  PageLinks links_;
};

}  // namespace zenip::model

namespace zenip::record {
// Written and read as the target-keyed object it stands for (model/pages/page_links.cpp).
template <>
const Codec& codec_of<model::PageLinks, detail::Flavor::plain>();
}  // namespace zenip::record
