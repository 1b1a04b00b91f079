#pragma once
// A plugin's running server half and the line protocol spoken with it: one compact JSON
// request per line on its standard input ({"id":"<n>","method":...,"params":...}), one
// JSON reply per line on its standard output, matched by the same `id` string. Lines
// that are not JSON are logged and skipped; JSON lines that are not the answer are
// skipped silently. Every wait is bounded by a deadline; past it the request fails as
// timed out.
//
// The child runs without a shell in the plugin folder, with the server's environment,
// standard error appended to "plugin-<id>.log" in the log folder, in a process group
// of its own. Dropping a ServerHalf kills that group and reaps the child.
//
// Blocking: called from the server's blocking pool, one request at a time per half
// (the host's slot lock sees to that).
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/fs.hpp"
#include "core/json.hpp"
#include "plugin/manifest.hpp"

namespace zenip::plugin {

struct RequestFailure {
  bool timed_out = false;
  std::string text;  // the failure text; empty when timed out
};

class ServerHalf {
 public:
  ServerHalf(int pid, fs::OwnedFd in, fs::OwnedFd out, std::uint64_t stamp);
  ~ServerHalf();
  ServerHalf(const ServerHalf&) = delete;
  ServerHalf& operator=(const ServerHalf&) = delete;

  // Sends one request and waits for its answer until `deadline`: the `result` (null
  // when missing), or the failure ("writing to the plugin: …", "the plugin exited",
  // "reading from the plugin: …", an error reply's message, or timed out).
  std::expected<json::value, RequestFailure> request(std::string_view method, const json::value& params,
                                                     std::chrono::steady_clock::time_point deadline);

  std::uint64_t stamp() const { return stamp_; }
  int pid() const { return pid_; }

 private:
  std::expected<void, RequestFailure> send_line(const std::string& line, std::chrono::steady_clock::time_point deadline);
  // The next line of output, without its line feed (and one carriage return before it);
  // none at the end of the output.
  std::expected<std::optional<std::string>, RequestFailure> next_line(std::chrono::steady_clock::time_point deadline);

  int pid_;
  fs::OwnedFd in_;
  fs::OwnedFd out_;
  std::string buffered_;
  bool ended_ = false;
  std::uint64_t counter_ = 0;
  std::uint64_t stamp_;
};

// The command of a manifest's `[server]` with each leading "~/" replaced by $HOME and a
// "/"; under a HOME that is not UTF-8 the words stay as written.
std::vector<std::string> server_command(const ServerSpec& server);

// Starts the server half of `entry` and asks it "initialize" within `limit`. Fails
// with "plugin `<id>` could not be started: <why>", "plugin `<id>` did not initialize
// in time", or the failure of the initialize request; the child is then killed.
std::expected<std::unique_ptr<ServerHalf>, std::string> start_server_half(
    const PluginEntry& entry, const std::optional<std::filesystem::path>& log_folder, std::uint64_t stamp,
    std::chrono::milliseconds limit);

}  // namespace zenip::plugin
