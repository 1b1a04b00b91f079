#pragma once
// The probes of one page's links as a load keeps them for the next (which checks that
// they still hold before it reuses the links). A book keeps one list for every page,
// and a page of twenty links asks twenty questions: held as LinkProbe values, each with
// its path on the heap, they were the largest part of a loaded 10,000-page book, more
// than the pages' own tables. So all texts of a page's probes stand in one buffer, with
// one small entry per probe, in the order they were asked; the folder most of them lie
// in (the page's own, where its links are read from) is written once.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/indexed_iterator.hpp"
#include "render/link_check.hpp"

namespace zenip::render {

class LinkProbeList {
 public:
  // One probe as the list holds it, its texts viewing the list's buffer (valid as long
  // as the list is): its path is `folder` followed by `name`.
  struct View {
    LinkProbe::Asked asked = LinkProbe::Asked::file_exists;
    std::string_view folder;
    std::string_view name;
    bool exists = false;
    std::string_view page;

    std::string path() const {
      std::string out;
      out.reserve(folder.size() + name.size());
      return out.append(folder).append(name);
    }
    bool path_is(std::string_view text) const {
      return text.size() == folder.size() + name.size() && text.starts_with(folder) && text.ends_with(name);
    }
  };

  using const_iterator = IndexedIterator<LinkProbeList, View>;
  using iterator = const_iterator;

  LinkProbeList() = default;
  // The probes in their order, their texts copied in one go.
  explicit LinkProbeList(const std::vector<LinkProbe>& probes);

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, entries_.size()}; }
  View operator[](std::size_t index) const;

  friend bool operator==(const LinkProbeList& a, const LinkProbeList& b);

 private:
  // A probe's path (without `folder_` when `in_folder`) stands at `at`, its page right
  // after it.
  struct Entry {
    std::uint32_t at = 0;
    std::uint32_t path = 0;
    std::uint32_t page = 0;
    LinkProbe::Asked asked = LinkProbe::Asked::file_exists;
    bool exists = false;
    bool in_folder = false;
  };

  std::vector<Entry> entries_;
  std::string folder_;  // up to its last "/"
  std::string texts_;
};

// Whether the file system and `book` still answer every probe as they did (as the
// list's form of link_probes_hold).
bool link_probes_hold(const LinkBook& book, const LinkProbeList& probes, const ProbesKnown& known);

}  // namespace zenip::render
