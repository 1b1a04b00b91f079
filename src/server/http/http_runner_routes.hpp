#pragma once
// The two routes through which the pages reach the request runner's answer bodies:
// `/api/http-body/{document}/{exchange}` serves a body the store kept apart, and
// `/api/http-stream/{document}/{exchange}` sends the kept request of an audio or video
// answer again with the player's Range and passes the part back.
#include "server/async/task.hpp"
#include "server/http/message.hpp"
#include "server/http/router.hpp"

namespace zenip::server::http {

async::Task<HttpResponse> serve_http_body(RouteCall call);
async::Task<HttpResponse> stream_http_response(RouteCall call);

}  // namespace zenip::server::http
