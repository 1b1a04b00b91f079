// Check-ins, nudges and expiry notices: whether one is due for a quiet thread, its
// prompt, and "No answer" once they are used up.
#include <fmt/format.h>

#include "server/statuses/status_rules.hpp"
#include "waits/wait_span.hpp"

namespace zenip::server::status {
namespace {

using model::ConversationActivity;
using model::ConversationGroup;
using model::ConversationState;
using model::ConversationStatus;

// Both kinds share one count in check_in_step, so an expiry notice uses up the first of the three
// prompts and the next check-in is numbered 2.
bool is_check_in_or_expired(const model::Asked& asked) {
  return std::holds_alternative<model::AskCheckIn>(asked.ask) || std::holds_alternative<model::AskExpired>(asked.ask);
}

// Words the cause as a sentence addressed to the agent, for use inside the prompt.
std::string reason_text(const WaitReason& reason, const model::Comment& thread, const StatusContext& context) {
  const std::string clock = clock_time(context, reason.at);
  switch (reason.kind) {
    case WaitReason::Kind::working_rested: {
      // The length of a minute comes from the settings. The lower bound of 1 prevents a division
      // by zero when minute_ms is below 1000.
      const std::int64_t minute_seconds = std::max<std::int64_t>(1, context.settings.minute_ms / 1000);
      const waits::Span seconds = waits::elapsed(reason.at, context.now) / 1'000'000'000;
      // A time ahead of now counts as 0 minutes. With minutes of 60 seconds, 150 seconds give 2,
      // and the next change is noted at 180 seconds.
      const auto minutes = static_cast<long long>(seconds < 0 ? 0 : seconds / minute_seconds);
      // The prompt counts the minutes: it changes when the next one is full.
      note_change(context, waits::later_by(reason.at, static_cast<waits::Span>(minutes + 1) * minute_seconds *
                                                          1'000'000'000));
      return fmt::format("your last message there, at {}, says you work on it, and your pane has rested for {} {}.",
                         clock, minutes, minutes == 1 ? "minute" : "minutes");
    }
    case WaitReason::Kind::human_wrote:
      return fmt::format("the human wrote in {} at {} ({}), it reached you, and you have not answered there.",
                         thread.id, clock, reason.words);
    case WaitReason::Kind::waits_in_words:
      return fmt::format("you said you wait for \"{}\", which zenip cannot check.", reason.words);
    case WaitReason::Kind::past_limit:
      return fmt::format("you wait for {} since {} and said it takes up to {} minutes. It has not happened.",
                         reason.words, clock, reason.minutes);
    // Leaves the switch for the return below, which also gives the function a result on each path.
    case WaitReason::Kind::happened: break;
  }
  return fmt::format("what you waited for happened at {} ({}), and you have not worked since.", clock, reason.words);
}

}  // namespace

// Builds the prompt but sends nothing: the caller stores the result in the status as what is due.
std::optional<model::Due> due_check_prompt(const model::Ask& ask, const StatusWho& who, const WaitReason& reason,
                                           const model::Comment& thread, const StatusContext& context) {
  // A prompt is addressed by name, so without one nothing can be due.
  if (!who.name) return std::nullopt;
  const std::string header =
      thread.title ? fmt::format("- {} \"{}\"", thread.id, *thread.title) : fmt::format("- {}", thread.id);
  const std::string text = reason_text(reason, thread, context);
  std::string prompt;
  // The totals written into the prompts, 3 for check-ins and 2 for nudges, repeat the limits that
  // check_in_step and nudge_step keep in their count tests. They must change together. An ask that
  // is neither gets the expiry text.
  if (const auto* check_in = std::get_if<model::AskCheckIn>(&ask)) {
    prompt = fmt::format(
        "{}: {} Where do we stand? Answer in the thread, wait with --until for something zenip can check, or answer "
        "without --working when you are done. (check-in {} of {})",
        header, text, check_in->n, 3);
  } else if (const auto* nudge = std::get_if<model::AskNudge>(&ask)) {
    prompt = fmt::format(
        "{0}: {1} Why not? Go on, or say in {2} what you wait for now: zenip comment reply {2} \"...\" --until "
        "\"...\". (nudge {3} of {4})",
        header, text, thread.id, nudge->n, 2);
  } else {
    prompt = fmt::format("{}: {} Where do we stand? Look at it, wait again with a new --within, or tell the human in {}.",
                         header, text, thread.id);
  }
  return model::Due{ask, *who.name, std::move(prompt)};
}

// Moves a quiet thread through up to three check-ins and then to "No answer". The number already
// sent is read from context.asks on each call, and the last element is taken as the newest, so the
// asks must be in order of time.
ConversationStatus check_in_step(ConversationStatus status, const StatusWho& who, time::Timestamp reference,
                                 std::uint64_t first_minutes, const WaitReason& reason, const model::Comment& thread,
                                 const StatusContext& context) {
  std::vector<const model::Asked*> checks;
  for (const auto& asked : context.asks) {
    if (is_check_in_or_expired(asked)) checks.push_back(&asked);
  }
  const std::size_t count = checks.size();
  std::uint64_t minutes = first_minutes;
  if (count > 0) {
    const model::Asked& last = *checks.back();
    status.text += ", checked in " + clock_time(context, last.at);
    // The next interval runs from the last prompt unless the agent has been active since, in which
    // case the later reference stays.
    if (reference < last.at) reference = last.at;
    const auto& setting = context.settings.check_in_minutes;
    // With settings of 5, 10 and 20 and a first interval of 5, prompts fall due after 5 minutes,
    // 10 more and 20 more. The first setting then serves again as the 5 minutes allowed before "No
    // answer".
    minutes = count == 1 ? setting[1] : count == 2 ? setting[2] : setting[0];
  }
  if (!waited(context, reference, minutes)) return status;
  if (count <= 2) {
    status.due = due_check_prompt(model::AskCheckIn{count + 1}, who, reason, thread, context);
    return status;
  }
  ConversationStatus silent = new_status(
      ConversationState::unclear, ConversationGroup::needs, "No answer", reference,
      fmt::format("{} does not answer check-ins, the last at {}", who_display_name(who),
                  clock_time(context, checks.back()->at)));
  silent.warning = true;
  // This status replaces the one passed in, so the place has to be carried over by hand.
  silent.place = status.place;
  set_status_who(silent, ConversationActivity::silent, who);
  return silent;
}

// Follows an agent whose awaited event has happened: "Sent" at first, then "Quiet" with up to two
// nudges, then "No answer".
ConversationStatus nudge_step(time::Timestamp met_at, const std::string& met_text, const model::Comment& thread,
                              const model::Collaborator* collaborator, const StatusWho& who,
                              const StatusContext& context) {
  const time::Timestamp base = quiet_since(collaborator, met_at);
  std::vector<const model::Asked*> nudges;
  for (const auto& asked : context.asks) {
    // Nudges from before the event belong to an earlier wait and must not use up the two allowed
    // for this one.
    if (std::holds_alternative<model::AskNudge>(asked.ask) && !(asked.at < met_at)) nudges.push_back(&asked);
  }
  const std::size_t count = nudges.size();
  time::Timestamp reference = base;
  if (count > 0 && reference < nudges.back()->at) reference = nudges.back()->at;
  // For an event at 10:00 and an agent that stays idle, the first nudge is due at 10:02. If it is
  // sent then, the second is due at 10:07 and "No answer" comes at 10:09.
  const std::uint64_t step = count == 1 ? 5 : 2;
  const std::string name = who_display_name(who);
  if (count == 0 && !waited(context, base, 2)) {
    ConversationStatus sent = new_status(ConversationState::working, ConversationGroup::working, "Sent", met_at,
                                         fmt::format("Sent to {}: {}", name, met_text));
    set_status_who(sent, ConversationActivity::delivered, who);
    return sent;
  }
  std::string text = fmt::format("{} did nothing since {}", name, met_text);
  if (count > 0) text += ", nudged at " + clock_time(context, nudges.back()->at);
  ConversationStatus quiet =
      new_status(ConversationState::unclear, ConversationGroup::quiet, "Quiet", met_at, std::move(text));
  set_status_who(quiet, ConversationActivity::resting, who);
  // Where check-ins do not apply, the thread stays quiet: no nudge falls due and "No answer" is
  // not reached.
  if (!check_ins_apply(collaborator, thread, context) || !waited(context, reference, step)) {
    return quiet;
  }
  if (count <= 1) {
    WaitReason reason{WaitReason::Kind::happened, met_at, met_text, 0};
    quiet.due = due_check_prompt(model::AskNudge{count + 1}, who, reason, thread, context);
    return quiet;
  }
  ConversationStatus silent = new_status(ConversationState::unclear, ConversationGroup::needs, "No answer", reference,
                                         fmt::format("{} does not go on since {}", name, met_text));
  silent.warning = true;
  set_status_who(silent, ConversationActivity::silent, who);
  return silent;
}

// Sends the notice about a passed limit once, without a further delay, and leaves what follows to
// check_in_step.
ConversationStatus expiry_step(ConversationStatus status, const StatusWho& who, time::Timestamp reference,
                               const WaitReason& reason, const model::Comment& thread, const StatusContext& context) {
  bool expired_sent = false;
  for (const auto& asked : context.asks) expired_sent = expired_sent || std::holds_alternative<model::AskExpired>(asked.ask);
  if (!expired_sent) {
    status.due = due_check_prompt(model::AskExpired{}, who, reason, thread, context);
    return status;
  }
  // The notice is already among the asks counted there, so the next prompt follows one interval
  // after it.
  return check_in_step(std::move(status), who, reference, context.settings.check_in_minutes[1], reason, thread,
                       context);
}

}  // namespace zenip::server::status
