#pragma once
// Sending one request of an `.http` file or `http` block: the runner's central step.
// It parses the text, applies the send's own changes (--set, --off), picks the
// environment, runs the script before the request, fills in the variables, carries
// the request with the book's cookies and its redirects, runs the script after the
// response, saves what the scripts changed in the globals, blanks the private values
// out of what it keeps, and stores and announces the Exchange.
//
// A send that cannot be prepared (no such request, a bad --set, an unknown
// environment, ...) fails with one error and leaves no trace. Everything that goes
// wrong later still gives an Exchange, with its `error` set, stored and announced.
//
// Blocking: the caller runs it on the server's blocking pool (the transfer and the
// scripts wait on the network and the engine).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "model/requests/http_exchange.hpp"
#include "requests/request_file.hpp"
#include "requests/runner_store.hpp"

namespace zenip::requests {

// Where the requests stand, as the server resolved the caller's place.
struct SendPlace {
  std::filesystem::path root;    // the book's folder: its store, the top of the environment search
  std::filesystem::path folder;  // where the environment search starts
  std::string place;             // the exchange's `place`
  std::optional<std::filesystem::path> file;  // the `.http` file, for a file place
};

struct SendOrder {
  std::optional<std::string> source;  // the requests' text; else the place's file is read
  std::string request;                // the request's key
  std::optional<std::string> env;     // empty counts as none
  std::optional<std::string> by;
  std::optional<std::string> thread;  // with `message`: the human sent from a message
  std::optional<std::string> message;
  std::vector<std::string> set;
  std::vector<std::string> off;
};

struct SendHooks {
  std::function<void(const model::http::Progress&)> progress;
  std::function<void(const model::http::Exchange&)> sent;
  std::function<time::Timestamp()> now;  // the server's clock
};

model::http::Exchange send_http_request(HttpStore& store, const SendPlace& place, const SendOrder& order,
                                        const SendHooks& hooks);

// The request's text of a place: `source`, else the place's file, else the failure
// "name the source of the block".
std::string requests_text(const SendPlace& place, const std::optional<std::string>& source);

// Changes a copy of a request for this send only; fails with "--set takes name=value,
// not `{}`" or "the request has no parameter or header `{}`".
void apply_set_and_off(HttpRequest& request, const std::vector<std::string>& set, const std::vector<std::string>& off);

// The note queued for the agent of a conversation when the human sent a request of
// one of its messages.
std::string human_sent_note(std::string_view thread, std::string_view message, const model::http::Exchange& exchange);

// A run's rule: the exchange failed (a script error, a failed test, or no answer or a
// status of 400 or more when it has no tests).
bool exchange_failed(const model::http::Exchange& exchange);

}  // namespace zenip::requests
