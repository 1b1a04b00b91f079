#pragma once
// Claude Code's PreToolUse hook on AskUserQuestion: the human reads zenip, not the
// agent's terminal, so the question dialog is refused with a reason that hands the
// agent the ready command posting its questions as a questions block in its
// conversation. Silent (the dialog goes on) whenever the server does not say within
// 1.7 s where the agent's questions go.
#include <optional>
#include <string>

#include "core/json.hpp"
#include "model/questions/question_params.hpp"

namespace zenip::hook {

// The deny reason for a place and the agent's questions block.
std::string ask_question_reason(const model::Place& place, std::string_view block);

// The whole hook: reads the input, asks `questions.place`, prints the deny line.
void ask_question_hook();

}  // namespace zenip::hook
