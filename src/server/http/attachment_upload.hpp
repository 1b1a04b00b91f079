#pragma once
// The upload route of the pages: POST /api/attachments?name=<file name>, the body the
// file's bytes as they are (at most 64 MiB), `Content-Type` the file's media type as the
// page knows it. The bytes are stored by add_attachment (server/state/attachments.hpp),
// which keeps only the name's cleaned last component, so no name can place a file
// outside the attachments folder, and never replaces a stored file.
//
// Answers: 200 {"result": Attachment}; 500 {"error": {"code": "upload", "message"}} when
// storing fails; 400 (plain text, before the body is read) when the query has no `name`
// or names it twice, in the query reader's words (server/http/query_record.hpp). The
// router answers 413 past the limit.
#include <optional>
#include <string>

#include "core/record.hpp"
#include "server/http/router.hpp"

namespace zenip::server::http {

// The query's one key, required.
struct UploadQuery {
  std::string name;
  bool operator==(const UploadQuery&) const = default;
};
const record::Struct& describe(record::Tag<UploadQuery>);

// The route's look at the head: a 400 refusal for a bad query.
std::optional<HttpResponse> refuse_upload_head(const HttpRequest& head);

async::Task<HttpResponse> serve_attachment_upload(RouteCall call);

}  // namespace zenip::server::http
