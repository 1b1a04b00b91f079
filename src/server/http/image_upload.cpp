/*
 * Takes a picture uploaded for a page, hands it to the document's saving code and answers with the
 * stored record as JSON. The query is checked twice: from the head, to refuse before the body is
 * read, and again in the handler, which needs its values. Storing runs on a blocking thread, and
 * its outcome comes back through `stored` and `failure`.
 */
#include "server/http/image_upload.hpp"

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <utility>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "server/async/runtime.hpp"
#include "server/document_saves/saving.hpp"
#include "server/http/query_record.hpp"

namespace zenip::server::http {

namespace {

// A media type the picture store may trust: visible ASCII and tabs only.
std::optional<std::string> plain_media_type(std::optional<std::string_view> given) {
  if (!given) return std::nullopt;
  for (unsigned char c : *given) {
    // One such byte drops the whole type, and the upload then goes on as if no type had been sent.
    if (c != '\t' && (c < 32 || c > 126)) return std::nullopt;
  }
  return std::string(*given);
}

HttpResponse image_failure(const std::string& message) {
  json::object error{{"code", "image"}, {"message", message}};
  return json_response(400, json::to_compact(json::object{{"error", std::move(error)}}));
}

}  // namespace

const record::Struct& describe(record::Tag<ImageUploadQuery>) {
  static const record::Struct s = record::structure("ImageUploadQuery", {
      record::field<&ImageUploadQuery::page>("page"),
      record::field<&ImageUploadQuery::name>("name"),
  });
  return s;
}

std::optional<HttpResponse> refuse_image_upload_head(const HttpRequest& head) {
  return refuse_query<ImageUploadQuery>(head);
}

async::Task<HttpResponse> serve_image_upload(RouteCall call) {
  const std::string document = call.param("document");
  // The lossy conversion changes a text only where its bytes are malformed, so a difference means
  // bad UTF-8.
  if (text::from_utf8_lossy(document) != document) co_return text_response(400, "the document is no UTF-8 text");
  auto read = read_query<ImageUploadQuery>(call.request.query());
  if (auto* refusal = std::get_if<HttpResponse>(&read)) co_return std::move(*refusal);
  const auto& query = std::get<ImageUploadQuery>(read);
  const auto media_type = plain_media_type(call.request.text_header("content-type"));

  std::optional<json::value> stored;
  std::optional<std::string> failure;
  auto state = call.state;
  std::function<void()> work = [&] {
    try {
      stored = record::to_value(document_saves::saved_picture(
          document_saves::page_folder_for_image(*state, document, query.page, query.name, media_type, call.request.body)));
    } catch (const Error& error) {
      // Only Error is turned into the 400 answer with code "image"; another exception is not
      // caught here.
      failure = error.message();
    }
  };
  co_await call.runtime->run_blocking(std::move(work));
  if (!stored) co_return image_failure(failure.value_or("the picture was not stored"));
  co_return json_response(200, json::to_compact(json::object{{"result", std::move(*stored)}}));
}

}  // namespace zenip::server::http
