#pragma once
// Learning word fixes from the human's corrections: the places where the sent message
// differs from what the clean-up wrote, inside the dictated passages, go to the
// learning agent, which proposes "heard -> correct" fixes; Jev rates each new one
// twice (is it a fix of how a word was recognised, and is the heard text a real word
// of its own), and the fix is taken as a rule, turned down, or left to the human as a
// question.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/dictation/dictation.hpp"

namespace zenip::dictation {

using LearnResult = model::dictation::LearnAnswer;
using LearnQuestion = model::dictation::RuleCandidate;

// The longest-common-subsequence table stops at this many words per text.
inline constexpr std::size_t max_compared_words = 3000;

// The changed places that replace words inside a dictated passage, each as the block
// "bereinigt: <cleaned words>\ngesendet: <sent words>\n" with up to 6 words of
// context on each side; changes fewer than 7 words apart make one block.
std::vector<std::string> word_changes(std::string_view cleaned, std::string_view sent,
                                      const std::vector<std::string>& dictated);

struct RuleProposal {
  std::string heard;
  std::string correct;
  bool operator==(const RuleProposal&) const = default;
};

// The "heard -> correct" lines of the answer's first <rules> block.
std::vector<RuleProposal> parse_rules_block(std::string_view answer);

// The learning agent's instructions.
std::string_view learning_prompt();

// The request that asks Jev to rate one proposal.
json::value rating_request(std::string_view cleaned, std::string_view sent, const RuleProposal& proposal);

enum class Decision { drop, ask, take_exact, take_ambiguous };
// Below 0.6: drop; else ambiguity from 0.7: ask; from 0.3: ambiguous; else exact.
Decision decide_rule(double rule_score, double ambiguous_score);

// The learning step. Fails with the agent run's error, the rule book folder's error
// or a failed write (what was written before stays). Blocks: the rating calls run
// one after another under rule_book_lock().
LearnResult learn_dictation_rules(std::string_view cleaned, std::string_view sent,
                                  const std::vector<std::string>& dictated);

}  // namespace zenip::dictation
