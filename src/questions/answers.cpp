/*
 * Turns given answers, or a request to close, into line edits on the text of a questions block.
 * The YAML is parsed to learn which lines each entry covers, edits are queued under those
 * zero-based line numbers in LineEdits, and assemble() builds the new text at the end. Answering
 * first fits each given answer to its question, then replaces the answer lines and collects what
 * to report. Closing changes the block's own keys and leaves the questions alone.
 */
#include "questions/answers.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "markdown/yaml_scalar.hpp"
#include "questions/questions_block.hpp"
#include "questions/yaml.hpp"

namespace zenip::questions {
namespace {

// The block's lines, split as the YAML reader splits them, with the edits queued on
// them: marked lines go, queued texts come before or after a line.
class LineEdits {
 public:
  // A final line feed adds no empty line to the list: "a\nb\n" gives the two lines a and b, and
  // ends_with_newline_ makes assemble() put the last line feed back.
  explicit LineEdits(std::string_view text) : ends_with_newline_(text.ends_with('\n')) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      // Dropped when a line feed follows, since assemble() joins with plain line feeds; a carriage
      // return at the very end of the text stays in its line.
      if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      lines_.push_back(Line{std::string(line), false, {}, {}});
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  // `entry.end` is one past the entry's last line, so a value spanning several lines goes as a
  // whole. Lines are marked rather than erased, which keeps the numbers of later lines valid for
  // further edits.
  void remove_entry(const YamlEntry& entry) {
    for (std::size_t at = entry.line; at < entry.end && at < lines_.size(); ++at) lines_[at].removed = true;
  }
  void insert_before(std::size_t line, std::string text) { at(line).before.push_back(std::move(text)); }
  void insert_after(std::size_t line, std::string text) { at(line).after.push_back(std::move(text)); }

  // A removed line still puts out the texts queued around it, so an edit may be anchored to a line
  // that another edit removes. Texts queued at the same place come out in the order they were
  // queued.
  std::string assemble() const {
    std::vector<std::string_view> out;
    for (const auto& line : lines_) {
      for (const auto& text : line.before) out.push_back(text);
      if (!line.removed) out.push_back(line.text);
      for (const auto& text : line.after) out.push_back(text);
    }
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i > 0) text += '\n';
      text += out[i];
    }
    if (ends_with_newline_) text += '\n';
    return text;
  }

 private:
  struct Line {
    std::string text;
    bool removed = false;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  // Grows the list for a line past the end, as with an empty text. Lines added this way are not
  // marked removed, so they come out blank.
  Line& at(std::size_t line) {
    if (line >= lines_.size()) lines_.resize(line + 1);
    return lines_[line];
  }
  std::vector<Line> lines_;
  bool ends_with_newline_ = false;
};

std::string yaml_value(std::string_view text) {
  return markdown::is_plain_yaml_scalar(text) ? std::string(text) : markdown::yaml_double_quoted(text);
}

std::string spaces(std::size_t count) { return std::string(count, ' '); }

// The keys taken out of a question before its new ones are written. A key that answer_lines()
// writes has to be listed here, or saving twice would leave it in the question twice.
bool is_answer_key(std::string_view key) {
  return key == "answer" || key == "other" || key == "note" || key == "dismissed";
}
// All three go when answers are written, so answering a closed block also takes away its closed
// state.
bool is_block_state_key(std::string_view key) {
  return key == "answered" || key == "closed" || key == "closed_reason";
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

bool is_label(const model::BlockQuestion& question, std::string_view text) {
  return std::any_of(question.options.begin(), question.options.end(),
                     [&](const model::QuestionOption& option) { return option.label == text; });
}

// The given answer fitted to the question: choices in option order, the texts that
// match no option moved into `other`, a single-choice question keeping its first choice.
model::Answer fitted_answer(const model::BlockQuestion& question, model::Answer given) {
  given = normalize_answer(std::move(given));
  std::vector<std::string> matched, unmatched;
  for (auto& text : given.choice) (is_label(question, text) ? matched : unmatched).push_back(text);
  std::vector<std::string> chosen;
  // Walking the options rather than the given choices gives option order and drops repeats:
  // options A, B, C with C, A, C given make A, C.
  for (const auto& option : question.options) {
    if (std::find(matched.begin(), matched.end(), option.label) != matched.end()) chosen.push_back(option.label);
  }
  model::Answer answer = given;
  if (question.multi || chosen.empty()) {
    // Unmatched texts come before the given `other`: x and y with `other` z become "x, y, z". For
    // a question without options every choice is unmatched, so all of it ends up here as free
    // text.
    if (!unmatched.empty()) {
      if (given.other) unmatched.push_back(*given.other);
      answer.other = join(unmatched, ", ");
    }
  } else {
    // With options A, B, C and a single choice allowed, C and A given leave A, the first in option
    // order and not the first given.
    chosen.resize(1);
    if (unmatched.empty()) answer.other.reset();
  }
  answer.choice = std::move(chosen);
  // Needed a second time because the rebuilt answer may hold nothing but blank text, and then its
  // note must go too.
  return normalize_answer(std::move(answer));
}

// The lines that state a question's answer, without their indentation.
std::vector<std::string> answer_lines(const model::BlockQuestion& question, const model::Answer& answer) {
  std::vector<std::string> lines;
  if (question.options.empty()) {
    // Without options the free text is stored under `answer`. When read back it matches no label
    // and so returns to `other`.
    if (answer.other) lines.push_back("answer: " + yaml_value(*answer.other));
  } else {
    if (answer.choice.size() == 1 && !question.multi) {
      lines.push_back("answer: " + yaml_value(answer.choice.front()));
    } else if (!answer.choice.empty()) {
      // A multi-choice question gets a list even for one choice, as in `answer: [A]`.
      std::vector<std::string> items;
      for (const auto& label : answer.choice) items.push_back(flow_list_item(label));
      lines.push_back("answer: [" + join(items, ", ") + "]");
    }
    if (answer.other) lines.push_back("other: " + yaml_value(*answer.other));
  }
  if (answer.note) lines.push_back("note: " + yaml_value(*answer.note));
  if (answer.dismissed) lines.push_back("dismissed: true");
  return lines;
}

// The pointer leads into `map` and is good only as long as the parsed document lives.
const YamlEntry* first_entry(const YamlMap& map, std::string_view key) {
  for (const auto& entry : map) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// Queues one question's new answer lines after the rest of the question.
void rewrite_question(LineEdits& edits, const YamlItem& item, const model::BlockQuestion& question,
                      const model::Answer& answer) {
  std::size_t anchor = item.line;
  std::size_t indent = 0;
  if (const auto* map = item.node.map()) {
    for (const auto& entry : *map) {
      indent = entry.indent;
      if (is_answer_key(entry.key)) {
        edits.remove_entry(entry);
      } else if (entry.end > 0) {
        // `end` is exclusive; the test for zero above keeps this subtraction from wrapping round
        // to a huge line number.
        anchor = std::max(anchor, entry.end - 1);
      }
    }
  }
  auto lines = answer_lines(question, answer);
  for (const auto& line : lines) edits.insert_after(anchor, spaces(indent) + line);
}

}  // namespace

// Stricter than yaml_value(), because a bare comma or bracket has a meaning inside a flow list:
// `red, green` would read as two items.
std::string flow_list_item(std::string_view text) {
  bool plain = markdown::is_plain_yaml_scalar(text) && text.find_first_of("[]{},") == std::string_view::npos;
  return plain ? std::string(text) : markdown::yaml_double_quoted(text);
}

// Choice A marked recommended, `other` x and note n give "A (recommended), other: x; note: n". A
// dismissed answer shows no choices, whatever it holds.
std::string answer_words(const model::BlockQuestion& question, const model::Answer& answer) {
  if (answer.dismissed) {
    return answer.note ? "dismissed; note: " + *answer.note : std::string("dismissed");
  }
  std::vector<std::string> parts;
  for (const auto& label : answer.choice) {
    auto option = std::find_if(question.options.begin(), question.options.end(),
                               [&](const model::QuestionOption& o) { return o.label == label; });
    parts.push_back(option != question.options.end() && option->recommended ? label + " (recommended)" : label);
  }
  if (answer.other) parts.push_back(question.options.empty() ? *answer.other : "other: " + *answer.other);
  std::string words = parts.empty() ? std::string("not answered") : join(parts, ", ");
  if (answer.note) words += "; note: " + *answer.note;
  return words;
}

std::expected<WrittenAnswers, std::string> write_questions_answers(
    std::string_view text, const std::map<std::string, model::Answer>& answers, std::string_view now) {
  // Errors refuse the whole write before any edit is made; warnings, such as one for an unknown
  // key, do not.
  QuestionsBlock block = read_questions_block(text);
  for (const auto& diagnostic : block.diagnostics) {
    if (diagnostic.severity == model::Severity::error) {
      return std::unexpected(
          fmt::format("the questions block does not read, line {}: {}", diagnostic.line.value_or(0), diagnostic.message));
    }
  }
  WrittenAnswers written;
  std::vector<model::Answer> fitted;
  for (const auto& question : block.questions) {
    auto given = answers.find(question.id);
    // Filled for every question before the skip below, so that `fitted` and `block.questions`
    // share their indexes. A question without a given answer gets an empty one, which clears what
    // was stored.
    fitted.push_back(fitted_answer(question, given == answers.end() ? model::Answer{} : given->second));
    // In a block already answered, only changed answers are reported. The first time all are,
    // those left open included, as "not answered".
    if (block.answered && fitted.back() == question.answer) continue;
    written.answered.push_back(
        {question.id, question.question, fitted.back(), answer_words(question, fitted.back())});
  }

  // Parsed again for the line ranges of the entries, which the questions read above do not carry.
  YamlDocument document = parse_yaml(text);
  LineEdits edits(text);
  const YamlMap* root = document.root.map();
  if (root) {
    for (const auto& entry : *root) {
      if (is_block_state_key(entry.key)) edits.remove_entry(entry);
    }
    if (const YamlEntry* questions = first_entry(*root, "questions")) {
      edits.insert_before(questions->line, fmt::format("{}answered: {}", spaces(questions->indent), now));
      if (const YamlList* items = questions->value.list()) {
        // Item i belongs to question i: the reader stores one question per map item, and an item
        // that is no map is an error that was refused above.
        for (std::size_t i = 0; i < items->size() && i < block.questions.size(); ++i) {
          rewrite_question(edits, (*items)[i], block.questions[i], fitted[i]);
        }
      }
    }
  }
  written.text = edits.assemble();
  return written;
}

// Errors in the block do not prevent closing; a top-level map with a `questions` key is enough.
// Closing again replaces the earlier time and reason, and without a new reason the old one still
// goes.
std::expected<std::string, std::string> close_questions_block(std::string_view text, std::string_view reason,
                                                              std::string_view now) {
  if (read_questions_block(text).answered) return std::unexpected(std::string("the questions are answered already"));
  YamlDocument document = parse_yaml(text);
  const YamlMap* root = document.root.map();
  if (!root) return std::unexpected(std::string("the questions block does not read"));
  const YamlEntry* questions = first_entry(*root, "questions");
  if (!questions) return std::unexpected(std::string("the questions block has no `questions`"));
  LineEdits edits(text);
  for (const auto& entry : *root) {
    if (entry.key == "closed" || entry.key == "closed_reason") edits.remove_entry(entry);
  }
  std::string indent = spaces(questions->indent);
  edits.insert_before(questions->line, fmt::format("{}closed: {}", indent, now));
  std::vector<std::string> words;
  std::string word;
  // Splitting into words and joining them with single spaces puts the reason on one line: "too\n
  // late " becomes "too late".
  for (char c : reason) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  // Queued at the same line after `closed`, so the order in the text is `closed`, `closed_reason`,
  // `questions`.
  if (!words.empty()) edits.insert_before(questions->line, indent + "closed_reason: " + yaml_value(join(words, " ")));
  return edits.assemble();
}

}  // namespace zenip::questions
