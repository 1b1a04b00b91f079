/*
 * Encodes three bytes at a time into four characters, then pads a remainder of one or two bytes to
 * a full group.
 */
#include "core/base64.hpp"

namespace zenip::base64 {

void append_encoded(std::string& out, std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Kept as an offset because the resize may move the buffer; for the same reason `bytes` must not
  // view `out`. Four bytes add (4 + 2) / 3 * 4 = 8 characters.
  const std::size_t start = out.size();
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* at = out.data() + start;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned triple = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
    *at++ = alphabet[(triple >> 18) & 63];
    *at++ = alphabet[(triple >> 12) & 63];
    *at++ = alphabet[(triple >> 6) & 63];
    *at++ = alphabet[triple & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // Missing bytes count as zero bits: "M" alone becomes "TQ==".
  unsigned triple = unsigned(in[i]) << 16;
  if (rest == 2) triple |= unsigned(in[i + 1]) << 8;
  *at++ = alphabet[(triple >> 18) & 63];
  *at++ = alphabet[(triple >> 12) & 63];
  *at++ = rest == 2 ? alphabet[(triple >> 6) & 63] : '=';
  *at++ = '=';
}

std::string encode(std::string_view bytes) {
  std::string out;
  append_encoded(out, bytes);
  return out;
}

}  // namespace zenip::base64
