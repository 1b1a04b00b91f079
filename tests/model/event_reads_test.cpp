// The reading and writing cases of single event payloads: defaults, nulls, array
// forms and the error texts of each kind's keys.
#include <gtest/gtest.h>

#include "model/events/event.hpp"
#include "model/read_cases.hpp"
#include "support/record_suite.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::check;
using cases::wrote;

TEST(EventPayloadReads, ListenersChangedCount) {
  // The count must be a JSON integer of zero or more. `3.0` is refused even though its value is
  // whole, and `-1` is reported as an invalid value, not an invalid type, since it is an integer
  // that is out of range. The empty array fails at length 0, the index of the element it lacks.
  check<ListenersChanged>({
      {R"({"count":0})", wrote(R"({"count":0})")},
      {R"({})", "missing field `count`"},
      {R"({"count":null})", "invalid type: null, expected usize"},
      {R"({"count":3.0})", "invalid type: floating point `3.0`, expected usize"},
      {R"({"count":"3"})", "invalid type: string \"3\", expected usize"},
      {R"({"count":-1})", "invalid value: integer `-1`, expected usize"},
      {R"([])", "invalid length 0, expected struct variant EventPayload::ListenersChanged with 1 element"},
  });
}

TEST(EventPayloadReads, FieldlessKinds) {
  // A case has one outcome when every way of reading agrees, and several when they differ. For
  // `[1]` the first text has a line and column, so it comes from parsing text, which stops at the
  // `1` in column 2. The next is for a parsed JSON value, and the last is for members gathered out
  // of an event. Unknown keys are skipped whatever their type, here an object and an array.
  check<SessionClosed>({
      {R"({"session":{"id":"s1"},"x":[1]})", wrote("{}")},
      {R"([])", wrote("{}")},
      {R"([1])", "trailing characters at line 1 column 2", "invalid length 1, expected fewer elements in array",
       "invalid length 1, expected 0 elements in sequence"},
      {R"("x")", "invalid type: string \"x\", expected struct variant EventPayload::SessionClosed"},
  });
  check<StatusesChanged>({
      {R"({"a":1})", wrote("{}")},
      {R"([1])", "trailing characters at line 1 column 2", "invalid length 1, expected fewer elements in array",
       "invalid length 1, expected 0 elements in sequence"},
  });
}

TEST(EventPayloadReads, AgentStatus) {
  // Null and a missing key come out the same: `pane` is dropped from the output, so a round trip
  // doesn't keep the difference.
  check<AgentStatus>({
      {R"({"status":"idle"})", wrote(R"({"status":"idle"})")},
      {R"({"status":"idle","pane":null})", wrote(R"({"status":"idle"})")},
      {R"({"pane":"w1:p7"})", "missing field `status`"},
  });
}

TEST(EventPayloadReads, ConversationKinds) {
  // Members are read before missing ones are looked for. In the first case `reply` is missing too,
  // but the empty comment fails first, on its own `id`. With `{}` nothing fails while reading, so
  // the first missing key in declared order, `comment`, is named.
  check<CommentReplied>({
      {R"({"comment":{}})", "missing field `id`"},
      {R"({})", "missing field `comment`"},
  });
  check<CommentsSeen>({
      {R"({"seen":[]})", wrote(R"({"seen":[]})")},
      {R"({"seen":null})", "invalid type: null, expected a sequence"},
      {R"({"seen":[{"comment":"c1"}]})", "missing field `seen_at`"},
  });
  // What the smallest accepted payload turns into: `page`, `path` and `again` are written with
  // their defaults, while the four nullable keys disappear. Two cases below share it, one leaving
  // out the nullable keys and one setting them to null.
  const std::string answered = R"({"page":"","block":"b","id":"q","path":"","again":false,"answers":[]})";
  // With only `answers` given, both `block` and `id` are missing and the earlier one is reported.
  // An empty `answer` object is accepted and written as `{"choice":[]}`, so an empty choice is
  // kept while an absent note is not. The empty array gives length 1, not 0: element 0, `page`,
  // has a default, and element 1, `block`, is the first that can't be missing.
  check<QuestionsAnswered>({
      {R"({"block":"b","id":"q","answers":[]})", wrote(answered)},
      {R"({"block":"b","id":"q","answers":[],"thread":null,"message":null,"to":null,"reply_in":null})",
       wrote(answered)},
      {R"({"block":"b","id":"q"})", "missing field `answers`"},
      {R"({"answers":[]})", "missing field `block`"},
      {R"({"block":"b","id":"q","answers":[],"again":null})", "invalid type: null, expected a boolean"},
      {R"({"block":"b","id":"q","answers":[{"id":"q1","question":"Why?","answer":{}}]})", "missing field `text`"},
      {R"({"block":"b","id":"q","answers":[{"id":"q1","question":"Why?","answer":{},"text":"not answered"}]})",
       wrote(R"({"page":"","block":"b","id":"q","path":"","again":false,"answers":[{"id":"q1","question":"Why?","answer":{"choice":[]},"text":"not answered"}]})")},
      {R"([])", "invalid length 1, expected struct variant EventPayload::QuestionsAnswered with 10 elements"},
  });
  // A single conversation id isn't widened to a list of one: `threads` has to be a sequence even
  // for one entry.
  check<AskedEvent>({
      {R"({"to":"lead","threads":"c1","lines":[]})", "invalid type: string \"c1\", expected a sequence"},
      {R"({"to":"lead","lines":[]})", "missing field `threads`"},
  });
}

TEST(EventPayloadReads, ReviewKinds) {
  // The tail of the unknown variant error, listing the accepted spellings. The match is exact and
  // minds case, so `APPROVE` is refused.
  const std::string verdicts = "one of `comment`, `approve`, `request_changes`";
  // A verdict reads from a string or from an object whose one key is the variant and whose content
  // is null, so `{"approve":null}` is written back as `"approve"`. A bare 7 is neither: text
  // reading stops at column 38, where the 7 stands, while a parsed value names the type it found.
  // Without a verdict the output still has `"verdict":null`, whereas empty `comments` and
  // `messages` are dropped.
  check<BranchReviewSubmitted>({
      {R"({"page":"review/x","summary":""})", wrote(R"({"page":"review/x","verdict":null,"summary":""})")},
      {R"({"page":"r","summary":"c1","verdict":null})", wrote(R"({"page":"r","verdict":null,"summary":"c1"})")},
      {R"({"page":"r","summary":"c1","verdict":"APPROVE"})", "unknown variant `APPROVE`, expected " + verdicts},
      {R"({"page":"r","summary":"c1","verdict":{"approve":null}})",
       wrote(R"({"page":"r","verdict":"approve","summary":"c1"})")},
      {R"({"page":"r","summary":"c1","verdict":{"approve":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"page":"r","summary":"c1","verdict":7})", "expected value at line 1 column 38",
       "invalid type: integer `7`, expected string or map"},
      {R"({"page":"r","summary":"c1","comments":null})", "invalid type: null, expected a sequence"},
      {R"({"page":"r","summary":"c1","comments":[],"messages":[]})", wrote(R"({"page":"r","verdict":null,"summary":"c1"})")},
      {R"({"page":"r"})", "missing field `summary`"},
  });
  // The object form of a verdict must have exactly one key. This case stands outside the table
  // because it checks only the reading from a parsed value, not the other ways of reading.
  EXPECT_EQ(test::error_of([] {
              record::from_value<BranchReviewSubmitted>(
                  json::parse(R"({"page":"r","summary":"c1","verdict":{"approve":null,"comment":null}})"));
            }),
            "invalid value: map, expected map with a single key");
  check<PullReviewDone>({
      {R"({"page":"r","line":"done"})", wrote(R"({"page":"r","line":"done"})")},
      {R"({"page":"r","conversation":null,"line":"done"})", wrote(R"({"page":"r","line":"done"})")},
      {R"({"page":"r"})", "missing field `line`"},
  });
  // The absent note is written as null and so keeps its place in the output. The count follows the
  // same integer rule as the one in ListenersChanged: no negative number and no floating point.
  check<ReviewSubmitted>({
      {R"({"open_comments":0})", wrote(R"({"note":null,"open_comments":0})")},
      {R"({"note":"n"})", "missing field `open_comments`"},
      {R"({"open_comments":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"open_comments":2.0})", "invalid type: floating point `2.0`, expected usize"},
  });
  check<ReviewChanged>({{R"({})", "missing field `page`"}});
}

TEST(EventPayloadReads, PageFolderAndDiagramKinds) {
  // The array form fills keys in declared order: page, path, from, to, then the two nullable ones.
  // Four elements are complete and five or six also have room. Three stop before `to`, which is
  // index 3, hence `invalid length 3`; the 6 in the text counts all elements, not the required
  // ones.
  check<PageRenamed>({
      {R"({"page":"a","path":"/a.md","from":"A","to":"B"})", wrote(R"({"page":"a","path":"/a.md","from":"A","to":"B"})")},
      {R"({"page":"a","path":"/a.md","from":"A","to":"B","previous":null})",
       wrote(R"({"page":"a","path":"/a.md","from":"A","to":"B"})")},
      {R"(["a","/a.md","A","B"])", wrote(R"({"page":"a","path":"/a.md","from":"A","to":"B"})")},
      {R"(["a","/a.md","A"])", "invalid length 3, expected struct variant EventPayload::PageRenamed with 6 elements"},
  });
  // An empty `sub_pages` and a missing one give the same output, without the key. A path has its
  // own wording, `expected path string`, where an ordinary text key says `expected a string`.
  check<PageArchived>({
      {R"({"page":"a","path":"/x/a.md","sub_pages":[]})", wrote(R"({"page":"a","path":"/x/a.md"})")},
      {R"(["a","/x/a.md"])", wrote(R"({"page":"a","path":"/x/a.md"})")},
      {R"({"page":"a","path":"/x/a.md","sub_pages":null})", "invalid type: null, expected a sequence"},
      {R"({"page":"a","path":5})", "invalid type: integer `5`, expected path string"},
      {R"({"page":5,"path":"/x"})", "invalid type: integer `5`, expected a string"},
  });
  check<FolderArchived>({
      {R"({"folder":"q4","path":"/x/q4"})", wrote(R"({"folder":"q4","path":"/x/q4"})")},
      {R"({"folder":"q4","path":"/x/q4","pages":null})", "invalid type: null, expected a sequence"},
  });
  // A repeated key depends on how the payload is read. Text stops at the second `to`, whose
  // closing quote is column 25. A parsed JSON value has already folded the two into one and keeps
  // the last, `c`. Members gathered out of an event still hold both, so the error returns, but
  // without a position.
  check<FolderMoved>({
      {R"({"from":"a","to":"b","to":"c","path":"/c"})", "duplicate field `to` at line 1 column 25",
       wrote(R"({"from":"a","to":"c","path":"/c"})"), "duplicate field `to`"},
      {R"({"from":"a","to":"b","path":"/b","title":"B"})", wrote(R"({"from":"a","to":"b","path":"/b"})")},
  });
  // The length in the error is the index of the first element that can't be missing, not the
  // number of elements given. `["index"]` has one and `[]` has none, yet both report 2, because
  // `page` and `diagram` may be absent and `path` is at index 2.
  check<DiagramEdited>({
      {R"({"diagram":"flow","path":"/flow.mmd"})", wrote(R"({"diagram":"flow","path":"/flow.mmd"})")},
      {R"(["index"])", "invalid length 2, expected struct variant EventPayload::DiagramEdited with 3 elements"},
      {R"([])", "invalid length 2, expected struct variant EventPayload::DiagramEdited with 3 elements"},
  });
  // The two booleans are written differently: `restored` appears even when false, `agent_kept`
  // only when true. A conflict reads from an object or from a pair, ours before theirs, and is
  // written as an object. In the last case null holds the place of `diagram` so that the path and
  // the conflicts land at indexes 2 and 3.
  check<EditConflict>({
      {R"({"path":"/a.md","conflicts":[]})", wrote(R"({"path":"/a.md","conflicts":[],"restored":false})")},
      {R"({"path":"/a.md","conflicts":[],"agent_kept":true})",
       wrote(R"({"path":"/a.md","conflicts":[],"restored":false,"agent_kept":true})")},
      {R"({"path":"/a.md","conflicts":[["mine","theirs"]]})",
       wrote(R"({"path":"/a.md","conflicts":[{"ours":"mine","theirs":"theirs"}],"restored":false})")},
      {R"({"path":"/a.md","conflicts":[["mine"]]})", "invalid length 1, expected struct Conflict with 2 elements"},
      {R"({"path":"/a.md","conflicts":[{"ours":"mine"}]})", "missing field `theirs`"},
      {R"({"path":"/a.md","conflicts":["x"]})", "invalid type: string \"x\", expected struct Conflict"},
      {R"({"path":"/a.md","conflicts":[5]})", "invalid type: integer `5`, expected struct Conflict"},
      {R"({"path":"/a.md"})", "missing field `conflicts`"},
      {R"({"conflicts":[]})", "missing field `path`"},
      {R"({"path":"/a.md","conflicts":null})", "invalid type: null, expected a sequence"},
      {R"({"path":"/a.md","conflicts":[],"restored":null})", "invalid type: null, expected a boolean"},
      {R"({"path":"/a.md","conflicts":[],"agent_kept":null})", "invalid type: null, expected a boolean"},
      {R"(["i",null,"/a.md"])", "invalid length 3, expected struct variant EventPayload::EditConflict with 7 elements"},
      {R"(["i",null,"/a.md",[]])", wrote(R"({"page":"i","path":"/a.md","conflicts":[],"restored":false})")},
  });
}

TEST(EventPayloadReads, AgentQueueAndWatchKinds) {
  // A timestamp that is a string but can't be parsed gives the parser's own message, without the
  // key's name.
  check<ConditionMet>({
      {R"({"thread":"c1","to":"lead","what":"pid 4 ended"})", "missing field `at`"},
      {R"({"thread":"c1","to":"lead","what":"w","at":"soon"})", "input contains invalid characters"},
  });
  // An empty `behind`, a null `thread` and a null `after` all vanish on writing, so the second
  // case comes out equal to the first.
  check<QueueFirst>({
      {R"({"queue":"merge","to":"a"})", wrote(R"({"queue":"merge","to":"a"})")},
      {R"({"queue":"merge","to":"a","behind":[],"thread":null,"after":null})", wrote(R"({"queue":"merge","to":"a"})")},
      {R"({"queue":"merge"})", "missing field `to`"},
      {R"({"queue":"merge","to":"a","behind":null})", "invalid type: null, expected a sequence"},
  });
  // A number for `since` fails on its type, before any date parsing. The two-element array reports
  // 3: `thread` at index 2 may be absent, `since` at index 3 may not.
  check<QueueOverdue>({
      {R"({"queue":"merge","agent":"a","since":"2025-01-01T00:00:00Z"})",
       wrote(R"({"queue":"merge","agent":"a","since":"2025-01-01T00:00:00Z"})")},
      {R"({"queue":"merge","agent":"a"})", "missing field `since`"},
      {R"({"queue":"merge","agent":"a","since":5})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {R"(["merge","a"])", "invalid length 3, expected struct variant EventPayload::QueueOverdue with 4 elements"},
  });
  // The three required keys alone. Read and written back, the text stays the same, which shows
  // that the five other keys are left out at their defaults.
  const std::string three = R"({"watch":"w4","document":"d3","what":"page index"})";
  // Giving `diff`, `removed` and `ended` their default values explicitly also comes back as the
  // short form; only true flags are written. `["w4"]` reports length 2 because `to` at index 1 may
  // be absent and `document` is next. The string "true" isn't taken for a boolean.
  check<WatchFired>({
      {three, wrote(three)},
      {R"({"watch":"w4","document":"d3","what":"page index","diff":"","removed":false,"ended":false})", wrote(three)},
      {R"({"watch":"w4","document":"d3","what":"page index","removed":true,"ended":true})",
       wrote(R"({"watch":"w4","document":"d3","what":"page index","removed":true,"ended":true})")},
      {R"({"watch":"w4","document":"d3"})", "missing field `what`"},
      {R"(["w4"])", "invalid length 2, expected struct variant EventPayload::WatchFired with 8 elements"},
      {R"({"watch":"w4","document":"d3","what":"p","removed":null})", "invalid type: null, expected a boolean"},
      {R"({"watch":"w4","document":"d3","what":"p","removed":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"watch":"w4","document":"d3","what":"p","diff":null})", "invalid type: null, expected a string"},
  });
}

TEST(EventPayloadReads, RequestRunnerKinds) {
  // The object that the array `[200,"OK",[],5]` is written as. The fifth element, `total`, isn't
  // given and so leaves no key.
  const std::string progress4 = R"({"status":200,"status_text":"OK","headers":[],"received":5})";
  // The nested progress takes four or five elements. With six, text reading stops at column 56,
  // where the sixth element starts, and the other two readings report length 6 in their own words.
  check<HttpProgress>({
      {R"({"place":"p","request":"1","progress":[200,"OK",[],5]})",
       wrote(R"({"place":"p","request":"1","progress":)" + progress4 + "}")},
      {R"({"place":"p","request":"1","progress":[200,"OK",[],5,9,1]})", "trailing characters at line 1 column 56",
       "invalid length 6, expected fewer elements in array", "invalid length 6, expected 5 elements in sequence"},
      // Values are read as they come: a broken `progress` fails before `request` is missed.
      {R"({"place":"p","progress":{}})", "missing field `status`"},
      {R"({"place":"p"})", "missing field `request`"},
      {R"({"x":1})", "missing field `place`"},
      {R"(["p","1"])", "invalid length 2, expected struct variant EventPayload::HttpProgress with 3 elements"},
  });
  // The unknown `note` is skipped, so the complaint is about the missing `exchange`. With one
  // required field, the empty array fails at index 0.
  check<HttpSent>({
      {R"({"note":1})", "missing field `exchange`"},
      {R"([])", "invalid length 0, expected struct variant EventPayload::HttpSent with 1 element"},
  });
}

// Inside an event the payload is read from the members gathered beside the envelope:
// the longer array and the verdict's empty object read as the gathered value allows.
TEST(EventPayloadReads, WithinAnEvent) {
  // The opening of an event with the smallest envelope used here, without session or document. It
  // ends in a comma and leaves the object open, so each case adds its kind, its payload keys and
  // the closing brace.
  const std::string head = R"({"seq":1,"ts":"2025-01-01T00:00:00Z",)";
  // Payload keys stand beside `seq` and `ts`, not in an object of their own, so the errors here
  // have no line or column. The exchange in the last case has only an `id`; the error names `at`,
  // the next key the exchange needs.
  check<Event>({
      {head + R"("kind":"http_progress","place":"p","request":"1","progress":[200,"OK",[],5,9,1]})",
       "invalid length 6, expected 5 elements in sequence"},
      {head + R"("kind":"branch_review_submitted","page":"r","summary":"c1","verdict":{"approve":{}}})",
       wrote(head + R"("kind":"branch_review_submitted","page":"r","verdict":"approve","summary":"c1"})")},
      {head + R"("kind":"http_sent","exchange":{"id":"x1"},"also":true})", "missing field `at`"},
  });
}

}  // namespace
}  // namespace zenip::model
