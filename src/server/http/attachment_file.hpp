#pragma once
// GET /api/attachments/{id}: the stored copy of an attached file, for the pages that
// show a message's files. The id is only looked up in the store; the path sent is the
// one the attachment's record holds (inside the attachments folder, written when the
// file was attached), so nothing of the URL ever becomes part of a path.
#include "server/http/router.hpp"

namespace zenip::server::http {

// 404 "no such attachment" for an unknown id; otherwise the file, as serve_file
// answers it (ranges, content type by the stored file's name).
async::Task<HttpResponse> serve_attachment(RouteCall call);

}  // namespace zenip::server::http
