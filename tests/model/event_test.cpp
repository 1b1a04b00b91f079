/*
 * Checks how events are ordered, written, read back and reduced for the log. The list of kinds in
 * order and the set of transient ones are what the model's own list is measured against, and
 * samples::events() supplies one filled event per kind for the tests that go through all of them.
 * The other tests send hand-written JSON through small text builders and compare either the text
 * written back or the exact error message. A new kind therefore needs its entry in the list, a
 * sample at the same position and a golden file named after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "model/events/event.hpp"
#include "model/event_samples.hpp"
#include "support/moments.hpp"
#include "model/read_cases.hpp"
#include "model/record_cases.hpp"
#include "support/record_suite.hpp"

namespace zenip::model {
namespace {

// The kinds in their fixed order, as the pages, the log and `events.wait` know them.
const std::vector<std::string> kinds_in_order = {
    "session_created",      "session_updated",    "session_closed",       "document_opened",
    "document_changed",     "document_closed",    "comment_added",        "comment_replied",
    "comment_resolved",     "comment_updated",    "comment_discarded",    "branch_review_submitted",
    "pull_review_done",     "review_submitted",   "listeners_changed",    "settings_changed",
    "comments_seen",        "page_edited",        "page_created",         "page_renamed",
    "page_archived",        "folder_archived",    "folder_created",       "folder_moved",
    "diagram_edited",       "edit_conflict",      "questions_answered",   "permission_requested",
    "permission_decided",   "agent_done_here",    "agent_status",         "statuses_changed",
    "asked",                "condition_met",      "review_changed",       "queue_first",
    "queue_overdue",        "watch_fired",        "progress_updated",     "progress_ended",
    "http_sent",            "http_progress"};

// The kinds for which is_transient must answer true; a kind left out here is expected to answer
// false. Related kinds can differ: progress_updated is in the set, progress_ended is not.
const std::set<std::string> transient = {"session_updated",  "listeners_changed", "settings_changed",
                                         "comments_seen",    "agent_status",      "statuses_changed",
                                         "review_changed",   "progress_updated",  "http_sent",
                                         "http_progress"};

// Builds the end of the unknown-kind message from the list above, so that message also depends on
// the order of the kinds. The first name gets only its opening backtick, each later one a comma
// and a space before it.
std::string all_kinds_list() {
  std::string out = "one of ";
  for (std::size_t i = 0; i < kinds_in_order.size(); ++i) out += (i ? ", `" : "`") + kinds_in_order[i] + "`";
  return out;
}

// Position is part of the contract: a kind can also be read from its index, so moving one would
// change what a stored number means. The list, the samples and the payload variant must all agree
// at each position.
TEST(Events, KindsStandInTheirFixedOrder) {
  // The sizes are asserted rather than expected, because the loop below indexes all three
  // sequences with one counter and would run past the end of a shorter one.
  ASSERT_EQ(event_kinds.size(), kinds_in_order.size());
  // The local variable hides the namespace of the same name, yet this compiles because lookup to
  // the left of :: ignores variables.
  const auto samples = samples::events();
  ASSERT_EQ(samples.size(), kinds_in_order.size());
  for (std::size_t i = 0; i < kinds_in_order.size(); ++i) {
    SCOPED_TRACE(kinds_in_order[i]);
    EXPECT_EQ(event_kinds[i], kinds_in_order[i]);
    EXPECT_EQ(samples[i].payload.index(), i);
    EXPECT_EQ(kind_of(samples[i].payload), kinds_in_order[i]);
    // Both overloads are checked, the one taking an index and the one taking a payload, so they
    // cannot drift apart.
    EXPECT_EQ(is_transient(i), transient.contains(kinds_in_order[i]));
    EXPECT_EQ(is_transient(samples[i].payload), transient.contains(kinds_in_order[i]));
  }
  // The valid indexes are 0 to 41. 42 is the first one past the end and must answer false instead
  // of failing.
  EXPECT_FALSE(is_transient(42));
}

// Every kind writes the envelope first, then `kind`, then its payload, and each writer
// and each reader agree.
TEST(Events, EveryKindWritesItsEnvelopeAndReadsBackEqual) {
  for (const Event& event : samples::events()) {
    SCOPED_TRACE(std::string(kind_of(event.payload)));
    const json::value value = record::to_value(event);
    ASSERT_TRUE(value.is_object());
    std::vector<std::string> keys;
    for (const auto& member : value.get_object()) keys.emplace_back(member.key());
    // The envelope keys expected for this event. The two ids are added only when set, because an
    // absent id is left out rather than written as null.
    std::vector<std::string> envelope = {"seq", "ts"};
    if (event.session_id) envelope.push_back("session_id");
    if (event.document_id) envelope.push_back("document_id");
    envelope.push_back("kind");
    // Without this stop, taking the first envelope.size() keys below could step past the end of
    // the list.
    ASSERT_GE(keys.size(), envelope.size());
    // Only the leading keys are compared, in order; what follows kind belongs to the payload and
    // differs from event to event.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(envelope.size())),
              envelope);
    EXPECT_EQ(value.at("kind").as_string(), kind_of(event.payload));

    // The direct text writers must give the same characters as going through a JSON value first,
    // in the pretty and the compact form.
    const std::string pretty = record::to_pretty(event);
    EXPECT_EQ(pretty, json::to_pretty(value));
    EXPECT_EQ(record::to_compact(event), json::to_compact(value));
    // Four ways back to an event: pretty text, compact text, a parsed value and the content form.
    // Each must give an event equal to the one written.
    EXPECT_EQ(record::from_text<Event>(pretty), event);
    EXPECT_EQ(record::from_text<Event>(record::to_compact(event)), event);
    EXPECT_EQ(record::from_value<Event>(value), event);
    EXPECT_EQ(record::from_content<Event>(json::to_content(value)), event);
  }
}

TEST(Events, GoldenFileForEachKind) {
  for (const Event& event : samples::events()) {
    const std::string kind(kind_of(event.payload));
    EXPECT_EQ(test::expect_golden<Event>(test::fixture("events/" + kind + ".json")), event) << kind;
  }
}

TEST(Events, KindWithoutPayloadIsTheEnvelopeAlone) {
  Event closed{.seq = 41, .ts = test::at("2025-01-01T00:00:00Z"), .session_id = "s2", .payload = SessionClosed{}};
  EXPECT_EQ(record::to_compact(closed), R"({"seq":41,"ts":"2025-01-01T00:00:00Z","session_id":"s2","kind":"session_closed"})");
  Event settings{.seq = 41, .ts = test::at("2025-01-01T00:00:00Z"), .payload = SettingsChanged{}};
  EXPECT_EQ(record::to_compact(settings), R"({"seq":41,"ts":"2025-01-01T00:00:00Z","kind":"settings_changed"})");
}

// A path that is no valid Unicode, the payload's own or one inside a record it
// carries, fails the write of the whole event: no event text comes out.
TEST(Events, APathThatIsNoUnicodeFailsTheWrite) {
  // The byte 0xff can never occur in valid UTF-8. The hex escape ends at the dot, since a dot is
  // no hex digit, so the name is that single byte followed by .md.
  const std::filesystem::path bad("/book/\xff.md");
  Session session = samples::session();
  session.cwd = bad;
  // The first event holds the bad path directly in its payload, the second one level deeper, as
  // the cwd of the session it carries.
  const Event table[] = {
      {.seq = 1, .ts = test::at("2025-01-01T00:00:00Z"), .payload = PageEdited{.page = "a", .path = bad}},
      {.seq = 1, .ts = test::at("2025-01-01T00:00:00Z"), .payload = SessionCreated{session}},
  };
  for (const Event& event : table) {
    SCOPED_TRACE(std::string(kind_of(event.payload)));
    // The target starts out non-empty, so the check after the failed write shows that nothing was
    // appended to it and nothing cleared.
    std::string out = "kept";
    EXPECT_EQ(test::error_of([&] { record::write_pretty(out, event); }), "path contains invalid UTF-8 characters");
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(test::error_of([&] { record::to_value(event); }), "path contains invalid UTF-8 characters");
  }
}

const std::string stamp = R"("seq":7,"ts":"2025-01-01T00:00:00Z")";
// Puts further keys behind the fixed seq and ts. An empty rest adds no comma, so event_text("") is
// a well-formed object that lacks only its kind.
std::string event_text(const std::string& rest) { return "{" + stamp + (rest.empty() ? "" : "," + rest) + "}"; }
std::string event_wrote(const std::string& rest) { return cases::wrote(event_text(rest)); }

// Has no braces, so it can be wrapped as input as it stands or extended into the written form. It
// leaves out revision and closed, which reading fills with 0 and false and writing then shows.
const std::string doc_keys =
    R"("id":"d3","path":"/b","title":"B","format":"book","created_at":"2025-01-01T00:00:00Z",)"
    R"("updated_at":"2025-01-01T00:00:00Z")";
const std::string doc_written = "{" + doc_keys + R"(,"revision":0,"closed":false})";

TEST(Events, ReadingTheEnvelopeAndTheKind) {
  // 41 is the last index accepted and 42 the first refused. A negative number gets another
  // message, as it is not taken for an index at all.
  const std::string variant_index = "invalid value: integer `42`, expected variant index 0 <= i < 42";
  // Each row pairs an input with either the text written back after reading or the bare error
  // message, without a position. The event itself must be an object, while a record inside it may
  // use the array form, as the progress of kind 41 does.
  cases::check<Event>({
      // Ids absent, null, or given.
      {event_text(R"("kind":"session_closed")"), event_wrote(R"("kind":"session_closed")")},
      {event_text(R"("session_id":null,"document_id":null,"kind":"settings_changed")"),
       event_wrote(R"("kind":"settings_changed")")},
      {event_text(R"("document_id":"d3","session_id":"s2","kind":"document_closed")"),
       event_wrote(R"("session_id":"s2","document_id":"d3","kind":"document_closed")")},
      // The kind may stand anywhere, and as its index.
      {R"({"kind":"listeners_changed","count":0,"seq":7,"ts":"2025-01-01T00:00:00Z"})",
       event_wrote(R"("kind":"listeners_changed","count":0)")},
      {event_text(R"("kind":3,"document":{)" + doc_keys + "}"),
       event_wrote(R"("kind":"document_opened","document":)" + doc_written)},
      {event_text(R"("kind":41,"place":"p","request":"1","progress":[200,"OK",[],5])"),
       event_wrote(R"("kind":"http_progress","place":"p","request":"1","progress":{"status":200,"status_text":"OK","headers":[],"received":5})")},
      // Keys nobody knows are passed over; the field-less kinds ignore every other key.
      {event_text(R"("kind":"session_closed","session":{"x":1},"extra":[1,2])"), event_wrote(R"("kind":"session_closed")")},
      // Missing envelope keys and kind, in the envelope's order.
      {R"({"ts":"2025-01-01T00:00:00Z","kind":"session_closed"})", "missing field `seq`"},
      {R"({"seq":1,"kind":"session_closed"})", "missing field `ts`"},
      {R"({"kind":"session_closed"})", "missing field `seq`"},
      {event_text(""), "missing field `kind`"},
      // Kind errors.
      {event_text(R"("kind":"session_opened")"), "unknown variant `session_opened`, expected " + all_kinds_list()},
      {event_text(R"("kind":"Session_Closed")"), "unknown variant `Session_Closed`, expected " + all_kinds_list()},
      {event_text(R"("kind":42)"), variant_index},
      {event_text(R"("kind":true)"), "invalid type: boolean `true`, expected variant identifier"},
      {event_text(R"("kind":-1)"), "invalid type: integer `-1`, expected variant identifier"},
      {event_text(R"("kind":1.5)"), "invalid type: floating point `1.5`, expected variant identifier"},
      {event_text(R"("kind":null)"), "invalid type: null, expected variant identifier"},
      {event_text(R"("kind":["session_closed"])"), "invalid type: sequence, expected variant identifier"},
      {event_text(R"("kind":{"session_closed":null})"), "invalid type: map, expected variant identifier"},
      // Envelope values of the wrong form.
      {R"({"seq":-1,"ts":"2025-01-01T00:00:00Z","kind":"session_closed"})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"seq":"7","ts":"2025-01-01T00:00:00Z","kind":"session_closed"})",
       "invalid type: string \"7\", expected u64"},
      {R"({"seq":7,"ts":5,"kind":"session_closed"})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {event_text(R"("session_id":4,"kind":"session_closed")"), "invalid type: integer `4`, expected a string"},
      // Payload keys.
      {event_text(R"("kind":"document_opened")"), "missing field `document`"},
      {event_text(R"("kind":"listeners_changed","count":2.5)"),
       "invalid type: floating point `2.5`, expected usize"},
      // Only an object is an event.
      {R"([7,"2025-01-01T00:00:00Z",null,null,"session_closed"])", "invalid type: sequence, expected struct Event"},
      {R"("session_closed")", "invalid type: string \"session_closed\", expected struct Event"},
  });
}

TEST(Events, KeysGivenTwice) {
  // From text a repeated key fails, in the envelope and in the payload alike; a value
  // read from text has already kept the later one.
  struct Case {
    // from_text holds the message without its position and serves for the content form too;
    // from_value holds the result once the later key has won.
    std::string input, from_text, from_value;
  };
  const Case table[] = {
      {R"({"seq":1,"seq":2,"ts":"2025-01-01T00:00:00Z","kind":"session_closed"})", "duplicate field `seq`",
       cases::wrote(R"({"seq":2,"ts":"2025-01-01T00:00:00Z","kind":"session_closed"})")},
      {event_text(R"("kind":"session_closed","kind":"document_closed")"), "duplicate field `kind`",
       event_wrote(R"("kind":"document_closed")")},
      {event_text(R"("kind":"review_changed","page":"a","page":"b")"), "duplicate field `page`",
       event_wrote(R"("kind":"review_changed","page":"b")")},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.input);
    std::string text = cases::outcome([&] { return record::from_text<Event>(c.input); });
    // Reading from text adds a position to the message, so only the part up to the column is
    // compared.
    EXPECT_TRUE(text.starts_with(c.from_text + " at line 1 column ")) << text;
    // The content form still holds both keys, so the repeat is noticed here as well, but there is
    // no position to report.
    EXPECT_EQ(cases::outcome([&] { return record::from_content<Event>(json::parse_content(c.input)); }),
              c.from_text);
    EXPECT_EQ(cases::outcome([&] { return record::from_value<Event>(json::parse(c.input)); }), c.from_value);
  }
}

TEST(Events, TextErrorsCarryTheirPosition) {
  // In this text the 42 ends in column 46, so column 47 is the closing brace right after it.
  EXPECT_EQ(test::error_of([] { record::from_text<Event>(event_text(R"("kind":42)")); }),
            "invalid value: integer `42`, expected variant index 0 <= i < 42 at line 1 column 47");
  EXPECT_TRUE(test::error_of([] { record::from_text<Event>(R"({"seq":1})"); }).starts_with("missing field `ts` at line 1 column "));
}

// A reduced event must lose exactly the listed parts and nothing else. The test applies the same
// reduction by hand to the full JSON and compares the two.
TEST(Events, TheLogKeepsAReducedConversation) {
  for (const Event& event : samples::events()) {
    SCOPED_TRACE(std::string(kind_of(event.payload)));
    Event kept = logged_copy(event);
    const std::size_t index = event.payload.index();
    // Indexes 6 to 10 are the kinds from comment_added to comment_discarded, which carry a
    // conversation. Events of other kinds must pass through logged_copy unchanged. Inserting a
    // kind before these shifts the range.
    if (index < 6 || index > 10) {
      EXPECT_EQ(kept, event);
      continue;
    }
    const json::value whole = record::to_value(event);
    const json::value reduced = record::to_value(kept);
    const json::object& comment = reduced.at("comment").as_object();
    EXPECT_EQ(comment.at("body").as_string(), "");
    EXPECT_TRUE(comment.at("replies").as_array().empty());
    // These keys must be missing altogether, unlike body and replies, which stay in place but
    // empty.
    for (const char* gone : {"refs", "code_marks", "attachments", "agent", "notices", "rule_questions"}) {
      EXPECT_FALSE(comment.contains(gone)) << gone;
    }
    // Everything else of the conversation stays, in its place.
    json::object rest = whole.at("comment").as_object();
    for (const char* gone : {"refs", "code_marks", "attachments", "agent", "notices", "rule_questions"}) {
      // stable_erase keeps the remaining keys in their order, which the text comparison below
      // relies on.
      rest.stable_erase(gone);
    }
    // Assigning to a key that is already there keeps its place; the same holds for replies.
    rest["body"] = "";
    rest["replies"] = json::array();
    // Comparing the texts instead of the values makes the order of the keys count as well.
    EXPECT_EQ(json::to_compact(json::value(rest)), json::to_compact(json::value(comment)));
    // The reply of comment_replied stays whole; the reduced copy reads back like any event.
    if (index == 7) {
      EXPECT_EQ(reduced.at("reply"), whole.at("reply"));
    }
    EXPECT_EQ(record::from_text<Event>(record::to_pretty(kept)), kept);
  }
}

}  // namespace
}  // namespace zenip::model
