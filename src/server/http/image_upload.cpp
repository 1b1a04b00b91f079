#include "server/http/image_upload.hpp"

#include <boost/asio/awaitable.hpp>
#include <fmt/format.h>

#include <functional>
#include <utility>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "server/async/runtime.hpp"
#include "server/document_saves/saving.hpp"

namespace zenip::server::http {

namespace {

std::string image_form_decode(std::string_view text) {
  std::string spaced(text);
  for (auto& c : spaced) {
    if (c == '+') c = ' ';
  }
  return percent_decode(spaced);
}

// A media type the picture store may trust: visible ASCII and tabs only.
std::optional<std::string> plain_media_type(std::optional<std::string_view> given) {
  if (!given) return std::nullopt;
  for (unsigned char c : *given) {
    if (c != '\t' && (c < 32 || c > 126)) return std::nullopt;
  }
  return std::string(*given);
}

HttpResponse image_failure(const std::string& message) {
  json::object error{{"code", "image"}, {"message", message}};
  return json_response(400, json::to_compact(json::object{{"error", std::move(error)}}));
}

}  // namespace

ImageUploadQuery read_image_upload_query(std::string_view query) {
  ImageUploadQuery result;
  int pages = 0;
  int names = 0;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    const std::string key = image_form_decode(pair.substr(0, equals));
    const std::string value = equals == std::string_view::npos ? std::string() : image_form_decode(pair.substr(equals + 1));
    if (key == "page") {
      ++pages;
      result.page = value;
    } else if (key == "name") {
      ++names;
      result.name = value;
    }
  }
  for (auto [key, count] : {std::pair{"page", pages}, std::pair{"name", names}}) {
    if (result.refusal) break;
    if (count == 0) result.refusal = fmt::format("the query names no `{}`", key);
    if (count > 1) result.refusal = fmt::format("the query names `{}` more than once", key);
  }
  return result;
}

std::optional<HttpResponse> refuse_image_upload_head(const HttpRequest& head) {
  auto query = read_image_upload_query(head.query());
  if (query.refusal) return text_response(400, *query.refusal);
  return std::nullopt;
}

async::Task<HttpResponse> serve_image_upload(RouteCall call) {
  const std::string document = call.param("document");
  if (text::from_utf8_lossy(document) != document) co_return text_response(400, "the document is no UTF-8 text");
  auto query = read_image_upload_query(call.request.query());
  if (query.refusal) co_return text_response(400, *query.refusal);
  const auto media_type = plain_media_type(call.request.text_header("content-type"));

  std::optional<json::value> stored;
  std::optional<std::string> failure;
  auto state = call.state;
  std::function<void()> work = [&] {
    try {
      stored = record::to_value(document_saves::saved_picture(
          document_saves::page_folder_for_image(*state, document, query.page, query.name, media_type, call.request.body)));
    } catch (const Error& error) {
      failure = error.message();
    }
  };
  co_await call.runtime->run_blocking(std::move(work));
  if (!stored) co_return image_failure(failure.value_or("the picture was not stored"));
  co_return json_response(200, json::to_compact(json::object{{"result", std::move(*stored)}}));
}

}  // namespace zenip::server::http
