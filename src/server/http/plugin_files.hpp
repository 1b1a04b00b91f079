#pragma once
// GET /plugins/{plugin}/{*path}: a file of a plugin's folder (its browser module, style
// sheet, pictures), for the pages that draw the plugin's blocks. The version in the
// query is ignored. Nothing outside the plugin's folder is ever sent.
#include "server/http/router.hpp"

namespace zenip::server::http {

// 404 "no such plugin file" for an unknown plugin or a path that resolves to no
// regular file inside its folder; otherwise the file as serve_file answers it.
async::Task<HttpResponse> serve_plugin_file(RouteCall call);

}  // namespace zenip::server::http
