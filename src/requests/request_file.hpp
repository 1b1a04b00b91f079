#pragma once
// The reader of request texts: a `.http` file, or the body of an `http` block in a page
// or a message, in the format IntelliJ and VS Code use. It turns the text into the file
// variables it defines and the requests it holds, each with its method, URL, query,
// headers, body, scripts and directives, and the lines they came from, so callers can
// point back into the text (to report a finding, to switch a parameter, to send).
//
// The reader never fails: it reads line by line with a small state machine, and a line
// that fits nowhere is ignored or, inside a request, taken as part of its body. Line
// numbers count from 0 (the first line is line 0).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::requests {

// One `@name = value` line.
struct HttpVariable {
  std::string name;
  std::string value;  // trimmed; `{{...}}` references stay as written
  std::uint32_t line = 0;
  bool operator==(const HttpVariable&) const = default;
};

// One query parameter or header.
struct HttpField {
  std::string name;
  std::string value;  // empty when the parameter has none
  std::uint32_t line = 0;
  bool on = true;        // false: written after a `#`, kept but not sent
  bool inline_ = false;  // a query parameter written inside the request line's target
  bool operator==(const HttpField&) const = default;
};

// One `# @param` or `# @header` suggestion.
struct HttpHint {
  std::string name;
  std::string hint;
  std::vector<std::string> options;
  bool operator==(const HttpHint&) const = default;
};

struct HttpRequest {
  std::string key;     // the request's number ("1" for the first), or its `# @name`
  bool named = false;  // `key` came from `# @name`
  std::string title;   // the text after `###`, else "Request {number}"
  std::uint32_t start = 0;  // its `###` line, or its request line without one
  std::string method = "GET";
  std::string url;  // the target up to its first `?`
  std::optional<std::uint32_t> line;  // the request line
  std::vector<HttpField> query;       // inline parameters first, then parameter lines
  std::vector<HttpField> headers;
  std::optional<std::string> body;  // absent when none or only blank lines
  std::optional<std::string> pre;   // the script run before the request is sent
  std::optional<std::string> post;  // the script run after the response arrived
  bool no_jar = false;              // `# @no-cookie-jar`: no cookies sent or kept
  std::vector<HttpHint> params;
  std::vector<HttpHint> header_hints;
  bool operator==(const HttpRequest&) const = default;
};

struct HttpFile {
  std::vector<HttpVariable> variables;  // in the order of their lines
  std::vector<HttpRequest> requests;    // only requests that have a request line
  bool operator==(const HttpFile&) const = default;
};

// Reads a whole request text. Pure; never fails; an empty text gives nothing.
HttpFile parse_http_file(std::string_view text);

// The lines of a request text as the reader numbers them: split at every line feed,
// one carriage return at the end of a line removed (a final line feed gives a last,
// empty line).
std::vector<std::string_view> request_lines(std::string_view text);

// A variable or request name: not empty, only Unicode letters and digits, `-`, `.`, `_`.
bool is_valid_request_name(std::string_view name);

}  // namespace zenip::requests
