#pragma once
// GET /api/agent-assets/{agent}/{name}: an agent's own animation module from its
// installed desktop app, for the pages; 404 "this agent's animation is not installed"
// when there is none (always so on Linux, where those apps are not installed).
#include "server/http/router.hpp"

namespace zenip::server::http {

async::Task<HttpResponse> serve_agent_asset(RouteCall call);

}  // namespace zenip::server::http
