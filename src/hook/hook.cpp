/*
 * Dispatches a hook event by name. Stop, ask-question and the two permission events have handlers
 * of their own; any other name is forwarded to the server as a report, and its answer is ignored.
 * Input that is not valid JSON arrives as a JSON null and is still reported.
 */
#include "hook/hook.hpp"

#include "core/env.hpp"
#include "core/record.hpp"
#include "hook/ask_question.hpp"
#include "hook/input.hpp"
#include "hook/output.hpp"
#include "hook/permission_request.hpp"
#include "hook/permission_wait.hpp"
#include "hook/server_call.hpp"
#include "hook/stop.hpp"
#include "integrations/tool_summary.hpp"
#include "model/agents/agent_params.hpp"

namespace zenip::hook {

namespace {

// Also null when the input is no object, so lookups can be chained without checks.
json::value pointer_or_null(const json::value& input, std::string_view key) {
  const auto* object = input.if_object();
  const auto* member = object ? object->if_contains(key) : nullptr;
  return member ? *member : json::value(nullptr);
}

void send_agent_hook(std::string_view event, json::value input) {
  call_entry<methods::agent_hook>(model::HookParams{std::string(event), std::move(input), hook_caller()},
                                  clock::steady_now() + hook_request_limit);
}

void run_permission_event(std::string_view event) {
  auto input = read_hook_input(permission_input_deadline);
  if (!input) return;
  auto output = event == "permission-request" ? permission_request_hook(*input) : permission_ask_hook(*input);
  if (output) print_output_line(*output);
}

}  // namespace

// The fingerprint covers the whole tool input, though only its two paths are passed on. The keys
// are always present, with null for what is missing.
json::value reduced_tool_use(const json::value& input) {
  const json::value tool_input = pointer_or_null(input, "tool_input");
  return json::object{
      {"tool_name", pointer_or_null(input, "tool_name")},
      {"session_id", pointer_or_null(input, "session_id")},
      {"fingerprint", integrations::json_fingerprint(tool_input)},
      {"tool_input", json::object{{"file_path", pointer_or_null(tool_input, "file_path")},
                                  {"notebook_path", pointer_or_null(tool_input, "notebook_path")}}},
  };
}

void run_hook(std::string_view event) {
  // These events leave before the read below, because standard input can be consumed only once and
  // their handlers need it.
  if (event == "stop") return stop_hook();
  if (event == "ask-question") return ask_question_hook();
  if (event == "permission-request" || event == "permission-ask") return run_permission_event(event);
  auto input = read_hook_input(report_input_deadline);
  if (!input) return;
  if (event == "tool-used") *input = reduced_tool_use(*input);
  send_agent_hook(event, std::move(*input));
}

}  // namespace zenip::hook
