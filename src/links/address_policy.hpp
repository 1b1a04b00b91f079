#pragma once
// Where a preview fetch may connect: only to addresses on the open web. Every hop
// of a fetch resolves its host, refuses it when any of its addresses is not public,
// and then connects to exactly the address it checked (so a name cannot answer the
// check with one address and the connection with another).
//
// The resolver and the policy are values, so that tests can lead a made-up name to a
// server of their own on 127.0.0.1 and allow only that address.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::links {

struct IpAddress {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // IPv4: the first four
  bool operator==(const IpAddress&) const = default;
};

// The text as an address: IPv4 in every form the system's resolver reads as one
// ("127.1", "0x7f.0.0.1", "2130706433") or IPv6 (square brackets allowed).
std::optional<IpAddress> read_ip_address(std::string_view text);
// As a URL's host or a connection names it: dotted quad, or IPv6 in brackets.
std::string ip_text(const IpAddress& address);

// False for 0.0.0.0/8, 10/8, 100.64/10, 127/8, 169.254/16, 172.16/12, 192.168/16,
// the IPv6 unspecified and loopback addresses, fe80::/10, fc00::/7, and an IPv4
// address mapped into IPv6 (::ffff:a.b.c.d) or compatible with it (::a.b.c.d) when
// its IPv4 address is not public.
bool is_public_address(const IpAddress& address);

struct FetchNetwork {
  // A host name's addresses; fails (zenip::Error) when it cannot be resolved.
  std::function<std::vector<IpAddress>(const std::string& host)> resolve;
  // Whether a connection to this address and port may be made.
  std::function<bool(const IpAddress& address, std::uint16_t port)> allow;
};

// The system's resolver and the open-web policy.
const FetchNetwork& open_web();

// The network the server's previews use: the open web, unless ZENIP_LINK_HOSTS names
// hosts ("name=address,name=address") that are then led to those addresses, which
// alone of the non-public ones may be reached, the way tests put an outside host on
// 127.0.0.1. Read once.
const FetchNetwork& preview_network();

}  // namespace zenip::links
