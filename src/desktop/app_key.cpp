/*
 * Fetches the server's key over a loopback connection opened anew for each call. fetch_app_key
 * finds the socket file, app_read_socket_file turns its port and token into a connection that has
 * already sent the token line, and one JSON request line then brings back one answer line holding
 * the key or an error. refuse_key_for is a separate gate that fetch_app_key does not call, so a
 * caller has to ask it first. Failures travel back as text.
 */
#include "desktop/app_key.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "client/socket_file.hpp"
#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "desktop/paths.hpp"
#include "model/catalogue/methods.hpp"
#include "model/server/server_results.hpp"

namespace zenip::desktop {
namespace {

std::string system_text(int error_number) { return Error::from_errno(error_number).message(); }

// Splits at runs of white space and gives no empty fields: " 7777  abc\n" becomes "7777" and
// "abc". The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> fields(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t start = text.find_first_not_of(" \t\r\n\f\v", at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(" \t\r\n\f\v", start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    at = end;
  }
  return out;
}

std::optional<std::uint16_t> port_of(std::string_view field) {
  // from_chars accepts no plus sign, so one is dropped here: "+80" is 80, while "++80" still
  // fails.
  if (field.starts_with('+')) field.remove_prefix(1);
  unsigned value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // from_chars stops at the first non-digit, so the whole field must be used up: "80x" fails
  // although 80 was read. The wider type lets 65536 be seen and refused before the cast could turn
  // it into 0.
  if (field.empty() || error != std::errc() || end != field.data() + field.size() || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::expected<std::string, std::string> read_answer_line(int fd) {
  std::string line;
  char buffer[8192];
  while (line.find('\n') == std::string::npos) {
    ssize_t got = fs::read_some(fd, buffer, sizeof buffer);
    if (got < 0) return std::unexpected(system_text(errno));
    if (got == 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  // With no newline before the end of the stream, find gives npos and all that came is the line.
  // Bytes after the first newline are dropped, as one request expects one answer.
  return line.substr(0, line.find('\n'));
}

std::expected<std::string, std::string> key_of_answer(const std::string& line) {
  json::value answer;
  try {
    answer = json::parse(line);
  } catch (const Error& error) {
    return std::unexpected("not JSON: " + error.message());
  }
  const json::object* object = answer.if_object();
  if (object == nullptr) return std::unexpected(std::string("the server handed out no key"));
  // A result that converts wins. One of another shape falls through to the error member, and then
  // to the fixed text.
  if (const auto* result = object->if_contains("result")) {
    try {
      return record::from_value<model::AppKeyResult>(*result).key;
    } catch (const Error&) {
      // not the entry's record: no key
    }
  }
  if (const auto* error = object->if_contains("error"); error && error->is_object()) {
    if (const auto* message = error->get_object().if_contains("message"); message && message->is_string()) {
      return std::unexpected(std::string(message->get_string()));
    }
  }
  return std::unexpected(std::string("the server handed out no key"));
}

}  // namespace

std::optional<std::string> refuse_key_for(const std::optional<Url>& server, std::string_view page_url) {
  if (!server) return "the server has not answered yet";
  auto page = parse_absolute(page_url);
  // A page address that does not parse is refused like a foreign one. If the server's address has
  // no origin, no page matches it.
  if (!page || !same_origin(*page, *server)) return "only the server's pages get the key";
  return std::nullopt;
}

std::expected<fs::OwnedFd, std::string> app_read_socket_file(const std::filesystem::path& path) {
  // The same trust as `zenip` gives the file: ours, not writable by others, no link.
  if (auto untrusted = client::untrusted_socket_file(path)) return std::unexpected(untrusted->message());
  std::optional<std::string> text;
  try {
    text = fs::read_file(path);
  } catch (const Error& error) {
    return std::unexpected(error.chain().back());
  }
  auto words = fields(*text);
  // The port is judged before the token, so an empty file fails with "no port" and a file holding
  // just "7777" with "no token".
  std::optional<std::uint16_t> port = words.empty() ? std::nullopt : port_of(words[0]);
  if (!port) return std::unexpected(std::string("no port"));
  if (words.size() < 2) return std::unexpected(std::string("no token"));
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(system_text(errno));
  fs::OwnedFd socket(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(*port);
  // The file names a port but no host: the token goes out on the loopback address only.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::unexpected(system_text(errno));
  }
  if (int error = fs::send_all(fd, std::string(words[1]) + "\n")) return std::unexpected(system_text(error));
  return socket;
}

std::expected<std::string, std::string> fetch_app_key() {
  std::optional<std::filesystem::path> path = server_socket_path();
  if (!path) return std::unexpected(std::string("no zenip home"));
  auto connection = app_read_socket_file(*path);
  if (!connection) return std::unexpected(path->string() + ": " + connection.error());
  int fd = connection->get();
  // The 5 s bound each blocking send or receive, not the whole exchange. Without them a server
  // that takes the request and stays silent would hold the caller for good.
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);  // seam: timed wait: the network's limit
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);  // seam: timed wait: the network's limit
  const json::object request{{"id", "key"}, {"method", methods::app_key.name}, {"params", json::object{}}};
  if (int error = fs::send_all(fd, json::to_compact(request) + "\n")) {
    return std::unexpected(system_text(error));
  }
  auto line = read_answer_line(fd);
  if (!line) return std::unexpected(line.error());
  return key_of_answer(*line);
}

}  // namespace zenip::desktop
