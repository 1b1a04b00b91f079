#pragma once
// What a failed herdr run said, read the one way every agent-facing caller shares: the
// last non-blank line of herdr's standard error as JSON {"error":{"code","message"}}.
// The codes for a pane, tab or agent that no longer exists mark it `gone`; the code
// for an agent that cannot take input now marks it `blocked`.
#include <string>
#include <string_view>

namespace zenip::server::herdr {

struct TransportFailure {
  std::string message;
  bool gone = false;
  bool blocked = false;
  bool operator==(const TransportFailure&) const = default;
};

// `default_message` stands for standard error that is blank, and for a JSON error line
// without a text message. A last line that is no JSON is the message itself.
TransportFailure read_transport_failure(std::string_view standard_error, std::string_view default_message);

}  // namespace zenip::server::herdr
