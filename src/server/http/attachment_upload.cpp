/*
 * Checks an upload's query on the head alone, then stores the body through run_blocking and
 * answers with the new record as JSON. The outcome of the store comes back in two locals, at most
 * one of which is set.
 */
#include "server/http/attachment_upload.hpp"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <utility>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "server/async/runtime.hpp"
#include "server/attachments/attachments.hpp"
#include "server/http/query_record.hpp"

namespace zenip::server::http {

namespace {

HttpResponse upload_failure(const std::string& message) {
  json::object error{{"code", "upload"}, {"message", message}};
  json::object body{{"error", std::move(error)}};
  return json_response(500, json::to_compact(body));
}

}  // namespace

const record::Struct& describe(record::Tag<UploadQuery>) {
  static const record::Struct s = record::structure("UploadQuery", {record::field<&UploadQuery::name>("name")});
  return s;
}

std::optional<HttpResponse> refuse_upload_head(const HttpRequest& head) { return refuse_query<UploadQuery>(head); }

async::Task<HttpResponse> serve_attachment_upload(RouteCall call) {
  // The head check hands no parsed query on, so it is read again here; a refusal returns before
  // anything is stored.
  auto read = read_query<UploadQuery>(call.request.query());
  if (auto* refusal = std::get_if<HttpResponse>(&read)) co_return std::move(*refusal);
  const auto& query = std::get<UploadQuery>(read);
  std::optional<std::string> media_type;
  if (auto given = call.request.text_header("content-type")) media_type = std::string(*given);

  std::optional<model::Attachment> stored;
  std::optional<std::string> failure;
  auto state = call.state;
  // The lambda refers to locals of this coroutine, so the co_await below must stay: the frame has
  // to outlive the work.
  std::function<void()> work = [&] {
    try {
      stored = add_attachment(*state, query.name, media_type, call.request.body);
    } catch (const Error& error) {
      // Only an Error becomes the 500 answer's message; other exception types are not caught here.
      failure = error.message();
    }
  };
  co_await call.runtime->run_blocking(std::move(work));
  if (!stored) co_return upload_failure(failure.value_or("the attachment was not stored"));
  json::object body{{"result", record::to_value(*stored)}};
  co_return json_response(200, json::to_compact(body));
}

}  // namespace zenip::server::http
