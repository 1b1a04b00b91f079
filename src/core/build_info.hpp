#pragma once
// Constants fixed when the program is built.
#include <cstdint>
#include <string_view>

namespace zenip::build {
extern const std::string_view version;  // "0.7.1"
extern const std::string_view commit;   // seven hex digits, "0000000" outside a git checkout
extern const std::int64_t committed;    // commit time in seconds since 1970, 0 outside a checkout
}  // namespace zenip::build
