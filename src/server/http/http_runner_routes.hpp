#pragma once
// The two routes through which the pages reach the request runner's answer bodies:
// `/api/http-body/{document}/{exchange}` serves a body the store kept apart, and
// `/api/http-stream/{document}/{exchange}` sends the kept request of an audio or video
// answer again with the player's Range and passes the part back. Both take the
// message thread whose block sent the request as `thread` in the query, and refuse a
// query that does not read (server/http/query_record.hpp) with 400.
#include <optional>
#include <string>

#include "core/record.hpp"
#include "server/async/task.hpp"
#include "server/http/message.hpp"
#include "server/http/router.hpp"

namespace zenip::server::http {

// The query's one key: absent, the request was sent from a page of the document;
// given, even empty, it is the id of the message thread whose block sent it.
struct RunnerBodyQuery {
  std::optional<std::string> thread;
  bool operator==(const RunnerBodyQuery&) const = default;
};
const record::Struct& describe(record::Tag<RunnerBodyQuery>);

async::Task<HttpResponse> serve_http_body(RouteCall call);
async::Task<HttpResponse> stream_http_response(RouteCall call);

}  // namespace zenip::server::http
