/*
 * Applies the human's decisions to the two files of the rule book. Both writers take the
 * process-wide lock before they touch a file, so the search for an earlier verdict and the appends
 * that depend on it act as one step.
 */
#include "dictation/rule_answers.hpp"

#include <algorithm>
#include <mutex>

namespace zenip::dictation {

std::optional<DictationRule> record_rule_answer(const std::string& heard, const std::string& correct, double score,
                                                double ambiguous, bool taken) {
  std::lock_guard hold(rule_book_lock());
  const auto folder = dictation_dir();
  const std::string key = pair_key(heard, correct);
  auto verdicts = read_verdicts(folder);
  if (std::ranges::any_of(verdicts, [&](const Verdict& v) { return pair_key(v.heard, v.correct) == key; })) {
    return std::nullopt;
  }
  // The verdict goes first: if appending the rule then throws, the pair already counts as judged,
  // and a repeated answer gives nothing.
  append_verdict(folder, new_verdict(heard, correct, score, ambiguous, taken, true));
  if (!taken) {
    append_rule(folder, never_rule(heard, correct));
    return std::nullopt;
  }
  DictationRule rule{heard, correct, Kind::ambiguous};
  append_rule(folder, rule);
  return rule;
}

std::vector<DictationRule> delete_rule(const DictationRule& rule) {
  std::lock_guard hold(rule_book_lock());
  const auto folder = dictation_dir();
  remove_rule(folder, rule);
  return read_dictation_rules(folder);
}

std::vector<DictationRule> list_rules() { return read_dictation_rules(dictation_dir()); }

}  // namespace zenip::dictation
