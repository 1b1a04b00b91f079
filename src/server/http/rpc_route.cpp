#include "server/http/rpc_route.hpp"

#include <boost/asio/awaitable.hpp>

#include "core/log.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/human_only.hpp"
#include "server/app_key.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

namespace {

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Room for most answers, the envelope included: one allocation for the whole text.
constexpr std::size_t answer_room = 512;

HttpResponse error_envelope(unsigned status, const ErrorBody& error) {
  json::object inner;
  inner["code"] = error.code;
  inner["message"] = error.message;
  json::object envelope;
  envelope["error"] = std::move(inner);
  return json_response(status, json::to_compact(envelope));
}

}  // namespace

bool names_json(std::string_view content_type) {
  // Compared without regard to case in place: no lowered copy per request.
  std::string_view type = trim_spaces(content_type.substr(0, content_type.find(';')));
  auto slash = type.find('/');
  if (slash == std::string_view::npos || !text::equals_ascii_caseless(type.substr(0, slash), "application")) return false;
  std::string_view subtype = type.substr(slash + 1);
  constexpr std::string_view suffix = "+json";
  return text::equals_ascii_caseless(subtype, "json") ||
         (subtype.size() > suffix.size() && text::equals_ascii_caseless(subtype.substr(subtype.size() - suffix.size()), suffix));
}

unsigned status_of_error_code(std::string_view code) {
  if (code == "invalid_request" || code == "invalid_params") return 400;
  if (code == "unknown_method" || code == "not_found") return 404;
  return 500;
}

bool key_matches(std::string_view given, std::string_view key) {
  if (given.size() != key.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ key[i]);
  }
  return difference == 0;
}

async::Task<HttpResponse> handle_rpc_post(RouteCall call) {
  const HttpRequest& request = call.request;
  auto content_type = request.header("content-type");
  if (!content_type || !names_json(*content_type)) {
    co_return text_response(415, "the body must be JSON (application/json)");
  }
  // Read straight from the text; only a body that fails is read again in two steps,
  // to tell a body that is no JSON from JSON that is no method call.
  api::RpcBody rpc;
  try {
    rpc = record::from_text<api::RpcBody>(request.body);
  } catch (const Error&) {
    json::value body;
    try {
      body = json::parse(request.body);
    } catch (const Error& error) {
      co_return text_response(400, "the body is no JSON: " + error.message());
    }
    try {
      rpc = record::from_value<api::RpcBody>(body);
    } catch (const Error& error) {
      co_return text_response(422, "the body is no method call: " + error.message());
    }
  }

  if (api::is_human_only_method(rpc.method, rpc.params) && app_key_needed(call.state->features().desktop_app_key)) {
    auto given = request.text_header("x-zenip-app-key");
    std::string_view refusal;
    if (!given) {
      refusal = "only the human decides this, in the zenip app";
    } else if (!key_matches(*given, call.state->features().desktop_app_key.key)) {
      refusal = "the zenip app's key is out of date, the server restarted";
    }
    if (!refusal.empty()) {
      log::warn("zenip::server::http", "refused {} without the app's key", rpc.method);
      co_return error_envelope(403, {"forbidden", std::string(refusal)});
    }
  }

  // Named, not a temporary inside the co_await: GCC 12 frees such temporaries twice.
  api::Call dispatched{call.state, call.runtime, std::move(rpc.method), std::move(rpc.params), api::Channel::http,
                       nullptr, nullptr};
  auto answer = co_await api::dispatch_method(std::move(dispatched));
  if (!answer) co_return error_envelope(status_of_error_code(answer.error().code), answer.error());
  // The envelope's one member written around the result's text: no envelope value to
  // build, into which the result would be copied.
  std::string envelope;
  envelope.reserve(answer_room);
  envelope += R"({"result":)";
  answer->write_compact(envelope);
  envelope += '}';
  co_return json_response(200, std::move(envelope));
}

}  // namespace zenip::server::http
