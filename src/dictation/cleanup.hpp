#pragma once
// Cleaning up one dictated transcript: the clean-up agent of the settings runs once
// (60 s at most, thinking off) with a prompt built for this transcript, and its answer
// between "<cleaned>" marks is the result. Nothing is written anywhere.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "links/acli_jira_site.hpp"

namespace zenip::dictation {

struct CleanResult {
  std::string text;
  bool unmarked = false;  // the answer lacked the marks and was taken whole
  bool operator==(const CleanResult&) const = default;
};

// Fails with "dictation clean-up is off; turn it on under Settings › Dictation", the
// agent run's errors, or "<agent> answered nothing". `jira_site` keeps what acli named
// (cleanup_jira_site). Blocks.
CleanResult clean_dictation(std::string_view text, const std::vector<std::string>& vocabulary,
                            const std::vector<std::string>& context, links::JiraSiteCell& jira_site);

// The site for the Jira line: dictation.jira_site, else (while the transition is
// pending or Jira is on) what acli reports, kept in `jira_site`; none when neither
// gives one.
std::optional<std::string> cleanup_jira_site(links::JiraSiteCell& jira_site);

}  // namespace zenip::dictation
