#pragma once
// Single HTTP requests through the outside program curl, as the set-up checks and
// the link previews make them. Header lines (which carry tokens) reach curl in a
// configuration read from its standard input, never on its command line.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::integrations {

// What one request gave: the HTTP status and the reply body, or status 0 and a
// message when no HTTP answer came.
struct ProbeReply {
  std::uint16_t status = 0;
  std::string body;
  bool operator==(const ProbeReply&) const = default;
};

// The body of status 0 when the address or a header line holds a line break: such a
// value could add options to curl's configuration, so it is never sent.
inline constexpr std::string_view probe_refused_text = "refused: a line break in the address or a header line";

// A value between double quotes as curl's configuration reads it: backslash, double
// quote, line feed and carriage return escaped, so that no value can end its line.
std::string curl_config_quote(std::string_view value);

// The configuration lines for one request: "url = ...", one "header = ..." per
// header line, then "data = ..." when there is data. Nothing when the address or a
// header line holds a carriage return or a line feed.
std::optional<std::string> curl_probe_config(std::string_view url, const std::vector<std::string>& headers,
                                             const std::optional<std::string>& data);

// Reads curl's output when it was run with `-w "\n%{http_code}"`: the body before
// the last line feed, the status after it; status 0 with curl's own message when no
// status came.
ProbeReply read_probe_output(std::string_view stdout_bytes, std::string_view stderr_bytes);

// Runs one request (a POST when there is data) and never fails: a missing curl gives
// status 0 and "curl could not start". Blocks; curl's own limit of 15 seconds bounds
// the transfer. Setting `cancel` kills curl early.
ProbeReply curl_probe(std::string_view url, const std::vector<std::string>& headers,
                      const std::optional<std::string>& data = std::nullopt,
                      const std::atomic<bool>* cancel = nullptr);

}  // namespace zenip::integrations
