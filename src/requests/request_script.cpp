#include "requests/request_script.hpp"

#include <chrono>
#include <fmt/format.h>

#include "core/duration.hpp"
#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "js/engine_thread.hpp"
#include "requests/http_client.hpp"

namespace zenip::requests {
namespace {

constexpr std::string_view entry_name = "zenipRequestScript";

// Runs the code with `client`, `request` and `response`, and answers the Outcome as
// JSON text. The entry removes itself from the global object first, so the script
// sees nothing of the wrapper.
constexpr std::string_view wrapper_source = R"JS(
globalThis.zenipRequestScript = function (packed) {
  delete globalThis.zenipRequestScript;
  const args = JSON.parse(packed);
  const state = JSON.parse(args.input);
  const globals = (state.globals && typeof state.globals === 'object') ? state.globals : {};
  const environment = (state.environment && typeof state.environment === 'object') ? state.environment : {};
  const answer = { set: [], variables: {}, tests: [], logs: [], error: null, globals: null };
  const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
  const textOf = (v) => (v === undefined || v === null) ? '' : (typeof v === 'object' ? JSON.stringify(v) : String(v));
  const messageOf = (e) => {
    if (e !== null && e !== undefined && e.message !== undefined && e.message !== null && String(e.message) !== '') {
      return String(e.message);
    }
    return String(e);
  };
  const exitMarker = { zenipExit: true };
  const client = {
    global: {
      set(name, value) {
        name = String(name);
        globals[name] = textOf(value);
        if (!answer.set.includes(name)) answer.set.push(name);
      },
      get(name) { return own(globals, name) ? globals[name] : null; },
      isEmpty() { return Object.keys(globals).length === 0; },
      clear(name) { delete globals[name]; },
      clearAll() { for (const k of Object.keys(globals)) delete globals[k]; },
    },
    test(name, check) {
      const entry = { name: String(name), ok: true };
      try {
        if (check() === false) entry.ok = false;
      } catch (e) {
        entry.ok = false;
        entry.error = messageOf(e);
      }
      answer.tests.push(entry);
    },
    assert(condition, text) { if (!condition) throw new Error(text ? text : 'assertion failed'); },
    log(...values) {
      answer.logs.push(values.map((v) => {
        if (typeof v === 'string') return v;
        const json = JSON.stringify(v);
        return json === undefined ? '' : json;
      }).join(' '));
    },
    exit() { throw exitMarker; },
  };
  const request = {
    method: state.request.method,
    url: { getRaw() { return state.request.url; }, tryGetSubstituted() { return state.request.url; } },
    variables: {
      set(name, value) { answer.variables[String(name)] = textOf(value); },
      get(name) { return own(answer.variables, name) ? answer.variables[name] : null; },
    },
    environment: { get(name) { return own(environment, name) ? environment[name] : null; } },
  };
  let response;
  if (state.response !== null && state.response !== undefined) {
    const headers = state.response.headers || [];
    const raw = state.response.body;
    let body = raw;
    if (raw !== null && raw !== '') {
      try { body = JSON.parse(raw); } catch (e) { body = raw; }
    }
    const lower = (s) => String(s).toLowerCase();
    const typeHeader = headers.find((h) => lower(h[0]) === 'content-type');
    const type = typeHeader ? typeHeader[1] : '';
    const semicolon = type.indexOf(';');
    const found = /charset=([^;]*)/i.exec(type);
    response = {
      status: state.response.status,
      body,
      headers: {
        valueOf(name) {
          const h = headers.find((x) => lower(x[0]) === lower(name));
          return h ? h[1] : null;
        },
        valuesOf(name) { return headers.filter((x) => lower(x[0]) === lower(name)).map((x) => x[1]); },
      },
      contentType: {
        mimeType: (semicolon < 0 ? type : type.slice(0, semicolon)).trim(),
        charset: found ? found[1].trim() : '',
      },
    };
  }
  try {
    const body = new Function('client', 'request', 'response', args.code);
    body(client, request, response);
  } catch (e) {
    if (!(e && e.zenipExit)) answer.error = messageOf(e);
  }
  answer.globals = globals;
  return JSON.stringify(answer);
};
)JS";

Outcome failed_outcome(std::string message, const ScriptInput& input) {
  Outcome outcome;
  outcome.error = std::move(message);
  outcome.globals = input.globals;
  return outcome;
}

}  // namespace

std::string script_state_text(const ScriptInput& input) {
  json::object state;
  json::object globals;
  for (const auto& [name, value] : input.globals) globals[name] = value;
  state["globals"] = std::move(globals);
  json::object request;
  request["method"] = input.method;
  request["url"] = input.url;
  state["request"] = std::move(request);
  json::object environment;
  for (const auto& [name, value] : input.environment) environment[name] = value;
  state["environment"] = std::move(environment);
  if (input.response) {
    json::object response;
    response["status"] = input.response->status;
    json::array headers;
    for (const auto& header : input.response->headers) headers.push_back(json::array{header.name, header.value});
    response["headers"] = std::move(headers);
    if (input.response->base64) response["body"] = nullptr;
    else response["body"] = input.response->body;
    state["response"] = std::move(response);
  } else {
    state["response"] = nullptr;
  }
  return json::to_compact(state);
}

Outcome run_request_script(const ScriptInput& input) {
  const auto limit = transfer_limits().script;
  json::object packed;
  packed["input"] = script_state_text(input);
  packed["code"] = input.code;
  const std::string argument = json::to_compact(packed);

  js::EngineThread::Options options;
  options.name = "http-script";
  options.limits.stack_bytes = js::mebibyte;
  options.limits.heap_bytes = 64 * js::mebibyte;
  std::shared_ptr<js::EngineThread> thread;
  try {
    thread = js::EngineThread::start(options);
  } catch (const Error& error) {
    return failed_outcome(fmt::format("the script engine failed: {}", error.what()), input);
  }
  std::optional<Outcome> outcome;
  const auto receipt = thread->run([&](js::Context& context) -> std::optional<std::string> {
    const auto deadline = js::Clock::now() + limit;
    auto loaded = context.evaluate(wrapper_source, "request-script-wrapper.js", deadline);
    std::optional<std::string> failure;
    std::string answer;
    if (!loaded) {
      failure = loaded.error().description;
    } else {
      auto called = context.call({"", std::string(entry_name)}, argument, deadline);
      if (!called) failure = called.error().description;
      else if (called->value.kind != js::ValueKind::string) failure = "the script's wrapper answered no text";
      else answer = called->value.text;
      context.run_jobs(deadline);
    }
    if (js::Clock::now() >= deadline) {
      outcome = failed_outcome(fmt::format("stopped after {} s", seconds_text(limit)), input);
    } else if (failure) {
      outcome = failed_outcome(*failure, input);
    } else {
      try {
        outcome = model::http::read_outcome(answer);
      } catch (const Error& error) {
        outcome = failed_outcome(error.what(), input);
      }
    }
    return std::nullopt;
  });
  if (receipt.delivery == js::EngineThread::Delivery::refused) {
    return failed_outcome(fmt::format("no JavaScript engine: {}", receipt.reason), input);
  }
  if (!outcome) return failed_outcome("the script engine failed: the engine thread stopped answering", input);
  return *outcome;
}

}  // namespace zenip::requests
