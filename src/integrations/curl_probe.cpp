/*
 * Makes one HTTP request by running curl with its options fed through standard input, and reads
 * status and body back from its output. A reply with status 0 means there was no HTTP answer, and
 * its text then says why.
 */
#include "integrations/curl_probe.hpp"

#include <charconv>
#include <chrono>

#include "core/error.hpp"
#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::integrations {
namespace {

// curl ends the transfer itself after 15 seconds; this only guards against a curl
// that hangs outside its transfer.
constexpr std::chrono::seconds curl_backstop{20};

using text::holds_line_break;

// The whole trimmed text must be a number that fits 16 bits: "200" gives 200, while "20x" and
// "70000" give none. The plus sign is removed by hand because from_chars does not accept one.
std::optional<std::uint16_t> read_status(std::string_view text) {
  text = text::trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint16_t status = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return status;
}

}  // namespace

// Escapes what would end or break a quoted value in curl's config syntax: a"b becomes "a\"b".
std::string curl_config_quote(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

std::optional<std::string> curl_probe_config(std::string_view url, const std::vector<std::string>& headers,
                                             const std::optional<std::string>& data) {
  // Escaping is not enough for the URL and headers: curl turns \n back into a real line break,
  // which could split one header into two. They are refused instead.
  if (holds_line_break(url)) return std::nullopt;
  std::string config = "url = " + curl_config_quote(url) + "\n";
  for (const auto& header : headers) {
    if (holds_line_break(header)) return std::nullopt;
    config += "header = " + curl_config_quote(header) + "\n";
  }
  // A body may hold line breaks (a JSON text); escaped, they stay inside the value.
  if (data) config += "data = " + curl_config_quote(*data) + "\n";
  return config;
}

ProbeReply read_probe_output(std::string_view stdout_bytes, std::string_view stderr_bytes) {
  std::string output = text::from_utf8_lossy(stdout_bytes);
  std::string body;
  std::string_view status_text = output;
  // The -w format puts a line break before the status, so the last one is the divider. The output
  // "a\nb\n200" gives the body "a\nb" and the status 200.
  if (auto last = output.rfind('\n'); last != std::string::npos) {
    body = output.substr(0, last);
    status_text = std::string_view(output).substr(last + 1);
  }
  // curl writes 000 when it got no response, so 0 counts as a failure and its error text is used.
  if (auto status = read_status(status_text); status && *status != 0) return {*status, std::move(body)};
  return {0, std::string(text::trim(text::from_utf8_lossy(stderr_bytes)))};
}

ProbeReply curl_probe(std::string_view url, const std::vector<std::string>& headers,
                      const std::optional<std::string>& data, const std::atomic<bool>* cancel) {
  auto config = curl_probe_config(url, headers, data);
  if (!config) return {0, std::string(probe_refused_text)};
  // "-K -" reads the config from standard input, which keeps the URL, headers and body out of the
  // argument list.
  process::Command command{
      .argv = {"curl", "-sS", "--max-time", "15", "-w", "\n%{http_code}", "-K", "-"},
      .stdin_mode = process::Stdin::text,
      .stdin_text = std::move(*config),
      .timeout = curl_backstop,
      .cancel = cancel,
  };
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error&) {
    return {0, "curl could not start"};
  }
  if (result.timed_out || result.cancelled) return {0, "curl failed"};
  return read_probe_output(result.stdout_text, result.stderr_text);
}

}  // namespace zenip::integrations
