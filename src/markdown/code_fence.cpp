/*
 * Measures the longest run of backticks in the content and builds a fence that no line of it can
 * close: a run of four gives five.
 */
#include "markdown/code_fence.hpp"

#include <algorithm>

namespace zenip::markdown {

std::string code_fence_for(std::string_view content) {
  std::size_t longest = 0;
  for (std::size_t at = content.find('`'); at != std::string_view::npos; at = content.find('`', at)) {
    const std::size_t end = std::min(content.find_first_not_of('`', at), content.size());
    longest = std::max(longest, end - at);
    at = end;
  }
  return std::string(longest >= 3 ? longest + 1 : 3, '`');
}

}  // namespace zenip::markdown
