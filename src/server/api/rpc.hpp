#pragma once
// The records of one request and its answer, shared by every transport that reaches
// the method table: a request line of the local socket (`Request`: id, method,
// params; also the array form [id, method, params?]), the body of the HTTP route
// (`RpcBody`: method, params) and the reply line (`id` first, then `result` or
// `error`). No Asio here: the command line's client reads these too.
#include <expected>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"

namespace zenip::server::api {

struct Request {
  std::string id;      // a JSON string; a number is a reading error
  std::string method;  // compared exactly
  json::value params;  // null when absent
  bool operator==(const Request&) const = default;
};
const record::Struct& describe(record::Tag<Request>);

struct RpcBody {
  std::string method;
  json::value params;
  bool operator==(const RpcBody&) const = default;
};
const record::Struct& describe(record::Tag<RpcBody>);

// One request line (without its line feed). A failure is the `invalid_request` body
// whose message is the reader's text with " at line L column C" (counted within the
// line) when a position is known.
std::expected<Request, ErrorBody> parse_request_line(std::string_view line);

// A method's result: a JSON value, or the same already written as compact JSON text by
// a method that writes its record straight to text (the methods asked most often: no
// value is built only to be written and freed).
class MethodResult {
 public:
  MethodResult() = default;
  MethodResult(json::value value) : value_(std::move(value)) {}  // implicit: a value is a result
  static MethodResult written(std::string compact_text);

  // Appends the result's compact JSON text to `out`.
  void write_compact(std::string& out) const;
  // The bytes of the text already written; 0 for a value.
  std::size_t written_size() const { return written_ ? text_.size() : 0; }
  // The text already written, taken out of the result (empty for a value).
  std::string take_written() { return written_ ? std::move(text_) : std::string(); }

 private:
  json::value value_;
  std::string text_;
  bool written_ = false;
};

// A method's answer or its error.
using DispatchResult = std::expected<MethodResult, ErrorBody>;

// The reply line's JSON text, without the line feed: {"id":..,"result":..} or
// {"id":..,"error":{"code":..,"message":..}}. Appends to `out`.
void write_rpc_response(std::string& out, std::string_view id, const DispatchResult& answer);
// The same as a line of its own, with its line feed, taking the answer's text: a large
// written answer becomes the line in place, with no copy of it beside it.
std::string rpc_response_line(std::string_view id, DispatchResult&& answer);

}  // namespace zenip::server::api
