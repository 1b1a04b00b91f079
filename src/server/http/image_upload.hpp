#pragma once
// The picture route of the pages: POST /api/images/{document}?page=<key>&name=<file
// name>, the body the picture's bytes (at most 64 MiB), `Content-Type` its media type.
// The picture goes into the `images` folder beside the page's file under a clean name
// that no file holds yet (server/document_saves/saving.hpp, place_page_picture).
//
// Answers: 200 {"result": {"src", "path", "size", "warning"?}}; 400 {"error": {"code":
// "image", "message"}} when storing fails; 400 (plain text, before the body is read)
// when the query lacks `page` or `name` or names one twice (in the query reader's
// words, server/http/query_record.hpp), or the document is no UTF-8 text. The router
// answers 413 past the limit.
#include <optional>
#include <string>

#include "core/record.hpp"
#include "server/http/router.hpp"

namespace zenip::server::http {

// The query's keys, both required.
struct ImageUploadQuery {
  std::string page;
  std::string name;
  bool operator==(const ImageUploadQuery&) const = default;
};
const record::Struct& describe(record::Tag<ImageUploadQuery>);

std::optional<HttpResponse> refuse_image_upload_head(const HttpRequest& head);

async::Task<HttpResponse> serve_image_upload(RouteCall call);

}  // namespace zenip::server::http
