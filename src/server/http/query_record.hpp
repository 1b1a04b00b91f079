#pragma once
// The query strings of the routes that take their inputs there (the uploads of
// pictures and attachments, the runner's kept bodies and streams), read into a record
// of the route's own before its handler does anything. The pairs are the members of an
// object to the record reader, so that its rules hold here too: a key the record does
// not know is passed over, a key given twice is refused, and of the required keys
// missing the first in declared order is named. Every value is text.
//
// A query that does not read is refused with 400 and a plain text the clients may
// show, the reader's words without a place in any text:
//   "Failed to deserialize query string: missing field `name`"
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "server/http/message.hpp"

namespace zenip::server::http {

// Form data's decoding: "+" is a space, "%" and two hexadecimal digits that byte.
std::string form_decode(std::string_view text);

// The pairs of a query string, split at "&" and each at its first "=" (a pair without
// one has the empty value), decoded, as the members of an object in their order,
// repeats kept; empty pairs are left out.
json::Content query_members(std::string_view query);

// The refusal of a query the route's record did not read, for the reader's `message`.
HttpResponse query_refusal(std::string_view message);

// The query string (what follows "?" in the target) as the route's record, or its
// refusal.
template <class T>
std::variant<T, HttpResponse> read_query(std::string_view query) {
  try {
    return record::from_content<T>(query_members(query));
  } catch (const Error& error) {
    return query_refusal(error.message());
  }
}

// The same as a route's look at the head: a route whose body is large refuses its
// query before the body is read.
template <class T>
std::optional<HttpResponse> refuse_query(const HttpRequest& head) {
  auto read = read_query<T>(head.query());
  if (auto* refusal = std::get_if<HttpResponse>(&read)) return std::move(*refusal);
  return std::nullopt;
}

}  // namespace zenip::server::http
