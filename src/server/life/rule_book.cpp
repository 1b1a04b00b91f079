#include "server/life/rule_book.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "dictation/rule_book.hpp"
#include "model/dictation/dictation.hpp"
#include "server/state/clock.hpp"
#include "settings/home_files.hpp"

namespace zenip::server::life {

namespace {

namespace dict = zenip::dictation;

constexpr const char* rule_book_target = "zenip::server";

// The two spellings of one rule: this header's and the rule book's (same kind numbers).
DictationRule from_book(const dict::DictationRule& rule) {
  return DictationRule{rule.heard, rule.correct, static_cast<int>(rule.kind)};
}
dict::DictationRule to_book(const DictationRule& rule) {
  return dict::DictationRule{rule.from, rule.to, static_cast<dict::Kind>(rule.kind)};
}

}  // namespace

std::optional<DictationRule> parse_rule_line(std::string_view line) {
  auto rule = dict::parse_rule_line(text::trim(line));
  if (!rule) return std::nullopt;
  return from_book(*rule);
}

std::string format_rule_line(const DictationRule& rule) { return dict::render_rule(to_book(rule)); }

std::vector<DictationRule> read_dictation_rules(const std::filesystem::path& folder) {
  std::vector<DictationRule> rules;
  for (const auto& rule : dict::read_dictation_rules(folder)) rules.push_back(from_book(rule));
  return rules;
}

void append_dictation_rule(const std::filesystem::path& folder, const DictationRule& rule) {
  dict::append_rule(folder, to_book(rule));
}

void adopt_turned_down_pairs(const std::filesystem::path& home) {
  try {
    const std::filesystem::path folder = home / settings::home_files::dictation;
    std::error_code ignored;
    if (fs::exists(folder / "urteile-uebernommen", ignored)) return;
    if (!fs::exists(folder / "urteile.jsonl", ignored)) return;
    std::set<std::string> known;
    dict::add_rule_keys(known, dict::read_dictation_rules(folder));
    std::size_t adopted = 0;
    for (const auto& verdict : dict::read_verdicts(folder)) {
      if (verdict.taken || known.contains(dict::pair_key(verdict.heard, verdict.correct))) continue;
      auto rule = dict::never_rule(verdict.heard, verdict.correct);
      // Only pairs that read back as the same rule (no blanks at their ends, no
      // separator inside, different sides).
      if (dict::parse_rule_line(dict::render_rule(rule)) != rule) continue;
      // The book's pairs are those it held before: a pair turned down twice is written twice.
      append_dictation_rule(folder, from_book(rule));
      ++adopted;
    }
    fs::write_file_atomic(folder / "urteile-uebernommen", model::dictation::verdict_time(server_now()));
    if (adopted > 0) log::info(rule_book_target, "rule book: {} turned down pairs adopted as !>", adopted);
  } catch (...) {
    log::warn(rule_book_target, "rule book: adopting turned down pairs failed: {}", current_error().message());
  }
}

}  // namespace zenip::server::life
