/*
 * Sends one request of a block and records the result as an exchange. Text, environments and
 * command-line changes are prepared first, and what is wrong there is thrown before any script or
 * transfer starts. Then the script before the request runs, variables are filled in, the transfer
 * is made and the script after the response runs, each step working on the globals the previous
 * one left. Script errors and transfer failures don't throw here: they become fields of the
 * exchange, which is stored all the same. Private values are blanked only after both scripts and
 * the transfer have used the real ones.
 */
#include "requests/send.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "requests/environments.hpp"
#include "requests/outgoing.hpp"
#include "requests/private_values.hpp"
#include "requests/request_script.hpp"
#include "requests/transfer.hpp"

namespace zenip::requests {
namespace {

using model::http::Exchange;

// The reference points into `file`, which must outlive it; prepare copies the request at once.
const HttpRequest& chosen_request(const HttpFile& file, const std::string& key) {
  for (const auto& request : file.requests) {
    if (request.key == key) return request;
  }
  throw Error(fmt::format("the block has no request `{}`", key));
}

// Splits at the first `=`, so `a=b=c` gives `a` the value `b=c`. The first parameter of that exact
// name wins over a header, whose name matches in either case, and whatever is matched is also
// switched on.
void apply_one_set(HttpRequest& request, std::string_view entry) {
  const auto equals = entry.find('=');
  if (equals == std::string_view::npos) throw Error(fmt::format("--set takes name=value, not `{}`", entry));
  const std::string name(entry.substr(0, equals));
  const std::string value(entry.substr(equals + 1));
  for (auto& parameter : request.query) {
    if (parameter.name == name) {
      parameter.value = value;
      parameter.on = true;
      return;
    }
  }
  for (auto& header : request.headers) {
    if (text::equals_ascii_caseless(header.name, name)) {
      header.value = value;
      header.on = true;
      return;
    }
  }
  // An unknown name becomes a header only when the request hints at a header of that name;
  // otherwise it is added to the query.
  const bool hinted = std::any_of(request.header_hints.begin(), request.header_hints.end(),
                                  [&](const HttpHint& hint) { return text::equals_ascii_caseless(hint.name, name); });
  HttpField field{name, value, 0, true, false};
  if (hinted) request.headers.push_back(std::move(field));
  else request.query.push_back(std::move(field));
}

// Unlike a set, this goes through both lists to the end, so repeated parameters and a header of
// the same name all go off. The entries stay in their lists.
void apply_one_off(HttpRequest& request, const std::string& name) {
  bool matched = false;
  for (auto& parameter : request.query) {
    if (parameter.name == name) {
      parameter.on = false;
      matched = true;
    }
  }
  for (auto& header : request.headers) {
    if (text::equals_ascii_caseless(header.name, name)) {
      header.on = false;
      matched = true;
    }
  }
  if (!matched) throw Error(fmt::format("the request has no parameter or header `{}`", name));
}

// An empty name counts as no environment; an unknown one is an error rather than a send with
// unfilled variables.
std::optional<std::string> chosen_environment(const EnvFiles& environments, const std::optional<std::string>& env) {
  if (!env || env->empty()) return std::nullopt;
  const auto names = environment_names(environments);
  if (std::find(names.begin(), names.end(), *env) == names.end()) {
    throw Error(fmt::format("there is no environment `{}`", *env));
  }
  return env;
}

// The request's text (everything that can fail before anything goes out) and what
// the send works on.
struct Prepared {
  HttpFile file;
  HttpRequest request;
  EnvFiles environments;
  std::optional<std::string> environment;
  std::vector<std::string> secrets;
  std::map<std::string, std::string> env_variables;
};

// The chosen request is a copy, so the set and off changes don't reach `file`, which the variable
// lookup reads later.
Prepared prepare(const SendPlace& place, const SendOrder& order) {
  Prepared prepared;
  prepared.file = parse_http_file(requests_text(place, order.source));
  prepared.request = chosen_request(prepared.file, order.request);
  apply_set_and_off(prepared.request, order.set, order.off);
  prepared.environments = load_http_environments(place.folder, place.root);
  prepared.environment = chosen_environment(prepared.environments, order.env);
  prepared.secrets = private_value_list(prepared.environments);
  prepared.env_variables = environment_variables(prepared.environments, prepared.environment);
  return prepared;
}

void blank_sent(model::http::Outgoing& sent, const std::vector<std::string>& secrets) {
  sent.url = blank_private_values(std::move(sent.url), secrets);
  for (auto& header : sent.headers) header.value = blank_private_values(std::move(header.value), secrets);
  if (sent.body) sent.body = blank_private_values(std::move(*sent.body), secrets);
}

// Microseconds, with the rest of the nanoseconds cut off: 1700000000 s and 123456789 ns give
// `x1700000000123456`. The store also names the body file by this id.
std::string exchange_id(time::Timestamp at) {
  return "x" + std::to_string(at.seconds * 1'000'000 + static_cast<std::int64_t>(at.nanos / 1000));
}

}  // namespace

std::string requests_text(const SendPlace& place, const std::optional<std::string>& source) {
  if (source) return *source;
  if (place.file) {
    try {
      return fs::read_file(*place.file);
    } catch (const Error& error) {
      throw Error(error.what());
    }
  }
  throw Error("name the source of the block");
}

// Sets run before offs, so a name given to both ends up off, and an off can name a parameter that
// a set has just added.
void apply_set_and_off(HttpRequest& request, const std::vector<std::string>& set, const std::vector<std::string>& off) {
  for (const auto& entry : set) apply_one_set(request, entry);
  for (const auto& name : off) apply_one_off(request, name);
}

Exchange send_http_request(HttpStore& store, const SendPlace& place, const SendOrder& order, const SendHooks& hooks) {
  Prepared p = prepare(place, order);
  // The untouched copy is what the final globals are compared with, so only the scripts' own
  // changes are written back and those made by other sends meanwhile survive.
  const auto globals_before = store.globals(place.root);
  auto globals = globals_before;
  ScriptResults results;
  std::map<std::string, std::string> request_variables;
  const auto& request = p.request;

  if (request.pre) {
    auto outcome = run_request_script(
        {*request.pre, globals, request.method, request.url, p.env_variables, std::nullopt},
        store.client().limits().script);
    request_variables = outcome.variables;
    globals = outcome.globals;
    merge_script_outcome(results, "before the request", outcome, p.secrets);
  }
  // Looked up after the first script, so that the variables and globals it set can fill the
  // request.
  const auto lookup = send_variable_lookup(request_variables, p.file, globals, p.environments, p.environment);
  BuiltRequest built = build_outgoing(request, lookup);

  TransferResult transfer;
  // A failed script stops the send but not the record: the built request is kept as the one sent,
  // and with no answer the second script is skipped too.
  if (!results.script_errors.empty()) {
    transfer.first_sent = built.outgoing;
    transfer.failure = "not sent, the script before the request failed";
  } else {
    JarAccess jar{[&](std::string_view url) { return store.jar_cookie_header(place.root, url); },
                  [&](std::string_view header, std::string_view url) { return store.jar_store_cookie(place.root, header, url); }};
    const SpoolOpener open_spool = [&] { return store.open_body_spool(place.root); };
    transfer = transfer_request(store.client(), built.outgoing, request.no_jar ? nullptr : &jar, hooks.progress,
                                open_spool);
  }
  // Must run before `first_sent` is moved and blanked below, since the script gets the real URL
  // from it.
  if (request.post && transfer.answer) {
    auto outcome = run_request_script({*request.post, globals, request.method, transfer.first_sent.url,
                                       p.env_variables, transfer.answer},
                                      store.client().limits().script);
    globals = outcome.globals;
    merge_script_outcome(results, "after the response", outcome, p.secrets);
  }
  if (request.pre || request.post) store.apply_script_globals(place.root, globals_before, globals);

  Exchange exchange;
  exchange.at = hooks.now ? hooks.now() : time::Timestamp::now();
  exchange.id = exchange_id(exchange.at);
  exchange.by = order.by;
  exchange.place = place.place;
  exchange.request = request.key;
  exchange.title = request.title;
  exchange.sent = std::move(transfer.first_sent);
  blank_sent(exchange.sent, p.secrets);
  exchange.response = transfer.answer;
  if (transfer.failure) exchange.error = blank_private_values(*transfer.failure, p.secrets);
  exchange.missing = std::move(built.missing);
  exchange.hops = std::move(transfer.hops);
  for (auto& hop : exchange.hops) hop.url = blank_private_values(std::move(hop.url), p.secrets);
  exchange.stored = std::move(transfer.stored);
  exchange.tests = std::move(results.tests);
  exchange.script_errors = std::move(results.script_errors);
  exchange.logs = std::move(results.logs);
  exchange.set = std::move(results.set);

  // Queued only for a send with no `by`, and only now that the URL and error are blanked, as the
  // note quotes both.
  if (order.thread && order.message && !order.by) {
    store.queue_note(*order.thread, human_sent_note(*order.thread, *order.message, exchange));
  }
  if (exchange.response && exchange.response->streamed) {
    store.remember_stream_request(place.root, exchange.id, transfer.last_request);
  }
  // One branch runs, so the exchange is moved once; from here on only `stored` may be read.
  Exchange stored = transfer.body_file
                        ? store.save_exchange(place.root, std::move(exchange), std::move(*transfer.body_file))
                        : store.save_exchange(place.root, std::move(exchange), std::move(transfer.body));
  if (hooks.sent) hooks.sent(stored);
  return stored;
}

// The outcome reads like `200 OK, 2 of 3 tests passed`, or `no response, ` and the error; without
// tests their part is left out.
std::string human_sent_note(std::string_view thread, std::string_view message, const Exchange& exchange) {
  std::string outcome;
  if (exchange.response) outcome = fmt::format("{} {}", exchange.response->status, exchange.response->status_text);
  else if (!exchange.error) outcome = "no response";
  else outcome = "no response, " + *exchange.error;
  std::string tests;
  if (!exchange.tests.empty()) {
    const auto passed = std::count_if(exchange.tests.begin(), exchange.tests.end(), [](const auto& t) { return t.ok; });
    tests = fmt::format(", {} of {} tests passed", passed, exchange.tests.size());
  }
  return fmt::format("  the human sent \"{}\" from {}: {} {} -> {}{}; read it with `zenip http last {} {} {}`",
                     exchange.title, message, exchange.sent.method, exchange.sent.url, outcome, tests, thread, message,
                     exchange.request);
}

// Script errors decide first, then the tests alone: a 404 whose tests all pass is no failure.
// Without tests the status counts, 399 passing and 400 failing, and a missing response fails.
bool exchange_failed(const Exchange& exchange) {
  if (!exchange.script_errors.empty()) return true;
  if (!exchange.tests.empty()) {
    return std::any_of(exchange.tests.begin(), exchange.tests.end(), [](const auto& t) { return !t.ok; });
  }
  return !exchange.response || exchange.response->status > 399;
}

}  // namespace zenip::requests
