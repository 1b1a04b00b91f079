/*
 * Answers the GitHub extension's requests and hands out cached link pictures. An extension request
 * passes check_key before any answer is worked out; a question then goes to the blocking pool
 * through question_route, whose body type picks the answer_question overload that does the work.
 * What the work produces, an answer or a failure, comes back through locals of the coroutine and
 * is turned into JSON with a matching status. Pictures take a path of their own, without flag or
 * key, and end in serve_file.
 */
#include "server/http/extension_routes.hpp"

#include <functional>

#include <boost/asio/awaitable.hpp>

#include "core/build_info.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/record.hpp"
#include "links/link_images.hpp"
#include "model/reviews/extension_question.hpp"
#include "server/http/file_response.hpp"
#include "server/http/json_body.hpp"
#include "server/links_feature/extension_pairing.hpp"
#include "server/review_feature/github_questions.hpp"
#include "settings/settings.hpp"

namespace zenip::server::http {
namespace {

HttpResponse extension_refusal(unsigned status, std::string_view code, std::string_view message) {
  json::object error;
  error["code"] = code;
  error["message"] = message;
  json::object body;
  body["error"] = std::move(error);
  return json_response(status, json::to_compact(body));
}

// Returns nothing when the request may go on, else the finished refusal, which the caller must
// send at once. The flag is asked first, so a switched-off feature answers 404 "off" whatever key
// came along.
std::optional<HttpResponse> check_key(const HttpRequest& request) {
  if (!settings::flag_enabled("github_extension")) {
    return extension_refusal(404, "off", "Questions from GitHub is off in zenip. Turn it on under Settings \u203a Experimental.");
  }
  // Each case but `pass` must set this text, since it goes both to the log and to the extension; a
  // new KeyCheck value needs a case of its own here.
  std::string_view message;
  switch (links::check_extension_key(request.text_header("x-zenip-extension-key"))) {
    case links::KeyCheck::pass: return std::nullopt;
    case links::KeyCheck::unpaired:
      message = "zenip is paired with no extension. Pair it under Settings \u203a Experimental \u203a Questions from GitHub.";
      break;
    case links::KeyCheck::no_key: message = "The extension has no key yet. Paste the key from zenip into its options."; break;
    case links::KeyCheck::wrong_key:
      message = "The key is not the one zenip paired last. Pair again under Settings \u203a Experimental.";
      break;
  }
  log::warn("zenip::http", "refused the GitHub extension: {}", message);
  return extension_refusal(401, "unpaired", message);
}

async::Task<HttpResponse> status_route(RouteCall call) {
  if (auto refusal = check_key(call.request)) co_return *refusal;
  json::object body;
  body["paired"] = true;
  body["version"] = build::version;
  co_return json_response(200, json::to_compact(body));
}

// Codes not listed here, "failed" among them, count as the server's own failure: "no_review" gives
// 404, an unknown code 500.
unsigned status_of_code(std::string_view code) {
  if (code == "invalid") return 400;
  if (code == "no_review") return 404;
  return 500;
}

model::AskAnswer answer_question(ServerState& state, const model::Question& question) {
  return ask_from_github(state, question);
}

model::ConversationAnswer answer_question(ServerState& state, const model::ConversationParams& params) {
  return extension_conversation_state(state, params.pull, params.since);
}

// The question runs on the blocking pool (git, books); its error's code decides the
// status, an error without one is a failure of the server's own.
template <class T>
async::Task<HttpResponse> question_route(RouteCall call) {
  auto body = read_json_body<T>(call.request);
  if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
  if (auto refusal = check_key(call.request)) co_return *refusal;
  // The work returns nothing, so its result travels through these two. It refers to them and to
  // `question` by reference; they live in the coroutine's frame, which has to last until the
  // awaited work is done.
  std::optional<json::value> answer;
  std::optional<ErrorBody> failure;
  auto state = call.state;
  const T& question = std::get<T>(body);
  std::function<void()> work = [&] {
    // Caught inside the work, an Error still has its body, whose code picks the status. Whatever
    // else escapes reaches the outer catch and becomes "failed", thus 500.
    try {
      answer = record::to_value(answer_question(*state, question));
    } catch (const Error& error) {
      failure = error.body() ? *error.body() : ErrorBody{"failed", error.message()};
    }
  };
  try {
    co_await call.runtime->run_blocking(std::move(work));
  } catch (...) {
    failure = ErrorBody{"failed", current_error().message()};
  }
  // Failure is looked at before the answer, so a failure reported after an answer was stored still
  // wins.
  if (failure) co_return extension_refusal(status_of_code(failure->code), failure->code, failure->message);
  if (!answer) co_return extension_refusal(500, "failed", "the question was not answered");
  co_return json_response(200, json::to_compact(*answer));
}

async::Task<HttpResponse> link_image_route(RouteCall call) {
  const std::string& name = call.param("name");
  // The name comes from the address, so it is checked before it is joined to the cache folder.
  if (!zenip::links::is_link_image_name(name)) co_return text_response(404, "no such picture");
  std::filesystem::path folder;
  try {
    folder = zenip::links::link_cache_dir();
  } catch (const Error&) {
    co_return text_response(404, "no such picture");
  }
  std::error_code error;
  std::filesystem::path file = folder / name;
  // With the error_code a failed lookup does not throw: it counts as no picture and answers the
  // same 404.
  if (!fs::is_regular_file(file, error)) co_return text_response(404, "no such picture");
  // Pictures of any site, SVG among them, come from our own origin: served sandboxed
  // and never sniffed, so a picture opened on its own cannot run scripts here.
  auto response = co_await serve_file(*call.runtime, std::move(file), call.request);
  // Set after serve_file, which gives its file answers a policy by content type that leaves PDF,
  // audio and video without a sandbox; here every type gets one.
  response.set_header("content-security-policy", "sandbox");
  response.set_header("x-content-type-options", "nosniff");
  co_return response;
}

}  // namespace

void add_github_extension_routes(Router& router) {
  router.add("POST", "/api/github-extension/status", status_route);
  // The template argument decides both how the body is read and which answer_question overload
  // runs, so a new kind of question needs an overload beside the two above.
  router.add_json("POST", "/api/github-extension/ask", question_route<model::Question>);
  router.add_json("POST", "/api/github-extension/conversation", question_route<model::ConversationParams>);
}

void add_link_image_route(Router& router) { router.add("GET", "/api/link-image/{name}", link_image_route); }

}  // namespace zenip::server::http
