#pragma once
// Moments for samples, written as RFC 3339 texts.
#include <string_view>

#include "core/time.hpp"

namespace zenip::test {

inline time::Timestamp at(std::string_view rfc3339) { return *time::parse_rfc3339(rfc3339); }

}  // namespace zenip::test
