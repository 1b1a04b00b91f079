/*
 * Holds an agent back from ending its turn while threads it said it works on have no answer.
 * stop_hook reads the hook input, asks the server through agent.unanswered and prints a block
 * decision, whose reason stop_reason composes from the threads in the reply. Each early return
 * prints nothing, so late input, an unreachable server or an unreadable answer does not block the
 * turn.
 */
#include "hook/stop.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <vector>

#include "core/env.hpp"
#include "core/record.hpp"
#include "hook/input.hpp"
#include "hook/output.hpp"
#include "hook/server_call.hpp"
#include "model/agents/agent_params.hpp"
#include "model/decoded/decoded.hpp"
#include "settings/settings.hpp"

namespace zenip::hook {

namespace {

// The answer of `agent.unanswered` in either of its forms (an object, or the array of
// session, name and threads); none when it reads as neither.
std::optional<model::Held> read_held(const json::value& value) {
  try {
    return record::from_value<model::Held>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The title and the waited text bring their own leading space, so a thread t1 without them starts
// "- t1 has no answer yet. Answer it:". wait_conditions changes the hint alone: with it --until is
// offered beside --waiting, without it just --waiting.
std::string thread_entry(const model::Unanswered& thread, bool wait_conditions) {
  const std::string title = thread.title ? " \"" + *thread.title + "\"" : "";
  const std::string waited =
      thread.waited ? " You said you wait for " + *thread.waited + "; you have worked since, so that wait is over."
                    : "";
  const std::string hint =
      wait_conditions
          ? fmt::format("or, when you end your turn to wait for something, say what, in a form zenip checks and "
                        "pushes you once it comes true:\n  zenip comment reply {} \"...\" --until \"run e2e\"\n  "
                        "`zenip comment reply --help` lists the forms; for anything else --waiting \"what\"",
                        thread.id)
          : fmt::format("or, when you end your turn to wait for something, a command in the background or a "
                        "review, say what:\n  zenip comment reply {} \"...\" --waiting \"e2e tests\"",
                        thread.id);
  return fmt::format("- {}{} has no answer yet.{} Answer it:\n  zenip comment reply {} \"...\"\n  {}", thread.id, title,
                     waited, thread.id, hint);
}

}  // namespace

std::optional<std::string> stop_reason(const json::value& answer, bool wait_conditions) {
  auto held = read_held(answer);
  if (!held || held->threads.empty()) return std::nullopt;
  std::string reason = fmt::format(
      "You work for the zenip session `{}` as `{}`. Before you end your turn, settle {}: your last message there "
      "says you work on it, and the human reads that you stopped without an answer.",
      held->session, held->name, held->threads.size() == 1 ? "this thread" : "these threads");
  for (const auto& thread : held->threads) reason += "\n\n" + thread_entry(thread, wait_conditions);
  return reason;
}

void stop_hook() {
  auto input = read_hook_input(report_input_deadline);
  if (!input) return;
  const auto* fields = input->if_object();
  if (fields != nullptr) {
    // True when the agent already goes on because of a stop hook; blocking again could keep it
    // from ever ending its turn.
    const auto* active = fields->if_contains("stop_hook_active");
    if (active != nullptr && active->is_bool() && active->get_bool()) return;
  }
  // Input that is no object still leads to a request, with the caller alone and no session_id.
  const auto* session = fields ? fields->if_contains("session_id") : nullptr;
  model::UnansweredParams params{hook_caller(), std::nullopt};
  if (session && session->is_string()) params.session_id = std::string(session->get_string());
  // The limit counts from here, after the input was read, so the two waits can add up to 300 +
  // 1700 = 2000 ms.
  CallResult call = call_entry<methods::agent_unanswered>(params, clock::steady_now() + hook_request_limit);
  if (call.outcome != CallOutcome::answered) return;
  auto reason = stop_reason(call.result, settings::flag_enabled("wait_conditions"));
  if (!reason) return;
  print_output_line(json::object{{"decision", "block"}, {"reason", *reason}});
}

}  // namespace zenip::hook
