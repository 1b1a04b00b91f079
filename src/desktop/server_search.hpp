#pragma once
// The app's link to the local server: it asks the console program `zenip` (the one
// beside the app, and a second one named by ZENIP_APP_OTHER_CLI) for the running
// server's address with `zenip --json server status`, which never starts a server
// (the bare `status` would), and never starts one itself.
//
//   auto found = ask_server_status();   // blocks while the programs run
//   if (found) open(found->local_url); else show(found.error());
//
// The newest build (greatest `committed` of its `version` answer) is asked first; the
// first answer naming an address wins. When every candidate fails, the error holds one
// line per candidate ("<path>: <why>"), separated by a blank line.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/address.hpp"

namespace zenip::desktop {

struct ServerStatus {
  Url local_url;
  std::optional<Url> url;  // the status's `url`, kept as a second address of the server
};

// The `committed` of `program version`, or none when it fails in any way.
std::optional<std::int64_t> cli_committed(const std::filesystem::path& program);

// Whether `candidate` names a program not seen yet in this search (compared by its
// canonical path when it has one); records it in `seen` either way.
bool is_new_cli(std::vector<std::filesystem::path>& seen, const std::filesystem::path& candidate);

// What one status answer gives: the status, or the candidate's error text.
std::expected<ServerStatus, std::string> read_status_answer(std::optional<int> exit_code, const std::string& out,
                                                            const std::string& err);

std::expected<ServerStatus, std::string> ask_server_status();

}  // namespace zenip::desktop
