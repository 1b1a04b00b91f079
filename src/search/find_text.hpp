#pragma once
// The byte search every look-up of a folded word goes through. glibc's memmem compares
// pairs of bytes at once, where std::string_view::find stops at every byte equal to the
// word's first one; in texts of a few common words that is several times faster.
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zenip::search {

// The first position at or after `from` where `term` occurs in `text`, else npos.
inline std::size_t find_text(std::string_view text, std::string_view term, std::size_t from = 0) {
  if (from > text.size()) return std::string_view::npos;
  if (term.empty()) return from;
  const void* found = ::memmem(text.data() + from, text.size() - from, term.data(), term.size());
  return found == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

}  // namespace zenip::search
