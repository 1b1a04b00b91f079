/*
 * Reads the YAML of a questions block into questions, their options and stored answers, and
 * gathers diagnostics instead of stopping at the first problem. The top-level keys are read first,
 * then each item of the `questions` list; a question's answer is matched to its options once all
 * its entries are known. Reading, and fitting answers before they are written, share
 * normalize_answer(), so stored and new answers can be compared directly. The summary function
 * builds on the same reading and tells whether a block still waits for answers.
 */
#include "questions/questions_block.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/text.hpp"
#include "questions/yaml.hpp"

namespace zenip::questions {

namespace {

using model::Severity;

// Good for one read(), which moves the diagnostics and the finished block out. The document is a
// member because pointers to its entries and nodes are held while reading.
class QuestionsReader {
 public:
  explicit QuestionsReader(std::string_view text) : doc_(parse_yaml(text)) {}

  QuestionsBlock read() {
    // Taken over first, so that the reader's own messages are appended to the parser's and one
    // list holds both.
    block_.diagnostics = std::move(doc_.diagnostics);
    const YamlEntry* questions = nullptr;
    if (const auto* map = doc_.root.map()) {
      for (const auto& entry : *map) read_top_entry(entry, questions);
    } else if (!doc_.root.is_empty()) {
      // An empty text does not get this message, just the one below that the block asks no
      // questions.
      error("the block is YAML with `id` and `questions`", 0);
    }
    const YamlList* list = questions ? questions->value.list() : nullptr;
    if (questions && !list) error("`questions` is a list, each item starting with `- id:`", questions->line);
    // Also reached when `questions` is not a list, which therefore gives two errors.
    if (!list || list->empty()) error("the block asks no questions", 0);
    if (list) {
      for (const auto& item : *list) read_question(item);
    }
    // A blank id counts as none, while an id with text keeps the spaces around it.
    if (block_.id && text::trim(*block_.id).empty()) block_.id.reset();
    return std::move(block_);
  }

 private:
  void add(Severity severity, std::string message, std::size_t line) {
    block_.diagnostics.push_back({severity, std::move(message), static_cast<std::uint32_t>(line + 1)});
  }
  void error(std::string message, std::size_t line) { add(Severity::error, std::move(message), line); }
  void warning(std::string message, std::size_t line) { add(Severity::warning, std::move(message), line); }

  // A list or a map gives nothing, so a key with the wrong kind of value reads as if it were not
  // set.
  static std::optional<std::string> scalar_of(const YamlNode& node) {
    if (const auto* scalar = node.scalar()) return *scalar;
    return std::nullopt;
  }
  // Compares the text exactly: `yes` or `True` counts as false, without a message.
  static bool is_true(const YamlNode& node) { return node.scalar() && *node.scalar() == "true"; }

  // `questions` is handed back through the reference and read after the loop; it points into doc_.
  void read_top_entry(const YamlEntry& entry, const YamlEntry*& questions) {
    if (entry.key == "id") {
      block_.id = scalar_of(entry.value);
    } else if (entry.key == "answered") {
      block_.answered = scalar_of(entry.value);
    } else if (entry.key == "closed") {
      block_.closed = scalar_of(entry.value);
    } else if (entry.key == "closed_reason") {
      block_.closed_reason = scalar_of(entry.value);
    } else if (entry.key == "questions") {
      questions = &entry;
    } else {
      warning(fmt::format("unknown key `{}`", entry.key), entry.line);
    }
  }

  // A trailing comment inside the entry's lines cut the text short without a word.
  void warn_swallowed_comments(const YamlEntry& entry) {
    // In `question: Fix issue #4 now` YAML starts a comment at " #", so the question would be just
    // "Fix issue". The range is half open: a comment on line `entry.end` belongs to what follows.
    for (const auto& comment : doc_.comments) {
      if (comment.line < entry.line || comment.line >= entry.end) continue;
      warning(fmt::format("`{}` is a YAML comment and does not show, `{}` ends before it; put the text in quotes to keep it",
                          comment.text, entry.key),
              comment.line);
    }
  }

  // The question's own answer keys, gathered while its entries are read.
  struct AnswerKeys {
    // Kept as a node because the value may be one text or a list, and because `options` may come
    // after `answer` in the block, so matching has to wait.
    const YamlNode* answer = nullptr;
    std::optional<std::string> other;
    std::optional<std::string> note;
    bool dismissed = false;
  };

  // Apart from the early return, which reports an error, a question is stored even when it has
  // faults. Stored questions thus line up with the list's items as long as there is no error, and
  // write_questions_answers() pairs them by index.
  void read_question(const YamlItem& item) {
    const auto* entries = item.node.map();
    if (!entries) {
      error("a question is a map with `id` and `question`", item.line);
      return;
    }
    model::BlockQuestion question;
    AnswerKeys keys;
    for (const auto& entry : *entries) read_question_entry(entry, question, keys);

    const std::string name = question.id.empty() ? "a question" : fmt::format("question `{}`", question.id);
    if (text::trim(question.question).empty()) error(fmt::format("{} has no `question`", name), item.line);
    auto recommended = std::count_if(question.options.begin(), question.options.end(),
                                     [](const model::QuestionOption& option) { return option.recommended; });
    // Two recommended options without `multi: true` are an error, because a single-choice question
    // can take just one.
    if (recommended > 1 && !question.multi) {
      error(fmt::format("{} recommends {} options but has no `multi: true`", name, recommended), item.line);
    }
    for (std::size_t i = 0; i < question.options.size(); ++i) {
      const auto& label = question.options[i].label;
      // Already reported as missing by read_options(); without the skip, two empty labels would
      // also be called a repeat.
      if (label.empty()) continue;
      // Looks only at the options before this one, so A, B, A is reported once, at the second A.
      bool earlier = std::any_of(question.options.begin(), question.options.begin() + static_cast<std::ptrdiff_t>(i),
                                 [&](const model::QuestionOption& option) { return option.label == label; });
      if (earlier) error(fmt::format("{} offers `{}` twice", name, label), item.line);
    }
    question.answer = build_answer(question.options, keys);
    if (question.id.empty()) {
      // Tested before the search for a repeat, so two questions without an id are each told that
      // it is missing, not that it is taken.
      error("a question has no `id`", item.line);
    } else if (std::any_of(block_.questions.begin(), block_.questions.end(),
                           [&](const model::BlockQuestion& q) { return q.id == question.id; })) {
      error(fmt::format("the id `{}` is taken by another question", question.id), item.line);
    }
    block_.questions.push_back(std::move(question));
  }

  void read_question_entry(const YamlEntry& entry, model::BlockQuestion& question, AnswerKeys& keys) {
    const std::string& key = entry.key;
    // The keys that hold free text, where a "#" is likely meant as part of the text.
    const bool checks_comments =
        key == "question" || key == "header" || key == "context" || key == "answer" || key == "other" || key == "note";
    if (checks_comments) warn_swallowed_comments(entry);
    // A list or map becomes an empty text here, so `question: [a]` is later reported as a question
    // without `question`.
    const std::string text = scalar_of(entry.value).value_or("");
    if (key == "id") {
      question.id = text;
    } else if (key == "header") {
      question.header = text;
    } else if (key == "question") {
      question.question = text;
    } else if (key == "context") {
      question.context = text;
    } else if (key == "options") {
      question.options = read_options(entry);
    } else if (key == "multi") {
      question.multi = is_true(entry.value);
    } else if (key == "answer") {
      keys.answer = &entry.value;
    } else if (key == "other") {
      keys.other = scalar_of(entry.value);
    } else if (key == "note") {
      keys.note = scalar_of(entry.value);
    } else if (key == "dismissed") {
      keys.dismissed = is_true(entry.value);
    } else {
      warning(fmt::format("unknown key `{}`", key), entry.line);
    }
  }

  std::vector<model::QuestionOption> read_options(const YamlEntry& entry) {
    std::vector<model::QuestionOption> options;
    const auto* list = entry.value.list();
    // An `options` key without a value is accepted and means a question answered in free text.
    if (!list) {
      if (!entry.value.is_empty()) error("`options` is a list, each item starting with `- label:`", entry.line);
      return options;
    }
    for (const auto& item : *list) {
      model::QuestionOption option;
      // The short form: `- Yes` means the same as `- label: Yes`.
      if (const auto* label = item.node.scalar()) {
        option.label = *label;
      } else if (const auto* fields = item.node.map()) {
        for (const auto& field : *fields) {
          if (field.key == "label" || field.key == "description") {
            warn_swallowed_comments(field);
            (field.key == "label" ? option.label : option.description) = scalar_of(field.value).value_or("");
          } else if (field.key == "recommended") {
            option.recommended = is_true(field.value);
          } else {
            warning(fmt::format("unknown key `{}`", field.key), field.line);
          }
        }
      }
      // Also catches an item that is neither a text nor a map, since its label was never set.
      if (text::trim(option.label).empty()) error("an option has no `label`", item.line);
      options.push_back(std::move(option));
    }
    return options;
  }

  // The answer texts matched to the options: a label, or a label's text before its " #";
  // anything else is free text.
  static model::Answer build_answer(const std::vector<model::QuestionOption>& options, const AnswerKeys& keys) {
    model::Answer answer;
    for (const auto& given : keys.answer ? yaml_string_list(*keys.answer) : std::vector<std::string>{}) {
      if (auto chosen = matching_label(options, given)) {
        answer.choice.push_back(*chosen);
      } else {
        // Several texts without a matching option are joined: x and y become "x, y".
        answer.other = answer.other ? *answer.other + ", " + given : given;
      }
    }
    if (keys.other) answer.other = keys.other;
    answer.note = keys.note;
    answer.dismissed = keys.dismissed;
    return normalize_answer(std::move(answer));
  }

  // Exact matches are tried over all options first, so a label equal to the text wins over one
  // that merely starts with it. The second pass finds the option "Blue #2" for an unquoted
  // `answer: Blue #2`, which YAML cuts to "Blue". If "Blue #1" is offered too, the earlier option
  // is taken.
  static std::optional<std::string> matching_label(const std::vector<model::QuestionOption>& options,
                                                   const std::string& given) {
    for (const auto& option : options) {
      if (option.label == given) return option.label;
    }
    for (const auto& option : options) {
      std::size_t mark = option.label.find(" #");
      if (mark == std::string::npos) continue;
      std::string_view before = std::string_view(option.label).substr(0, mark);
      while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) before.remove_suffix(1);
      if (before == given) return option.label;
    }
    return std::nullopt;
  }

  YamlDocument doc_;
  QuestionsBlock block_;
};

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view trimmed = text::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

QuestionsBlock read_questions_block(std::string_view text) { return QuestionsReader(text).read(); }

// Settles which parts may stand together: a note needs a choice or an `other` text, and
// `dismissed` holds only without either. Dismissed with choice A becomes an ordinary answer A;
// dismissed with just a note stays dismissed and loses the note.
model::Answer normalize_answer(model::Answer answer) {
  answer.other = trimmed_or_none(answer.other);
  answer.note = trimmed_or_none(answer.note);
  const bool answered = !answer.choice.empty() || answer.other;
  if (!answered) answer.note.reset();
  answer.dismissed = answer.dismissed && !answered;
  return answer;
}

// Gives nothing for a block that is closed, has an error, asks nothing or has no open question
// left.
std::optional<model::QuestionsBlockSummary> open_questions_summary(std::string_view text) {
  auto block = read_questions_block(text);
  if (block.closed || block.questions.empty()) return std::nullopt;
  if (std::any_of(block.diagnostics.begin(), block.diagnostics.end(),
                  [](const model::Diagnostic& d) { return d.severity == Severity::error; })) {
    return std::nullopt;
  }
  std::uint64_t open = 0;
  for (const auto& question : block.questions) {
    const auto& answer = question.answer;
    // Until the block has `answered`, a choice already written in it does not settle a question;
    // only dismissal does. With one question chosen, one dismissed and one empty, two are open
    // before `answered` is set and one after.
    bool is_open = block.answered ? answer.choice.empty() && !answer.other && !answer.dismissed : !answer.dismissed;
    if (is_open) ++open;
  }
  if (open == 0) return std::nullopt;
  const auto& first = block.questions.front();
  // Taken from the first question even when that one is settled; a blank header gives way to the
  // question's text.
  std::string title = text::trim(first.header).empty() ? first.question : first.header;
  return model::QuestionsBlockSummary{block.id, std::move(title), open, block.questions.size()};
}

}  // namespace zenip::questions
