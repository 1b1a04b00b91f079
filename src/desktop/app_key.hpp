#pragma once
// The server's app key for the server's own pages. A page calls `app_key`; the app
// checks that the page is the server's (same origin as the local URL), then asks the
// server on its socket (zenip.sock) with `app.key`; the server hands the key only to
// this program, which it knows by the executable behind the connection. Nothing is
// kept: every call fetches anew.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "core/fs.hpp"
#include "desktop/address.hpp"

namespace zenip::desktop {

// Fails with "the server has not answered yet" (no server URL), "only the server's
// pages get the key" (the page is of another origin), or none: go on and fetch.
std::optional<std::string> refuse_key_for(const std::optional<Url>& server, std::string_view page_url);

// Reads zenip.sock (port, then token, white-space separated), connects to
// 127.0.0.1 at the port and writes the token line. Fails with "no port", "no token" or
// the system's text.
std::expected<fs::OwnedFd, std::string> app_read_socket_file(const std::filesystem::path& path);

// The key, or the failure text: "no zenip home", "<path>: <why>", the system's text,
// "not JSON: ...", the server's error message, "the server handed out no key".
std::expected<std::string, std::string> fetch_app_key();

}  // namespace zenip::desktop
