/*
 * Answers one method call per request: the body is read, a human-only method is held to the app's
 * key, the call is dispatched, and its result or error is wrapped in an envelope. The key test
 * must come before the dispatch, both to stop the method from running and because the method's
 * name and parameters are moved away into the call.
 */
#include "server/http/rpc_route.hpp"

#include <boost/asio/awaitable.hpp>

#include "core/log.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/human_only.hpp"
#include "server/app_key.hpp"
#include "server/features.hpp"
#include "server/http/json_body.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

namespace {

// Room for most answers, the envelope included: one allocation for the whole text.
constexpr std::size_t answer_room = 512;

// Built as a JSON value, so that quotes and control characters in the message are escaped.
HttpResponse error_envelope(unsigned status, const ErrorBody& error) {
  json::object inner;
  inner["code"] = error.code;
  inner["message"] = error.message;
  json::object envelope;
  envelope["error"] = std::move(inner);
  return json_response(status, json::to_compact(envelope));
}

}  // namespace

// A code not named here is answered with 500. The 403 for a missing key does not pass through
// here; handle_rpc_post gives it directly.
unsigned status_of_error_code(std::string_view code) {
  if (code == "invalid_request" || code == "invalid_params") return 400;
  if (code == "unknown_method" || code == "not_found") return 404;
  return 500;
}

bool key_matches(std::string_view given, std::string_view key) {
  if (given.size() != key.size()) return false;
  // Differences are gathered and judged once after the loop: returning at the first one would let
  // the time taken tell how many leading bytes fit.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ key[i]);
  }
  return difference == 0;
}

async::Task<HttpResponse> handle_rpc_post(RouteCall call) {
  const HttpRequest& request = call.request;
  auto body = read_json_body<api::RpcBody>(request);
  if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
  api::RpcBody& rpc = std::get<api::RpcBody>(body);

  // Asked for each call, since the key can become required while the server runs.
  if (api::is_human_only_method(rpc.method, rpc.params) && app_key_needed(call.state->features().desktop_app_key)) {
    auto given = request.text_header("x-zenip-app-key");
    std::string_view refusal;
    if (!given) {
      refusal = "only the human decides this, in the zenip app";
    } else if (!key_matches(*given, call.state->features().desktop_app_key.key)) {
      refusal = "the zenip app's key is out of date, the server restarted";
    }
    // An empty text means the call may go on, so each refusal above needs words.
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
