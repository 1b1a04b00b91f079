#pragma once
// The application's addresses under /d/: `/d/{document}`, `/d/{document}/p/{page}` and
// `/d/{document}/c/{thread}` load the application; an address there that names no open
// document or no page of its book answers 404. A relative address in a page (a picture
// the page names beside itself, say) resolves under /d/ in the browser: it must fail
// as a missing file does, never succeed with the application page. The 404 carries the
// application page all the same, so a person following a stale address reads what is
// missing in the application's own words.
#include <optional>
#include <string_view>

#include "server/http/router.hpp"
#include "server/http/web_assets.hpp"

namespace zenip::server::http {

// Whether the rest of an address after `/d/{document}` names something of that
// document: nothing, `p/` and a page of its book (archived pages included), or `c/`
// and a thread id. Loads the book: blocking work.
bool names_document_place(ServerState& state, std::string_view document, std::string_view rest);

// GET /d/{document} and /d/{document}/{*rest}: index.html, with status 404 when the
// address names no page.
Handler document_address_route(WebAssetTable assets);

}  // namespace zenip::server::http
