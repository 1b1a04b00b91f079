#pragma once
// GET /api/figma/{file}/font/{index}: the font file at that position of the `fonts` of
// the pulled Figma file's settings, for the @font-face rules of its blocks; 404 "no
// such font" when the file does not load or the position is past the end.
#include "server/http/router.hpp"

namespace zenip::server::http {

async::Task<HttpResponse> serve_figma_font(RouteCall call);

}  // namespace zenip::server::http
