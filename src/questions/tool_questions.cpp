/*
 * Writes the questions of a JSON input as lines of YAML and joins them into one block text. The
 * questions are taken in order and share the set of ids given so far, so each id depends on those
 * before it. The small JSON readers treat a missing member and one of the wrong kind alike, giving
 * null, an empty text or false, so odd input makes a shorter block instead of an error.
 */
#include "questions/tool_questions.hpp"

#include <set>
#include <vector>

#include "markdown/yaml_scalar.hpp"
#include "core/text.hpp"

namespace zenip::questions {
namespace {

constexpr std::string_view recommended_mark = "(Recommended)";

struct ToolOption {
  std::string label;
  std::string description;
  bool recommended = false;
};

// Each header, question, label and description passes through here, so that a text the plain check
// refuses is quoted before it enters a line.
std::string scalar(std::string_view text) {
  return markdown::is_plain_yaml_scalar(text) ? std::string(text) : markdown::yaml_double_quoted(text);
}

const json::value* member(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  return object ? object->if_contains(key) : nullptr;
}

std::string trimmed_string(const json::value& value, std::string_view key) {
  const auto* found = member(value, key);
  if (!found || !found->is_string()) return {};
  return std::string(text::trim(std::string_view(found->as_string())));
}

bool is_true(const json::value& value, std::string_view key) {
  const auto* found = member(value, key);
  return found && found->is_bool() && found->as_bool();
}

std::vector<ToolOption> kept_options(const json::value& question) {
  std::vector<ToolOption> options;
  const auto* list = member(question, "options");
  if (!list || !list->is_array()) return options;
  std::set<std::string> labels;
  for (const auto& element : list->as_array()) {
    std::string label = trimmed_string(element, "label");
    if (label.empty()) continue;
    bool recommended = false;
    // The mark goes before the labels are compared: "Redis (Recommended)" and "Redis" are one
    // label, and the first of them stays with its own description and mark.
    if (std::string_view(label).ends_with(recommended_mark)) {
      label = std::string(text::trim(std::string_view(label).substr(0, label.size() - recommended_mark.size())));
      recommended = true;
      if (label.empty()) continue;
    }
    if (!labels.insert(label).second) continue;
    options.push_back({label, trimmed_string(element, "description"), recommended});
  }
  return options;
}

// The slug, unless it is empty or taken; then the first q<n> from the question's
// position on that no earlier question has, so that no id is given twice.
std::string question_id(std::string_view header, std::size_t position, std::set<std::string>& taken) {
  std::string id = header_slug(header);
  // Headers "Q2" and then an empty one give "q2" and "q3": the second starts at its position 2,
  // finds "q2" taken and counts on.
  if (id.empty() || taken.contains(id)) {
    for (std::size_t n = position;; ++n) {
      id = "q" + std::to_string(n);
      if (!taken.contains(id)) break;
    }
  }
  taken.insert(id);
  return id;
}

void write_question(std::vector<std::string>& lines, const json::value& question, std::size_t position,
                    std::set<std::string>& taken) {
  const std::string header = trimmed_string(question, "header");
  lines.push_back("  - id: " + question_id(header, position, taken));
  if (!header.empty()) lines.push_back("    header: " + scalar(header));
  std::string text = trimmed_string(question, "question");
  lines.push_back("    question: " + scalar(text.empty() ? std::string("?") : text));
  const bool multi = is_true(question, "multiSelect");
  if (multi) lines.push_back("    multi: true");
  auto options = kept_options(question);
  std::size_t recommended = 0;
  for (const auto& option : options) recommended += option.recommended ? 1 : 0;
  // Two or more marked options turn multiple choice on; `!multi` keeps the key from being written
  // twice.
  if (recommended >= 2 && !multi) lines.push_back("    multi: true");
  // Without this return the block would hold an `options` key with nothing under it.
  if (options.empty()) return;
  lines.push_back("    options:");
  for (const auto& option : options) {
    lines.push_back("      - label: " + scalar(option.label));
    if (!option.description.empty()) lines.push_back("        description: " + scalar(option.description));
    if (option.recommended) lines.push_back("        recommended: true");
  }
}

}  // namespace

std::string header_slug(std::string_view header) {
  const std::string lower = text::lower_case_text(text::trim(header));
  std::string slug;
  std::string_view rest = lower;
  // "Auth  method?" becomes "auth-method": the second space finds a "-" at the end already, and
  // the one from "?" is taken off after the loop.
  while (!rest.empty()) {
    char32_t code = 0;
    std::size_t length = text::utf8_char(rest, code);
    if (text::is_letter_or_digit(code)) {
      slug.append(rest.substr(0, length));
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
    rest.remove_prefix(length);
  }
  while (slug.ends_with('-')) slug.pop_back();
  return slug;
}

std::string questions_block_from_tool_input(const json::value& tool_input) {
  std::vector<std::string> lines{"id: fragen", "questions:"};
  const auto* questions = member(tool_input, "questions");
  std::set<std::string> taken;
  std::size_t position = 0;
  if (questions && questions->is_array()) {
    // An element that is no object still counts as a question, with the text "?" and an id from
    // its position.
    for (const auto& question : questions->as_array()) write_question(lines, question, ++position, taken);
  }
  // Still 0 when `questions` is missing, no array or empty; the block then gets one question to
  // fill in.
  if (position == 0) {
    lines.push_back("  - id: frage");
    lines.push_back("    question: <your question>");
  }
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace zenip::questions
