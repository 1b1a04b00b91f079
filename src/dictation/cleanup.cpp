/*
 * Collects what one clean-up run needs (agent, prompt language, ticket site, learned rules), runs
 * the agent and turns its raw answer into a CleanResult. clean_dictation settles the agent first,
 * so a switched-off clean-up throws before the rule book is read or acli is asked. Unreadable
 * rules or settings only make the prompt poorer, while an empty answer is an error for the caller.
 */
#include "dictation/cleanup.hpp"

#include <chrono>
#include <optional>

#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "dictation/cleanup_prompt.hpp"
#include "dictation/dictation_agents.hpp"
#include "links/acli_jira_site.hpp"
#include "settings/settings.hpp"

namespace zenip::dictation {
namespace {

constexpr std::string_view cleanup_target = "zenip::server::dictation";

// A rule book that does not read costs the run its rules, not the clean-up: the Error ends here as
// a warning.
std::vector<DictationRule> rule_book_rules() {
  try {
    return read_dictation_rules(dictation_dir());
  } catch (const Error& error) {
    log::warn("zenip::server::dictation_rules", "no rule book: {}", error.message());
    return {};
  }
}

// A setting of only blanks or slashes counts as unset, because configured_jira_site returns none
// for it; cleanup_jira_site then goes on to acli.
std::optional<std::string> site_from_settings() {
  try {
    auto config = settings::load_config();
    if (config.dictation && config.dictation->jira_site) return configured_jira_site(*config.dictation->jira_site);
  } catch (const Error&) {
    // an unreadable config.toml names no site
  }
  return std::nullopt;
}

CleanResult read_answer(const AgentChoice& agent, std::string_view answer) {
  if (auto cleaned = parse_cleaned(answer)) {
    // Empty marks must fail here: the fallback below would return the marks themselves as the
    // cleaned text.
    if (cleaned->empty()) throw Error(agent.name + " answered nothing");
    return {std::move(*cleaned), false};
  }
  log::warn(cleanup_target, "{} answered without <cleaned>, taking all of it", agent.name);
  // Trimmed first, because strip_code_fence looks for the fence at the very first and last
  // characters.
  std::string whole = strip_code_fence(text::trim(answer));
  if (whole.empty()) throw Error(agent.name + " answered nothing");
  return {std::move(whole), true};
}

}  // namespace

std::optional<std::string> cleanup_jira_site(links::JiraSiteCell& jira_site) {
  if (auto site = site_from_settings()) return site;
  auto config = settings::load_config_or_default();
  // An unset `enabled` is not equal to true and so counts as off.
  bool jira_on = config.jira && config.jira->enabled == true;
  if (!transition_pending() && !jira_on) return std::nullopt;
  // Without a site the prompt names none; the reason is not reported.
  auto site = links::acli_jira_site(jira_site);
  if (site && !site->empty()) return *site;
  return std::nullopt;
}

CleanResult clean_dictation(std::string_view text, const std::vector<std::string>& vocabulary,
                            const std::vector<std::string>& context, links::JiraSiteCell& jira_site) {
  auto agent = cleanup_agent_choice();
  if (!agent) throw Error("dictation clean-up is off; turn it on under Settings \u203a Dictation");
  auto config = settings::load_config_or_default();
  const CleanupTexts& texts = cleanup_texts_for(config.dictation ? config.dictation->language : std::nullopt);
  CleanupPromptParts parts{cleanup_jira_site(jira_site), vocabulary, rule_book_rules(), context};
  std::string answer = integrations::run_agent_cli(dictation_agent_run(
      *agent, std::chrono::seconds(60), cleanup_prompt(texts, parts), transcript_input(text), false));
  return read_answer(*agent, answer);
}

}  // namespace zenip::dictation
