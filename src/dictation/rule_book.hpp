#pragma once
// The rule book: the clean-up's memory of word fixes, two files in the folder
// "dictation" of the home folder.
//   regeln.txt     one rule per line: "heard -> correct" (exact), "heard ~> correct"
//                  (ambiguous), "re:pattern -> replacement" (regex, hand-written only),
//                  "heard !> correct" (never: a pair the human turned down); "#" lines
//                  are comments. The human may edit it by hand at any time.
//   urteile.jsonl  one compact JSON verdict per line for every pair ever judged.
// Nothing is cached: every operation reads the files anew. Readers never fail (a
// missing, unreadable or non-UTF-8 file reads as empty). Writers serialise on
// rule_book_lock(): learning and the rule methods hold it from their first read to
// their last write; readers take no lock (a rule removal replaces the file by a
// rename, so a reader sees the old or the new file whole).
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/dictation/dictation.hpp"

namespace zenip::dictation {

using DictationRule = model::dictation::LearnedRule;
using Kind = model::dictation::Kind;
using Verdict = model::dictation::Verdict;

// The folder "dictation" in the home folder (not created). Fails like the home folder
// ("HOME is not set").
std::filesystem::path dictation_dir();

// One trimmed line as a rule, or none (see the file format above). A "re:" line needs
// " -> " after a non-empty pattern and a replacement; otherwise the separator is chosen
// by kind, "!>" before "~>" before "->", and both trimmed sides must be non-empty and differ.
std::optional<DictationRule> parse_rule_line(std::string_view line);
// The rule's line, without line end.
std::string render_rule(const DictationRule& rule);

// The rules of regeln.txt in file order; a line that is no rule is logged and skipped.
std::vector<DictationRule> read_dictation_rules(const std::filesystem::path& folder);
// Appends the rule, first ending an unfinished last line. Fails with "creating
// <folder>", "opening <file>" or the system's error of the write.
void append_rule(const std::filesystem::path& folder, const DictationRule& rule);
// Rewrites regeln.txt without every line that reads as the rule (comments and other
// lines stay; line ends become "\n"); a missing file changes nothing. Fails with
// "writing <temporary file>" or "replacing <regeln.txt>"; the file is then unchanged.
void remove_rule(const std::filesystem::path& folder, const DictationRule& rule);

// The verdicts of urteile.jsonl in file order; unreadable lines are skipped silently.
std::vector<Verdict> read_verdicts(const std::filesystem::path& folder);
// Appends the verdict as one compact JSON line. Fails with "creating <folder>",
// "opening <file>" or the system's error of the write.
void append_verdict(const std::filesystem::path& folder, const Verdict& verdict);

Verdict new_verdict(std::string heard, std::string correct, double score, double ambiguous, bool taken,
                    bool asked);
DictationRule never_rule(std::string heard, std::string correct);

// The heard side fully lower-cased, a tab, the correct side as it is.
std::string pair_key(std::string_view heard, std::string_view correct);
void add_rule_keys(std::set<std::string>& keys, const std::vector<DictationRule>& rules);
void add_verdict_keys(std::set<std::string>& keys, const std::vector<Verdict>& verdicts);

// The one lock of the rule book's writers, for the whole process.
std::mutex& rule_book_lock();

}  // namespace zenip::dictation
