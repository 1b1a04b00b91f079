/*
 * Turns the text of one wait condition into a typed form by splitting off its first word and
 * choosing a reader by it. A keyword leads to that keyword's own reader, and other first words are
 * taken as the page of a `<page> <property>=<value>` condition. The helpers pass views into the
 * caller's text, and strings are copied only when a form is built. Readers also receive the whole
 * condition text, so a refusal quotes all of it rather than the piece that failed.
 */
#include "waits/condition_form.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "render/slug.hpp"
#include "waits/clock_time.hpp"

namespace zenip::waits {
namespace {

[[noreturn]] void refuse_form(std::string_view text) { throw Error(cannot_check_message(text)); }

// Decimal digits with an optional leading "+", within `limit`.
std::optional<std::uint64_t> read_unsigned(std::string_view text, std::uint64_t limit) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The overflow test must come before the limit test: with a limit of UINT64_MAX, a wrapped
    // value could never exceed the limit and would pass as a small number.
    if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, std::uint64_t(c - '0'), &value)) {
      return std::nullopt;
    }
    if (value > limit) return std::nullopt;
  }
  return value;
}

// The byte offset of the first Unicode white space character, and its length.
std::optional<std::pair<std::size_t, std::size_t>> first_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = text::utf8_char(text.substr(at), code);
    // The length goes back with the offset because white space can take several bytes: U+3000
    // takes three in UTF-8, and skipping one would leave stray bytes at the start of the rest.
    if (render::is_white_space(code)) return std::pair{at, length};
    at += length;
  }
  return std::nullopt;
}

// The byte offset of the last Unicode white space character and its length.
std::optional<std::pair<std::size_t, std::size_t>> last_white_space(std::string_view text) {
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = text::utf8_char(text.substr(at), code);
    if (render::is_white_space(code)) found = std::pair{at, length};
    at += length;
  }
  return found;
}

std::optional<model::PullUntil> pull_until_word(std::string_view word) {
  if (word == "merged") return model::PullUntil::merged;
  if (word == "approved") return model::PullUntil::approved;
  if (word == "checks") return model::PullUntil::checks;
  return std::nullopt;
}

// Splits at the last white space, so the final word is the state and all before it is the
// reference: "#212 merged" splits at byte 4 into "#212" and "merged".
PullForm read_pull_form(std::string_view text, std::string_view rest) {
  auto split = last_white_space(rest);
  if (!split) refuse_form(text);
  auto until = pull_until_word(rest.substr(split->first + split->second));
  if (!until) refuse_form(text);
  std::string_view reference = text::trim(rest.substr(0, split->first));
  if (reference.empty()) refuse_form(text);
  return PullForm{std::string(reference), *until};
}

MainForm read_main_form(std::string_view text, std::string_view rest) {
  if (rest.size() <= 3 || !rest.starts_with("has ")) refuse_form(text);
  std::string_view branch = text::trim(rest.substr(4));
  if (branch.empty()) refuse_form(text);
  return MainForm{std::string(branch)};
}

AnswersForm read_answers_form(std::string_view text, std::string_view rest) {
  auto split = first_white_space(rest);
  if (!split) refuse_form(text);
  std::string_view page = text::trim(rest.substr(0, split->first));
  std::string_view block = text::trim(rest.substr(split->first + split->second));
  if (page.empty() || block.empty()) refuse_form(text);
  return AnswersForm{std::string(page), std::string(block)};
}

ConditionForm read_keyword_form(std::string_view text, const ConditionWords& words, time::Timestamp now) {
  const std::string_view rest = words.rest;
  if (words.first == "pr") return read_pull_form(text, rest);
  if (words.first == "run") {
    if (rest.empty()) refuse_form(text);
    return RunForm{std::string(rest)};
  }
  if (words.first == "pid") {
    // The limit is the largest 32-bit value, so the cast below loses nothing; 4294967296 is
    // refused, not wrapped to 0.
    auto pid = read_unsigned(rest, 0xFFFFFFFFu);
    if (!pid) refuse_form(text);
    return PidForm{static_cast<std::uint32_t>(*pid)};
  }
  if (words.first == "main") return read_main_form(text, rest);
  if (words.first == "time") {
    auto at = time_condition_instant(rest, now);
    if (!at) refuse_form(text);
    return TimeForm{*at};
  }
  if (words.first == "queue") {
    if (rest.empty()) refuse_form(text);
    return QueueForm{std::string(rest)};
  }
  if (words.first == "reply") {
    // The one keyword that may stand alone: an empty rest becomes no thread instead of a refusal.
    return ReplyForm{rest.empty() ? std::nullopt : std::optional<std::string>(std::string(rest))};
  }
  // Reached by elimination, so a word added to is_keyword needs its own branch above or it is read
  // as "answers".
  return read_answers_form(text, rest);  // "answers"
}

bool is_keyword(std::string_view word) {
  for (std::string_view keyword : {"pr", "run", "pid", "main", "time", "queue", "reply", "answers"}) {
    if (word == keyword) return true;
  }
  return false;
}

}  // namespace

std::string cannot_check_message(std::string_view text) {
  return fmt::format("zenip cannot check `{}`; --until takes {}", text, condition_forms);
}

ConditionWords split_condition(std::string_view text) {
  auto split = first_white_space(text);
  if (!split) return {text, {}};
  return {text.substr(0, split->first), text::trim(text.substr(split->first + split->second))};
}

ConditionForm read_condition_form(std::string_view text, time::Timestamp now) {
  if (text.empty()) refuse_form(text);
  const ConditionWords words = split_condition(text);
  // Keywords win over pages, so a page called "run" cannot be named in a property condition.
  if (is_keyword(words.first)) return read_keyword_form(text, words, now);
  const std::size_t equals = words.rest.find('=');
  if (equals == std::string_view::npos) refuse_form(text);
  // Only the first "=" divides: "plan status=a=b" gives page "plan", name "status" and value
  // "a=b".
  return PropertyForm{std::string(words.first), std::string(text::trim(words.rest.substr(0, equals))),
                      std::string(text::trim(words.rest.substr(equals + 1)))};
}

std::uint64_t read_pull_number(std::string_view reference) {
  std::string_view digits = reference;
  while (digits.starts_with('#')) digits.remove_prefix(1);
  // Only bare numbers pass: "##212" and "#+212" both give 212, while "o/r#7" stops at its first
  // letter and fails.
  auto number = read_unsigned(digits, UINT64_MAX);
  if (!number) throw Error(fmt::format("`{}` names no pull request; write `pr 212 merged`", reference));
  return *number;
}

}  // namespace zenip::waits
