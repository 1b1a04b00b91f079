/*
 * Turns a request line into a Request and an answer into its reply text. A line that does not read
 * comes back as an error body instead of an exception. Replies are put together by hand around the
 * result's compact text, so a result already written is never parsed again.
 */
#include "server/api/rpc.hpp"

#include "core/memory_trim.hpp"

#include "model/decoded/decoded.hpp"

namespace zenip::server::api {

using namespace record;

const Struct& describe(Tag<Request>) {
  static const Struct s = structure("Request", {
      field<&Request::id>("id"),
      field<&Request::method>("method"),
      field<&Request::params>("params"),
  });
  return s;
}

const Struct& describe(Tag<RpcBody>) {
  static const Struct s = structure("RpcBody", {
      field<&RpcBody::method>("method"),
      field<&RpcBody::params>("params"),
  });
  return s;
}

std::expected<Request, ErrorBody> parse_request_line(std::string_view line) {
  try {
    return from_text<Request>(line);
  } catch (const Error& error) {
    // The body carries no id, so the caller has to choose the one it replies with.
    return std::unexpected(ErrorBody{"invalid_request", error.message()});
  }
}

// The text must be one complete JSON value, since it enters the reply unchecked.
MethodResult MethodResult::written(std::string compact_text) {
  MethodResult result;
  result.text_ = std::move(compact_text);
  result.written_ = true;
  return result;
}

void MethodResult::write_compact(std::string& out) const {
  if (written_) {
    out += text_;
  } else {
    json::write_compact(out, value_);
  }
}

void write_rpc_response(std::string& out, std::string_view id, const DispatchResult& answer) {
  // A large written answer is copied once, into room made for the whole line (its line
  // feed too), not grown by doubling beside it.
  if (answer && answer->written_size() > 0) out.reserve(out.size() + answer->written_size() + 2 * id.size() + 32);
  out += "{\"id\":";
  json::write_string(out, id);
  if (answer) {
    out += ",\"result\":";
    answer->write_compact(out);
  } else {
    out += ",\"error\":{\"code\":";
    json::write_string(out, answer.error().code);
    out += ",\"message\":";
    json::write_string(out, answer.error().message);
    out += '}';
  }
  out += '}';
}

std::string rpc_response_line(std::string_view id, DispatchResult&& answer) {
  std::string line;
  // A value counts as 0 bytes, so the threshold must stay above 0, or a value's result would be
  // lost here.
  if (answer && answer->written_size() >= trim_after_answer_bytes) {
    std::string head = "{\"id\":";
    json::write_string(head, id);
    head += ",\"result\":";
    line = answer->take_written();
    line.reserve(line.size() + head.size() + 2);  // mostly there already: grown by doubling
    // The room reserved above covers both additions, 19 + 2 bytes for the id "7", so the text only
    // shifts within its buffer.
    line.insert(0, head);
    line += "}\n";
    return line;
  }
  line.reserve(128);
  write_rpc_response(line, id, answer);
  line += '\n';
  return line;
}

}  // namespace zenip::server::api
