#pragma once
// `zenip hook <event>`: what agent tools run as their hooks. Reads the tool's hook
// JSON on standard input, asks the server that already runs (never starts one), and
// writes at most one compact JSON line on standard output. Nothing ever goes to
// standard error, and the process exits 0 whatever happened: a hook must never stand
// in the agent's way. Runs before any runtime or logging of the other commands.
//
// Events: subagent-start, subagent-stop, context, file-written and tool-used report
// to the server (`agent.hook`) and print nothing; permission-request (Claude Code) and
// permission-ask (the OpenCode plugin) wait for the human's decision and print it;
// stop holds the agent back once when a conversation waits for its answer;
// ask-question refuses the agent tool's question dialog and hands the agent its
// questions as a ready questions block for its conversation (ask_question.hpp).
#include <string_view>

#include "core/json.hpp"

namespace zenip::hook {

// Runs the named event to its end. The caller then exits with 0.
void run_hook(std::string_view event);

// The reduced input of `tool-used`: the tool's name, the session, a fingerprint of
// the tool input and its file paths, never the input or the tool's answer.
json::value reduced_tool_use(const json::value& input);

}  // namespace zenip::hook
