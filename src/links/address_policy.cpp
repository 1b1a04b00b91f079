/*
 * Turns host names and address texts into IpAddress values and judges whether a fetch may connect
 * to them. The bytes stay in network order from the system calls through to the range checks. IPv6
 * forms that carry an IPv4 address are judged by the IPv4 ranges. Each FetchNetwork pairs a
 * resolver with a policy; the preview one consults the hosts named in the environment first, then
 * falls back to the system resolver and the public-address check.
 */
#include "links/address_policy.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

#include "core/error.hpp"

namespace zenip::links {
namespace {

bool in_v4_net(const std::uint8_t* b, std::uint32_t net, int bits) {
  std::uint32_t value = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
  // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0 bits.
  std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
  return (value & mask) == (net & mask);
}

bool public_v4(const std::uint8_t* b) {
  struct Net {
    std::uint32_t net;
    int bits;
  };
  static constexpr Net refused[] = {
      {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},
      {0xA9FE0000, 16}, {0xAC100000, 12}, {0xC0A80000, 16},
  };
  for (const auto& net : refused) {
    if (in_v4_net(b, net.net, net.bits)) return false;
  }
  return true;
}

bool all_zero(const std::uint8_t* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

std::vector<IpAddress> system_resolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0) throw Error(host + " could not be resolved: " + ::gai_strerror(rc));
  std::vector<IpAddress> out;
  for (auto* entry = found; entry; entry = entry->ai_next) {
    IpAddress address;
    if (entry->ai_family == AF_INET) {
      std::memcpy(address.bytes.data(), &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr, 4);
    } else if (entry->ai_family == AF_INET6) {
      address.v6 = true;
      std::memcpy(address.bytes.data(), &reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr, 16);
    } else {
      continue;
    }
    out.push_back(address);
  }
  ::freeaddrinfo(found);
  if (out.empty()) throw Error(host + " could not be resolved: no address");
  return out;
}

}  // namespace

std::optional<IpAddress> read_ip_address(std::string_view text) {
  // The size test comes first because front and back are undefined on an empty text. "[::1]" goes
  // on as "::1".
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::string copy(text);
  // The C functions below stop at the first null byte, so a text with one inside would be read by
  // its front part alone.
  if (copy.empty() || copy.find('\0') != std::string::npos) return std::nullopt;
  IpAddress address;
  in_addr v4{};
  // inet_aton reads the short and numeric forms ("127.1", "0x7f000001") that
  // resolvers and browsers take as addresses; inet_pton would miss them.
  if (copy.find(':') == std::string::npos && ::inet_aton(copy.c_str(), &v4) != 0) {
    std::memcpy(address.bytes.data(), &v4, 4);
    return address;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, copy.c_str(), &v6) == 1) {
    address.v6 = true;
    std::memcpy(address.bytes.data(), &v6, 16);
    return address;
  }
  return std::nullopt;
}

std::string ip_text(const IpAddress& address) {
  char buffer[INET6_ADDRSTRLEN] = {};
  if (!address.v6) {
    ::inet_ntop(AF_INET, address.bytes.data(), buffer, sizeof buffer);
    return buffer;
  }
  ::inet_ntop(AF_INET6, address.bytes.data(), buffer, sizeof buffer);
  return std::string("[") + buffer + "]";
}

bool is_public_address(const IpAddress& address) {
  const std::uint8_t* b = address.bytes.data();
  if (!address.v6) return public_v4(b);
  if (all_zero(b, 15) && (b[15] == 0 || b[15] == 1)) return false;  // :: and ::1
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;           // fe80::/10
  if ((b[0] & 0xfe) == 0xfc) return false;                           // fc00::/7
  if (all_zero(b, 10) && b[10] == 0xff && b[11] == 0xff) return public_v4(b + 12);  // ::ffff:a.b.c.d
  if (all_zero(b, 12)) return public_v4(b + 12);                                     // ::a.b.c.d
  return true;
}

const FetchNetwork& open_web() {
  static const FetchNetwork network{
      system_resolve,
      [](const IpAddress& address, std::uint16_t) { return is_public_address(address); },
  };
  return network;
}

namespace {

// ZENIP_LINK_HOSTS read: each named host and its address; pairs that do not read are left out.
std::vector<std::pair<std::string, IpAddress>> led_hosts() {
  std::vector<std::pair<std::string, IpAddress>> hosts;
  const char* raw = std::getenv("ZENIP_LINK_HOSTS");
  std::string_view rest = raw ? raw : "";
  while (!rest.empty()) {
    auto comma = rest.find(',');
    // Without a comma this takes all that is left, and the next line empties rest, which ends the
    // loop.
    std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    auto equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    if (auto address = read_ip_address(pair.substr(equals + 1))) hosts.emplace_back(std::string(pair.substr(0, equals)), *address);
  }
  return hosts;
}

}  // namespace

const FetchNetwork& preview_network() {
  // Built on the first call, so later changes to the environment have no effect. The lambdas
  // capture hosts by value because the local list is gone once this initializer returns.
  static const FetchNetwork network = [] {
    auto hosts = led_hosts();
    if (hosts.empty()) return open_web();
    return FetchNetwork{
        [hosts](const std::string& host) {
          for (const auto& [name, address] : hosts) {
            // The name must match exactly, case included, and the first pair wins when a name is
            // listed twice.
            if (name == host) return std::vector{address};
          }
          return system_resolve(host);
        },
        [hosts](const IpAddress& address, std::uint16_t) {
          for (const auto& led : hosts) {
            // Tested before the public check, which would refuse a led address such as 127.0.0.1.
            if (led.second == address) return true;
          }
          return is_public_address(address);
        },
    };
  }();
  return network;
}

}  // namespace zenip::links
