/*
 * Splits a query at its raw "&" and "=" before anything is decoded, so that an escaped "%26" or
 * "%3D" stays inside its key or value.
 */
#include "server/http/query_record.hpp"

#include "server/http/router.hpp"

namespace zenip::server::http {

std::string form_decode(std::string_view text) {
  std::string spaced(text);
  for (auto& c : spaced) {
    if (c == '+') c = ' ';
  }
  // A "%2B" decoded after the spaces stays a plus sign.
  return percent_decode(spaced);
}

json::Content query_members(std::string_view query) {
  json::Content members = json::Content::of_object();
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The last pair leaves the query empty, which ends the loop. "a=1&&b" gives a with "1", an
    // empty pair that is passed over, then b with an empty value.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    const bool valued = equals != std::string_view::npos;
    members.keys.push_back(form_decode(pair.substr(0, equals)));
    members.items.push_back(json::Content::of_string(valued ? form_decode(pair.substr(equals + 1)) : std::string()));
  }
  return members;
}

HttpResponse query_refusal(std::string_view message) {
  return text_response(400, "Failed to deserialize query string: " + std::string(message));
}

}  // namespace zenip::server::http
