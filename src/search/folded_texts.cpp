#include "search/folded_texts.hpp"

#include "search/find_text.hpp"

namespace zenip::search {

FoldedTexts::Span FoldedTexts::add(std::string_view folded) {
  Span span{static_cast<std::uint32_t>(buffer_.size()), static_cast<std::uint32_t>(folded.size())};
  buffer_.append(folded);
  buffer_.push_back('\n');
  return span;
}

bool FoldedTexts::contains(std::string_view term) const { return find_text(buffer_, term) != std::string_view::npos; }

}  // namespace zenip::search
