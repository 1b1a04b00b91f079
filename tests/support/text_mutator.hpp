#pragma once
// The fuzz loops' edit of a seed text: one to `most_edits` edits, each inserting one
// of `pieces` (the reader's own punctuation and words), erasing one to four bytes, or
// putting any byte in a byte's place.
#include <random>
#include <string>
#include <vector>

namespace zenip::testing {

inline std::string mutate_text(std::string text, std::mt19937& random, const std::vector<std::string>& pieces,
                               int most_edits) {
  const int edits = 1 + static_cast<int>(random() % static_cast<unsigned>(most_edits));
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 3) {
      case 0:
        text.insert(at, pieces[random() % pieces.size()]);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1 + random() % 4);
        break;
      default:
        if (at < text.size()) text[at] = static_cast<char>(random() % 256);
        break;
    }
  }
  return text;
}

}  // namespace zenip::testing
