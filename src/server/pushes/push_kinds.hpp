#pragma once
// The event kinds as the pushes sort them, each list naming its kinds: those that bring
// a message of a conversation (a thread) and the rest; those that send their session's
// batch at once (urgent) and the rest. A visit takes one lambda per list
// (`const ThreadMessage auto&`), or one per kind of a list and one for the other list,
// so a kind added to the events builds only once it stands in one list of each pair,
// and the checks below tell which pair it is missing from.
#include <variant>

#include "core/overloaded.hpp"
#include "model/events/event.hpp"

namespace zenip::server::pushes {

// A message of a conversation, first or reply, and answered questions, which name the
// thread they were asked from or answer in. Every other kind brings no message, though
// it may name a conversation (a resolve, a seen mark).
template <class Kind>
concept ThreadMessage = OneOf<Kind, model::CommentAdded, model::CommentReplied, model::QuestionsAnswered>;

template <class Kind>
concept NoThreadMessage =
    OneOf<Kind, model::SessionCreated, model::SessionUpdated, model::SessionClosed, model::DocumentOpened,
          model::DocumentChanged, model::DocumentClosed, model::CommentResolved, model::CommentUpdated,
          model::CommentDiscarded, model::BranchReviewSubmitted, model::PullReviewDone, model::ReviewSubmitted,
          model::ListenersChanged, model::SettingsChanged, model::CommentsSeen, model::PageEdited, model::PageCreated,
          model::PageRenamed, model::PageArchived, model::FolderArchived, model::FolderCreated, model::FolderMoved,
          model::DiagramEdited, model::EditConflict, model::PermissionRequested, model::PermissionDecided,
          model::AgentDoneHere, model::AgentStatus, model::StatusesChanged, model::AskedEvent, model::ConditionMet,
          model::ReviewChanged, model::QueueFirst, model::QueueOverdue, model::WatchFired, model::ProgressUpdated,
          model::ProgressEnded, model::HttpSent, model::HttpProgress>;

// What an agent waits on: a reply, a review's end, a conflict of its edit, answers, a
// question of its own, a condition met, a queue's turn or delay, a watch, a run's end.
template <class Kind>
concept UrgentPush =
    OneOf<Kind, model::CommentReplied, model::BranchReviewSubmitted, model::PullReviewDone, model::ReviewSubmitted,
          model::EditConflict, model::QuestionsAnswered, model::AskedEvent, model::ConditionMet, model::QueueFirst,
          model::QueueOverdue, model::WatchFired, model::ProgressEnded>;

template <class Kind>
concept UnhurriedPush =
    OneOf<Kind, model::SessionCreated, model::SessionUpdated, model::SessionClosed, model::DocumentOpened,
          model::DocumentChanged, model::DocumentClosed, model::CommentAdded, model::CommentResolved,
          model::CommentUpdated, model::CommentDiscarded, model::ListenersChanged, model::SettingsChanged,
          model::CommentsSeen, model::PageEdited, model::PageCreated, model::PageRenamed, model::PageArchived,
          model::FolderArchived, model::FolderCreated, model::FolderMoved, model::DiagramEdited,
          model::PermissionRequested, model::PermissionDecided, model::AgentDoneHere, model::AgentStatus,
          model::StatusesChanged, model::ReviewChanged, model::ProgressUpdated, model::HttpSent, model::HttpProgress>;

namespace detail {
template <class Variant>
struct SortedOnce;
template <class... Kinds>
struct SortedOnce<std::variant<Kinds...>> {
  static constexpr bool by_thread = ((ThreadMessage<Kinds> != NoThreadMessage<Kinds>)&&...);
  static constexpr bool by_urgency = ((UrgentPush<Kinds> != UnhurriedPush<Kinds>)&&...);
};
}  // namespace detail
static_assert(detail::SortedOnce<model::EventPayloadVariant>::by_thread,
              "each event kind brings a message of a thread or none, in one list");
static_assert(detail::SortedOnce<model::EventPayloadVariant>::by_urgency,
              "each event kind is an urgent push or an unhurried one, in one list");

}  // namespace zenip::server::pushes
