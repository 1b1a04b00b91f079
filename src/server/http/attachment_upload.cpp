#include "server/http/attachment_upload.hpp"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <utility>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "server/async/runtime.hpp"
#include "server/attachments/attachments.hpp"

namespace zenip::server::http {

namespace {

std::string form_decode(std::string_view text) {
  std::string spaced(text);
  for (auto& c : spaced) {
    if (c == '+') c = ' ';
  }
  return percent_decode(spaced);
}

HttpResponse upload_failure(const std::string& message) {
  json::object error{{"code", "upload"}, {"message", message}};
  json::object body{{"error", std::move(error)}};
  return json_response(500, json::to_compact(body));
}

}  // namespace

UploadQuery read_upload_query(std::string_view query) {
  UploadQuery result;
  std::size_t count = 0;
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    auto equals = pair.find('=');
    if (form_decode(pair.substr(0, equals)) != "name") continue;
    ++count;
    result.name = equals == std::string_view::npos ? std::string() : form_decode(pair.substr(equals + 1));
  }
  if (count == 0) {
    result.name.reset();
    result.refusal = "the query names no `name` of the file";
  } else if (count > 1) {
    result.name.reset();
    result.refusal = "the query names `name` more than once";
  }
  return result;
}

std::optional<HttpResponse> refuse_upload_head(const HttpRequest& head) {
  auto query = read_upload_query(head.query());
  if (query.refusal) return text_response(400, *query.refusal);
  return std::nullopt;
}

async::Task<HttpResponse> serve_attachment_upload(RouteCall call) {
  auto query = read_upload_query(call.request.query());
  if (query.refusal) co_return text_response(400, *query.refusal);
  std::optional<std::string> media_type;
  if (auto given = call.request.text_header("content-type")) media_type = std::string(*given);

  std::optional<model::Attachment> stored;
  std::optional<std::string> failure;
  auto state = call.state;
  std::function<void()> work = [&] {
    try {
      stored = add_attachment(*state, *query.name, media_type, call.request.body);
    } catch (const Error& error) {
      failure = error.message();
    }
  };
  co_await call.runtime->run_blocking(std::move(work));
  if (!stored) co_return upload_failure(failure.value_or("the attachment was not stored"));
  json::object body{{"result", record::to_value(*stored)}};
  co_return json_response(200, json::to_compact(body));
}

}  // namespace zenip::server::http
