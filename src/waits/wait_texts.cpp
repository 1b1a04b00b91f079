/*
 * Puts waits into words for status lines and for the answer to a reply. The functions over one
 * awaited thing visit its variant, while the pull request cases go through helpers that branch on
 * what is awaited of the pull. The texts for several conditions are built from the single ones,
 * and the notice collects whole sentences and joins them with spaces.
 */
#include "waits/wait_texts.hpp"

#include <fmt/format.h>

#include "core/overloaded.hpp"
#include "waits/clock_time.hpp"
#include "waits/condition_form.hpp"

namespace zenip::waits {
namespace {

std::string pull_text(const model::AwaitedPull& pull) {
  switch (pull.until) {
    case model::PullUntil::merged: return fmt::format("the merge of #{}", pull.number);
    case model::PullUntil::approved: return fmt::format("an approval of #{}", pull.number);
    // Checks leaves the switch and gets the return below, which also gives a result for a value
    // outside the enumerators. Without a default, compilers can warn when a new enumerator is not
    // handled.
    case model::PullUntil::checks: break;
  }
  return fmt::format("checks of #{}", pull.number);
}

std::string pull_label(const model::AwaitedPull& pull) {
  switch (pull.until) {
    case model::PullUntil::merged: return "Merge";
    case model::PullUntil::approved: return "Approval";
    case model::PullUntil::checks: break;
  }
  return "Checks";
}

std::string joined(const std::vector<std::string>& texts, std::string_view between) {
  std::string out;
  for (const auto& text : texts) {
    // The separator depends on the text so far, not on the index: an empty first text leaves no
    // separator at the front.
    if (!out.empty()) out += between;
    out += text;
  }
  return out;
}

}  // namespace

std::string awaited_text(const model::Awaited& awaited) {
  // Each alternative of the variant needs a lambda here, and all must return the same type; a new
  // alternative without one does not compile.
  return std::visit(
      Overloaded{
          [](const model::AwaitedQueue& a) { return "queue " + a.queue; },
          [](const model::AwaitedRun& a) { return "run " + a.run; },
          [](const model::AwaitedPid& a) { return fmt::format("process {}", a.pid); },
          [](const model::AwaitedMain& a) { return a.branch + " on main"; },
          [](const model::AwaitedPull& a) { return pull_text(a); },
          [](const model::AwaitedTime& a) { return local_clock_time(a.at); },
          [](const model::AwaitedAnswers& a) { return "your answers on " + a.page; },
          [](const model::AwaitedProperty& a) { return fmt::format("{} {} on {}", a.name, a.value, a.page); },
          [](const model::AwaitedReply& a) { return "your answer in " + a.thread; },
      },
      awaited);
}

std::optional<std::string> waiting_for_text(const std::vector<model::Condition>& conditions) {
  if (conditions.empty()) return std::nullopt;
  std::vector<std::string> texts;
  for (const auto& condition : conditions) texts.push_back(awaited_text(condition.awaited));
  return joined(texts, " or ");
}

std::string awaited_label(const model::Awaited& awaited) {
  // The literals are wrapped in std::string because std::visit wants one return type, and a bare
  // literal would make its lambda return const char*.
  return std::visit(Overloaded{
                        [](const model::AwaitedQueue&) { return std::string("Queue"); },
                        [](const model::AwaitedRun& a) { return a.run; },
                        [](const model::AwaitedPid&) { return std::string("Process"); },
                        [](const model::AwaitedMain&) { return std::string("Main"); },
                        [](const model::AwaitedPull& a) { return pull_label(a); },
                        [](const model::AwaitedTime&) { return std::string("Waiting"); },
                        [](const model::AwaitedAnswers&) { return std::string("Questions"); },
                        [](const model::AwaitedProperty& a) { return a.value; },
                        [](const model::AwaitedReply&) { return std::string("Your answer"); },
                    },
                    awaited);
}

bool waits_on_human(const model::Awaited& awaited) {
  // A pull is decided here by its until value and never reaches the list below. Queues, runs,
  // processes, main and times match nothing there and give false.
  if (const auto* pull = std::get_if<model::AwaitedPull>(&awaited)) return pull->until != model::PullUntil::checks;
  return std::holds_alternative<model::AwaitedAnswers>(awaited) ||
         std::holds_alternative<model::AwaitedProperty>(awaited) ||
         std::holds_alternative<model::AwaitedReply>(awaited);
}

std::optional<std::string> wait_notice(const WaitRecord& record) {
  std::vector<std::string> pieces;
  // Points into the record's own conditions, so it is good only while the record lives. The first
  // met condition in list order is the one reported.
  const model::Condition* met = nullptr;
  for (const auto& condition : record.conditions) {
    if (condition.met) {
      met = &condition;
      break;
    }
  }
  // One of three cases speaks: a met condition silences the other two, and undeclared values are
  // named only when there is no free waiting text. The last branch may dereference record.waiting
  // because the branch before it took the empty case.
  if (met != nullptr) {
    pieces.push_back(fmt::format("What you wait for has happened already: {}. Go on with the work.", *met->met));
  } else if (!record.waiting) {
    // Undeclared values of "status done" and "status ready" read "The menu offers no status done,
    // status ready; ...".
    if (!record.undeclared.empty()) {
      pieces.push_back(
          fmt::format("The menu offers no {}; zenip waits for exactly that text.", joined(record.undeclared, ", ")));
    }
  } else {
    pieces.push_back(fmt::format(
        "zenip cannot check \"{}\": it asks you after 10 minutes of rest where you stand. Wait with --until for "
        "something it checks: {}.",
        *record.waiting, condition_forms));
  }
  // Independent of the cases above, so this sentence can follow one of them or stand alone.
  if (record.waiting_for) {
    pieces.push_back(
        "--for counts no more: zenip asks after a while of rest anyway, and --within gives a wait for --until its "
        "time.");
  }
  if (pieces.empty()) return std::nullopt;
  return joined(pieces, " ");
}

}  // namespace zenip::waits
