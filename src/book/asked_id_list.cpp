#include "book/asked_id_list.hpp"

#include <stdexcept>

namespace zenip::book {

AskedIdList::AskedIdList(const std::vector<render::AskedPageId>& asked) {
  std::size_t bytes = 0;
  for (const auto& question : asked) bytes += question.id.size();
  // A page's ids are far below 2 GiB; more would run into the entries' known bit.
  if (bytes >= known_bit) throw std::length_error("asked page ids of 2 GiB or more");
  texts_.reserve(bytes);
  ends_.reserve(asked.size());
  for (const auto& question : asked) {
    texts_.append(question.id);
    ends_.push_back(static_cast<std::uint32_t>(texts_.size()) | (question.known ? known_bit : 0));
  }
}

}  // namespace zenip::book
