/*
 * Reduces herdr's standard error to a message and two flags. The last line with text is parsed as
 * JSON, and message and code are then looked up separately, so a missing or non-string one leaves
 * its defaults without spoiling the other.
 */
#include "server/herdr/transport_failure.hpp"

#include <vector>

#include "core/json.hpp"
#include "core/text.hpp"

namespace zenip::server::herdr {
namespace {

// The last line that is not blank, trimmed; a carriage return before a feed drops.
std::string_view last_text_line(std::string_view text) {
  const std::vector<std::string_view> lines = text::split_lines(text);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view line = text::trim(*it);
    if (!line.empty()) return line;
  }
  return {};
}

// Null when the path does not resolve. The error code overload keeps a JSON line of another shape,
// such as a bare number, from throwing.
const json::value* at_pointer(const json::value& value, std::string_view pointer) {
  boost::system::error_code error;
  return value.find_pointer(pointer, error);
}

}  // namespace

TransportFailure read_transport_failure(std::string_view standard_error, std::string_view default_message) {
  const std::string_view line = last_text_line(standard_error);
  if (line.empty()) return {std::string(default_message)};
  json::value parsed;
  try {
    parsed = json::parse(line);
  } catch (...) {
    // Plain text carries no code, so both flags stay false.
    return {std::string(line)};
  }
  TransportFailure failure{std::string(default_message)};
  if (const json::value* message = at_pointer(parsed, "/error/message"); message && message->is_string()) {
    failure.message = std::string(message->get_string());
  }
  if (const json::value* code = at_pointer(parsed, "/error/code"); code && code->is_string()) {
    const std::string_view name = code->get_string();
    // {"error":{"code":"pane_not_found"}} gives gone = true, blocked = false and the default
    // message.
    failure.gone = name == "tab_not_found" || name == "pane_not_found" || name == "agent_not_found";
    failure.blocked = name == "agent_blocked";
  }
  return failure;
}

}  // namespace zenip::server::herdr
