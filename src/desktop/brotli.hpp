#pragma once
// Unpacking Brotli (RFC 7932) data held in the program, such as the app's built-in page.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::desktop {

// The unpacked bytes; none when `packed` is not one whole Brotli stream or unpacks to
// more than `limit` bytes.
std::optional<std::string> brotli_unpack(std::string_view packed, std::size_t limit = std::size_t{1} << 20);

}  // namespace zenip::desktop
