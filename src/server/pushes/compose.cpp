/*
 * Turns a batch of session events into one list of entries per agent and hands each list to
 * `deliver_push`. `compose_push` looks the session up, `route_push` walks the events in order, and
 * `route_event` picks a route by the payload's type; the routes append to the same `PushGroups`.
 * Ordinary messages go through `message_route`, which finds recipients, thread and message id,
 * while other kinds bring a ready line. Routing is not a pure computation: it takes stored notes
 * and adds redirect notices to threads, so routing the same events a second time can give another
 * result.
 */
#include "server/pushes/compose.hpp"

#include <fmt/format.h>

#include "core/overloaded.hpp"
#include "server/features.hpp"
#include "server/github_feature/github_push_lines.hpp"
#include "server/pushes/deliver.hpp"
#include "server/pushes/done_here_line.hpp"
#include "server/pushes/push_kinds.hpp"
#include "server/pushes/push_lines.hpp"
#include "server/pushes/push_state.hpp"
#include "server/pushes/recipients.hpp"
#include "server/review_feature/review_push_lines.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "settings/settings.hpp"

namespace zenip::server::pushes {
namespace {

// A linear search over a vector keeps the agents in the order they first receive something, which
// a map sorted by name would lose. Entries for b, a, b give b with two entries, then a with one.
void push_for(PushGroups& groups, const std::string& name, PushEntry entry) {
  for (auto& [agent, entries] : groups) {
    if (agent == name) {
      entries.push_back(std::move(entry));
      return;
    }
  }
  groups.emplace_back(name, std::vector<PushEntry>{std::move(entry)});
}

// A missing thread and a thread without a title both come back as none, so callers cannot tell the
// two apart.
std::optional<std::string> thread_title(ServerState& state, std::string_view thread_id) {
  auto thread = comment_by_id(state, thread_id);
  return thread ? thread->title : std::nullopt;
}

// Copies the paths out so that the state lock is released on return, before the caller goes on to
// ask git. Documents that belong to no session are skipped.
std::vector<std::filesystem::path> session_document_paths(ServerState& state, std::string_view session_id) {
  std::vector<std::filesystem::path> paths;
  auto store = state.lock_store();
  for (const auto& document : store->documents) {
    if (document.session_id && *document.session_id == session_id) paths.push_back(document.path);
  }
  return paths;
}

// The parent of a delegate that is done hears of it, with what its worktree says; the
// worktree is classified (git asked) only under the flag `wait_conditions`.
void route_done_here(ServerState& state, const model::Session& session, const model::Event& event,
                     const model::AgentDoneHere& done, PushGroups& groups) {
  // One git choice is taken here and serves both the inspection and the classification, so the two
  // cannot use different ones.
  const auto git = state.features().git_choice.current();
  const auto inspection = inspect_agent_worktree(*git, session, done.name, session_document_paths(state, session.id));
  std::optional<WorktreeState> worktree;
  if (settings::flag_enabled("wait_conditions")) worktree = classify_worktree(*git, inspection);
  // With the flag off `worktree` is still empty here, and the line is composed from the inspection
  // alone.
  auto line = done_here_push_line(event.payload, session, thread_title(state, done.thread), inspection, worktree);
  // The pair holds the agent to tell and the text. No pair means nobody hears of this event.
  if (line) push_for(groups, line->first, PushEntry{event, std::nullopt, std::move(line->second)});
}

// The review's lines go to the agents its conversation was addressed to, the same text
// for each.
void route_review(ServerState& state, const model::Session& session, const model::Event& event,
                  const model::BranchReviewSubmitted& review, PushGroups& groups) {
  auto lines = review_push_lines(state, event.payload);
  if (!lines) return;
  std::vector<std::string> to;
  // When the conversation is not found `to` stays empty, and the recipients are resolved as for an
  // event that names nobody.
  if (auto thread = comment_by_id(state, review.summary)) to = thread->to;
  for (const auto& recipient : resolve_recipients(session, to, std::nullopt)) {
    // The lines are copied, not moved, since the next recipient needs the same text.
    push_for(groups, recipient.name, PushEntry{event, delivery_note_lines(recipient), *lines});
  }
}

// A message by the human has no sending agent, even if a collaborator name is set beside it.
std::optional<std::string> sender_of(model::Author author, const std::optional<std::string>& collaborator) {
  return author == model::Author::agent ? collaborator : std::nullopt;
}

// Where a message goes and where it was written. An empty `thread` turns off both the redirect
// notices and the extra lines in `route_message`.
struct MessageRoute {
  std::vector<Recipient> recipients;
  std::optional<std::string> thread;
  std::optional<std::string> message;
};

MessageRoute message_route(const model::Session& session, const model::Event& event) {
  return std::visit(
      Overloaded{
          [&](const model::CommentAdded& added) -> MessageRoute {
            const model::Comment& c = *added.comment;
            // The comment that opens a thread is also its first message, so its id serves as both.
            return {resolve_recipients(session, c.to, sender_of(c.author, c.collaborator)), c.id, c.id};
          },
          [&](const model::CommentReplied& replied) -> MessageRoute {
            const model::Reply& r = *replied.reply;
            // Here the two ids differ: the thread is known by its opening comment, the message by
            // the reply.
            return {resolve_recipients(session, r.to, sender_of(r.author, r.collaborator)), replied.comment->id, r.id};
          },
          [&](const model::QuestionsAnswered& answered) -> MessageRoute {
            std::vector<std::string> to;
            if (answered.to) to.push_back(*answered.to);
            // Both ids are needed to place the answers in a thread; only then does the route carry
            // them on.
            if (answered.thread && answered.message) {
              return {resolve_recipients(session, to, std::nullopt), *answered.thread, *answered.message};
            }
            std::vector<Recipient> recipients;
            if (answered.thread) return {resolve_recipients(session, {}, std::nullopt), {}, {}};
            if (!to.empty()) recipients = resolve_recipients(session, to, std::nullopt);
            // A named agent may resolve to nobody. The second call, with an empty list, then falls
            // back to the default recipients, so answers outside a thread are not lost with the
            // name.
            if (recipients.empty()) recipients = resolve_recipients(session, {}, std::nullopt);
            return {recipients, {}, {}};
          },
          // A closing session tells every agent it can reach; any other kind, the lead.
          [&](const model::SessionClosed&) -> MessageRoute {
            return {reachable_agents(session), {}, {}};
          },
          [&](const NoThreadMessage auto&) -> MessageRoute {
            return {resolve_recipients(session, {}, std::nullopt), {}, {}};
          },
      },
      event.payload);
}

// The references of a message the human wrote (a first message or a reply); none for
// an agent's message or any other event.
std::optional<std::vector<model::Reference>> human_message_refs(const model::EventPayload& payload) {
  using Refs = std::optional<std::vector<model::Reference>>;
  // None and an empty list mean different things to `thread_extra_lines`: a human message without
  // references gives an empty list, and the thread's notes are still taken; an agent's message
  // gives none, and they stay where they are.
  return std::visit(Overloaded{
                        [](const model::CommentAdded& added) -> Refs {
                          if (added.comment->author == model::Author::user) return added.comment->refs;
                          return std::nullopt;
                        },
                        [](const model::CommentReplied& replied) -> Refs {
                          if (replied.reply->author == model::Author::user) return replied.reply->refs;
                          return std::nullopt;
                        },
                        [](const model::QuestionsAnswered&) -> Refs { return std::nullopt; },
                        [](const NoThreadMessage auto&) -> Refs { return std::nullopt; },
                    },
                    payload);
}

// What the thread's agents hear along with the human's message: first the notes of the
// requests the human sent from the thread's messages (taken here, whether the message
// reaches anybody or not, so each is told once), then what GitHub reviewers said on
// the lines the message refers to.
std::vector<std::string> thread_extra_lines(ServerState& state, const model::Event& event,
                                            const std::optional<std::string>& thread) {
  const auto refs = human_message_refs(event.payload);
  // Must come before `take_notes`: taking removes the notes, so an event that is not a human
  // message in a thread would use them up.
  if (!thread || !refs) return {};
  std::vector<std::string> lines = state.features().http_store.take_notes(*thread);
  for (auto& line : github_review_push_lines(*state.reviews, *refs)) lines.push_back(std::move(line));
  return lines;
}

void route_message(ServerState& state, const model::Session& session, const model::Event& event,
                   const std::optional<std::string_view>& call_note, PushGroups& groups) {
  MessageRoute route = message_route(session, event);
  // Worked out once, ahead of the loop, because the notes can be taken only once. Asked for inside
  // it, the first recipient would get them and the others would not.
  const std::vector<std::string> extra = thread_extra_lines(state, event, route.thread);
  for (const auto& recipient : route.recipients) {
    // `meant_for` is set when the message reaches another agent than the one addressed; the thread
    // is then told of both names.
    if (route.thread && recipient.meant_for) {
      add_redirect_notice(state, *route.thread, *recipient.meant_for, recipient.name, route.message.value_or(""));
    }
    std::optional<std::string> note = delivery_note_lines(recipient);
    // Both notes are kept, joined by "; ". A delivery note "A" and a call note "B" give "A; B",
    // and either one alone stands as it is.
    if (call_note) note = note ? *note + "; " + std::string(*call_note) : std::string(*call_note);
    // The message's own entry goes first, without a ready line, and the extra lines follow as
    // entries of the same event. They share its sequence number, so they do not move the push's
    // cursor.
    push_for(groups, recipient.name, PushEntry{event, note, std::nullopt});
    for (const auto& line : extra) push_for(groups, recipient.name, PushEntry{event, std::nullopt, line});
  }
}

// A line for the agents `to` names, each with the note of an event line.
void route_line(const model::Session& session, const model::Event& event, const std::vector<std::string>& to,
                const std::string& line, PushGroups& groups) {
  // Taken by value, so that setting `by_default` changes this loop's copy alone. It must be set
  // before `delivery_note_lines` reads the recipient.
  for (auto recipient : resolve_recipients(session, to, std::nullopt)) {
    recipient.by_default = true;
    push_for(groups, recipient.name, PushEntry{event, delivery_note_lines(recipient), line});
  }
}

// Each kind's route, named for every kind: a kind added to the list does not build
// until it has one.
void route_event(ServerState& state, const model::Session& session, const model::Event& event,
                 const std::optional<std::string_view>& call_note, PushGroups& groups) {
  // `call_note` is passed on by the message route alone; the entries of the other kinds go out
  // without it.
  const auto& payload = event.payload;
  std::visit(
      Overloaded{
          [&](const model::AskedEvent& asked) {
            // The asked lines become one entry with line breaks inside, not an entry each.
            route_line(session, event, {asked.to}, fmt::format("{}", fmt::join(asked.lines, "\n")), groups);
          },
          [&](const model::ConditionMet& met) {
            route_line(session, event, {met.to}, condition_push_line(payload, thread_title(state, met.thread)), groups);
          },
          [&](const model::QueueFirst& first) {
            route_line(session, event, {first.to}, queue_push_line(payload), groups);
          },
          [&](const model::QueueOverdue&) {
            // Goes straight to the lead without resolving recipients, so the channel is checked
            // here: `deliver_push` answers with a failure for an agent that has none.
            const model::Collaborator* lead = session_lead(session);
            if (lead && lead->channel)
              push_for(groups, lead->name, PushEntry{event, std::nullopt, queue_push_line(payload)});
          },
          [&](const model::WatchFired& fired) {
            // A watch that names no agent is told to nobody; there is no fallback to the lead.
            if (fired.to) route_line(session, event, {*fired.to}, watch_push_line(payload), groups);
          },
          [&](const model::PullReviewDone& done) {
            // Stays empty without a conversation, or when no agent wrote in it, and the default
            // recipients then hear of the review.
            std::vector<std::string> last;
            if (done.conversation) {
              if (auto thread = comment_by_id(state, *done.conversation)) last = last_agent_in_thread(*thread);
            }
            for (const auto& recipient : resolve_recipients(session, last, std::nullopt)) {
              push_for(groups, recipient.name, PushEntry{event, delivery_note_lines(recipient), done.line});
            }
          },
          [&](const model::ProgressEnded& ended) {
            // As with a watch, a run that belongs to no agent ends without a push.
            if (ended.run->agent) route_line(session, event, {*ended.run->agent}, progress_push_line(payload), groups);
          },
          [&](const OneOf<model::PermissionRequested, model::PermissionDecided> auto&) {
            // The line's composer also chooses who hears it, and may choose nobody.
            if (auto line = permission_push_line(payload, session)) {
              push_for(groups, line->first, PushEntry{event, std::nullopt, std::move(line->second)});
            }
          },
          [&](const model::AgentDoneHere& done_here) { route_done_here(state, session, event, done_here, groups); },
          [&](const model::BranchReviewSubmitted& review) { route_review(state, session, event, review, groups); },
          // The message route: a message's addressees, the lead for the rest.
          [&](const OneOf<model::SessionCreated, model::SessionUpdated, model::SessionClosed, model::DocumentOpened,
                          model::DocumentChanged, model::DocumentClosed, model::CommentAdded, model::CommentReplied,
                          model::CommentResolved, model::CommentUpdated, model::CommentDiscarded,
                          model::ReviewSubmitted, model::ListenersChanged, model::SettingsChanged, model::CommentsSeen,
                          model::PageEdited, model::PageCreated, model::PageRenamed, model::PageArchived,
                          model::FolderArchived, model::FolderCreated, model::FolderMoved, model::DiagramEdited,
                          model::EditConflict, model::QuestionsAnswered, model::AgentStatus, model::StatusesChanged,
                          model::ReviewChanged, model::ProgressUpdated, model::HttpSent, model::HttpProgress> auto&) {
            route_message(state, session, event, call_note, groups);
          },
      },
      payload);
}

}  // namespace

// Searches from the newest reply back and turns to the thread's own author only when no agent has
// replied. Replies by agent a, the human, then agent b give b.
std::vector<std::string> last_agent_in_thread(const model::Comment& thread) {
  auto named = [](const std::optional<std::string>& reply_to, const std::optional<std::string>& collaborator) {
    std::vector<std::string> names;
    if (reply_to) names.push_back(*reply_to);
    else if (collaborator) names.push_back(*collaborator);
    return names;
  };
  for (auto it = thread.replies.rbegin(); it != thread.replies.rend(); ++it) {
    // The search ends at the newest agent reply even if it carries no name. The result is then
    // empty, not the name of an older writer.
    if (it->author == model::Author::agent) return named(it->reply_to, it->collaborator);
  }
  if (thread.author == model::Author::agent) return named(thread.reply_to, thread.collaborator);
  return {};
}

PushGroups route_push(ServerState& state, const model::Session& session, const std::vector<model::Event>& events,
                      const std::optional<std::string_view>& call_note) {
  PushGroups groups;
  // Events are routed one by one in batch order, and that alone keeps each agent's entries in
  // event order.
  for (const auto& event : events) route_event(state, session, event, call_note, groups);
  return groups;
}

void compose_push(ServerState& state, std::string_view session_id, const std::vector<model::Event>& events,
                  const std::optional<std::string_view>& call_note) {
  // Looked up once for the batch, so all its events are routed against the same session value.
  auto session = session_by_id(state, session_id);
  if (!session) return;
  PushGroups groups = route_push(state, *session, events, call_note);
  // Delivery starts after the whole batch is routed, so each agent gets one prompt for all its
  // entries. The outcome is not looked at here: a failure for one agent does not keep the next
  // from its share.
  for (auto& [name, entries] : groups) deliver_push(state, name, session_id, std::move(entries));
}

}  // namespace zenip::server::pushes
