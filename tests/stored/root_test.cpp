// The store root, its counters, its old links and its event log, read from the parsed
// file.
#include <gtest/gtest.h>

#include "server/state/store.hpp"
#include "stored/stored_cases.hpp"

namespace zenip::stored {
namespace {

using server::Store;

// The seven counters at zero, in the order they are written. Expected texts are compared as
// strings, so the order of keys counts.
const std::string counters_zero =
    R"("counters":{"session":0,"document":0,"comment":0,"reply":0,"attachment":0,"permission":0,"watch":0})";

// A file's empty store written back: the layout marks a file lacks read as false.
// `after_counters` follows the counters, `end` the marks.
std::string read_empty(const std::string& counters = counters_zero, const std::string& after_counters = "",
                        const std::string& events = "[]", const std::string& end = "") {
  // Drafts, seen questions and GitHub drafts have no key here because their empty lists aren't
  // written, while the other five lists appear even when empty. The cursor is fixed at 0, so a
  // store with another cursor needs a different expectation.
  std::string out = R"({"sessions":[],"documents":[],"comments":[],"attachments":[],"events":)" + events +
                    R"(,"cursor":0,)" + counters;
  if (!after_counters.empty()) out += "," + after_counters;
  // The marks are fixed at false, so a case that sets them has to spell out its whole text.
  out += R"(,"read_tracking":false,"conversations":false,"compact_log":false)";
  if (!end.empty()) out += "," + end;
  return out + "}";
}

// Without spaces and with keys in written order, so the same text serves as input and as expected
// output. The second event has no `session_id`, which an event may lack.
const std::string event_a = R"({"seq":1,"ts":"2024-05-01T08:00:00Z","session_id":"s1","kind":"session_closed"})";
const std::string event_b = R"({"seq":2,"ts":"2024-05-01T08:00:01Z","kind":"settings_changed"})";

// The array form fills fields by position: eight lists, cursor, counters, `handed_back_at`, three
// marks and old links, fifteen in total. A shorter array leaves the rest at their defaults; a
// sixteenth element is refused. Case matters in key names, so `Sessions` is an unknown key and its
// 5 does no harm.
TEST(StoredStoreRoot, EmptyAndDefaults) {
  check<Store>({
      {"{}", wrote(read_empty())},
      {"[]", wrote(read_empty())},
      {"[[],[],[]]", wrote(read_empty())},
      {R"({"conversations":true,"compact_log":true,"read_tracking":true})",
       wrote(R"({"sessions":[],"documents":[],"comments":[],"attachments":[],"events":[],"cursor":0,)" +
             counters_zero + R"(,"read_tracking":true,"conversations":true,"compact_log":true})")},
      // a key this version does not know is passed over, whatever it holds
      {R"({"future":{"deep":[1,{"x":null}],"kind":"nothing"},"Sessions":5})", wrote(read_empty())},
      {R"("text")", R"(invalid type: string "text", expected struct Store)"},
      {"5", "invalid type: integer `5`, expected struct Store"},
      {"null", "invalid type: null, expected struct Store"},
      {"[[],[],[],[],[],[],[],[],0,{},null,false,false,false,null,1]",
       "invalid length 16, expected fewer elements in array"},
      {"[[],[],[],[],[],[],[],[],0,{},null,false,true,false,null]", "= {\"conversations\":true}"},
  });
}

// Null means absent for `handed_back_at` but is refused for the cursor and for a mark. The cursor
// takes the whole u64 range. A moment may have a space in place of the `T` and an offset; it is
// written back in UTC, so 10:00 at +02:00 comes out as 08:00Z.
TEST(StoredStoreRoot, ScalarsAndMarks) {
  check<Store>({
      {R"({"cursor":null})", "invalid type: null, expected u64"},
      {R"({"cursor":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"cursor":2.5})", "invalid type: floating point `2.5`, expected u64"},
      {R"({"cursor":18446744073709551615})", "= [[],[],[],[],[],[],[],[],18446744073709551615]"},
      {R"({"handed_back_at":null})", wrote(read_empty())},
      {R"({"handed_back_at":7})",
       "invalid type: integer `7`, expected an RFC 3339 formatted date and time string"},
      {R"({"handed_back_at":"2024-05-01 10:00:00+02:00"})",
       wrote(read_empty(counters_zero, R"("handed_back_at":"2024-05-01T08:00:00Z")"))},
      {R"({"handed_back_at":"2024-05-01"})", "premature end of input"},
      {R"({"read_tracking":null})", "invalid type: null, expected a boolean"},
      {R"({"compact_log":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
  });
}

TEST(StoredStoreRoot, Counters) {
  auto with_counters = [](const std::string& counters) { return read_empty(R"("counters":)" + counters); };
  const std::string session_3 =
      R"({"session":3,"document":0,"comment":0,"reply":0,"attachment":0,"permission":0,"watch":0})";
  // An absent counter is 0, and one given twice keeps the last value: 1 then 3 reads as 3. In
  // array form `[1,2]` sets session and document and leaves the other five at 0; an eighth element
  // is refused. A float is refused even when whole, like 1.0.
  check<Store>({
      {R"({"counters":{"session":3}})", wrote(with_counters(session_3))},
      {R"({"counters":{}})", wrote(read_empty())},
      {R"({"counters":{"session":1,"session":3}})", wrote(with_counters(session_3))},
      {R"({"counters":{"Session":3}})", wrote(read_empty())},
      {R"({"counters":{"session":-1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"counters":{"session":1.0}})", "invalid type: floating point `1.0`, expected u64"},
      {R"({"counters":{"session":null}})", "invalid type: null, expected u64"},
      {R"({"counters":[1,2]})",
       wrote(with_counters(
           R"({"session":1,"document":2,"comment":0,"reply":0,"attachment":0,"permission":0,"watch":0})"))},
      {R"({"counters":[1,2,3]})", "= {\"counters\":{\"comment\":3,\"document\":2,\"session\":1}}"},
      {R"({"counters":[1,2,3,4,5,6,7,8]})", "invalid length 8, expected fewer elements in array"},
      {R"({"counters":null})", "invalid type: null, expected struct Counters"},
      {R"({"counters":"none"})", R"(invalid type: string "none", expected struct Counters)"},
  });
}

TEST(StoredStoreRoot, OldLinks) {
  // The pair is written last, after the marks, hence the fourth argument. Unlike the counters,
  // both its numbers are required: null means no pair, but `{}` fails on `comment`, and the array
  // form needs exactly two elements.
  const std::string kept = wrote(read_empty(counters_zero, "", "[]", R"("old_links":{"comment":1,"reply":2})"));
  check<Store>({
      {R"({"old_links":{"comment":1,"reply":2}})", kept},
      {R"({"old_links":{"comment":1,"reply":2,"third":3}})", kept},
      {R"({"old_links":[1,2]})", kept},
      {R"({"old_links":null})", wrote(read_empty())},
      {R"({"old_links":{"reply":2}})", "missing field `comment`"},
      {R"({"old_links":{}})", "missing field `comment`"},
      {R"({"old_links":{"comment":1}})", "missing field `reply`"},
      {R"({"old_links":[]})", "invalid length 0, expected struct OldLinks with 2 elements"},
      {R"({"old_links":[1]})", "invalid length 1, expected struct OldLinks with 2 elements"},
      {R"({"old_links":[1,2,3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"old_links":true})", "invalid type: boolean `true`, expected struct OldLinks"},
  });
}

TEST(StoredStoreRoot, EventLog) {
  // The message for an unknown kind lists the known ones in full, so adding or reordering kinds
  // changes the expected text. One unreadable event fails the whole store, even after a good one.
  check<Store>({
      {"{\"events\":[" + event_a + "," + event_b + "]}",
       wrote(read_empty(counters_zero, "", "[" + event_a + "," + event_b + "]"))},
      {R"({"events":null})", "invalid type: null, expected a sequence"},
      {R"({"events":{}})", "invalid type: map, expected a sequence"},
      // the other collections take records in positional form, the event log does not
      {R"({"events":[[1,"2024-05-01T08:00:00Z"]]})", "invalid type: sequence, expected struct Event"},
      {R"({"events":[5]})", "invalid type: integer `5`, expected struct Event"},
      {"{\"events\":[" + event_a + R"(,{"seq":3,"ts":"2024-05-01T08:00:00Z","kind":"brand_new"}]})",
       "unknown variant `brand_new`, expected one of `session_created`, `session_updated`, `session_closed`, "
       "`document_opened`, `document_changed`, `document_closed`, `comment_added`, `comment_replied`, "
       "`comment_resolved`, `comment_updated`, `comment_discarded`, `branch_review_submitted`, "
       "`pull_review_done`, `review_submitted`, `listeners_changed`, `settings_changed`, `comments_seen`, "
       "`page_edited`, `page_created`, `page_renamed`, `page_archived`, `folder_archived`, `folder_created`, "
       "`folder_moved`, `diagram_edited`, `edit_conflict`, `questions_answered`, `permission_requested`, "
       "`permission_decided`, `agent_done_here`, `agent_status`, `statuses_changed`, `asked`, "
       "`condition_met`, `review_changed`, `queue_first`, `queue_overdue`, `watch_fired`, "
       "`progress_updated`, `progress_ended`, `http_sent`, `http_progress`"},
  });
}

TEST(StoredStoreRoot, EveryCollectionRefusesWhatIsNotAList) {
  // For these eight keys an empty list reads like an absent key, while null is an error and not an
  // empty list.
  for (const char* key : {"sessions", "documents", "comments", "attachments", "drafts", "questions_seen",
                          "github_drafts", "events"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(read_stored<Store>(std::string("{\"") + key + "\":null}"), "invalid type: null, expected a sequence");
    EXPECT_EQ(read_stored<Store>(std::string("{\"") + key + "\":[]}"), wrote(read_empty()));
  }
  // One bad element fails the store with an error naming its record type. `{}` gets further: it is
  // an object, so the failure is a field it lacks.
  check<Store>({
      {R"({"sessions":[5]})", "invalid type: integer `5`, expected struct Session"},
      {R"({"documents":["d1"]})", R"(invalid type: string "d1", expected struct Document)"},
      {R"({"comments":[5]})", "invalid type: integer `5`, expected struct Comment"},
      {R"({"attachments":[null]})", "invalid type: null, expected struct Attachment"},
      {R"({"drafts":[true]})", "invalid type: boolean `true`, expected struct QuestionsDraft"},
      {R"({"questions_seen":[1]})", "invalid type: integer `1`, expected struct QuestionsSeen"},
      {R"({"github_drafts":[{}]})", "missing field `document`"},
  });
}

TEST(StoredStoreRoot, EventLogKeepsEveryEventInOrder) {
  // Reading keeps them all; the limit applies when events are added.
  std::string text = R"({"events":[)";
  // Ten over the limit, so trimming during the read would show: a log cut to its newest entries
  // would start at seq 11, not 1.
  constexpr std::uint64_t count = server::event_log_limit + 10;
  for (std::uint64_t seq = 1; seq <= count; ++seq) {
    // The comma goes before an event, and not before the first, since JSON allows no trailing one.
    if (seq > 1) text += ",";
    text += R"({"seq":)" + std::to_string(seq) + R"(,"ts":"2024-05-01T08:00:00Z","kind":"session_closed"})";
  }
  text += "]}";
  Store store = record::from_value<Store>(json::parse(text));
  ASSERT_EQ(store.events.size(), count);
  EXPECT_EQ(store.events.front().seq, 1u);
  EXPECT_EQ(store.events.back().seq, count);
}

TEST(StoredStoreRoot, FreshStoreNeedsNoUpgradeAndReadsBackAsItself) {
  Store store;
  // A store made in code starts with its marks true, where the text `{}` reads with them false.
  // The round trip below shows that the marks and the zeroed old links survive being written.
  EXPECT_TRUE(store.read_tracking && store.conversations && store.compact_log);
  ASSERT_TRUE(store.old_links.has_value());
  EXPECT_EQ(*store.old_links, server::OldLinks{});
  EXPECT_EQ(record::from_value<Store>(record::to_value(store)), store);
}

}  // namespace
}  // namespace zenip::stored
