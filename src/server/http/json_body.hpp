#pragma once
// The JSON bodies of POST /api/rpc and of the GitHub extension's ask and conversation
// routes, read into their records before the route's handler runs. Every failure is a
// plain-text refusal whose text the clients may show:
//   415  no JSON media type in `content-type` (the body is not read)
//   413  the body is over the route's limit; 400 it could not be collected
//   400  the text is no well-formed JSON, nests too deep or has more after the value
//   422  well-formed JSON the record refuses: the path of the failing value in front
//        when it lies inside a key, then the reader's message with line and column
// The body is read straight from its text, so that a key given twice is refused
// rather than the last one taken.
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "core/record_track.hpp"
#include "server/http/message.hpp"

namespace zenip::server::http {

// "application/json" or a subtype ending in "+json", parameters allowed.
bool names_json(std::string_view content_type);

// The 415 refusal of a request without a JSON media type; a JSON body route's look at
// the head, so that such a body is never read.
std::optional<HttpResponse> refuse_non_json(const HttpRequest& head);

// The refusal of a body over the route's limit (`too_large`) or not collected whole
// for `cause`.
HttpResponse json_body_uncollected(bool too_large, std::string_view cause);

// The refusal of a body text that did not read as its record.
HttpResponse json_body_refusal(const record::TrackedFailure& failure);

// The body as the record, or its refusal.
template <class T>
std::variant<T, HttpResponse> read_json_body(const HttpRequest& request) {
  if (auto refusal = refuse_non_json(request)) return std::move(*refusal);
  auto read = record::tracked_from_text<T>(request.body);
  if (!read) return json_body_refusal(read.error());
  return std::move(*read);
}

}  // namespace zenip::server::http
