#include "search/folded_texts.hpp"

#include <algorithm>
#include <cstring>

#include "search/find_text.hpp"
#include "search/match.hpp"

namespace zenip::search {

FoldedTexts::Span FoldedTexts::add(std::string_view folded) {
  Span span{static_cast<std::uint32_t>(buffer_.size()), static_cast<std::uint32_t>(folded.size()),
            static_cast<std::uint32_t>(starts_.size())};
  starts_.push_back(span.at);
  buffer_.append(folded);
  buffer_.push_back('\n');
  return span;
}

bool FoldedTexts::contains(std::string_view term) const { return find_text(buffer_, term) != std::string_view::npos; }

bool FoldedTexts::qualities(std::string_view term, unsigned char* out) const {
  const std::size_t texts = starts_.size();
  std::memset(out, 0, texts);
  if (term.empty() || texts == 0) return false;
  const std::string_view all(buffer_);
  bool found = false;
  std::size_t text = 0;  // the text the search is in
  std::size_t from = 0;
  while (true) {
    const std::size_t at = find_text(all, term, from);
    if (at == std::string_view::npos) break;
    // The text holding it: the last one starting at or before it (a word holds no line
    // break, so it never runs into the next text).
    while (text + 1 < texts && starts_[text + 1] <= at) ++text;
    const std::size_t end = text + 1 < texts ? starts_[text + 1] - 1 : all.size() - 1;
    const std::string_view one = all.substr(starts_[text], end - starts_[text]);
    const auto quality = static_cast<unsigned char>(occurrence_quality(one, at - starts_[text], term.size()));
    out[text] = std::max(out[text], quality);
    found = true;
    if (out[text] == 3) {
      if (text + 1 == texts) break;
      from = starts_[++text];  // nothing better in this text
    } else {
      from = at + term.size();
    }
  }
  return found;
}

}  // namespace zenip::search
