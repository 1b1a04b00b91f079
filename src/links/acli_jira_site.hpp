#pragma once
// The Jira site that Jira's command line `acli` is signed in to: the link previews
// check a Jira link's site against it, the dictation clean-up names it to its agent.
#include <expected>
#include <string>

namespace zenip::links {

// Runs `acli jira auth status` (at most 120 s, through run_program) and gives the
// rest of the first line that, trimmed, begins with "Site:", trimmed. The first
// success is kept for the life of the process; one caller at a time runs acli, the
// others wait for its outcome; failures are not kept. The error is run_program's
// sentence or "acli names no Jira site". Blocks.
std::expected<std::string, std::string> acli_jira_site();
// Forgets the kept site (tests).
void forget_acli_jira_site();

}  // namespace zenip::links
