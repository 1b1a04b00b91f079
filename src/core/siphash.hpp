#pragma once
// SipHash-1-3 (one compression round, three finalization rounds): the one copy for
// every stable short hash the system writes (fingerprints of entries, cached picture
// names, the numbers behind the request runner's dynamic values). Not for secrets.
#include <cstdint>
#include <string_view>

namespace zenip::text {

// The hash of `bytes` under the 128-bit key (key0, key1); the zero key unless given.
std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0 = 0, std::uint64_t key1 = 0);

}  // namespace zenip::text
