#include "server/life/rule_book.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "model/dictation.hpp"
#include "server/state/clock.hpp"

namespace zenip::server::life {

namespace {

constexpr const char* rule_book_target = "zenip::server";

std::string rule_key(std::string_view from, std::string_view to) {
  return std::string(from) + "\t" + std::string(to);
}

// The verdicts of urteile.jsonl; lines that are no Verdict are skipped.
std::vector<model::dictation::Verdict> read_verdict_lines(const std::filesystem::path& file) {
  std::vector<model::dictation::Verdict> verdicts;
  std::optional<std::string> text;
  try {
    text = fs::read_file_if_exists(file);
  } catch (const Error&) {
    return verdicts;
  }
  if (!text) return verdicts;
  std::string_view rest = *text;
  while (!rest.empty()) {
    auto feed = rest.find('\n');
    std::string_view line = rest.substr(0, feed);
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
    if (text::trim(line).empty()) continue;
    try {
      verdicts.push_back(record::from_text<model::dictation::Verdict>(line));
    } catch (const Error&) {
    }
  }
  return verdicts;
}

void write_whole(const std::filesystem::path& path, std::string_view bytes, int flags) {
  fs::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | flags, 0644));
  if (!fd) throw Error("writing " + path.string(), Error::from_errno(errno));
  if (int error_number = fs::write_all(fd.get(), bytes)) {
    throw Error("writing " + path.string(), Error::from_errno(error_number));
  }
}

}  // namespace

std::optional<DictationRule> parse_rule_line(std::string_view line) {
  if (line.starts_with("re:")) {
    std::string_view rest = line.substr(3);
    auto separator = rest.find(" -> ");
    if (separator == std::string_view::npos) return std::nullopt;
    std::string pattern(rest.substr(0, separator));
    std::string to(text::trim(rest.substr(separator + 4)));
    if (pattern.empty() || to.empty()) return std::nullopt;
    return DictationRule{std::move(pattern), std::move(to), DictationRule::pattern};
  }
  static constexpr std::pair<std::string_view, int> separators[] = {
      {"!>", DictationRule::never}, {"~>", DictationRule::replace_second}, {"->", DictationRule::replace}};
  for (const auto& [separator, kind] : separators) {
    auto at = line.find(separator);
    if (at == std::string_view::npos) continue;
    std::string from(text::trim(line.substr(0, at)));
    std::string to(text::trim(line.substr(at + separator.size())));
    if (from.empty() || to.empty() || from == to) return std::nullopt;
    return DictationRule{std::move(from), std::move(to), kind};
  }
  return std::nullopt;
}

std::string format_rule_line(const DictationRule& rule) {
  switch (rule.kind) {
    case DictationRule::replace_second:
      return rule.from + " ~> " + rule.to;
    case DictationRule::pattern:
      return "re:" + rule.from + " -> " + rule.to;
    case DictationRule::never:
      return rule.from + " !> " + rule.to;
    default:
      return rule.from + " -> " + rule.to;
  }
}

std::vector<DictationRule> read_dictation_rules(const std::filesystem::path& folder) {
  std::vector<DictationRule> rules;
  std::optional<std::string> text;
  try {
    text = fs::read_file_if_exists(folder / "regeln.txt");
  } catch (const Error&) {
    return rules;
  }
  if (!text) return rules;
  std::string_view rest = *text;
  while (!rest.empty()) {
    auto feed = rest.find('\n');
    std::string_view line = rest.substr(0, feed);
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto rule = parse_rule_line(line)) rules.push_back(std::move(*rule));
  }
  return rules;
}

void append_dictation_rule(const std::filesystem::path& folder, const DictationRule& rule) {
  std::filesystem::path file = folder / "regeln.txt";
  std::string line = format_rule_line(rule) + "\n";
  // A last line without its line feed gets one first, so the new rule stands alone.
  std::optional<std::string> before = fs::read_file_if_exists(file);
  if (before && !before->empty() && before->back() != '\n') line.insert(line.begin(), '\n');
  write_whole(file, line, O_APPEND);
}

void adopt_turned_down_pairs(const std::filesystem::path& home) {
  try {
    const std::filesystem::path folder = home / "dictation";
    std::error_code ignored;
    if (std::filesystem::exists(folder / "urteile-uebernommen", ignored)) return;
    if (!std::filesystem::exists(folder / "urteile.jsonl", ignored)) return;
    std::set<std::string> known;
    for (const auto& rule : read_dictation_rules(folder)) known.insert(rule_key(rule.from, rule.to));
    std::size_t adopted = 0;
    for (const auto& verdict : read_verdict_lines(folder / "urteile.jsonl")) {
      if (verdict.taken || known.contains(rule_key(verdict.heard, verdict.correct))) continue;
      DictationRule rule{verdict.heard, verdict.correct, DictationRule::never};
      // Only pairs that read back as the same rule (no blanks at their ends, no
      // separator inside, different sides).
      if (parse_rule_line(format_rule_line(rule)) != rule) continue;
      append_dictation_rule(folder, rule);
      ++adopted;
    }
    write_whole(folder / "urteile-uebernommen", model::dictation::verdict_time(server_now()), O_TRUNC);
    if (adopted > 0) log::info(rule_book_target, "rule book: {} turned down pairs adopted as !>", adopted);
  } catch (...) {
    log::warn(rule_book_target, "rule book: adopting turned down pairs failed: {}", current_error().message());
  }
}

}  // namespace zenip::server::life
