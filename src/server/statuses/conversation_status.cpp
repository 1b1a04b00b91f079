// The status of a conversation while the human wrote last: permission asked, a
// delegate starting, nobody attached, sending, sent, the agent at work, quiet.
#include "server/statuses/conversation_status.hpp"

#include <fmt/format.h>

#include "agent/herdr_availability.hpp"
#include "core/text.hpp"
#include "server/state/clock.hpp"
#include "server/state/lookups.hpp"
#include "server/state/store.hpp"
#include "server/statuses/hand_back.hpp"
#include "server/statuses/status_rules.hpp"
#include "settings/settings.hpp"
#include "waits/clock_time.hpp"
#include "waits/status_names.hpp"
#include "waits/wait_span.hpp"

namespace zenip::server {

using model::ConversationActivity;
using model::ConversationGroup;
using model::ConversationState;
using model::ConversationStatus;

namespace status {

// The result borrows pointers into the collaborator, so it must not outlive the session record it
// was made from. `delegate` is set for the delegate role alone, which is what lets
// who_display_name prefer a delegate's own name over its agent's.
StatusWho who_of_collaborator(const model::Collaborator& collaborator) {
  StatusWho who;
  if (collaborator.role == model::Role::delegate) who.delegate = &collaborator.name;
  who.name = &collaborator.name;
  who.agent = &collaborator.agent;
  return who;
}

// The snapshot, when there is one, replaces the collaborator's current agent, while the name and
// the delegate still come from the collaborator. With both null the result is empty.
StatusWho who_of(const model::Collaborator* collaborator, const model::AgentIdentity* snapshot) {
  StatusWho who;
  if (collaborator != nullptr) who = who_of_collaborator(*collaborator);
  if (snapshot != nullptr) who.agent = snapshot;
  return who;
}

// Used where no collaborator can be picked out: the agent comes from the notifier and the name
// from the first lead who has not left. `delegate` stays unset, so such a status is shown under
// the agent's name.
StatusWho who_of_session(const model::Session* session) {
  StatusWho who;
  if (session == nullptr) return who;
  if (session->notifier) who.agent = &session->notifier->agent;
  for (const auto& collaborator : session->collaborators) {
    if (!collaborator.left_at && collaborator.role == model::Role::lead) {
      who.name = &collaborator.name;
      break;
    }
  }
  return who;
}

std::string who_display_name(const StatusWho& who) {
  if (who.delegate) return *who.delegate;
  return waits::agent_display_name(who.agent);
}

// The result points into the thread (body, refs, recipients, agent), so it is valid only while the
// thread stays unchanged in place. "Latest" means the last reply in stored order, or the opening
// comment when there is none, whereas thread_latest_time compares the times of all messages.
// `working`, `waiting`, `until` and `within` come from a reply alone and keep their defaults for
// an opening comment.
LatestMessage latest_message(const model::Comment& thread) {
  LatestMessage latest;
  if (thread.replies.empty()) {
    latest.id = thread.id;
    latest.author = thread.author;
    latest.created_at = thread.created_at;
    latest.to = &thread.to;
    latest.collaborator = thread.collaborator;
    latest.agent = thread.agent ? &*thread.agent : nullptr;
    latest.body = &thread.body;
    latest.refs = &thread.refs;
    return latest;
  }
  const model::Reply& reply = thread.replies.back();
  latest.id = reply.id;
  latest.author = reply.author;
  latest.working = reply.working;
  latest.created_at = reply.created_at;
  latest.to = &reply.to;
  latest.collaborator = reply.collaborator;
  latest.agent = reply.agent ? &*reply.agent : nullptr;
  latest.body = &reply.body;
  latest.refs = &reply.refs;
  latest.waiting = reply.waiting;
  latest.until = &reply.until;
  latest.within = reply.within;
  return latest;
}

ConversationStatus new_status(ConversationState state, ConversationGroup group, std::optional<std::string> label,
                              time::Timestamp since, std::string text) {
  ConversationStatus status;
  status.state = state;
  status.group = group;
  // An empty label is treated as no label, so readers have one case to test for instead of two.
  if (label && !label->empty()) status.label = std::move(label);
  status.since = since;
  status.text = std::move(text);
  return status;
}

// Writes only the parts that `who` has and leaves the others as they were; `who.name` is not
// carried into the status.
void copy_who(ConversationStatus& status, const StatusWho& who) {
  if (who.agent) status.agent = *who.agent;
  if (who.delegate) status.delegate = *who.delegate;
}

void set_status_who(ConversationStatus& status, ConversationActivity activity, const StatusWho& who) {
  status.activity = activity;
  copy_who(status, who);
}

const model::Collaborator* collaborator_named(const model::Session* session, const std::optional<std::string>& name) {
  if (session == nullptr || !name) return nullptr;
  return model::collaborator_named(session->collaborators, *name);
}

// The start of the silence is the latest of the message, the agent's last activity and, for a
// resting agent, the moment it came to rest. With a message at 10:00, activity at 10:04 and done
// since 10:06, the answer is 10:06; were the state working, `state_since` would be ignored and the
// answer 10:04.
time::Timestamp quiet_since(const model::Collaborator* collaborator, time::Timestamp latest) {
  time::Timestamp since = latest;
  if (collaborator == nullptr) return since;
  if (collaborator->active_at && since < *collaborator->active_at) since = *collaborator->active_at;
  const bool resting = collaborator->state == model::AgentState::done || collaborator->state == model::AgentState::idle;
  if (resting && collaborator->state_since && since < *collaborator->state_since) since = *collaborator->state_since;
  return since;
}

// Compares times instead of taking the last human reply, so the stored order does not matter. None
// when the human wrote nothing in the thread.
std::optional<time::Timestamp> human_latest_time(const model::Comment& thread) {
  std::optional<time::Timestamp> latest;
  if (thread.author == model::Author::user) latest = thread.created_at;
  for (const auto& reply : thread.replies) {
    if (reply.author == model::Author::user && (!latest || *latest < reply.created_at)) latest = reply.created_at;
  }
  return latest;
}

// Check-ins need a present, non-subagent collaborator with a channel and a known state, and both
// the global setting and the thread must allow them. The clock is read last, so a thread ruled out
// by the other tests notes no moment of change.
bool check_ins_apply(const model::Collaborator* collaborator, const model::Comment& thread,
                     const StatusContext& context) {
  if (collaborator == nullptr || collaborator->role == model::Role::subagent || !collaborator->channel ||
      !collaborator->state || !context.settings.check_ins || thread.no_check_ins) {
    return false;
  }
  // After a stop, check-ins resume only once the human has written in this thread at or after the
  // moment of the stop. A stop at 10:00 with the last human message at 09:58 keeps them off; a
  // message at 10:00 or later lets them through.
  if (collaborator->control.stopped) {
    auto human = human_latest_time(thread);
    if (!human || *human < *collaborator->control.stopped) return false;
  }
  // A day of real time, whatever the wait minute.
  const time::Timestamp latest = thread_latest_time(thread);
  // The span is in nanoseconds, and the cast comes first because the product does not fit a 32-bit
  // int. While the day still runs, waited_for notes its end, so the status is worked out again
  // when check-ins cease to apply.
  return !waited_for(context, latest, waits::Span(86'400) * 1'000'000'000);
}

// Keeps the earliest moment: after notes for 10:10 and 10:03, 10:03 remains. StatusCache reuses a
// thread's status until that moment, so the first change due must win. The field is mutable, which
// lets rules holding a const context write it.
void note_change(const StatusContext& context, time::Timestamp at) {
  if (!context.changes_at || at < *context.changes_at) context.changes_at = at;
}

// Either the span has passed, a span reached exactly included, or the moment it will pass is
// noted. A rule that compares times with `now` without coming through here or calling note_change
// would leave a cached status standing after its time.
bool waited_for(const StatusContext& context, time::Timestamp since, waits::Span span) {
  if (waits::elapsed(since, context.now) >= span) return true;
  note_change(context, waits::later_by(since, span));
  return false;
}

// Counts in wait minutes, whose length is `minute_ms`, while waited_for takes a span of real time.
bool waited(const StatusContext& context, time::Timestamp since, std::uint64_t minutes) {
  return waited_for(context, since, waits::wait_span(minutes, context.settings.minute_ms));
}

std::string clock_time(const StatusContext& context, time::Timestamp at) {
  return waits::format_clock_time(at, context.local_offset);
}

}  // namespace status

namespace {

using namespace status;

// Returns the first match in session order, or null. A pending request that names this thread is
// enough by itself, even when the human wrote last. An asking state without such a request counts
// only while the open thread ends in the agent's working reply, and only for the collaborator who
// wrote that reply or is tied to this thread.
const model::Collaborator* asking_collaborator(const StatusContext& context, const model::Comment& thread,
                                               const LatestMessage& latest) {
  if (context.session == nullptr) return nullptr;
  const bool working_reply = thread.status == model::CommentStatus::open &&
                             latest.author == model::Author::agent && latest.working;
  for (const auto& collaborator : context.session->collaborators) {
    if (collaborator.left_at) continue;
    if (collaborator.request && collaborator.request->thread == thread.id) return &collaborator;
    if (working_reply && collaborator.state == model::AgentState::asking &&
        (collaborator.name == latest.collaborator || collaborator.thread == thread.id)) {
      return &collaborator;
    }
  }
  return nullptr;
}

ConversationStatus permission_status(const model::Collaborator& asking, const LatestMessage& latest) {
  ConversationStatus status;
  if (asking.request) {
    // A request for the tool `git` with the summary `push` reads "asks to run git: push"; without
    // a summary the tool stands alone.
    std::string what = asking.request->tool;
    if (asking.request->summary) what += ": " + *asking.request->summary;
    status = new_status(ConversationState::working, ConversationGroup::needs, "Permission",
                        asking.request->asked_at, fmt::format("{} asks to run {}", asking.name, what));
  } else {
    // With no request recorded there is nothing to quote, so the line points to the terminal. The
    // time is when the state began or, if that is unknown, when the latest message was written.
    status = new_status(ConversationState::working, ConversationGroup::needs, "Permission",
                        asking.state_since.value_or(latest.created_at),
                        fmt::format("{} waits for an answer in its terminal", asking.name));
  }
  set_status_who(status, ConversationActivity::asking, who_of_collaborator(asking));
  return status;
}

// Reports the first present delegate tied to this thread whose start is still marked. One that is
// asking is passed over, so its thread is judged by the rules that follow in conversation_status.
std::optional<ConversationStatus> starting_delegate(const StatusContext& context, const model::Comment& thread) {
  if (context.session == nullptr) return std::nullopt;
  for (const auto& collaborator : context.session->collaborators) {
    if (collaborator.left_at || collaborator.role != model::Role::delegate || collaborator.thread != thread.id ||
        !collaborator.starting || collaborator.state == model::AgentState::asking) {
      continue;
    }
    const StatusWho who = who_of_collaborator(collaborator);
    const time::Timestamp starting = *collaborator.starting;
    ConversationStatus status;
    // With a wait minute of 60 seconds and a start at 10:00, the status is "Starting" until 10:10,
    // then "Not started" with a warning. `since` is the start in both cases, and the 10:10 turn is
    // noted by waited.
    if (!waited(context, starting, 10)) {
      status = new_status(ConversationState::working, ConversationGroup::working, "Starting", starting,
                          fmt::format("{} is starting", who_display_name(who)));
      set_status_who(status, ConversationActivity::starting, who);
    } else {
      status = new_status(ConversationState::unclear, ConversationGroup::quiet, "Not started", starting,
                          fmt::format("{} has not started", who_display_name(who)));
      status.warning = true;
      set_status_who(status, ConversationActivity::unstarted, who);
    }
    return status;
  }
  return std::nullopt;
}

// The collaborator the human's message is for: the first of its `to` present in the
// session, else the lead.
const model::Collaborator* addressed_collaborator(const model::Session& session, const LatestMessage& latest) {
  // The order of the names decides, not the order of the session: for `to` = b, a, collaborator b
  // is chosen even if a stands first in the session. Names of those who left are passed over. `to`
  // can be dereferenced because latest_message sets it on both of its paths.
  for (const auto& name : *latest.to) {
    for (const auto& collaborator : session.collaborators) {
      if (!collaborator.left_at && collaborator.name == name) return &collaborator;
    }
  }
  for (const auto& collaborator : session.collaborators) {
    if (!collaborator.left_at && collaborator.role == model::Role::lead) return &collaborator;
  }
  // With neither a named recipient nor a lead present, human_turn_status falls back on the
  // session's notifier for the name.
  return nullptr;
}

// Why the agent's pushes wait for herdr (off or missing), as its channel records it.
std::optional<std::string> herdr_wait_of(const model::Collaborator* chosen) {
  if (chosen == nullptr || !chosen->channel || !chosen->channel->last_error) return std::nullopt;
  const std::string& error = *chosen->channel->last_error;
  // Other channel errors are not reported here, so the status then keeps its plain "Sending to"
  // text without a warning.
  if (!agent::is_herdr_unavailable_reason(error)) return std::nullopt;
  return error;
}

// Two signs count: a hand-back for the document, or a delivery on the chosen collaborator's own
// channel. Each must be no earlier than the message, and an equal time counts. For a message at
// 10:05, a hand-back at 10:04 proves nothing but one at 10:05 does.
bool delivered(const StatusContext& context, const model::Collaborator* chosen, time::Timestamp latest) {
  if (context.hand_back && !(*context.hand_back < latest)) return true;
  return chosen != nullptr && chosen->channel && chosen->channel->delivered_at &&
         !(*chosen->channel->delivered_at < latest);
}

enum class AgentDoing { working, asking, resting };

// The collaborator's own state takes precedence; the notifier's agent status is read only when
// nobody was chosen or the state is unknown. Whatever is neither working nor asking ends as
// resting, including no information at all, and quiet_or_sent then looks more closely.
AgentDoing what_agent_does(const model::Session& session, const model::Collaborator* chosen) {
  if (chosen != nullptr && chosen->state) {
    if (*chosen->state == model::AgentState::working) return AgentDoing::working;
    if (*chosen->state == model::AgentState::asking) return AgentDoing::asking;
    return AgentDoing::resting;
  }
  if (session.notifier && session.notifier->agent.status) {
    if (*session.notifier->agent.status == "working") return AgentDoing::working;
    if (*session.notifier->agent.status == "blocked") return AgentDoing::asking;
  }
  return AgentDoing::resting;
}

ConversationStatus quiet_or_sent(const StatusContext& context, const model::Comment& thread,
                                 const model::Collaborator* chosen, const StatusWho& who, const LatestMessage& latest) {
  const std::string name = who_display_name(who);
  const time::Timestamp since = quiet_since(chosen, latest.created_at);
  const std::uint64_t first = context.settings.check_in_minutes[0];
  // Stricter than AgentDoing::resting, which also covers unknown states: only a collaborator known
  // to be done or idle can be called quiet. In the other cases the status stays "Sent" however
  // long it lasts.
  const bool resting = chosen != nullptr && (chosen->state == model::AgentState::done ||
                                             chosen->state == model::AgentState::idle);
  // With the default first step of 3 wait minutes of 60 seconds, a message at 10:00 and an agent
  // done since 10:02 give "Sent" until 10:05 and "Quiet" from then on. waited stands last so that
  // a moment of change is noted only when "Quiet" can really follow.
  if (resting && chosen->role != model::Role::subagent && chosen->channel &&
      waited(context, since, first)) {
    // Two times are in play: `since` is the start of the silence, while the text quotes when the
    // human wrote.
    ConversationStatus status =
        new_status(ConversationState::unclear, ConversationGroup::quiet, "Quiet", since,
                   fmt::format("{} got your message at {} and has not answered", name,
                               clock_time(context, latest.created_at)));
    set_status_who(status, ConversationActivity::resting, who);
    // Where check-ins do not apply, the plain "Quiet" status is final. Otherwise it is the base
    // handed to check_in_step, along with the start of the silence and the message that is waited
    // on.
    if (!check_ins_apply(chosen, thread, context)) return status;
    WaitReason reason{WaitReason::Kind::human_wrote, latest.created_at, latest.id, 0};
    return check_in_step(std::move(status), who, since, first, reason, thread, context);
  }
  ConversationStatus status = new_status(ConversationState::working, ConversationGroup::working, "Sent",
                                         latest.created_at, fmt::format("Sent to {}", name));
  set_status_who(status, ConversationActivity::delivered, who);
  return status;
}

// The tests go from the outside in: is an agent attached, did the message reach it, what is it
// doing. Each assumes that the earlier ones passed, so the order matters: an agent busy with
// something else must not show as "Working" on a message it has not received.
ConversationStatus human_turn_status(const StatusContext& context, const model::Comment& thread,
                                     const LatestMessage& latest) {
  const model::Session* session = context.session;
  if (session == nullptr || !session->notifier) {
    ConversationStatus status = new_status(ConversationState::unclear, ConversationGroup::quiet, "No agent",
                                           latest.created_at, "No agent is attached to take your message");
    set_status_who(status, ConversationActivity::unattended, who_of_session(session));
    return status;
  }
  const model::Collaborator* chosen = addressed_collaborator(*session, latest);
  const StatusWho who = chosen ? who_of_collaborator(*chosen) : who_of_session(session);
  const std::string name = who_display_name(who);
  ConversationStatus status;
  if (!delivered(context, chosen, latest.created_at)) {
    // Undelivered means two different things. A session that sends at once is still trying, so the
    // thread is in the working group, with the herdr reason as text and a warning if there is one.
    // A session that does not is waiting for the human to press Send, so the thread is in the
    // needs group.
    if (session->auto_send) {
      const std::optional<std::string> waits_for = herdr_wait_of(chosen);
      status = new_status(ConversationState::working, ConversationGroup::working, "Sending", latest.created_at,
                          waits_for.value_or(fmt::format("Sending to {}", name)));
      status.warning = waits_for.has_value();
      set_status_who(status, ConversationActivity::sending, who);
    } else {
      status = new_status(ConversationState::done, ConversationGroup::needs, "Not sent", latest.created_at,
                          "Your message waits for Send");
      set_status_who(status, ConversationActivity::waiting, who);
    }
    return status;
  }
  // The working and asking cases return at once; only resting leaves the switch and goes on to the
  // judgement by time.
  switch (what_agent_does(*session, chosen)) {
    case AgentDoing::working:
      status = new_status(ConversationState::working, ConversationGroup::working, "Working", latest.created_at,
                          fmt::format("Sent. {} is working", name));
      set_status_who(status, ConversationActivity::busy, who);
      return status;
    case AgentDoing::asking:
      status = new_status(ConversationState::working, ConversationGroup::needs, "Permission", latest.created_at,
                          fmt::format("{} waits for you", name));
      set_status_who(status, ConversationActivity::asking, who);
      return status;
    case AgentDoing::resting: break;
  }
  return quiet_or_sent(context, thread, chosen, who, latest);
}

bool is_archived_page(const model::ContextEntry& entry) {
  const auto* page = std::get_if<model::ContextPage>(&entry);
  return page != nullptr && page->page.starts_with("archive/");
}

// The empty case must be tested first: the loop would find no entry against it and return true,
// and a thread without context would lose its status. One entry that is not a page, or is a page
// outside `archive/`, is enough to keep the thread.
bool only_on_archived_pages(const model::Comment& thread) {
  if (thread.context.empty()) return false;
  for (const auto& entry : thread.context) {
    if (!is_archived_page(entry)) return false;
  }
  return true;
}

}  // namespace

// Without a conversations section the defaults of StatusSettings stand. With one, a missing or
// unreadable list of minutes still gives 3, 10, 30, and a missing `check_ins` means on.
StatusSettings read_status_settings() {
  StatusSettings settings;
  settings.minute_ms = static_cast<std::int64_t>(wait_minute().count());
  auto config = settings::load_config_or_default();
  if (config.conversations) {
    settings.check_in_minutes = parse_check_in_minutes(config.conversations->check_in_minutes);
    settings.check_ins = config.conversations->check_ins.value_or(true);
  }
  settings.unread = read_unread_mode();
  return settings;
}

// Spaces, tabs and commas all separate, and a run of them counts as one, so "5, 15, 60" and "5 15
// 60" give the same three numbers. The result is all or nothing: "5 15" or "5m 15 60" gives the
// whole fallback, not a mixture.
std::array<std::uint64_t, 3> parse_check_in_minutes(const std::optional<std::string>& text) {
  const std::array<std::uint64_t, 3> fallback{3, 10, 30};
  if (!text) return fallback;
  std::vector<std::uint64_t> numbers;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \t,");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    // The last word has no separator after it, so the search gives npos; min turns that into the
    // rest of the text.
    const std::size_t end = std::min(rest.find_first_of(" \t,"), rest.size());
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    std::uint64_t value = 0;
    for (char c : word) {
      // The digit test comes first, so the subtraction below sees only '0' to '9'. For "127" the
      // value goes 1, 12, 127. A number too large for 64 bits is refused instead of wrapping to a
      // small one.
      if (c < '0' || c > '9' || __builtin_mul_overflow(value, 10u, &value) ||
          __builtin_add_overflow(value, std::uint64_t(c - '0'), &value)) {
        return fallback;
      }
    }
    numbers.push_back(value);
  }
  if (numbers.size() != 3) return fallback;
  return {numbers[0], numbers[1], numbers[2]};
}

std::vector<model::Asked> asks_since(const std::vector<model::Asked>& asked, time::Timestamp after) {
  std::vector<model::Asked> out;
  for (const auto& ask : asked) {
    if (after < ask.at) out.push_back(ask);
  }
  return out;
}

time::Timestamp thread_latest_time(const model::Comment& thread) {
  time::Timestamp latest = thread.created_at;
  for (const auto& reply : thread.replies) {
    if (latest < reply.created_at) latest = reply.created_at;
  }
  return latest;
}

// The first rule that applies wins. A permission request and a starting delegate come before the
// question of who wrote last, because either one can explain the thread whoever wrote the last
// message.
std::optional<ConversationStatus> conversation_status(const StatusContext& context, const model::Comment& thread) {
  if (thread.status == model::CommentStatus::pending) return std::nullopt;
  const LatestMessage latest = latest_message(thread);
  // A resolved thread speaks again only if its latest message is no earlier than the resolution:
  // resolved at 10:00, a reply at 10:05 is judged as usual, while a last message at 09:59 gives no
  // status. Resolved without a recorded time gives none either.
  if (thread.status == model::CommentStatus::resolved &&
      (!thread.resolved_at || latest.created_at < *thread.resolved_at)) {
    return std::nullopt;
  }
  if (const model::Collaborator* asking = asking_collaborator(context, thread, latest)) {
    return permission_status(*asking, latest);
  }
  if (auto starting = starting_delegate(context, thread)) return starting;
  if (latest.author == model::Author::agent) return agent_reply_status(thread, latest, context);
  return human_turn_status(context, thread, latest);
}

// Walks all the store's comments, sessions and events for a single document; a pass over many
// documents uses the other overload and gathers these once.
std::map<std::string, ConversationStatus> document_thread_statuses(const Store& store,
                                                                   const model::Document& document,
                                                                   const StatusSettings& settings,
                                                                   time::Timestamp now) {
  std::vector<const model::Comment*> threads;
  for (const auto& thread : store.comments) {
    if (thread.document_id == document.id) threads.push_back(&thread);
  }
  return document_thread_statuses(document, threads, settings, now, HandBacks(store), status_sessions(store));
}

std::map<std::string, ConversationStatus> document_thread_statuses(const model::Document& document,
                                                                   const std::vector<const model::Comment*>& threads,
                                                                   const StatusSettings& settings,
                                                                   time::Timestamp now, const HandBacks& hand_backs,
                                                                   const SessionsById& sessions) {
  std::map<std::string, ConversationStatus> statuses;
  if (threads.empty()) return statuses;
  StatusContext context = document_status_context(document, settings, now, hand_backs, sessions);
  for (const model::Comment* thread : threads) {
    // One context serves all the threads, so its per-thread part must be set before each
    // judgement. When that returns false, the part still holds the previous thread's values and
    // must not be used.
    if (!prepare_thread_context(context, *thread)) continue;
    if (auto status = conversation_status(context, *thread)) statuses.emplace(thread->id, std::move(*status));
  }
  return statuses;
}

StatusContext document_status_context(const model::Document& document,
                                      const StatusSettings& settings, time::Timestamp now,
                                      const HandBacks& hand_backs, const SessionsById& sessions) {
  StatusContext context;
  context.settings = settings;
  context.now = now;
  context.local_offset = waits::local_offset_at(now);
  // A document without a session leaves `session` null, which the rules for the human's turn
  // report as "No agent".
  if (document.session_id) context.session = sessions.find(*document.session_id);
  context.hand_back = hand_backs.of(document);
  return context;
}

SessionsById status_sessions(const Store& store) { return SessionsById(store.sessions, SessionsById::Keep::last); }

bool prepare_thread_context(StatusContext& context, const model::Comment& thread) {
  if (only_on_archived_pages(thread)) return false;
  // Counted from the newest message by anyone, so each new message starts the count of checks
  // afresh.
  context.asks = asks_since(thread.asked, thread_latest_time(thread));
  context.unread = shows_unread_dot(thread, context.session, context.settings.unread);
  // Without this, a moment noted for the previous thread would pass for one of this thread's own.
  context.changes_at.reset();
  return true;
}

std::map<std::string, std::vector<const model::Comment*>> threads_by_document(const Store& store) {
  std::map<std::string, std::vector<const model::Comment*>> out;
  // A document's threads mostly stand together: the list of the last thread's document
  // is looked up again only when the document changes.
  std::vector<const model::Comment*>* last = nullptr;
  const std::string* last_id = nullptr;
  for (const auto& thread : store.comments) {
    if (last_id == nullptr || *last_id != thread.document_id) {
      // The pointer survives later insertions because a std::map does not move its elements. For
      // threads of documents a, a, b, a the map is searched three times, not four, and a's list
      // still ends up with all three of its threads in store order.
      last = &out[thread.document_id];
      last_id = &thread.document_id;
    }
    last->push_back(&thread);
  }
  return out;
}

}  // namespace zenip::server
