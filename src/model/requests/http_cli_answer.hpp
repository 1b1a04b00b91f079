#pragma once
// The answer of `http.cli`, one of three forms by its action: `send` (and `last` naming
// a request) the exchange, `run` the run, `last` without a request the newest exchange
// of each request, by the request's key. Apart from the records it names, so that the
// catalogue names it without their headers.
#include <map>
#include <string>
#include <variant>

namespace zenip::record {
template <class T>
struct Tag;
struct Union;
}  // namespace zenip::record

namespace zenip::model {
namespace http {
struct Exchange;
}  // namespace http
struct HttpRunResult;

using HttpCliAnswer = std::variant<http::Exchange, HttpRunResult, std::map<std::string, http::Exchange>>;
const record::Union& describe(record::Tag<HttpCliAnswer>);

}  // namespace zenip::model
