/*
 * Turns rules and verdicts into lines of text and back, and keeps them in two files that grow by
 * appending. A rule travels through parse_rule_line when read and render_rule when written, while
 * a verdict is one JSON record per line. Removing a rule is the one operation that rewrites a
 * file. No function here takes the lock itself, so a caller that reads, decides and then writes
 * has to hold it across all three steps. The key functions reduce rules and verdicts to one common
 * form for finding pairs already known.
 */
#include "dictation/rule_book.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "core/time.hpp"
#include "core/unicode_case.hpp"
#include "dictation/readable_text.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view rules_target = "zenip::server::dictation_rules";

// Lines split at "\n" (a final one ends the last line), a "\r" before it dropped.
std::vector<std::string_view> rule_file_lines(std::string_view text) {
  return text::split_lines_without_cr(text, text::LineEnds::final_feed_ends);
}

void create_folder(const stdfs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw Error("creating " + folder.string(), Error(ec.message()));
}

// Appends bytes to the file, creating it when missing.
void append_to(const stdfs::path& file, std::string_view bytes) {
  // O_APPEND makes the write land at the file's end at that moment, even if the file has grown
  // since it was looked at.
  fs::OwnedFd fd = fs::open_file(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (!fd) throw Error("opening " + file.string(), Error::from_errno(errno));
  if (int error = fs::write_all(fd.get(), bytes)) throw Error::from_errno(error);
  // Closing is checked as well, since some file systems report a failed write only then.
  if (int error = fd.close()) throw Error::from_errno(error);
}

std::optional<DictationRule> parse_regex_line(std::string_view rest) {
  // The first " -> " splits the line, so a pattern cannot contain that text itself. The pattern
  // keeps its spaces, as they may matter to the match; the replacement is trimmed.
  std::size_t at = rest.find(" -> ");
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  std::string_view replacement = text::trim(rest.substr(at + 4));
  if (replacement.empty()) return std::nullopt;
  return DictationRule{std::string(rest.substr(0, at)), std::string(replacement), Kind::regex};
}

}  // namespace

stdfs::path dictation_dir() { return settings::home_folder() / settings::home_files::dictation; }

std::optional<DictationRule> parse_rule_line(std::string_view line) {
  // A "re:" line never falls through to the separators below, because a pattern may contain them.
  if (line.size() >= 3 && line.starts_with("re:")) return parse_regex_line(line.substr(3));
  struct Separator {
    std::string_view text;
    Kind kind;
  };
  // The order of the kinds decides, not the position in the line: "a -> b !> c" is a never rule
  // with "a -> b" as its heard side.
  for (const Separator& separator : {Separator{"!>", Kind::never}, Separator{"~>", Kind::ambiguous},
                                     Separator{"->", Kind::exact}}) {
    std::size_t at = line.find(separator.text);
    if (at == std::string_view::npos) continue;
    std::string_view heard = text::trim(line.substr(0, at));
    std::string_view correct = text::trim(line.substr(at + 2));
    // The comparison is case-sensitive, so "jira -> Jira" is a rule while "jira -> jira" is none.
    if (heard.empty() || correct.empty() || heard == correct) return std::nullopt;
    return DictationRule{std::string(heard), std::string(correct), separator.kind};
  }
  return std::nullopt;
}

std::string render_rule(const DictationRule& rule) {
  switch (rule.kind) {
    case Kind::exact:
      return rule.heard + " -> " + rule.correct;
    case Kind::ambiguous:
      return rule.heard + " ~> " + rule.correct;
    case Kind::regex:
      return "re:" + rule.heard + " -> " + rule.correct;
    case Kind::never:
      break;
  }
  return rule.heard + " !> " + rule.correct;
}

std::vector<DictationRule> read_dictation_rules(const stdfs::path& folder) {
  std::vector<DictationRule> rules;
  auto content = readable_text(folder / "regeln.txt");
  if (!content) return rules;
  // The lines are views into content, which therefore has to live until the loop ends.
  for (std::string_view raw : rule_file_lines(*content)) {
    std::string_view line = text::trim(raw);
    if (line.empty() || line.starts_with('#')) continue;
    if (auto rule = parse_rule_line(line)) {
      rules.push_back(std::move(*rule));
    } else {
      log::warn(rules_target, "rule book: skipping the line {}", text::debug_quoted(line));
    }
  }
  return rules;
}

void append_rule(const stdfs::path& folder, const DictationRule& rule) {
  create_folder(folder);
  const stdfs::path file = folder / "regeln.txt";
  bool needs_newline = false;
  try {
    auto bytes = fs::read_file_if_exists(file);
    // Without this check, a hand-edited file ending in "a -> b" would turn the next rule "c -> d"
    // into the single line "a -> bc -> d".
    needs_newline = bytes && !bytes->empty() && bytes->back() != '\n';
  } catch (const Error&) {
    needs_newline = false;  // an unreadable file needs no newline
  }
  std::string line = needs_newline ? "\n" : "";
  line += render_rule(rule);
  line += '\n';
  append_to(file, line);
}

void remove_rule(const stdfs::path& folder, const DictationRule& rule) {
  const stdfs::path file = folder / "regeln.txt";
  auto content = readable_text(file);
  if (!content) return;
  std::string kept;
  for (std::string_view line : rule_file_lines(*content)) {
    // Parsed rules are compared instead of text, so "a->b" and "a  ->  b" both go when "a -> b" is
    // removed, duplicates included. Lines that are kept are copied untrimmed.
    if (auto parsed = parse_rule_line(text::trim(line)); parsed && *parsed == rule) continue;
    kept.append(line);
    kept += '\n';
  }
  if (auto failure = fs::replace_file(file, kept)) {
    Error cause = Error::from_errno(failure->error_number);
    if (failure->step == fs::ReplaceFailure::Step::writing) throw Error("writing " + failure->temporary.string(), cause);
    throw Error("replacing " + file.string(), cause);
  }
}

std::vector<Verdict> read_verdicts(const stdfs::path& folder) {
  std::vector<Verdict> verdicts;
  auto content = readable_text(folder / "urteile.jsonl");
  if (!content) return verdicts;
  for (std::string_view line : rule_file_lines(*content)) {
    try {
      verdicts.push_back(record::from_text<Verdict>(line));
    } catch (const Error&) {
      // a broken or partial line: skipped without a message
    }
  }
  return verdicts;
}

void append_verdict(const stdfs::path& folder, const Verdict& verdict) {
  create_folder(folder);
  std::string line = record::to_compact(verdict);
  line += '\n';
  append_to(folder / "urteile.jsonl", line);
}

Verdict new_verdict(std::string heard, std::string correct, double score, double ambiguous, bool taken,
                    bool asked) {
  // The verdict's time is the moment it is built here, not the moment it is appended.
  return Verdict{std::move(heard), std::move(correct), score, ambiguous, taken, asked,
                 model::dictation::verdict_time(time::Timestamp::now())};
}

DictationRule never_rule(std::string heard, std::string correct) {
  return DictationRule{std::move(heard), std::move(correct), Kind::never};
}

// Only the heard side is folded: "Sippy" and "sippy" with "Zenip" share the key "sippy\tZenip",
// while "ZENIP" as the correct side gives another. The tab keeps the two sides from running into
// each other.
std::string pair_key(std::string_view heard, std::string_view correct) {
  std::string key = text::unicode_lower(heard);
  key += '\t';
  key += correct;
  return key;
}

void add_rule_keys(std::set<std::string>& keys, const std::vector<DictationRule>& rules) {
  // The kind is not part of the key, so a never rule marks its pair as known just as a taken rule
  // does.
  for (const auto& rule : rules) keys.insert(pair_key(rule.heard, rule.correct));
}

void add_verdict_keys(std::set<std::string>& keys, const std::vector<Verdict>& verdicts) {
  for (const auto& verdict : verdicts) keys.insert(pair_key(verdict.heard, verdict.correct));
}

std::mutex& rule_book_lock() {
  // The static is created on first use, which the language makes thread-safe. The mutex is not
  // recursive: a caller already holding it must not lock it again.
  static std::mutex lock;
  return lock;
}

}  // namespace zenip::dictation
