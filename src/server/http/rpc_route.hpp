#pragma once
// POST /api/rpc: the pages call the server's methods through the same dispatcher as
// the local socket (api::dispatch_method, with the same human-only test), one call per request, without ids. The body is {"method",
// "params"} or its array form [method, params], refused in plain text before any
// method runs when it does not read (server/http/json_body.hpp); the answer is
// {"result": ...} or {"error": {"code", "message"}} with the status its code chooses.
//
// Methods only the human may decide pass once the server requires the desktop app's
// key only with that key in `x-zenip-app-key` (compared in constant time). The key is
// required when the server started with the marker file, and from the moment it first
// handed out its key.
#include <string_view>

#include "server/app_key.hpp"
#include "server/http/router.hpp"

namespace zenip::server::http {

// The status an error code is answered with.
unsigned status_of_error_code(std::string_view code);
// Same length and same bytes, every byte compared.
bool key_matches(std::string_view given, std::string_view key);

async::Task<HttpResponse> handle_rpc_post(RouteCall call);

}  // namespace zenip::server::http
