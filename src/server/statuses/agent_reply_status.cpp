// The status of a thread whose latest message is an agent's: questions for the
// human, an answer read or unread, an announced agent, at work, waiting on runs, a
// queue or conditions, resting, stopped.
#include <algorithm>

#include <fmt/format.h>

#include "questions/fenced_blocks.hpp"
#include "questions/questions_block.hpp"
#include "server/statuses/announced_names.hpp"
#include "server/statuses/status_rules.hpp"
#include "waits/status_names.hpp"
#include "waits/wait_span.hpp"
#include "waits/wait_texts.hpp"

namespace zenip::server::status {
namespace {

using model::ConversationActivity;
using model::ConversationGroup;
using model::ConversationState;
using model::ConversationStatus;

// What the status is built from: the thread, its latest message, its author.
struct Reading {
  // Both references and pointers here are borrowed from what agent_reply_status was given, so a
  // Reading is good only for the length of that call.
  const model::Comment& thread;
  const LatestMessage& latest;
  const StatusContext& context;
  // Null when no collaborator is found for the latest message. Code that dereferences it tests it
  // first, and author_at_work then judges by the status word instead.
  const model::Collaborator* author;
  StatusWho who;
  std::string display;
};

// One fenced block is enough, but its info string must be exactly "questions" and
// open_questions_summary must give a value for its text. Other blocks are skipped.
bool holds_open_questions(const std::string& body) {
  for (const auto& block : questions::find_fenced_blocks(body)) {
    if (block.info == "questions" && questions::open_questions_summary(block.text)) return true;
  }
  return false;
}

// Whether the latest message, the agent's, ends with a closed question: the answers it
// suggests wait for the human's click as a questions block's do.
bool latest_suggests_answers(const Reading& r) {
  // The latest message may be the comment that opens the thread, which is not among the replies,
  // so its id is compared first. An id found in neither place gives false.
  if (r.latest.id == r.thread.id) return !r.thread.suggestions.empty();
  for (const auto& reply : r.thread.replies) {
    if (reply.id == r.latest.id) return !reply.suggestions.empty();
  }
  return false;
}

// Looks for something the human has to answer, in three steps: the newest agent reply with open
// questions, then the opening comment, then suggested answers on the latest message. The first two
// do not need to be the latest message: questions asked at 10:00 still win after a plain agent
// reply at 10:05, and the status then carries 10:00 and the name of the one who asked.
std::optional<ConversationStatus> questions_status(const Reading& r) {
  // A thread that is no longer open never waits for answers, whatever its bodies hold. The caller
  // then goes on with the answered or working cases.
  if (r.thread.status != model::CommentStatus::open) return std::nullopt;
  const model::Reply* found = nullptr;
  // Runs from the newest reply backwards and stops at the first hit, so older question blocks do
  // not replace a newer one.
  for (auto it = r.thread.replies.rbegin(); it != r.thread.replies.rend() && found == nullptr; ++it) {
    if (it->author == model::Author::agent && holds_open_questions(it->body)) found = &*it;
  }
  std::optional<std::string> collaborator;
  const model::AgentIdentity* agent = nullptr;
  time::Timestamp since;
  if (found != nullptr) {
    collaborator = found->collaborator;
    // Points into the optional held by the reply, without a copy. It stays valid because the
    // thread outlives this function.
    agent = found->agent ? &*found->agent : nullptr;
    since = found->created_at;
  } else if (r.thread.author == model::Author::agent && holds_open_questions(r.thread.body)) {
    collaborator = r.thread.collaborator;
    agent = r.thread.agent ? &*r.thread.agent : nullptr;
    since = r.thread.created_at;
  } else if (latest_suggests_answers(r)) {
    collaborator = r.latest.collaborator;
    agent = r.latest.agent;
    since = r.latest.created_at;
  } else {
    return std::nullopt;
  }
  // The asker may be someone other than the author of the latest message, so the name is worked
  // out anew here and r.who is not used.
  const StatusWho who = who_of(collaborator_named(r.context.session, collaborator), agent);
  ConversationStatus status = new_status(ConversationState::waits_for_human, ConversationGroup::needs, "Questions",
                                         since, fmt::format("{} waits for your answers", who_display_name(who)));
  set_status_who(status, ConversationActivity::questions, who);
  return status;
}

// Collaborators who have left count too, since left_at is not looked at. Without a session no name
// is borne, so each agent name mentioned passes as announced.
bool bears_name(const model::Session* session, std::string_view name) {
  if (session == nullptr) return false;
  return std::any_of(session->collaborators.begin(), session->collaborators.end(),
                     [&](const auto& c) { return c.name == name; });
}

// Takes the first mention that has the form of an agent name and that no collaborator of the
// session bears. In "@Reviewer see @api-tests" the capital letter rules out the first name, so
// with no collaborator called api-tests that one is announced. Later mentions are not looked at.
std::optional<ConversationStatus> announced_status(const Reading& r) {
  for (const auto& name : mentioned_names(*r.latest.body)) {
    if (!is_agent_name(name) || bears_name(r.context.session, name)) continue;
    const std::string by = r.latest.collaborator.value_or(
        waits::agent_display_name(r.latest.agent ? std::optional(*r.latest.agent) : std::nullopt));
    ConversationStatus status;
    // The same announcement reads as "Starting" at first and turns into "Not started" with a
    // warning once ten minutes have gone by since the message. It ends when a collaborator with
    // that name appears, because bears_name then skips it.
    if (waited(r.context, r.latest.created_at, 10)) {
      status = new_status(ConversationState::unclear, ConversationGroup::quiet, "Not started", r.latest.created_at,
                          fmt::format("{} did not start", name));
      status.warning = true;
      set_status_who(status, ConversationActivity::unjoined, r.who);
    } else {
      status = new_status(ConversationState::working, ConversationGroup::working, "Starting", r.latest.created_at,
                          fmt::format("{} starts {}", by, name));
      set_status_who(status, ConversationActivity::announced, r.who);
    }
    status.announced = model::Announced{name, by};
    return status;
  }
  return std::nullopt;
}

// An announced agent goes before the unread mark, so an unread answer that starts another agent is
// shown as starting, not as news. An answer already read gets no label, no text and no name.
ConversationStatus answered_status(const Reading& r) {
  if (auto announced = announced_status(r)) return *announced;
  if (r.context.unread) {
    ConversationStatus status = new_status(ConversationState::done, ConversationGroup::needs, "Answered",
                                           r.latest.created_at,
                                           fmt::format("{} answered, you have not read it yet", r.display));
    status.news = true;
    copy_who(status, r.who);
    return status;
  }
  return new_status(ConversationState::done, ConversationGroup::open, std::nullopt, r.latest.created_at, "");
}

// Gives the delegates still present whose thread is this one, in the order of the session's list,
// which resting_status relies on when it searches from the end. The pointers lead into the session
// and must not be kept beyond it.
std::vector<const model::Collaborator*> thread_delegates(const Reading& r) {
  std::vector<const model::Collaborator*> out;
  if (r.context.session == nullptr) return out;
  for (const auto& c : r.context.session->collaborators) {
    if (c.left_at || c.role != model::Role::delegate || c.thread != r.thread.id) continue;
    // The writer of the latest message may be a delegate too. It is left out because its own state
    // is judged as the author's.
    if (r.latest.collaborator && c.name == *r.latest.collaborator) continue;
    out.push_back(&c);
  }
  return out;
}

std::vector<const model::ProgressRun*> running_runs(const Reading& r) {
  std::vector<const model::ProgressRun*> runs;
  if (r.context.session == nullptr) return runs;
  for (const auto& run : r.context.session->progress) {
    if (run.state == model::RunState::running && run.thread == r.thread.id) runs.push_back(&run);
  }
  // Puts the run that started first at the front, which is the one runs_wait_status names. The
  // sort is stable, so runs with equal start times keep the session's order and the text does not
  // flip between calls.
  std::stable_sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->started_at < b->started_at; });
  return runs;
}

// The keys of two agents are compared with each other, so both must be built in this one order. An
// agent with pane "%3" and pid 812 has the key "%3" and does not match one known only by pid 812.
std::optional<std::string> terminal_key(const model::AgentIdentity& agent) {
  if (agent.pane) return agent.pane;
  if (agent.session) return agent.session;
  if (agent.pid) return std::to_string(*agent.pid);
  return std::nullopt;
}

// Asks the sources in turn: the session's activities, its notifier, then the identity stored with
// the latest message. "unknown" is the answer when none of them knows, and author_at_work treats
// that word specially.
std::string status_word(const Reading& r) {
  const model::Session* session = r.context.session;
  auto key = r.latest.agent ? terminal_key(*r.latest.agent) : std::nullopt;
  if (session != nullptr) {
    for (const auto& activity : session->activities) {
      // Without a key nothing can be matched, so each activity is skipped and the notifier decides
      // next.
      if (!key || terminal_key(activity.agent) != key) continue;
      if (activity.status) return *activity.status;
      // The first activity with the right key settles the search. If it has no status, later
      // activities are not tried and the notifier comes next.
      break;
    }
    if (session->notifier) {
      const auto& notifier = *session->notifier;
      const std::string notifier_key = notifier.agent.pane.value_or(notifier.target);
      // A message without a key is taken to belong to the notifier's agent. If that agent has no
      // status, the word is "unknown" at once and the status stored with the message is not
      // consulted.
      if (!key || *key == notifier_key) return notifier.agent.status.value_or("unknown");
    }
  }
  if (r.latest.agent && r.latest.agent->status) return *r.latest.agent->status;
  return "unknown";
}

// Decides between working_status and resting_status. The state of a known collaborator comes
// first, and the status word is used only when the author is null.
bool author_at_work(const Reading& r) {
  if (r.author != nullptr) {
    if (r.author->state == model::AgentState::working) return true;
    if (r.author->state == model::AgentState::done || r.author->state == model::AgentState::idle) return false;
    // Reached when the state is unset or is none of the three tested above. The author then counts
    // as working only while a subagent of its own is still present. The session is used untested
    // here because a non-null author was looked up in it.
    for (const auto& c : r.context.session->collaborators) {
      if (!c.left_at && c.role == model::Role::subagent && c.parent == r.author->name) return true;
    }
    return false;
  }
  const std::string word = status_word(r);
  if (word == "idle" || word == "done") return false;
  // Other words count as at work, even "unknown", unless the message also says what it waits for.
  // So "unknown" with a waiting text gives false, and "unknown" without one gives true.
  return !(word == "unknown" && r.latest.waiting);
}

// Lets a caller build a status and set its activity and name in one return expression.
ConversationStatus about(ConversationStatus status, ConversationActivity activity, const StatusWho& who) {
  set_status_who(status, activity, who);
  return status;
}

// The name passed in may be a delegate's rather than the author's, while the time stays that of
// the author's latest message.
ConversationStatus working_status(const Reading& r, const StatusWho& who, bool runs) {
  ConversationStatus status = new_status(ConversationState::working, ConversationGroup::working, "Working",
                                         r.latest.created_at, fmt::format("{} is working on it", who_display_name(who)));
  status.runs = runs;
  return about(std::move(status), ConversationActivity::working, who);
}

ConversationStatus runs_wait_status(const Reading& r, const model::ProgressRun& run, std::size_t count) {
  // A run that has printed nothing yet is measured from its last update, so it also turns quiet in
  // the end.
  const time::Timestamp printed = run.printed_at.value_or(run.updated_at);
  ConversationStatus status;
  // After five minutes without output the wait moves from the waiting group to the quiet one, and
  // the time shown changes from the start of the run to its last output.
  if (!waited(r.context, printed, 5)) {
    // The count includes the run named in the text: with 3 runs it reads "and 2 more", with 1
    // nothing is added.
    const std::string more = count >= 2 ? fmt::format(" and {} more", count - 1) : "";
    status = new_status(ConversationState::waits_for_machine, ConversationGroup::waiting, run.title, run.started_at,
                        fmt::format("{} waits for {}{}", r.display, run.title, more));
  } else {
    status = new_status(ConversationState::unclear, ConversationGroup::quiet, "Quiet", printed,
                        fmt::format("{} waits for {}, which printed nothing since {}", r.display, run.title,
                                    clock_time(r.context, printed)));
  }
  status.runs = true;
  return about(std::move(status), ConversationActivity::holding, r.who);
}

struct QueuePlace {
  const model::Queue* queue = nullptr;
  // Counted from 0, so 0 is the head of the queue and texts need index + 1.
  std::size_t index = 0;
  time::Timestamp since;
};

// The entry must match both the agent and this thread, so a place the same agent holds for another
// thread is not reported here. The first match wins.
std::optional<QueuePlace> queue_place_of(const Reading& r) {
  if (r.context.session == nullptr || !r.latest.collaborator) return std::nullopt;
  for (const auto& queue : r.context.session->queues) {
    for (std::size_t i = 0; i < queue.entries.size(); ++i) {
      const auto& entry = queue.entries[i];
      if (entry.agent != *r.latest.collaborator || entry.thread != r.thread.id) continue;
      // Falls back on the time the entry joined when the queue has no first_since. Only
      // queue_status reads this time, and only for the entry at the head.
      return QueuePlace{&queue, i, queue.first_since.value_or(entry.joined_at)};
    }
  }
  return std::nullopt;
}

ConversationStatus queue_status(const Reading& r, const QueuePlace& place) {
  // Anyone behind the head is still waiting: index 1 is shown as place 2. At index 0 the wait is
  // over, so the code below treats it as something that happened and may nudge.
  if (place.index >= 1) {
    const std::string ordinal = waits::ordinal_word(place.index + 1);
    return about(new_status(ConversationState::waits_for_machine, ConversationGroup::waiting, "Queue " + ordinal,
                            r.latest.created_at,
                            fmt::format("{} waits for queue {}, {} in line", r.display, place.queue->name, ordinal)),
                 ConversationActivity::holding, r.who);
  }
  // Takes the later of the two times, so that the agent is not blamed for time before its own
  // message. If it came to the head at 10:00 and wrote at 10:07, the count starts at 10:07.
  const time::Timestamp met = std::max(place.since, r.latest.created_at);
  return nudge_step(met, "queue " + place.queue->name + " came free", r.thread, r.author, r.who, r.context);
}

// The last resort of resting_status, when nothing tells what the agent is doing. It trusts the
// message for ten minutes from quiet_since's time and then calls the thread quiet, without any
// check-in.
ConversationStatus working_without_news(const Reading& r) {
  const time::Timestamp since = quiet_since(r.author, r.latest.created_at);
  if (!waited(r.context, since, 10)) return working_status(r, r.who, false);
  return about(new_status(ConversationState::unclear, ConversationGroup::quiet, "Quiet", since,
                          fmt::format("{} is working on it, but nothing came since {}", r.display,
                                      clock_time(r.context, since))),
               ConversationActivity::resting, r.who);
}

std::string wait_description(const std::vector<model::Condition>& conditions) {
  return waits::waiting_for_text(conditions).value_or("");
}

// The list must not be empty, since its first element is read at once; resting_status checks this
// before it calls wait_status. Each path returns a value, and wait_status dereferences the result
// on that ground.
std::optional<ConversationStatus> machine_or_human_wait(const Reading& r, const std::vector<model::Condition>& until,
                                                        const std::vector<const model::ProgressRun*>& runs) {
  const model::Condition& first = until.front();
  // When the first condition is a run and the thread has running ones, the status follows the run
  // that started first and the other conditions are not shown.
  if (std::holds_alternative<model::AwaitedRun>(first.awaited) && !runs.empty()) {
    return runs_wait_status(r, *runs.front(), runs.size());
  }
  const std::string description = wait_description(until);
  // One condition on the human is enough to make the whole wait the human's, even beside machine
  // conditions. The label still comes from the first condition.
  const bool on_human = std::any_of(until.begin(), until.end(), [](const auto& c) { return waits::waits_on_human(c.awaited); });
  if (on_human) {
    ConversationStatus status =
        new_status(ConversationState::waits_for_human, ConversationGroup::needs, waits::awaited_label(first.awaited),
                   r.latest.created_at, fmt::format("{} waits for you: {}", r.display, description));
    // Only one button fits, so the first condition that sets a property or wants answers provides
    // it. If there is neither, the status has no button.
    for (const auto& c : until) {
      if (const auto* p = std::get_if<model::AwaitedProperty>(&c.awaited)) {
        status.button = model::ButtonSet{"Set " + p->value, p->page, p->name, p->value};
        break;
      }
      if (const auto* a = std::get_if<model::AwaitedAnswers>(&c.awaited)) {
        status.button = model::ButtonOpen{"Open questions", a->page, a->block};
        break;
      }
    }
    if (!r.latest.refs->empty()) status.place = r.latest.refs->front().n;
    return about(std::move(status), ConversationActivity::holding, r.who);
  }
  std::string label = waits::awaited_label(first.awaited);
  std::string text = description;
  const auto* queue = std::get_if<model::AwaitedQueue>(&first.awaited);
  // A place in line is shown only when the queue is the sole condition. Entries are matched by
  // agent alone here, not by thread as in queue_place_of.
  if (until.size() == 1 && queue != nullptr && r.context.session != nullptr && r.latest.collaborator) {
    for (const auto& q : r.context.session->queues) {
      if (q.name != queue->queue) continue;
      for (std::size_t i = 0; i < q.entries.size(); ++i) {
        if (q.entries[i].agent != *r.latest.collaborator) continue;
        const std::string ordinal = waits::ordinal_word(i + 1);
        label = "Queue " + ordinal;
        text = fmt::format("{}, {} in line", description, ordinal);
        break;
      }
      // Stops at the first queue with this name. If the agent has no entry there, the general
      // label and text set above remain.
      break;
    }
  }
  return about(new_status(ConversationState::waits_for_machine, ConversationGroup::waiting, label, r.latest.created_at,
                          fmt::format("{} waits for {}", r.display, text)),
               ConversationActivity::holding, r.who);
}

// Tries three cases in order: a condition already met leads to nudges, a passed limit to the
// expiry notice, and otherwise the agent is still waiting. A met condition goes first, so an event
// that did happen is not reported as overdue.
ConversationStatus wait_status(const Reading& r, const std::vector<const model::ProgressRun*>& runs) {
  const std::vector<model::Condition>& until = *r.latest.until;
  const model::Condition* met = nullptr;
  for (const auto& c : until) {
    // One met condition ends the wait, and the earliest counts: of 10:20 and 10:05 it takes 10:05.
    // A condition lacking either its text or its time is passed over, because both are needed for
    // the nudge.
    if (c.met && c.met_at && (met == nullptr || *c.met_at < *met->met_at)) met = &c;
  }
  if (met != nullptr) return nudge_step(*met->met_at, *met->met, r.thread, r.author, r.who, r.context);
  if (r.latest.within) {
    // The limit is in seconds and later_by is given nanoseconds. The cast comes before the
    // multiplication so that the product is computed as a Span. A limit of 1800 sets the deadline
    // 30 minutes after the message.
    const time::Timestamp deadline =
        waits::later_by(r.latest.created_at, static_cast<waits::Span>(*r.latest.within) * 1'000'000'000);
    // The status will change by time alone, so the moment is noted beforehand. At the deadline
    // itself the limit already counts as passed.
    if (r.context.now < deadline) note_change(r.context, deadline);
    if (!(r.context.now < deadline)) {
      const std::string description = wait_description(until);
      // Rounds down: a limit of 90 seconds is shown as 1 minute.
      const std::uint64_t minutes = *r.latest.within / 60;
      ConversationStatus status =
          about(new_status(ConversationState::unclear, ConversationGroup::quiet, "Quiet", deadline,
                           fmt::format("{} waits for {}, over {} min", r.display, description, minutes)),
                ConversationActivity::holding, r.who);
      if (!check_ins_apply(r.author, r.thread, r.context)) return status;
      WaitReason reason{WaitReason::Kind::past_limit, r.latest.created_at, description, minutes};
      return expiry_step(std::move(status), r.who, quiet_since(r.author, deadline), reason, r.thread, r.context);
    }
  }
  // The dereference holds because machine_or_human_wait returns a status on each of its paths.
  return *machine_or_human_wait(r, until, runs);
}

// Looks at the opening comment as well as the replies, so a delegate that opened the thread counts
// as having written.
bool wrote_in_thread(const model::Comment& thread, const std::string& name) {
  if (thread.collaborator == name) return true;
  return std::any_of(thread.replies.begin(), thread.replies.end(), [&](const auto& x) { return x.collaborator == name; });
}

// Explains why an author that is not at work has fallen silent, from the firmest evidence to the
// weakest: delegates, conditions that can be checked, runs, a queue place, the agent's own words,
// then plain rest. The order matters, as the first case that fits returns.
ConversationStatus resting_status(const Reading& r, const std::vector<const model::ProgressRun*>& runs) {
  const auto delegates = thread_delegates(r);
  for (const auto* d : delegates) {
    if (d->state == model::AgentState::working) return working_status(r, who_of_collaborator(*d), false);
  }
  // No delegate is working at this point, so one that never wrote in the thread has stopped
  // without an answer. The search runs from the end of the list and reports the last such
  // delegate.
  for (auto it = delegates.rbegin(); it != delegates.rend(); ++it) {
    if (wrote_in_thread(r.thread, (*it)->name)) continue;
    const StatusWho who = who_of_collaborator(**it);
    ConversationStatus status = new_status(ConversationState::unclear, ConversationGroup::quiet, "Stopped",
                                           r.latest.created_at,
                                           fmt::format("{} stopped without an answer", who_display_name(who)));
    status.warning = true;
    return about(std::move(status), ConversationActivity::stalled, who);
  }
  if (r.latest.until && !r.latest.until->empty()) return wait_status(r, runs);
  if (!runs.empty()) return runs_wait_status(r, *runs.front(), runs.size());
  if (auto place = queue_place_of(r)) return queue_status(r, *place);
  const time::Timestamp since = quiet_since(r.author, r.latest.created_at);
  // An author woken after its message has moved past the wait it described. With a message at
  // 10:00 and a wake at 10:12 the waiting words are ignored and the cases below decide.
  const bool woken = r.author != nullptr && r.author->woke_at && r.latest.created_at < *r.author->woke_at;
  if (r.latest.waiting && !woken) {
    ConversationStatus status =
        about(new_status(ConversationState::unclear, ConversationGroup::quiet, "Quiet", r.latest.created_at,
                         fmt::format("{} says it waits for {}", r.display, *r.latest.waiting)),
              ConversationActivity::holding, r.who);
    if (!r.latest.refs->empty()) status.place = r.latest.refs->front().n;
    if (!check_ins_apply(r.author, r.thread, r.context)) return status;
    WaitReason reason{WaitReason::Kind::waits_in_words, r.latest.created_at, *r.latest.waiting, 0};
    // A wait given in words starts with the second interval of the settings, while plain rest
    // below starts with the first.
    return check_in_step(std::move(status), r.who, since, r.context.settings.check_in_minutes[1], reason, r.thread,
                         r.context);
  }
  // Check-ins for plain rest need an author that is no subagent and has both a channel and a known
  // state. Others go to working_without_news.
  if (r.author != nullptr && r.author->role != model::Role::subagent && r.author->channel && r.author->state) {
    const std::uint64_t first = r.context.settings.check_in_minutes[0];
    // Until the first check-in interval has passed, a resting agent is still shown as working, so
    // a short pause does not show.
    if (!waited(r.context, since, first)) return working_status(r, r.who, false);
    ConversationStatus status = about(new_status(ConversationState::unclear, ConversationGroup::quiet, "Quiet", since,
                                                 fmt::format("{} rests without an answer", r.display)),
                                      ConversationActivity::resting, r.who);
    if (!check_ins_apply(r.author, r.thread, r.context)) return status;
    WaitReason reason{WaitReason::Kind::working_rested, r.latest.created_at, "", 0};
    return check_in_step(std::move(status), r.who, since, first, reason, r.thread, r.context);
  }
  return working_without_news(r);
}

// Handles a latest message that says work goes on. A delegate asking for permission goes first
// because only the human can move it on, then an author that has left, and only then is the
// author's own activity judged.
ConversationStatus working_reply_status(const Reading& r) {
  for (const auto* d : thread_delegates(r)) {
    if (d->state != model::AgentState::asking) continue;
    // The state stays working, but the group is the one for threads that need the human.
    return about(new_status(ConversationState::working, ConversationGroup::needs, "Permission", r.latest.created_at,
                            fmt::format("{} waits for you", d->name)),
                 ConversationActivity::asking, who_of_collaborator(*d));
  }
  if (r.author != nullptr && r.author->left_at) {
    ConversationStatus status = new_status(ConversationState::unclear, ConversationGroup::quiet, "Stopped",
                                           r.latest.created_at,
                                           fmt::format("{} stopped without an answer", r.display));
    status.warning = true;
    return about(std::move(status), ConversationActivity::stalled, r.who);
  }
  const auto runs = running_runs(r);
  if (author_at_work(r)) return working_status(r, r.who, !runs.empty());
  return resting_status(r, runs);
}

}  // namespace

// Open questions are tested before the working flag, so a thread with unanswered questions waits
// for the human even while its agent works on.
ConversationStatus agent_reply_status(const model::Comment& thread, const LatestMessage& latest,
                                      const StatusContext& context) {
  const model::Collaborator* author = collaborator_named(context.session, latest.collaborator);
  StatusWho who = who_of(author, latest.agent);
  Reading r{thread, latest, context, author, who, who_display_name(who)};
  if (auto questions = questions_status(r)) return *questions;
  if (!latest.working) return answered_status(r);
  return working_reply_status(r);
}

}  // namespace zenip::server::status
