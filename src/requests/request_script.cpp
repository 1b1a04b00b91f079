#include "requests/request_script.hpp"

#include <chrono>
#include <fmt/format.h>

#include "core/duration.hpp"
#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "core/process.hpp"
#include "requests/http_client.hpp"
#include "requests/script_process.hpp"

namespace zenip::requests {
namespace {

// The script's process is this program started again (see script_process.hpp).
constexpr std::string_view script_program = "/proc/self/exe";
// Beyond the script's own time limit, for the process to start and to answer.
constexpr std::chrono::seconds start_and_end_allowance{15};

// The message of a script process that ended without answering: a crash of the
// engine that ran out of memory (it says "oom" or "out of memory" on its way out)
// is told as such.
std::string ended_early_text(const process::Result& result) {
  const std::string& said = result.stderr_text;
  if (said.find("oom") != std::string::npos || said.find("out of memory") != std::string::npos ||
      said.find("bad_alloc") != std::string::npos) {
    return std::string(script_memory_text);
  }
  if (result.signal) return fmt::format("the script engine failed: it ended with signal {}", *result.signal);
  return fmt::format("the script engine failed: it ended with exit code {}", result.exit_code.value_or(-1));
}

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

Outcome run_request_script(const ScriptInput& input, std::chrono::milliseconds limit) {
  json::object packed;
  packed["input"] = script_state_text(input);
  packed["code"] = input.code;
  process::Command command;
  command.argv = {std::string(script_program), std::string(script_process_flag), std::to_string(limit.count())};
  command.stdin_mode = process::Stdin::text;
  command.stdin_text = json::to_compact(packed);
  command.timeout = limit + start_and_end_allowance;
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    return failed_outcome(fmt::format("the script engine failed: {}", error.what()), input);
  }
  if (result.timed_out) return failed_outcome(fmt::format("stopped after {} s", seconds_text(limit)), input);
  if (!result.success()) return failed_outcome(std::string(ended_early_text(result)), input);
  json::value reply = json::parse_or_null(result.stdout_text);
  const json::object* fields = reply.if_object();
  if (fields == nullptr) return failed_outcome("the script engine failed: it answered nothing readable", input);
  if (const auto* error = fields->if_contains("error"); error && error->is_string()) {
    return failed_outcome(std::string(error->get_string()), input);
  }
  const auto* answer = fields->if_contains("answer");
  if (answer == nullptr || !answer->is_string()) {
    return failed_outcome("the script engine failed: it answered nothing readable", input);
  }
  Outcome outcome;
  try {
    outcome = model::http::read_outcome(answer->get_string());
  } catch (const Error& error) {
    return failed_outcome(error.what(), input);
  }
  // The engine's own word when the system refused the script memory, which the script
  // may catch: what the script did before stays, told more clearly.
  if (outcome.error == "out of memory") outcome.error = std::string(script_memory_text);
  return outcome;
}

}  // namespace zenip::requests
