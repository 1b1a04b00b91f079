/*
 * Refuses the agent's question dialog and hands back a shell command that posts the same questions
 * in zenip. The hook reads its input, asks the server for the place the questions belong, rebuilds
 * them as a questions block and prints a deny decision carrying the reason text. Each check that
 * fails returns before anything is printed, so the dialog goes on as usual.
 */
#include "hook/ask_question.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "core/env.hpp"
#include "core/record.hpp"
#include "hook/input.hpp"
#include "hook/output.hpp"
#include "hook/server_call.hpp"
#include "model/questions/question_params.hpp"
#include "questions/tool_questions.hpp"

namespace zenip::hook {
namespace {

std::optional<std::string> string_member(const json::object& input, std::string_view key) {
  const auto* value = input.if_contains(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string(value->get_string());
}

// The closing fence is appended after a newline of its own, so a block ending in blank lines would
// otherwise leave a gap before it.
std::string trimmed_end(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return std::string(text);
}

// The order matters: a subagent signs with its own name even if lead is set too, a lead needs no
// option, and other agents name themselves as the one to reply to.
std::string command_suffix(const model::Place& place) {
  if (place.subagent) return " --as " + place.name;
  if (place.lead) return {};
  return " --reply-to " + place.name;
}

}  // namespace

// A known thread wins over a document: the command replies there. Without a thread, a place with a
// document gets a command that opens a new conversation on a page, and one without a document
// leaves the thread for the agent to fill in.
std::string ask_question_reason(const model::Place& place, std::string_view block) {
  const std::string body =
      "<one sentence on what the answers decide>\n\n```questions\n" + trimmed_end(block) + "\n```";
  const std::string suffix = command_suffix(place);
  std::string phrase;
  std::string command;
  if (place.thread) {
    phrase = "in conversation " + *place.thread + (place.title ? " \"" + *place.title + "\"" : std::string()) +
             ", where your task came from";
    // The quoted 'EOF' keeps the shell from expanding dollar signs and backticks in the questions.
    command = fmt::format("zenip comment reply {} \"$(cat <<'EOF'\n{}\nEOF\n)\"{}", *place.thread, body, suffix);
  } else if (!place.document) {
    phrase = "in a conversation of the session";
    command = fmt::format("zenip comment reply <thread> \"$(cat <<'EOF'\n{}\nEOF\n)\"{}", body, suffix);
  } else {
    phrase = "in a new conversation about the page it concerns";
    command = fmt::format("zenip comment add {} \"$(cat <<'EOF'\n{}\nEOF\n)\" --page <page>{}", *place.document, body,
                          suffix);
  }
  return fmt::format(
      "You work for the zenip session `{}` as `{}`. The human reads zenip, not this terminal, so do not ask here, "
      "not with this dialog and not as a question at the end of your output. Ask {}, with your questions as a "
      "questions block in your message, and go on with the work that does not need the answers. The answers come "
      "back as a push `questions answered`.\n\n{}\n\nA decision a page has to keep goes into a questions block in "
      "that page instead, see \"Questions in pages\" in zenip's skill.",
      place.session, place.name, phrase, command);
}

void ask_question_hook() {
  auto input = read_hook_input(report_input_deadline);
  if (!input || !input->is_object()) return;
  const auto& object = input->as_object();
  const auto* tool = object.if_contains("tool_name");
  if (!tool || !tool->is_string() || tool->as_string() != "AskUserQuestion") return;
  const model::PlaceParams params{hook_caller(), string_member(object, "session_id"), string_member(object, "agent_id")};
  // The limit starts here, after the input is read, so a slow caller does not shorten the server's
  // time.
  auto answer = call_entry<methods::questions_place>(params, clock::steady_now() + hook_request_limit);
  if (answer.outcome != CallOutcome::answered) return;
  auto place = model::question_place(answer.result);
  if (!place) return;
  const auto* tool_input = object.if_contains("tool_input");
  const std::string block = questions::questions_block_from_tool_input(tool_input ? *tool_input : json::value(nullptr));
  print_output_line(json::object{{"hookSpecificOutput", json::object{{"hookEventName", "PreToolUse"},
                                                                     {"permissionDecision", "deny"},
                                                                     {"permissionDecisionReason",
                                                                      ask_question_reason(*place, block)}}}});
}

}  // namespace zenip::hook
