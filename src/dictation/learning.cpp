/*
 * Learns dictation rules from the way a user corrected a cleaned-up message before sending it. A
 * word diff finds the replaced places that overlap dictated text, an agent proposes "heard ->
 * correct" pairs from them, and Jev scores each new pair. The scores decide whether a pair is
 * stored as a rule, stored as a never rule or handed back as a question. The cheap checks run
 * first, so the agent starts only when there are changes, an agent choice and a Jev key. The rule
 * book lock is taken after the agent has answered and then held over all ratings and writes.
 */
#include "dictation/learning.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <utf8proc.h>

#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "dictation/dictation_agents.hpp"
#include "dictation/jev_client.hpp"
#include "dictation/rule_book.hpp"
#include "format/chars.hpp"

namespace zenip::dictation {
namespace {

constexpr std::string_view learning_target = "zenip::server::dictation_rules";
// Unchanged words shown on either side of a change.
constexpr std::size_t context_words = 6;
// Two changes with fewer than this many unchanged cleaned words between them become one hunk.
constexpr std::size_t hunk_gap = 7;

// Words split at Unicode white space.
std::vector<std::string_view> split_words(std::string_view text) {
  // The words are views into the caller's text and are valid only while it lives.
  std::vector<std::string_view> words;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  utf8proc_ssize_t at = 0;
  // npos means that no word is open; otherwise this is the byte where the current one began.
  std::size_t start = std::string_view::npos;
  while (at < size) {
    utf8proc_int32_t code = 0;
    utf8proc_ssize_t used = utf8proc_iterate(bytes + at, size - at, &code);
    // A malformed byte counts as one non-space character, so it stays inside its word and the loop
    // still moves forward.
    if (used <= 0) used = 1, code = 0xFFFD;
    bool space = format::is_white_space(static_cast<char32_t>(code));
    if (space && start != std::string_view::npos) {
      words.push_back(text.substr(start, static_cast<std::size_t>(at) - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = static_cast<std::size_t>(at);
    }
    at += used;
  }
  // Text that does not end in white space leaves its last word open.
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

// Half-open word ranges: [i0, i1) in the cleaned text was replaced by [j0, j1) in the sent one.
// Either may be empty.
struct Hunk {
  std::size_t i0, i1, j0, j1;
};

using Words = std::vector<std::string_view>;

// L[i][j]: the longest common subsequence of C from i and S from j, row-major.
class LcsTable {
 public:
  // The extra row and column stay 0, so the neighbours at i + 1 and j + 1 exist for the last words
  // too. Filling runs from the end backwards because each cell needs those neighbours. A cell is
  // at most the shorter word count, and word_changes turns away overlong texts before the table is
  // built.
  LcsTable(const Words& c, const Words& s) : width_(s.size() + 1), cells_((c.size() + 1) * (s.size() + 1), 0) {
    for (std::size_t i = c.size(); i-- > 0;) {
      for (std::size_t j = s.size(); j-- > 0;) {
        at(i, j) = c[i] == s[j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
  }
  std::uint16_t operator()(std::size_t i, std::size_t j) const { return cells_[i * width_ + j]; }

 private:
  std::uint16_t& at(std::size_t i, std::size_t j) { return cells_[i * width_ + j]; }
  std::size_t width_;
  std::vector<std::uint16_t> cells_;
};

// Walks both texts forward, using the table to choose which side to skip where they differ. For
// "wir nutzen Kubernetis heute" against "wir nutzen Kubernetes heute" the walk stops at 2, 2. The
// tie 1 to 1 skips the cleaned word, then 0 < 1 skips the sent one, and "heute" matches again,
// giving the hunk {2, 3, 2, 3}.
std::vector<Hunk> changed_hunks(const Words& c, const Words& s) {
  const LcsTable table(c, s);
  const std::size_t n = c.size();
  const std::size_t m = s.size();
  std::vector<Hunk> hunks;
  std::size_t i = 0;
  std::size_t j = 0;
  auto same = [&] { return i < n && j < m && c[i] == s[j]; };
  while (true) {
    while (same()) ++i, ++j;
    if (i == n && j == m) break;
    std::size_t i0 = i;
    std::size_t j0 = j;
    while (!(i == n && j == m) && !same()) {
      // Skips the sent word when that keeps the longer common rest; a tie skips the cleaned word.
      // The end tests come first so that the table is not read past its last row or column.
      if (j < m && (i == n || table(i + 1, j) < table(i, j + 1))) {
        ++j;
      } else {
        ++i;
      }
    }
    // The gap is counted in cleaned words: a hunk ending at 3 absorbs one starting at 9 (gap 6),
    // while one starting at 10 stays separate. A merged hunk also covers the unchanged words in
    // between.
    if (!hunks.empty() && i0 - hunks.back().i1 < hunk_gap) {
      hunks.back().i1 = i;
      hunks.back().j1 = j;
    } else {
      hunks.push_back({i0, i, j0, j});
    }
  }
  return hunks;
}

// Half-open, counted in words of the cleaned text.
struct Range {
  std::size_t start, end;
};

// Finds the first place where the passage stands word for word in the cleaned text. A later
// repetition is not marked, and a blank passage or one that the clean-up changed yields none.
std::optional<Range> dictated_range(const Words& c, std::string_view passage) {
  Words words = split_words(passage);
  if (words.empty() || words.size() > c.size()) return std::nullopt;
  for (std::size_t p = 0; p + words.size() <= c.size(); ++p) {
    if (std::equal(words.begin(), words.end(), c.begin() + static_cast<std::ptrdiff_t>(p))) {
      return Range{p, p + words.size()};
    }
  }
  return std::nullopt;
}

std::string joined_words(const Words& words, std::size_t from, std::size_t to) {
  // Compared before subtracting because the type is unsigned: from 9 becomes 3, from 2 becomes 0
  // instead of wrapping round.
  from = from > context_words ? from - context_words : 0;
  to = std::min(words.size(), to + context_words);
  std::string out;
  for (std::size_t k = from; k < to; ++k) {
    if (k > from) out += ' ';
    out += words[k];
  }
  return out;
}

// Strips the Markdown an agent may put around a rule: "- `foo -> bar`" becomes "foo -> bar". The
// second trim is needed because the blank after the bullet would hide the backtick.
std::string trim_marks(std::string_view line) {
  line = text::trim(line);
  while (!line.empty() && (line.front() == '-' || line.front() == '*')) line.remove_prefix(1);
  line = text::trim(line);
  while (!line.empty() && line.front() == '`') line.remove_prefix(1);
  while (!line.empty() && line.back() == '`') line.remove_suffix(1);
  return std::string(line);
}

// Builds one scored question; jev_number_answer later reads the score under the same name, "noul".
json::object rating_question(std::string_view task, std::string_view question, std::string_view when_true,
                             std::string_view when_false) {
  json::object out;
  out["type"] = "noul";
  out["instructions"] = json::object{{"task", task}, {"question", question}};
  out["criteria"] = json::object{{"true", when_true}, {"false", when_false}};
  return out;
}

std::string_view decision_name(Decision decision) {
  switch (decision) {
    case Decision::drop:
      return "Drop";
    case Decision::ask:
      return "Ask";
    case Decision::take_exact:
      return "Take(Exact)";
    case Decision::take_ambiguous:
      // Leaves the switch so that the return below also covers a value outside the enum.
      break;
  }
  return "Take(Ambiguous)";
}

struct Scores {
  double rule;
  double ambiguous;
};

// Both scores are required, since decide_rule weighs them together. Either one missing throws, and
// judge_proposals then skips the pair.
Scores rate(const std::string& key, std::string_view cleaned, std::string_view sent, const RuleProposal& proposal) {
  auto answers = call_jev(key, rating_request(cleaned, sent, proposal));
  auto rule = jev_number_answer(answers, "rule");
  if (!rule) throw Error("Jev gave no answer to the rule");
  auto ambiguous = jev_number_answer(answers, "ambiguous");
  if (!ambiguous) throw Error("Jev gave no answer to ambiguity");
  return {*rule, *ambiguous};
}

// Writes what the decision keeps and adds it to the result.
void apply_decision(const std::filesystem::path& folder, const RuleProposal& p, Scores scores, Decision decision,
                    LearnResult& result) {
  // An open question writes neither verdict nor rule; it goes back to the caller with its scores.
  if (decision == Decision::ask) {
    result.questions.push_back({p.heard, p.correct, scores.rule, scores.ambiguous});
    return;
  }
  bool taken = decision != Decision::drop;
  // Written for taken and dropped pairs alike, so that judge_proposals finds the pair among the
  // verdicts next time and does not have it rated again.
  append_verdict(folder, new_verdict(p.heard, p.correct, scores.rule, scores.ambiguous, taken, false));
  if (!taken) {
    // A dropped pair also leaves a never rule in the rule book, but is not reported in the result.
    append_rule(folder, never_rule(p.heard, p.correct));
    return;
  }
  DictationRule rule{p.heard, p.correct, decision == Decision::take_exact ? Kind::exact : Kind::ambiguous};
  append_rule(folder, rule);
  result.learned.push_back(std::move(rule));
}

// Keeps a pair only if the agent quoted both sides literally, the heard one from the cleaned text
// and the correct one from the sent text. The test is by substring, case-sensitive and not bound
// to whole words: "art" would be found in "Karte".
std::vector<RuleProposal> usable_proposals(std::string_view answer, std::string_view cleaned, std::string_view sent) {
  std::vector<RuleProposal> kept;
  for (auto& proposal : parse_rules_block(answer)) {
    if (cleaned.find(proposal.heard) != std::string_view::npos && sent.find(proposal.correct) != std::string_view::npos) {
      kept.push_back(std::move(proposal));
    }
  }
  return kept;
}

std::string changes_input(const std::vector<std::string>& blocks) {
  std::string input = "<changes>\n";
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    // Each block already ends in a line feed, so this one leaves an empty line between blocks.
    if (k > 0) input += '\n';
    input += blocks[k];
  }
  input += "</changes>";
  return input;
}

void judge_proposals(const std::string& key, std::string_view cleaned, std::string_view sent,
                     const std::vector<RuleProposal>& proposals, LearnResult& result) {
  // Held from reading the known pairs to the last append, so that other holders cannot add the
  // same pair in between. They wait during the Jev calls as well, which run one after another.
  std::lock_guard hold(rule_book_lock());
  const auto folder = dictation_dir();
  std::set<std::string> known;
  add_rule_keys(known, read_dictation_rules(folder));
  add_verdict_keys(known, read_verdicts(folder));
  for (const auto& proposal : proposals) {
    // Inserting before the rating also catches a pair that the agent listed twice, even when its
    // first rating failed.
    if (!known.insert(pair_key(proposal.heard, proposal.correct)).second) continue;
    Scores scores{};
    try {
      scores = rate(key, cleaned, sent, proposal);
    } catch (const Error& error) {
      log::warn(learning_target, "Jev could not judge {} -> {}: {}", proposal.heard, proposal.correct,
                error.message());
      // One failed rating costs that pair alone. Nothing is stored for it, so a later message can
      // bring it up again.
      continue;
    }
    Decision decision = decide_rule(scores.rule, scores.ambiguous);
    log::info(learning_target, "rule {} -> {}: Jev {:.2f}, ambiguous {:.2f}, {}", proposal.heard, proposal.correct,
              scores.rule, scores.ambiguous, decision_name(decision));
    apply_decision(folder, proposal, scores, decision, result);
  }
}

}  // namespace

std::vector<std::string> word_changes(std::string_view cleaned, std::string_view sent,
                                      const std::vector<std::string>& dictated) {
  Words c = split_words(cleaned);
  Words s = split_words(sent);
  // The table needs (n + 1) * (m + 1) cells, hence the limit on both texts. Comparing words rather
  // than bytes means that a change of white space alone counts as no change.
  if (c == s || c.size() > max_compared_words || s.size() > max_compared_words) return {};
  std::vector<Range> ranges;
  for (const auto& passage : dictated) {
    if (auto range = dictated_range(c, passage)) ranges.push_back(*range);
  }
  std::vector<std::string> blocks;
  for (const Hunk& hunk : changed_hunks(c, s)) {
    // A pure insertion or deletion has one empty side and so offers no pair to learn from.
    if (hunk.i1 == hunk.i0 || hunk.j1 == hunk.j0) continue;
    // Overlap of half-open ranges: with dictated words 0 to 3, a hunk from 2 to 3 counts (2 < 3
    // and 0 < 3), while one from 3 to 4 does not (3 < 3 fails). Changes to typed text are left out
    // this way.
    bool dictated_here = std::ranges::any_of(ranges, [&](const Range& r) { return hunk.i0 < r.end && r.start < hunk.i1; });
    if (!dictated_here) continue;
    blocks.push_back("bereinigt: " + joined_words(c, hunk.i0, hunk.i1) + "\ngesendet: " +
                     joined_words(s, hunk.j0, hunk.j1) + "\n");
  }
  return blocks;
}

// Lenient about the agent's answer: text around the block is ignored, a missing end tag takes
// everything to the end, and lines that hold no usable rule are skipped.
std::vector<RuleProposal> parse_rules_block(std::string_view answer) {
  std::size_t open = answer.find("<rules>");
  if (open == std::string_view::npos) return {};
  // 7 is the length of "<rules>".
  std::string_view block = answer.substr(open + 7);
  if (std::size_t close = block.find("</rules>"); close != std::string_view::npos) block = block.substr(0, close);
  std::vector<RuleProposal> proposals;
  for (std::string_view raw : text::split_lines(block)) {
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    std::string line = trim_marks(raw);
    // The first arrow divides the line, so "a -> b -> c" gives "a" and "b -> c".
    std::size_t arrow = line.find("->");
    if (arrow == std::string::npos) continue;
    std::string_view heard = text::trim(std::string_view(line).substr(0, arrow));
    std::string_view correct = text::trim(std::string_view(line).substr(arrow + 2));
    // A rule that replaces a text by itself would change nothing.
    if (heard.empty() || correct.empty() || heard == correct) continue;
    proposals.push_back({std::string(heard), std::string(correct)});
  }
  return proposals;
}

std::string_view learning_prompt() {
  // Static, because the returned view must outlive the call. The answer form demanded here is the
  // one parse_rules_block reads, and the demand for exact quotes matches the test in
  // usable_proposals, so these have to change together.
  static const std::string prompt =
      "Du bekommst in <changes>\u2026</changes> Stellen aus einer diktierten Nachricht. Je Stelle steht unter "
      "\"bereinigt\", was die automatische Bereinigung geschrieben hat, und unter \"gesendet\", wie der Nutzer es "
      "vor dem Senden korrigiert hat.\n"
      "Leite Regeln ab, nur f\u00fcr W\u00f6rter oder Namen, die die Spracherkennung falsch geschrieben hat. Links "
      "steht das Wort genau wie unter \"bereinigt\", rechts genau wie unter \"gesendet\".\n"
      "Umformulierungen, Erg\u00e4nzungen, Streichungen und inhaltliche \u00c4nderungen sind keine Regeln. Auch was "
      "eine Autovervollst\u00e4ndigung eingesetzt oder der Nutzer selbst getippt hat, etwa ein `@name`, ist keine "
      "Regel.\n"
      "Antworte nur mit <rules>\u2026</rules>, eine Regel pro Zeile in der Form `geh\u00f6rt -> richtig`. Gibt es "
      "keine, bleibt der Block leer.";
  return prompt;
}

json::value rating_request(std::string_view cleaned, std::string_view sent, const RuleProposal& proposal) {
  // The question texts refer to these fields by name in backticks; renaming one means changing the
  // texts too.
  json::object state;
  state["cleaned"] = cleaned;
  state["sent"] = sent;
  state["rule"] = json::object{{"heard", proposal.heard}, {"correct", proposal.correct}};
  json::object questions;
  // rate looks the answers up under the same names, "rule" and "ambiguous".
  questions["rule"] = rating_question(
      "`cleaned` is a dictated message cleaned up by an LLM using the user's dictionary. The user corrected it to "
      "`sent` before sending. The LLM inferred `rule` to be a hint by the user.",
      "Is `rule.correct` a proper replacement that the transcription engine should add to the dictionary to "
      "improve future clean up?",
      "The correction is meant to fix how a word or name was recognized by voice transcription.",
      "The rule is made up, does not match the correction, or the user changed what the message said rather than "
      "how a word was recognized.");
  questions["ambiguous"] = rating_question(
      "`rule` says the speech recognition wrote `rule.heard` where the user said `rule.correct`.",
      "Is `rule.heard` also a real word or a name that another dictation could mean as it is?",
      "`rule.heard` exists on its own, as a word, a name or a term, and could be meant in another message.",
      "`rule.heard` is only ever a misspelling of `rule.correct`.");
  json::object request;
  request["model"] = "jev-latest";
  request["state"] = std::move(state);
  request["questions"] = std::move(questions);
  return request;
}

Decision decide_rule(double rule_score, double ambiguous_score) {
  // The order matters: a weak rule is dropped however ambiguous it is, and only a rule that passes
  // can lead to a question.
  if (rule_score < model::dictation::learn_threshold) return Decision::drop;
  if (ambiguous_score >= model::dictation::ask_threshold) return Decision::ask;
  // Below the asking limit, 0.3 itself already counts as ambiguous; 0.29 gives take_exact.
  if (ambiguous_score >= 0.3) return Decision::take_ambiguous;
  return Decision::take_exact;
}

LearnResult learn_dictation_rules(std::string_view cleaned, std::string_view sent,
                                  const std::vector<std::string>& dictated) {
  LearnResult result;
  auto blocks = word_changes(cleaned, sent, dictated);
  if (blocks.empty()) return result;
  auto agent = learn_agent_choice();
  if (!agent) return result;
  // Looked up before the agent runs, since without a key its proposals could not be rated.
  auto key = jev_key();
  if (!key) {
    log::info(learning_target, "no Jev key, zenip learns no rules");
    return result;
  }
  // An error from the agent run is not caught here and reaches the caller, unlike a failed Jev
  // rating, which is logged.
  std::string answer = integrations::run_agent_cli(
      dictation_agent_run(*agent, std::chrono::seconds(60), std::string(learning_prompt()), changes_input(blocks), false));
  auto proposals = usable_proposals(answer, cleaned, sent);
  if (proposals.empty()) return result;
  judge_proposals(*key, cleaned, sent, proposals, result);
  return result;
}

}  // namespace zenip::dictation
