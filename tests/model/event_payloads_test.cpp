// The generic record rules, checked for the payload of every event kind.
#include <gtest/gtest.h>

#include "model/events/event.hpp"
#include "model/event_samples.hpp"
#include "support/record_suite.hpp"

namespace zenip::model {
namespace {

// The sample payload of the kind at `index`, every key written.
template <class T>
T sample_payload() {
  // A static in a function template belongs to one instantiation, so the list is built once for
  // each T and reused by later calls with the same T. It is const, so one check can't disturb the
  // next through it.
  static const std::vector<Event> events = samples::events();
  for (const Event& event : events) {
    // Payloads are told apart by their C++ type, not by a kind string or a position, so reordering
    // the samples changes nothing here. The first match wins and is returned as a copy. get_if
    // compiles only while T occurs exactly once among the variant's alternatives.
    if (const T* payload = std::get_if<T>(&event.payload)) return *payload;
  }
  // Reached when the sample list holds no event of type T. ADD_FAILURE marks the test as failed
  // without leaving the function, which an ASSERT macro can't do where a value must be returned.
  // The default payload below then lets the kinds after this one still be checked.
  ADD_FAILURE() << "no sample";
  return {};
}

template <class T>
void check_payload(test::RecordRules rules) {
  // Read errors call a payload `struct variant EventPayload::PageRenamed` but a plain record
  // `struct Conflict`. Adding the middle part here lets a table give just the kind: "PageRenamed"
  // becomes "variant EventPayload::PageRenamed". The rules come in by value, so the caller's copy
  // keeps its short name.
  rules.name = "variant EventPayload::" + rules.name;
  test::check_record<T>(rules, sample_payload<T>());
}

// In these tables `keys` follows the order of the array form, so moving a key there changes which
// element it is read from. A `required` key must be present in an object, an `array_required` one
// in an array, and a `nullable` one reads null as if it were missing. A key in none of those three
// lists may be missing but rejects null.
TEST(EventPayloads, SessionAndStatusKinds) {
  check_payload<SessionCreated>({.name = "SessionCreated", .keys = {"session"}, .required = {"session"},
                                 .array_required = {"session"}});
  check_payload<SessionUpdated>({.name = "SessionUpdated", .keys = {"session"}, .required = {"session"},
                                 .array_required = {"session"}});
  // No lists, because the kind has no fields: it is written as `{}`, and reading skips whatever
  // keys an object brings.
  check_payload<SessionClosed>({.name = "SessionClosed"});
  check_payload<ListenersChanged>({.name = "ListenersChanged", .keys = {"count"}, .required = {"count"},
                                   .array_required = {"count"}});
  check_payload<SettingsChanged>({.name = "SettingsChanged"});
  // `pane` may be missing or null, and both are written back as no key at all. The sample must
  // therefore set it, or the key would never show up in the output.
  check_payload<AgentStatus>({.name = "AgentStatus", .keys = {"status", "pane"}, .required = {"status"},
                              .array_required = {"status"}, .nullable = {"pane"}});
  check_payload<StatusesChanged>({.name = "StatusesChanged"});
}

TEST(EventPayloads, DocumentKinds) {
  check_payload<DocumentOpened>({.name = "DocumentOpened", .keys = {"document"}, .required = {"document"},
                                 .array_required = {"document"}});
  check_payload<DocumentChanged>({.name = "DocumentChanged", .keys = {"document"}, .required = {"document"},
                                  .array_required = {"document"}});
  check_payload<DocumentClosed>({.name = "DocumentClosed"});
}

TEST(EventPayloads, ConversationKinds) {
  // Rules shared by the four kinds whose payload is a single comment. The name stays empty here
  // because it is the one thing that differs between them.
  const test::RecordRules one = {.keys = {"comment"}, .required = {"comment"}, .array_required = {"comment"}};
  auto named = [&](std::string name) {
    // Each call edits its own copy. Changing `one` itself would be impossible, as it is const, and
    // the copy also keeps one kind's name out of the next kind's rules.
    test::RecordRules rules = one;
    rules.name = std::move(name);
    return rules;
  };
  check_payload<CommentAdded>(named("CommentAdded"));
  check_payload<CommentResolved>(named("CommentResolved"));
  check_payload<CommentUpdated>(named("CommentUpdated"));
  check_payload<CommentDiscarded>(named("CommentDiscarded"));
  check_payload<CommentReplied>({.name = "CommentReplied", .keys = {"comment", "reply"},
                                 .required = {"comment", "reply"}, .array_required = {"comment", "reply"}});
  check_payload<CommentsSeen>({.name = "CommentsSeen", .keys = {"seen"}, .required = {"seen"},
                               .array_required = {"seen"}});
  // The ten keys fall into three groups: `block`, `id` and `answers` must be there, four may be
  // null, and `page`, `path` and `again` may be missing but not null. A missing key of the last
  // group is still written, as an empty string or false.
  check_payload<QuestionsAnswered>(
      {.name = "QuestionsAnswered",
       .keys = {"page", "block", "id", "path", "thread", "message", "to", "reply_in", "again", "answers"},
       .required = {"block", "id", "answers"},
       .array_required = {"block", "id", "answers"},
       .nullable = {"thread", "message", "to", "reply_in"}});
  // The name in the rules is `Asked` while the C++ type is AskedEvent, so it can't be derived from
  // T and has to be given by hand.
  check_payload<AskedEvent>({.name = "Asked", .keys = {"to", "threads", "lines"},
                             .required = {"to", "threads", "lines"}, .array_required = {"to", "threads", "lines"}});
}

TEST(EventPayloads, ReviewKinds) {
  // `verdict` is nullable but, unlike `summary_message` and `head`, it is written as null when it
  // has no value. The lists `comments`, `messages` and `moved` may be missing, yet null is an
  // error for a list.
  check_payload<BranchReviewSubmitted>(
      {.name = "BranchReviewSubmitted",
       .keys = {"page", "verdict", "summary", "comments", "messages", "summary_message", "head", "moved"},
       .required = {"page", "summary"},
       .array_required = {"page", "summary"},
       .nullable = {"verdict", "summary_message", "head"}});
  check_payload<PullReviewDone>({.name = "PullReviewDone", .keys = {"page", "conversation", "line"},
                                 .required = {"page", "line"}, .array_required = {"page", "line"},
                                 .nullable = {"conversation"}});
  // `note` behaves like the verdict above: without a value it is still written, as `"note":null`.
  check_payload<ReviewSubmitted>({.name = "ReviewSubmitted", .keys = {"note", "open_comments"},
                                  .required = {"open_comments"}, .array_required = {"open_comments"},
                                  .nullable = {"note"}});
  check_payload<ReviewChanged>({.name = "ReviewChanged", .keys = {"page"}, .required = {"page"},
                                .array_required = {"page"}});
}

TEST(EventPayloads, PageFolderAndDiagramKinds) {
  check_payload<PageEdited>({.name = "PageEdited", .keys = {"page", "path"}, .required = {"page", "path"},
                             .array_required = {"page", "path"}});
  check_payload<PageCreated>({.name = "PageCreated", .keys = {"page", "path", "title"},
                              .required = {"page", "path", "title"}, .array_required = {"page", "path", "title"}});
  // The two nullable keys come last, so an array may stop after `to`: four elements are enough out
  // of six.
  check_payload<PageRenamed>({.name = "PageRenamed", .keys = {"page", "path", "from", "to", "previous", "because"},
                              .required = {"page", "path", "from", "to"},
                              .array_required = {"page", "path", "from", "to"},
                              .nullable = {"previous", "because"}});
  check_payload<PageArchived>({.name = "PageArchived", .keys = {"page", "path", "sub_pages"},
                               .required = {"page", "path"}, .array_required = {"page", "path"}});
  check_payload<FolderArchived>({.name = "FolderArchived", .keys = {"folder", "path", "pages"},
                                 .required = {"folder", "path"}, .array_required = {"folder", "path"}});
  check_payload<FolderCreated>({.name = "FolderCreated", .keys = {"folder", "path", "title"},
                                .required = {"folder", "path", "title"},
                                .array_required = {"folder", "path", "title"}});
  check_payload<FolderMoved>({.name = "FolderMoved", .keys = {"from", "to", "path"},
                              .required = {"from", "to", "path"}, .array_required = {"from", "to", "path"}});
  // The only required key is the last of the three, so an array must give `page` and `diagram`, if
  // only as null, to reach `path`.
  check_payload<DiagramEdited>({.name = "DiagramEdited", .keys = {"page", "diagram", "path"},
                                .required = {"path"}, .array_required = {"path"},
                                .nullable = {"page", "diagram"}});
  // `restored` and `agent_kept` are plain booleans: they default to false when missing and reject
  // null. `not_merged_back` is the nullable one among the extras.
  check_payload<EditConflict>({.name = "EditConflict",
                               .keys = {"page", "diagram", "path", "conflicts", "restored", "agent_kept",
                                        "not_merged_back"},
                               .required = {"path", "conflicts"},
                               .array_required = {"path", "conflicts"},
                               .nullable = {"page", "diagram", "not_merged_back"}});
}

TEST(EventPayloads, AgentQueueWatchProgressAndRunnerKinds) {
  check_payload<PermissionRequested>({.name = "PermissionRequested", .keys = {"request"}, .required = {"request"},
                                      .array_required = {"request"}});
  check_payload<PermissionDecided>({.name = "PermissionDecided", .keys = {"request"}, .required = {"request"},
                                    .array_required = {"request"}});
  check_payload<AgentDoneHere>({.name = "AgentDoneHere", .keys = {"name", "thread"},
                                .required = {"name", "thread"}, .array_required = {"name", "thread"}});
  check_payload<ConditionMet>({.name = "ConditionMet", .keys = {"thread", "to", "what", "at"},
                               .required = {"thread", "to", "what", "at"},
                               .array_required = {"thread", "to", "what", "at"}});
  // `behind` is a list and so not nullable, while `thread` and `after` are. All three may be
  // missing, which leaves two keys as the smallest payload.
  check_payload<QueueFirst>({.name = "QueueFirst", .keys = {"queue", "to", "thread", "behind", "after"},
                             .required = {"queue", "to"}, .array_required = {"queue", "to"},
                             .nullable = {"thread", "after"}});
  check_payload<QueueOverdue>({.name = "QueueOverdue", .keys = {"queue", "agent", "thread", "since"},
                               .required = {"queue", "agent", "since"},
                               .array_required = {"queue", "agent", "since"}, .nullable = {"thread"}});
  // Eight keys: three required, two nullable, and `diff`, `removed` and `ended`, which fall back
  // to an empty string and false when missing.
  check_payload<WatchFired>(
      {.name = "WatchFired",
       .keys = {"watch", "to", "document", "what", "by", "diff", "removed", "ended"},
       .required = {"watch", "document", "what"},
       .array_required = {"watch", "document", "what"},
       .nullable = {"to", "by"}});
  check_payload<ProgressUpdated>({.name = "ProgressUpdated", .keys = {"run"}, .required = {"run"},
                                  .array_required = {"run"}});
  check_payload<ProgressEnded>({.name = "ProgressEnded", .keys = {"run", "by"}, .required = {"run"},
                                .array_required = {"run"}, .nullable = {"by"}});
  check_payload<HttpSent>({.name = "HttpSent", .keys = {"exchange"}, .required = {"exchange"},
                           .array_required = {"exchange"}});
  check_payload<HttpProgress>({.name = "HttpProgress", .keys = {"place", "request", "progress"},
                               .required = {"place", "request", "progress"},
                               .array_required = {"place", "request", "progress"}});
}

}  // namespace
}  // namespace zenip::model
