/*
 * Builds fixed sample records and wraps them in a list of events that tests read, write and
 * compare. The small builders come first and nest: a comment contains the reply, and the event
 * list calls nearly all of them for its payloads. Nothing is shared or random, so every call
 * returns an equal, independent value. The ids agree across the records, with session s2 and
 * document d3 throughout. Optional members are filled with values that differ from their defaults,
 * because many keys are left out of the output at their default and a check of every key would
 * then miss them.
 */
#include "event_samples.hpp"

#include "support/moments.hpp"
#include "support/moments.hpp"

// Samples are built with designated initializers that leave the other members at
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zenip::model::samples {

using test::at;

using test::at;

Session session() {
  // The local variable hides the function of the same name from here on, so a recursive call can't
  // be written by mistake.
  Session session;
  session.id = "s2";
  session.name = "review-merge";
  session.cwd = "/home/ada/work/zenip";
  session.created_at = at("2025-03-01T09:00:00Z");
  // One time with a fraction of a second next to one without, so both written forms of a timestamp
  // occur in the same record.
  session.updated_at = at("2025-03-01T09:05:01.250Z");
  session.brief = "merge the parser work";
  // Set to true so that the flag differs from a value-initialized false.
  session.auto_send = true;
  return session;
}

Document document() {
  Document document;
  document.id = "d3";
  document.path = "/home/ada/work/zenip/docs";
  document.title = "Design notes";
  document.format = "book";
  // Must stay the id that session() gives, since the events below put both records under the same
  // session.
  document.session_id = "s2";
  document.created_at = at("2025-03-01T09:00:01Z");
  document.updated_at = at("2025-03-01T09:10:00Z");
  document.revision = 7;
  // Two entries of different shape, one with a trailing slash and one without.
  document.favorites = {"index", "notes/"};
  return document;
}

Reply reply() {
  Reply reply;
  // This id comes back in the event list, as the `message` of QuestionsAnswered, whose `thread` is
  // the id of comment().
  reply.id = "r87";
  reply.author = Author::agent;
  reply.body = "Done: the parser now reads numbers [1].";
  reply.created_at = at("2025-03-01T09:12:00Z");
  // Both members are set here, while the comment below gives its agent only a label. The two
  // records together cover an identity with a pane and one without.
  reply.agent = AgentIdentity{.label = "Claude Code", .pane = "w1:p7"};
  reply.collaborator = "lead";
  return reply;
}

// A conversation with everything the log's copy drops.
Comment comment() {
  // The 1 given here is the same number as the `[1]` in the body below; change both together.
  Reference ref{.n = 1, .page = "index", .anchor = AnchorNode{.key = "parser"}};
  Comment comment;
  comment.id = "c412";
  comment.document_id = "d3";
  comment.session_id = "s2";
  comment.refs = {ref};
  comment.author = Author::user;
  comment.body = "Why does the parser refuse `1e5`? [1]";
  comment.status = CommentStatus::open;
  // The stored path is made of the attachment's id, a dash and its name: `a1` and `shot.png` give
  // `a1-shot.png`.
  comment.attachments = {
      Attachment{.id = "a1", .name = "shot.png", .path = "/tmp/a1-shot.png", .mime = "image/png", .size = 2048}};
  comment.created_at = at("2025-03-01T09:11:00Z");
  // Equal to the time of the reply added below, one minute after the comment itself was created.
  comment.updated_at = at("2025-03-01T09:12:00Z");
  comment.revision = 7;
  comment.agent = AgentIdentity{.label = "Claude Code"};
  // No local variable is called reply here, so this calls the function above. The comment holds
  // its own copy, and CommentReplied in the event list calls reply() again for the separate
  // `reply` key, which gives an equal value.
  comment.replies = {reply()};
  return comment;
}

PermissionRequest permission() {
  // Designated initializers must follow the order in which the members are declared, so a new
  // member goes in at its declared place, not at the end. The input is parsed from JSON text
  // because it is a free-form value that depends on the tool. The request expires exactly 24 hours
  // after it was asked.
  return {.id = "p5",
          .collaborator = "lead",
          .tool = "Bash",
          .summary = "run the tests",
          .input = json::parse(R"({"command":"npm test"})"),
          .options = {PermissionOption{.id = "once", .label = "Allow once", .behavior = Behavior::allow}},
          .asked_at = at("2025-03-01T09:20:00Z"),
          .expires_at = at("2025-03-02T09:20:00Z")};
}

ProgressRun run() {
  ProgressRun run;
  run.id = "e2e";
  run.title = "the end-to-end suite";
  run.agent = "lead";
  // The run is stopped although its one step passed with 12 of 12, so the state of a run can't be
  // mistaken for the state of its steps in a comparison.
  run.state = RunState::stopped;
  run.started_at = at("2025-03-01T09:30:00Z");
  run.updated_at = at("2025-03-01T09:31:00Z");
  run.steps = {ProgressStep{.title = "unit", .state = RunState::passed, .total = 12, .passed = 12}};
  // The same word as the second member of ProgressEnded in the event list, which wraps this run.
  run.stop = "human";
  return run;
}

// The calls below often pass two arguments, so the default for `jar` comes from the declaration in
// the header; a default argument may not be repeated here. The strings are taken by value and
// moved, which saves a copy for temporaries.
http::Header header(std::string name, std::string value, bool jar) {
  return {std::move(name), std::move(value), jar};
}

// An exchange that writes all 16 keys.
http::Exchange exchange() {
  // To keep the promise of 16 keys, each list has at least one entry and each optional a value;
  // emptying one may drop its key from the output. The flags of the response are all true for the
  // same reason, so the record combines things that need not occur together in a real answer. If
  // the body changes, `size` must be counted again from the decoded bytes, not from the base64
  // text, which is longer: 24 characters for 17 bytes.
  return {.id = "x9",
          .at = at("2025-03-01T09:40:00.250Z"),
          .by = "lead",
          .place = "d3:api/users",
          .request = "2",
          .title = "GET /users",
          .sent = {.method = "GET",
                   .url = "https://api.example.test/users?page=2",
                   .headers = {header("Accept", "application/json"), header("Cookie", "sid=abc", true)},
                   .body = ""},
          .response = http::Received{.status = 200,
                                     .status_text = "OK",
                                     .ms = 84,
                                     .size = 17,
                                     .headers = {header("Content-Type", "application/json")},
                                     .body = "eyJ1c2VycyI6WyJhZGEiXX0=",  // the 17 bytes {"users":["ada"]}
                                     .base64 = true,
                                     .truncated = true,
                                     .apart = true,
                                     .streamed = true},
          .error = "the answer was cut short",
          .missing = {"token"},
          .hops = {http::Hop{.status = 302, .url = "https://api.example.test/users"}},
          .stored = std::vector<std::string>{"sid=abc; Path=/"},
          .tests = {http::TestResult{.name = "status is 200", .ok = false, .error = "expected 200, got 302"}},
          .script_errors = {"ReferenceError: x is not defined"},
          .logs = {"users: 1"},
          .set = {"token"}};
}

http::Progress progress() {
  // `total` repeats the number in the Content-Length header, and `received` is a sixteenth of it:
  // 65536 of 1048576, a transfer still under way. `total` may be absent when read, so the sample
  // has to set it for the key to be written.
  return {.status = 200,
          .status_text = "OK",
          .headers = {header("Content-Length", "1048576")},
          .received = 65536,
          .total = 1048576};
}

// One event of each kind in declared order; envelopes vary.
std::vector<Event> events() {
  // All events share this one time, so they can't be ordered by it; the order of the list is what
  // counts.
  const time::Timestamp ts = at("2025-03-01T10:00:00.125Z");
  // Passing `{}` for session or document gives an empty optional, and a string fills it. That is
  // how the envelopes vary: most events have both, some only a session, and ListenersChanged and
  // SettingsChanged neither. The payload parameter has the variant type, so each call can pass its
  // own kind and have it converted. The lambda captures `ts` by reference, which is fine as it is
  // only called within this function.
  auto make = [&](std::uint64_t seq, std::optional<std::string> session, std::optional<std::string> document,
                  EventPayload payload) {
    // The members are given by position, so this line depends on the declared order of Event:
    // sequence number, time, session, document, payload.
    return Event{seq, ts, std::move(session), std::move(document), std::move(payload)};
  };
  // The ids of session() and document() above. The sequence numbers below never fall but do
  // repeat, for example 13 on four events in a row, so they can't serve as a key to find a sample.
  // A new kind needs an entry here, or the lookup by payload type reports `no sample`; give its
  // optional keys non-default values, as with `.again = true` in QuestionsAnswered, because a
  // false flag may be left out of the output.
  const std::string s = "s2", d = "d3";
  return {
      make(1, s, {}, SessionCreated{session()}),
      make(1, s, {}, SessionUpdated{session()}),
      make(2, s, {}, SessionClosed{}),
      make(3, s, d, DocumentOpened{document()}),
      make(4, s, d, DocumentChanged{document()}),
      make(5, s, d, DocumentClosed{}),
      make(6, s, d, CommentAdded{comment()}),
      make(7, s, d, CommentReplied{comment(), reply()}),
      make(8, s, d, CommentResolved{comment()}),
      make(9, s, d, CommentUpdated{comment()}),
      make(10, s, d, CommentDiscarded{comment()}),
      make(11, s, d,
           BranchReviewSubmitted{.page = "review/feature-x",
                                 .verdict = Verdict::request_changes,
                                 .summary = "c500",
                                 .comments = {"c501", "c502"},
                                 .messages = {"c500", "r88"},
                                 .summary_message = "r90",
                                 .head = "4b825dc642cb6eb9a060e54bf8d69288fbee4904",
                                 .moved = {{"c504", "r88"}}}),
      make(12, s, d,
           PullReviewDone{.page = "review/pr-17",
                          .conversation = "c503",
                          .line = "The review of review/pr-17 is done; remove the worktree."}),
      make(13, s, {}, ReviewSubmitted{.note = "please look at the tests first", .open_comments = 3}),
      make(13, {}, {}, ListenersChanged{.count = 2}),
      make(13, {}, {}, SettingsChanged{}),
      make(13, s, d, CommentsSeen{.seen = {Seen{"c412", at("2025-03-01T09:59:00Z")}}}),
      make(14, s, d, PageEdited{.page = "notes/plan", .path = "/home/ada/work/zenip/docs/notes/plan.md"}),
      make(15, s, d, PageCreated{.page = "notes/idea", .path = "/home/ada/work/zenip/docs/notes/idea.md",
                                 .title = "Idea"}),
      make(16, s, d,
           PageRenamed{.page = "q4/plan",
                       .path = "/home/ada/work/zenip/docs/q4/plan.md",
                       .from = "Plan",
                       .to = "Plan for Q4",
                       .previous = "notes/plan",
                       .because = "moved to q4"}),
      make(17, s, d,
           PageArchived{.page = "old",
                        .path = "/home/ada/work/zenip/docs/archive/old.md",
                        .sub_pages = {"old/a", "old/b"}}),
      make(18, s, d,
           FolderArchived{.folder = "drafts", .path = "/home/ada/work/zenip/docs/archive/drafts",
                          .pages = {"drafts/one"}}),
      make(19, s, d, FolderCreated{.folder = "q4", .path = "/home/ada/work/zenip/docs/q4", .title = "Q4"}),
      make(20, s, d, FolderMoved{.from = "q4", .to = "plans/q4", .path = "/home/ada/work/zenip/docs/plans/q4"}),
      make(21, s, d,
           DiagramEdited{.page = "index", .diagram = "flow", .path = "/home/ada/work/zenip/docs/index.md"}),
      make(22, s, d,
           EditConflict{.page = "index",
                        .diagram = "flow",
                        .path = "/home/ada/work/zenip/docs/index.md",
                        .conflicts = {merge::Conflict{"human line\n", "agent line\n"}},
                        .restored = true,
                        .agent_kept = true,
                        .not_merged_back = "the repository's HEAD moved"}),
      make(23, s, d,
           QuestionsAnswered{.page = "decisions",
                             .block = "decisions/2",
                             .id = "db",
                             .path = "/home/ada/work/zenip/docs/decisions.md",
                             .thread = "c412",
                             .message = "r87",
                             .to = "lead",
                             .reply_in = "c412",
                             .again = true,
                             .answers = {Answered{.id = "q1",
                                                  .question = "Which database?",
                                                  .answer = Answer{.choice = {"SQLite"}, .note = "for now"},
                                                  .text = "SQLite; note: for now"}}}),
      make(24, s, {}, PermissionRequested{permission()}),
      make(25, s, {}, PermissionDecided{permission()}),
      make(26, s, d, AgentDoneHere{.name = "helper-1", .thread = "c412"}),
      make(26, s, {}, AgentStatus{.status = "working", .pane = "w1:p7"}),
      make(26, s, d, StatusesChanged{}),
      make(27, s, {},
           AskedEvent{.to = "lead", .threads = {"c412", "c413"},
                      .lines = {"c412: quiet for 2 hours; say where you stand", "c413: nudge"}}),
      make(28, s, d,
           ConditionMet{.thread = "c412", .to = "lead", .what = "process 4242 ended, set by lead",
                        .at = at("2025-03-01T09:58:00Z")}),
      make(28, s, d, ReviewChanged{.page = "review/pr-17"}),
      make(29, s, {},
           QueueFirst{.queue = "merge", .to = "helper-1", .thread = "c412", .behind = {"helper-2"},
                      .after = "lead done"}),
      make(30, s, {},
           QueueOverdue{.queue = "merge", .agent = "helper-1", .thread = "c412",
                        .since = at("2025-03-01T09:00:00Z")}),
      make(31, s, d,
           WatchFired{.watch = "w4",
                      .to = "lead",
                      .document = "d3",
                      .what = "block decisions/2 of page decisions",
                      .by = "the human",
                      .diff = "-old\n+new\n",
                      .removed = true,
                      .ended = true}),
      make(31, s, {}, ProgressUpdated{run()}),
      make(32, s, {}, ProgressEnded{run(), "human"}),
      make(32, s, d, HttpSent{exchange()}),
      make(32, s, d, HttpProgress{.place = "d3:api/users", .request = "2", .progress = progress()}),
  };
}

}  // namespace zenip::model::samples
