#include "server/socket/peer.hpp"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "core/env.hpp"

namespace zenip::server::socket {

namespace {

std::optional<std::uint32_t> hex_word(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (failed != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The kernel writes each 32-bit word of an address as it lies in memory (network
// order read as a host integer), so every word goes through ntohl first.
bool is_loopback_address(std::string_view hex) {
  if (hex.size() == 8) {
    auto word = hex_word(hex);
    return word && (ntohl(*word) >> 24) == 127;
  }
  if (hex.size() != 32) return false;
  std::uint32_t words[4];
  for (int i = 0; i < 4; ++i) {
    auto word = hex_word(hex.substr(static_cast<std::size_t>(i) * 8, 8));
    if (!word) return false;
    words[i] = ntohl(*word);
  }
  if (words[0] != 0 || words[1] != 0) return false;
  if (words[2] == 0 && words[3] == 1) return true;                    // ::1
  return words[2] == 0x0000ffffu && (words[3] >> 24) == 127;          // ::ffff:127.x.x.x
}

// "ADDRESS:PORT" at `port` on a loopback address.
bool is_loopback_endpoint(std::string_view endpoint, std::uint16_t port) {
  auto colon = endpoint.find(':');
  if (colon == std::string_view::npos) return false;
  auto found = hex_word(endpoint.substr(colon + 1));
  return found && *found == port && is_loopback_address(endpoint.substr(0, colon));
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// The kernel's answer for one exact connection, asked over its socket diagnostics
// (what /proc/net/tcp is made from, without listing every connection): the socket
// whose local end is 127.0.0.1:local_port and remote end 127.0.0.1:remote_port.
// Outer none: the question could not be asked or had no clear answer.
//
// Each thread keeps its own diagnostics socket open: a server out of descriptors still
// tells its own user from others instead of closing everyone.
class DiagSocket {
 public:
  ~DiagSocket() {
    if (fd_ >= 0) os::close(fd_);
  }
  int get() {
    if (fd_ < 0) fd_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    return fd_;
  }
  // After a failed exchange: a fresh socket next time, with nothing left over in it.
  void drop() {
    if (fd_ >= 0) os::close(fd_);
    fd_ = -1;
  }
  std::uint32_t next_sequence() { return ++sequence_; }

 private:
  int fd_ = -1;
  std::uint32_t sequence_ = 0;
};

std::optional<std::optional<TcpRow>> ask_kernel_for_row(std::uint16_t local_port, std::uint16_t remote_port) {
  thread_local DiagSocket diag;
  int fd = diag.get();
  if (fd < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.header.nlmsg_seq = diag.next_sequence();
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  message.request.id.idiag_sport = htons(local_port);
  message.request.id.idiag_dport = htons(remote_port);
  message.request.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
  message.request.id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  // The kernel answers within sendto, so the reply is there to take without waiting.
  alignas(nlmsghdr) char reply[8192];
  ssize_t got = -1;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof message)) {
    do {
      got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
  }
  auto* header = reinterpret_cast<nlmsghdr*>(reply);
  if (got <= 0 || !NLMSG_OK(header, static_cast<unsigned>(got)) ||
      header->nlmsg_seq != message.header.nlmsg_seq) {
    diag.drop();
    return std::nullopt;
  }
  if (header->nlmsg_type == NLMSG_ERROR) {
    auto* failure = static_cast<nlmsgerr*>(NLMSG_DATA(header));
    if (failure->error == -ENOENT) return std::optional<TcpRow>{};
    return std::nullopt;
  }
  if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
      header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
    return std::nullopt;
  }
  auto* found = static_cast<inet_diag_msg*>(NLMSG_DATA(header));
  return std::optional<TcpRow>(TcpRow{static_cast<uid_t>(found->idiag_uid), found->idiag_inode});
}

bool same_path_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return static_cast<unsigned char>(text::ascii_lower(static_cast<char>(c))); };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::optional<TcpRow> find_loopback_row(std::string_view table, std::uint16_t local_port,
                                        std::optional<std::uint16_t> remote_port) {
  // Columns: slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode.
  std::size_t at = table.find('\n');  // past the heading
  while (at != std::string_view::npos && at < table.size()) {
    std::size_t end = table.find('\n', at + 1);
    std::string_view line = table.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
    at = end;
    auto fields = fields_of(line);
    if (fields.size() < 10 || !is_loopback_endpoint(fields[1], local_port)) continue;
    if (remote_port && !is_loopback_endpoint(fields[2], *remote_port)) continue;
    TcpRow row;
    auto [uid_end, uid_failed] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), row.uid);
    auto [inode_end, inode_failed] =
        std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), row.inode);
    if (uid_failed != std::errc() || inode_failed != std::errc()) continue;
    return row;
  }
  return std::nullopt;
}

std::optional<TcpRow> loopback_tcp_row(std::uint16_t local_port, std::optional<std::uint16_t> remote_port) {
  // A connection named by both ends is asked of the kernel directly: reading the
  // whole table costs in proportion to every connection open, on every accept.
  if (remote_port) {
    if (auto asked = ask_kernel_for_row(local_port, *remote_port); asked && *asked) return *asked;
  }
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    try {
      auto text = fs::read_file_if_exists(table);
      if (!text) continue;
      if (auto row = find_loopback_row(*text, local_port, remote_port)) return row;
    } catch (...) {
      // An unreadable table finds nobody.
    }
  }
  return std::nullopt;
}

bool peer_is_own_user(std::uint16_t peer_port, std::uint16_t server_port) {
  auto row = loopback_tcp_row(peer_port, server_port);
  return row && row->uid == ::geteuid();
}

std::optional<int> loopback_port_owner(std::uint16_t port, std::optional<std::uint16_t> remote_port) {
  auto row = loopback_tcp_row(port, remote_port);
  if (!row || row->inode == 0) return std::nullopt;
  const std::string wanted = "socket:[" + std::to_string(row->inode) + "]";
  std::error_code failed;
  for (const auto& process : fs::folder_entries("/proc", failed)) {
    const std::string name = process.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;
    for (const auto& fd : fs::folder_entries(process.path() / "fd", unreadable)) {
      std::error_code gone;
      auto target = fs::read_symlink(fd.path(), gone);
      if (!gone && target.native() == wanted) return std::atoi(name.c_str());
    }
  }
  return std::nullopt;
}

bool is_desktop_app_program(const std::filesystem::path& program, const std::filesystem::path& own_program) {
  if (own_program.empty() || program.empty()) return false;
  return same_path_text(program.string(), (own_program.parent_path() / "zenip_app").string());
}

bool peer_is_desktop_app(std::uint16_t peer_port, std::optional<std::uint16_t> server_port) {
  try {
    auto owner = loopback_port_owner(peer_port, server_port);
    if (!owner) return false;
    std::error_code failed;
    auto program = fs::read_symlink("/proc/" + std::to_string(*owner) + "/exe", failed);
    if (failed) return false;
    auto own = fs::read_symlink("/proc/self/exe", failed);
    if (failed) return false;
    return is_desktop_app_program(program, own);
  } catch (...) {
    return false;
  }
}

}  // namespace zenip::server::socket
