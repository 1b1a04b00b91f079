#pragma once
// The human's say over the rule book outside learning: answering a rule question,
// listing the rules, deleting one. The writers hold rule_book_lock() around their
// reads and writes; the listing reads without it.
#include <optional>
#include <string>
#include <vector>

#include "dictation/rule_book.hpp"

namespace zenip::dictation {

// Records the answer unless a verdict on the pair exists (then nothing): a verdict
// with `asked` true, then the rule "heard ~> correct" when taken (given back) or
// "heard !> correct" when not. Fails with the folder's or a write's error (the
// verdict then may stay without its rule).
std::optional<DictationRule> record_rule_answer(const std::string& heard, const std::string& correct, double score,
                                                double ambiguous, bool taken);

// Removes the rule and gives the rules left. Fails with the folder's or the rewrite's error.
std::vector<DictationRule> delete_rule(const DictationRule& rule);

// The rules of the rule book. Fails only when there is no home folder.
std::vector<DictationRule> list_rules();

}  // namespace zenip::dictation
