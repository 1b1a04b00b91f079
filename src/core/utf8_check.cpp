#include "core/utf8_check.hpp"

#include "core/text.hpp"

namespace zenip::text {
namespace {

// The length a lead byte announces; 1 for a byte that leads nothing (it then fails the
// check on its own).
std::size_t announced_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the piece without a sequence its end cuts.
std::size_t whole_sequences_length(std::string_view piece) {
  const std::size_t size = piece.size();
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(piece[size - back]);
    if (is_continuation_byte(byte)) continue;
    return announced_length(byte) > back ? size - back : size;
  }
  return size;
}

}  // namespace

void Utf8Check::feed(std::string_view piece) {
  if (!valid_) return;
  if (!carry_.empty()) {
    const std::size_t need = announced_length(static_cast<unsigned char>(carry_[0]));
    while (carry_.size() < need && !piece.empty()) {
      carry_.push_back(piece.front());
      piece.remove_prefix(1);
    }
    if (carry_.size() < need) return;
    valid_ = is_valid_utf8(carry_);
    carry_.clear();
    if (!valid_) return;
  }
  const std::size_t whole = whole_sequences_length(piece);
  valid_ = is_valid_utf8(piece.substr(0, whole));
  carry_.assign(piece.substr(whole));
}

}  // namespace zenip::text
