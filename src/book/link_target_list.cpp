#include "book/link_target_list.hpp"

#include <stdexcept>

namespace zenip::book {

LinkTargetList::LinkTargetList(const std::vector<std::string>& paths) {
  std::size_t bytes = 0;
  for (const auto& path : paths) bytes += path.size();
  // A page's targets are far below 4 GiB; a larger list would be cut off silently.
  if (bytes >= UINT32_MAX) throw std::length_error("link targets of 4 GiB or more");
  texts_.reserve(bytes);
  ends_.reserve(paths.size());
  for (const auto& path : paths) {
    texts_.append(path);
    ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
  }
}

std::size_t LinkTargetList::lower_bound(std::string_view text) const {
  std::size_t low = 0, high = size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if ((*this)[middle] < text) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace zenip::book
