#pragma once
// The parameter and result records of the `http` methods: sending (`http.send`,
// `http.run`, the command line's `http.cli`) and the runner store (`http.history`,
// `http.globals`, `http.global_set`, `http.cookies`, `http.cookies_delete`,
// `http.env`, `http.write`).
//
// A place of requests is named by `document` and `page` (both always given), then
// `file` (a `.http` file of the book), else `thread` with `message` (an `http` block of
// a message), else `block` (a fenced block of the page).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/requests/http_cli_answer.hpp"
#include "model/requests/http_exchange.hpp"

namespace zenip::model {

// The keys that name a place of requests: what the runner store's methods take.
struct HttpPlaceParams {
  std::string document;
  std::optional<std::string> block;
  std::optional<std::string> thread;
  std::optional<std::string> message;
  std::string page;
  std::optional<std::string> file;
  bool operator==(const HttpPlaceParams&) const = default;
};
const record::Struct& describe(record::Tag<HttpPlaceParams>);

// The place and the source sent in place of the block's own, first in both sending
// records.
struct HttpBlockPlace : HttpPlaceParams {
  std::optional<std::string> source;
  bool operator==(const HttpBlockPlace&) const = default;
};

struct HttpSendParams : HttpBlockPlace {
  std::string request;
  std::optional<std::string> env;
  std::optional<std::string> by;
  std::vector<std::string> set;
  std::vector<std::string> off;
  bool operator==(const HttpSendParams&) const = default;
};
const record::Struct& describe(record::Tag<HttpSendParams>);

struct HttpRunParams : HttpBlockPlace {
  std::optional<std::string> env;
  std::optional<std::string> by;
  bool operator==(const HttpRunParams&) const = default;
};
const record::Struct& describe(record::Tag<HttpRunParams>);

struct HttpCliParams {
  std::string action;  // "send", "run" or "last"
  std::optional<std::filesystem::path> path;
  std::optional<std::string> thread;
  std::optional<std::string> message;
  std::optional<std::string> request;
  std::vector<std::string> set;
  std::vector<std::string> off;
  std::optional<std::string> env;
  AgentIdentity agent;
  bool operator==(const HttpCliParams&) const = default;
};
const record::Struct& describe(record::Tag<HttpCliParams>);

struct HttpGlobalSetParams {
  std::string document;
  std::string name;
  std::optional<std::string> value;  // none removes the global
  bool operator==(const HttpGlobalSetParams&) const = default;
};
const record::Struct& describe(record::Tag<HttpGlobalSetParams>);

struct HttpCookieDeleteParams {
  std::string document;
  std::optional<std::string> key;  // "domain|path|name"; none empties the jar
  bool operator==(const HttpCookieDeleteParams&) const = default;
};
const record::Struct& describe(record::Tag<HttpCookieDeleteParams>);

struct HttpWriteParams {
  std::string document;
  std::string file;
  std::string base;    // the file's text the edit started from
  std::string source;  // the edited text
  bool operator==(const HttpWriteParams&) const = default;
};
const record::Struct& describe(record::Tag<HttpWriteParams>);

// `http.run`: the exchanges in the order sent, and the request the run stopped at.
struct HttpRunResult {
  std::vector<http::Exchange> exchanges;
  std::optional<std::string> stopped_at;
  bool operator==(const HttpRunResult&) const = default;
};
const record::Struct& describe(record::Tag<HttpRunResult>);

struct HttpWriteResult {
  std::string source;
  bool operator==(const HttpWriteResult&) const = default;
};
const record::Struct& describe(record::Tag<HttpWriteResult>);

// `http.env`: the environments of the place; private variables by name only.
struct HttpEnvListing {
  std::vector<std::string> names;
  std::map<std::string, std::map<std::string, std::string>> public_;
  std::map<std::string, std::vector<std::string>> private_;
  bool operator==(const HttpEnvListing&) const = default;
};
const record::Struct& describe(record::Tag<HttpEnvListing>);

}  // namespace zenip::model

// Their codecs are made in model/requests/http_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpSendParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpRunParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpCliParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpPlaceParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpGlobalSetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpCookieDeleteParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpWriteParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpRunResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpWriteResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpEnvListing);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HttpCliAnswer);
