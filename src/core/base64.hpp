#pragma once
// Standard Base64 (RFC 4648: "+" and "/", padded with "="), for bytes put into data
// addresses.
#include <string>
#include <string_view>

namespace zenip::base64 {

// Appends the encoding of `bytes` to `out`.
void append_encoded(std::string& out, std::string_view bytes);
std::string encode(std::string_view bytes);

}  // namespace zenip::base64
