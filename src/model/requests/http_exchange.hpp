#pragma once
// The records of the HTTP request runner: every request it sends becomes an
// `Exchange` (the request as sent, the answer, the redirects followed, the scripts'
// tests); `Book` is its store file "responses.json" with the stored exchanges of each
// request; `Progress` is an answer still arriving; `Cookie` and `Jar` are a place's
// cookie jar ("cookies.json"); `Outcome` is what the request scripts hand back.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model::http {

// One header line of a request or an answer.
struct Header {
  std::string name;
  std::string value;
  bool jar = false;  // the line came from the cookie jar
  bool operator==(const Header&) const = default;
};
const record::Struct& describe(record::Tag<Header>);

// The request as it went out, variables filled in.
struct Outgoing {
  std::string method;
  std::string url;
  std::vector<Header> headers;  // in the order sent
  std::optional<std::string> body;
  bool operator==(const Outgoing&) const = default;
};
const record::Struct& describe(record::Tag<Outgoing>);

// The answer as kept with the exchange.
struct Received {
  std::uint16_t status = 0;
  std::string status_text;
  std::uint64_t ms = 0;    // how long the request took
  std::uint64_t size = 0;  // the body's size in bytes
  std::vector<Header> headers;
  std::string body;
  bool base64 = false;     // `body` holds the bytes in Base64: they are not text
  bool truncated = false;  // `body` holds only the beginning
  bool apart = false;      // the body is kept in a file of its own beside the store
  bool streamed = false;   // the body arrived as a stream
  bool operator==(const Received&) const = default;
};
const record::Struct& describe(record::Tag<Received>);

// One redirect followed before the final answer.
struct Hop {
  std::uint16_t status = 0;
  std::string url;
  bool operator==(const Hop&) const = default;
};
const record::Struct& describe(record::Tag<Hop>);

// One test a request script ran.
struct TestResult {
  std::string name;
  bool ok = false;
  std::optional<std::string> error;  // the failure that ended the test
  bool operator==(const TestResult&) const = default;
};
const record::Struct& describe(record::Tag<TestResult>);

// One request sent and what came of it.
struct Exchange {
  std::string id;
  time::Timestamp at;
  std::optional<std::string> by;
  std::string place;    // where the request's text stands, as the runner names it
  std::string request;  // which request of that place
  std::string title;
  Outgoing sent;
  std::optional<Received> response;  // none when no answer came
  std::optional<std::string> error;
  std::vector<std::string> missing;  // variables used that nothing defines
  std::vector<Hop> hops;
  // The cookies the answer stored, one text each; none when the request asked for
  // no cookie jar (so a Set-Cookie of the answer was not stored).
  std::optional<std::vector<std::string>> stored;
  std::vector<TestResult> tests;
  std::vector<std::string> script_errors;
  std::vector<std::string> logs;
  std::vector<std::string> set;  // global variables the scripts set
  bool operator==(const Exchange&) const;
};
const record::Struct& describe(record::Tag<Exchange>);

// The store file "responses.json": each request's stored exchanges, by the
// runner's key for the request.
struct Book {
  std::map<std::string, std::vector<Exchange>> responses;
  bool operator==(const Book&) const = default;
};
const record::Struct& describe(record::Tag<Book>);

// The runner store's "responses.json": by place, then by request, the stored
// exchanges newest first (at most five each).
struct StoredResponses {
  std::map<std::string, std::map<std::string, std::vector<Exchange>>> responses;
  bool operator==(const StoredResponses&) const = default;
};
const record::Struct& describe(record::Tag<StoredResponses>);

// An answer that is still arriving.
struct Progress {
  std::uint16_t status = 0;
  std::string status_text;
  std::vector<Header> headers;
  std::uint64_t received = 0;          // bytes of the body so far
  std::optional<std::uint64_t> total;  // the announced size, when known
  bool operator==(const Progress&) const = default;
};
const record::Struct& describe(record::Tag<Progress>);

// How far an answer has come in whole percent (the fraction dropped, at most 100);
// none when its size is unknown or announced as 0, where no share can be told.
std::optional<std::uint32_t> progress_share(const Progress& progress);

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;
  bool host_only = false;  // sent only to that exact host
  std::string path;
  std::optional<time::Timestamp> expires;  // none: lasts the session
  bool secure = false;
  bool http_only = false;
  bool operator==(const Cookie&) const = default;
};
const record::Struct& describe(record::Tag<Cookie>);

// The file "cookies.json" of a place.
struct Jar {
  std::vector<Cookie> cookies;
  bool operator==(const Jar&) const = default;
};
const record::Struct& describe(record::Tag<Jar>);

// What the scripts of one request hand back through the runner's wrapper.
struct Outcome {
  std::vector<std::string> set;  // each once, in the order first set
  std::map<std::string, std::string> variables;
  std::vector<TestResult> tests;
  std::vector<std::string> logs;
  std::optional<std::string> error;  // none: the script ended normally or by its own exit
  std::map<std::string, std::string> globals;
  bool operator==(const Outcome&) const = default;
};
const record::Struct& describe(record::Tag<Outcome>);

// Reads the wrapper's answer; what does not read as an Outcome fails with
// "the script answered something unreadable: " and the reading error.
Outcome read_outcome(std::string_view text);

}  // namespace zenip::model::http

// Their codecs are made in model/requests/http_exchange.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Header);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Outgoing);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Received);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Hop);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::TestResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Exchange);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Book);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::StoredResponses);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Progress);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Cookie);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Jar);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::http::Outcome);
