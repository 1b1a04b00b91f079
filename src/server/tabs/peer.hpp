#pragma once
// The address and port of the TCP connection a request or a page came on: what the
// front door reads from its socket and the tab registry keeps for each page.
#include <cstdint>
#include <string>

namespace zenip::server {

struct Peer {
  std::string address;
  std::uint16_t port = 0;
  bool operator==(const Peer&) const = default;
};

}  // namespace zenip::server
