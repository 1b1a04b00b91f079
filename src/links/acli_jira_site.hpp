#pragma once
// The Jira site that Jira's command line `acli` is signed in to.
#include <string>

namespace zenip::links {

// Runs `acli jira auth status` (at most 120 s) and gives the rest of its first line
// that begins with "Site:", trimmed. The first success is kept for the life of the
// process; concurrent first calls wait for one run; failures are not kept. Fails with
// the run's error or "acli names no Jira site". Blocks.
std::string acli_jira_site();

}  // namespace zenip::links
