#include "server/socket/peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zenip::server::socket {

namespace {

// The inode of the socket whose local end is 127.0.0.1:port, from /proc/net/tcp.
std::optional<std::string> loopback_inode(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  if (!table) return std::nullopt;
  std::string line;
  std::getline(table, line);  // the heading
  const unsigned long loopback_address = htonl(INADDR_LOOPBACK);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
      continue;
    }
    auto colon = local.find(':');
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    unsigned long address = std::strtoul(local.substr(0, colon).c_str(), &end, 16);
    unsigned long local_port = std::strtoul(local.substr(colon + 1).c_str(), &end, 16);
    if (address == loopback_address && local_port == port && inode != "0") return inode;
  }
  return std::nullopt;
}

bool same_path_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::optional<int> loopback_port_owner(std::uint16_t port) {
  auto inode = loopback_inode(port);
  if (!inode) return std::nullopt;
  const std::string wanted = "socket:[" + *inode + "]";
  std::error_code failed;
  for (const auto& process : std::filesystem::directory_iterator("/proc", failed)) {
    const std::string name = process.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
      std::error_code gone;
      auto target = std::filesystem::read_symlink(fd.path(), gone);
      if (!gone && target.native() == wanted) return std::atoi(name.c_str());
    }
  }
  return std::nullopt;
}

bool is_desktop_app_program(const std::filesystem::path& program, const std::filesystem::path& own_program) {
  if (own_program.empty() || program.empty()) return false;
  return same_path_text(program.string(), (own_program.parent_path() / "zenip_app").string());
}

bool peer_is_desktop_app(std::uint16_t peer_port) {
  try {
    auto owner = loopback_port_owner(peer_port);
    if (!owner) return false;
    std::error_code failed;
    auto program = std::filesystem::read_symlink("/proc/" + std::to_string(*owner) + "/exe", failed);
    if (failed) return false;
    auto own = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return false;
    return is_desktop_app_program(program, own);
  } catch (...) {
    return false;
  }
}

}  // namespace zenip::server::socket
