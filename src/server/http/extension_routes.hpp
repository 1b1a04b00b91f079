#pragma once
// The routes of the GitHub browser extension (POST /api/github-extension/status, ask
// and conversation) and GET /api/link-image/{name}, the pictures of link cards.
//
// The extension's routes sit behind the flag `github_extension` and the key the human
// paired (server/links_feature/extension_pairing.hpp); a body is read before the key is
// looked at. Refusals are {"error": {"code", "message"}} with their status.
#include "server/http/router.hpp"

namespace zenip::server::http {

void add_github_extension_routes(Router& router);
void add_link_image_route(Router& router);

}  // namespace zenip::server::http
