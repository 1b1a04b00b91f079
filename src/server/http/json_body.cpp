/*
 * Judges from the request's head whether its body counts as JSON, and words the refusals for each
 * later step that can fail. read_json_body runs the media type check first and hands a reader's
 * failure to json_body_refusal, so nothing here reads a body or keeps state.
 */
#include "server/http/json_body.hpp"

#include "core/text.hpp"

namespace zenip::server::http {
namespace {

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// " Application/LD+JSON; charset=utf-8" is cut at the semicolon and trimmed, then split at the
// slash; "LD+JSON" passes by its suffix. Without a semicolon, find gives npos and the whole value
// is kept.
bool names_json(std::string_view content_type) {
  // Compared without regard to case in place: no lowered copy per request.
  std::string_view type = trim_spaces(content_type.substr(0, content_type.find(';')));
  auto slash = type.find('/');
  if (slash == std::string_view::npos || !text::equals_ascii_caseless(type.substr(0, slash), "application"))
    return false;
  std::string_view subtype = type.substr(slash + 1);
  constexpr std::string_view suffix = "+json";
  // The strict size test refuses a bare "+json" and keeps the substr start from wrapping below
  // zero.
  return text::equals_ascii_caseless(subtype, "json") ||
         (subtype.size() > suffix.size() &&
          text::equals_ascii_caseless(subtype.substr(subtype.size() - suffix.size()), suffix));
}

std::optional<HttpResponse> refuse_non_json(const HttpRequest& head) {
  auto content_type = head.header("content-type");
  if (content_type && names_json(*content_type)) return std::nullopt;
  return text_response(415, "Expected request with `Content-Type: application/json`");
}

HttpResponse json_body_uncollected(bool too_large, std::string_view cause) {
  std::string text = "Failed to buffer the request body: ";
  // Over the limit, `cause` is ignored.
  text += too_large ? std::string_view("length limit exceeded") : cause;
  return text_response(too_large ? 413 : 400, text);
}

HttpResponse json_body_refusal(const record::TrackedFailure& failure) {
  // A syntax error is the text's alone: no path stands before it.
  if (failure.syntax) return text_response(400, "Failed to parse the request body as JSON: " + failure.message);
  return text_response(422,
                       "Failed to deserialize the JSON body into the target type: " + record::failure_text(failure));
}

}  // namespace zenip::server::http
