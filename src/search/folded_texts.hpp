#pragma once
// The folded texts of one search entry (a page, a conversation) kept end to end in one
// buffer. A query reads an entry's texts from consecutive memory instead of one
// allocation per text, and can reject an entry with one look per word: a query word
// holds no white space, so with a line break between texts it never matches across two,
// and a word absent from the buffer is absent from every text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::search {

class FoldedTexts {
 public:
  // Where one text lies in the buffer, and its place among the texts (0 the first added).
  struct Span {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    std::uint32_t index = 0;
  };

  // Appends a folded text and answers where it lies.
  Span add(std::string_view folded);
  std::string_view operator[](Span span) const { return std::string_view(buffer_).substr(span.at, span.size); }
  // How many texts were added.
  std::size_t size() const { return starts_.size(); }
  // Whether the word occurs in one of the texts.
  bool contains(std::string_view term) const;
  // The word's quality (match.hpp) in each text, by place, into `out` (size() entries),
  // found in one pass over the buffer: a text is left at the word's first whole-word
  // occurrence in it. False when the word occurs in none, which costs one look.
  bool qualities(std::string_view term, unsigned char* out) const;
  void shrink() {
    buffer_.shrink_to_fit();
    starts_.shrink_to_fit();
  }

 private:
  std::string buffer_;
  std::vector<std::uint32_t> starts_;  // where each text begins
};

}  // namespace zenip::search
