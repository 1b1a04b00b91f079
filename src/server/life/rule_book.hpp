#pragma once
// The dictation rule book `regeln.txt` (one replacement rule a line) and, at server
// start, the adoption of turned-down verdicts of `urteile.jsonl` as rules that
// forbid their replacement ("heard !> correct"), once per home folder: the marker
// `urteile-uebernommen` in the dictation folder says it has run.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server::life {

struct DictationRule {
  enum Kind : int { replace = 0, replace_second = 1, pattern = 2, never = 3 };
  std::string from;
  std::string to;
  int kind = replace;
  bool operator==(const DictationRule&) const = default;
};

// "a -> b" (0), "a ~> b" (1), "re:<pattern> -> b" (2), "a !> b" (3); none for a line
// that is no rule (no separator, an empty side, equal sides).
std::optional<DictationRule> parse_rule_line(std::string_view line);
std::string format_rule_line(const DictationRule& rule);

// The rules of `regeln.txt` in the folder (a missing file: none).
std::vector<DictationRule> read_dictation_rules(const std::filesystem::path& folder);
// Appends one rule line to `regeln.txt`, creating it.
void append_dictation_rule(const std::filesystem::path& folder, const DictationRule& rule);

// Runs once at start, before any request: logs its outcome and never fails.
void adopt_turned_down_pairs(const std::filesystem::path& home);

}  // namespace zenip::server::life
