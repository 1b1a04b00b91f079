#pragma once
// The Jira site that Jira's command line `acli` is signed in to: the link previews
// check a Jira link's site against it, the dictation clean-up names it to its agent.
#include <expected>
#include <mutex>
#include <optional>
#include <string>

namespace zenip::links {

// The site acli named, kept by whoever asks (a server's features; a caller outside any
// server makes one where it asks). `permit` is held while acli runs, so one caller at a
// time runs it and the others wait for its outcome; `value_lock` guards `site` and is
// never held while acli runs.
struct JiraSiteCell {
  std::mutex permit;
  std::mutex value_lock;
  std::optional<std::string> site;
};

// Runs `acli jira auth status` (at most 120 s, through run_program) and gives the
// rest of the first line that, trimmed, begins with "Site:", trimmed. The first
// success is kept in the cell for its life; failures are not kept. The error is
// run_program's sentence or "acli names no Jira site". Blocks.
std::expected<std::string, std::string> acli_jira_site(JiraSiteCell& cell);

}  // namespace zenip::links
