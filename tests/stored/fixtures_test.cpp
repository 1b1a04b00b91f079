// Whole stores read from fixture files as the store load reads them: the file parsed
// first, the Store read from the parsed value.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record_track.hpp"
#include "server/state/store.hpp"
#include "support/moments.hpp"

namespace zenip::stored {
namespace {

using server::Store;

// Opened in binary so the bytes arrive unchanged. A missing or empty file leaves `text` empty;
// that is recorded as a failure but doesn't stop here, so the empty string still goes back to the
// caller.
std::string fixture_text(const std::string& name) {
  std::ifstream in(std::string(ZENIP_FIXTURES_DIR) + "/stored/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  std::string text = out.str();
  EXPECT_FALSE(text.empty()) << "missing fixture " << name;
  // One final newline is dropped because `to_pretty` output, which the text is compared with, ends
  // without it. `back()` on an empty string is undefined, hence the check first.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The plain reading's error, or "read" when the store reads.
std::string read_error(const json::value& parsed) {
  // The reader throws at its first failure, so one message comes back. An exception of a type
  // other than `Error` passes through and fails the test.
  try {
    record::from_value<Store>(parsed);
    return "read";
  } catch (const Error& error) {
    return error.message();
  }
}

Store read_fixture_store(const std::string& name) {
  return record::from_value<Store>(json::parse(fixture_text(name)));
}

TEST(StoredWholeStore, EveryRecordKindLoadsAndWritesBackUnchanged) {
  const std::string text = fixture_text("every_kind.json");
  Store store = record::from_value<Store>(json::parse(text));
  // The round trip is checked byte for byte, so the fixture has to be in the writer's own key
  // order, indentation and choice of left-out defaults. A newly written field means changing the
  // fixture too.
  EXPECT_EQ(record::to_pretty(store), text);

  // Sizes and optionals are asserted before they are indexed or dereferenced, because going on
  // past a failed check would be undefined behaviour.
  ASSERT_EQ(store.sessions.size(), 2u);
  const model::Session& session = store.sessions[0];
  EXPECT_FALSE(session.auto_send);
  ASSERT_TRUE(session.notifier.has_value());
  EXPECT_EQ(session.notifier->delivered, 3u);
  ASSERT_EQ(session.collaborators.size(), 2u);
  EXPECT_EQ(session.collaborators[0].state, model::AgentState::working);
  ASSERT_TRUE(session.collaborators[0].control.pending.has_value());
  EXPECT_EQ(session.collaborators[0].control.pending->settings.permission, "plan");
  ASSERT_TRUE(session.collaborators[0].request.has_value());
  ASSERT_TRUE(session.collaborators[0].request->decision.has_value());
  EXPECT_EQ(session.collaborators[0].request->decision->by, model::DecidedBy::human);
  EXPECT_EQ(session.collaborators[0].agent.extra.size(), 2u);
  ASSERT_EQ(session.progress.size(), 1u);
  EXPECT_EQ(session.progress[0].exit, -1);
  EXPECT_EQ(session.progress[0].steps.size(), 2u);
  EXPECT_EQ(session.queues.at(0).entries.size(), 2u);
  EXPECT_EQ(session.watches.at(0).fired, 2u);
  EXPECT_TRUE(store.sessions[1].auto_send);

  ASSERT_EQ(store.documents.size(), 2u);
  ASSERT_TRUE(store.documents[0].reading.has_value());
  ASSERT_TRUE(store.documents[0].reading->place.has_value());
  // 0.25 is a power of two, exact in binary, so equality needs no tolerance.
  EXPECT_EQ(store.documents[0].reading->place->share, 0.25);
  EXPECT_EQ(store.documents[0].folds.at("intro.md").at("b7"), true);

  ASSERT_EQ(store.comments.size(), 2u);
  const model::Comment& comment = store.comments[0];
  EXPECT_EQ(comment.refs.size(), 2u);
  EXPECT_EQ(comment.replies.size(), 2u);
  EXPECT_EQ(comment.replies[0].until.size(), 2u);
  EXPECT_EQ(comment.notices.size(), 3u);
  EXPECT_EQ(comment.asked.size(), 2u);
  EXPECT_EQ(comment.status, model::CommentStatus::open);
  EXPECT_EQ(store.comments[1].status, model::CommentStatus::resolved);

  EXPECT_EQ(store.attachments.size(), 2u);
  ASSERT_EQ(store.drafts.size(), 1u);
  EXPECT_EQ(store.drafts[0].answers.size(), 2u);
  EXPECT_EQ(store.questions_seen.size(), 2u);
  ASSERT_EQ(store.github_drafts.size(), 1u);
  EXPECT_EQ(store.github_drafts[0].side, model::Side::old_side);
  ASSERT_EQ(store.events.size(), 3u);
  EXPECT_EQ(store.events.front().seq, 1u);
  EXPECT_EQ(store.events.back().seq, 3u);
  EXPECT_EQ(store.cursor, 3u);
  EXPECT_EQ(store.counters.permission, 1u);
  EXPECT_EQ(store.handed_back_at, test::at("2024-05-01T09:30:00Z"));
  EXPECT_TRUE(store.read_tracking && store.conversations && store.compact_log);
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(store.old_links, (server::OldLinks{.comment = 1, .reply = 0}));
}

TEST(StoredWholeStore, EveryRecordKindReadsTheSameInPositionalForm) {
  // Each record of the fixture given as an array of its values reads to the same store.
  Store store = read_fixture_store("every_kind.json");
  json::value positional = json::parse(fixture_text("every_kind.json"));
  // `emplace_array` replaces the parsed object with an empty array and returns a reference into
  // `positional`, so the members have to come from a second value, `original`.
  json::array& root = positional.emplace_array();
  json::value original = json::parse(fixture_text("every_kind.json"));
  // Without keys, position decides the field: the fixture's root keys have to stand in the order
  // the reader counts them, with none skipped. The loop goes one level deep; nested values keep
  // their form.
  for (const auto& member : original.get_object()) root.push_back(member.value());
  EXPECT_EQ(record::from_value<Store>(positional), store);
}

TEST(StoredWholeStore, OldLayoutReadsOnlyOnceConverted) {
  // The old layout kept its places on the comment and selections on the replies; the
  // reader passes over the former, but a selection is no reference, so the loader
  // converts the file (its marks are unset) before reading it.
  json::value parsed = json::parse(fixture_text("old_layout.json"));
  EXPECT_EQ(read_error(parsed), "missing field `n`");
  // The plain error names a field but no place, so the first comment is read again with tracking,
  // which leads to the first selection of the first reply. Both reads come before the erase below,
  // which changes `parsed` in place.
  auto thread = record::tracked_from_value<model::Comment>(parsed.at("comments").at(0));
  ASSERT_FALSE(thread.has_value());
  EXPECT_EQ(record::pointer(thread.error().path), "/replies/0/refs/0");

  // With the reply's selections gone the rest reads: the unset marks come out false, and the
  // comment's old places leave `context` and `refs` empty.
  parsed.at("comments").at(0).at("replies").at(0).as_object().erase("refs");
  Store store = record::from_value<Store>(parsed);
  EXPECT_FALSE(store.conversations);
  EXPECT_FALSE(store.compact_log);
  EXPECT_FALSE(store.read_tracking);
  EXPECT_EQ(store.old_links, (server::OldLinks{.comment = 1, .reply = 1}));
  ASSERT_EQ(store.comments.size(), 1u);
  EXPECT_TRUE(store.comments[0].context.empty());
  EXPECT_TRUE(store.comments[0].refs.empty());
  EXPECT_EQ(store.comments[0].replies.size(), 1u);
  EXPECT_EQ(store.counters.reply, 1u);
  EXPECT_EQ(store.counters.attachment, 0u);
}

TEST(StoredWholeStore, NewerValuesFailThePlainReadingAndAreFoundOneByOne) {
  json::value parsed = json::parse(fixture_text("newer.json"));
  // Unknown keys never fail; the first value this version cannot read ends the read.
  EXPECT_EQ(read_error(parsed), "unknown variant `sleeping`, expected one of `working`, `asking`, `done`, `idle`");

  struct Found {
    std::string collection;
    std::size_t index;
    std::string pointer;  // inside the element
    std::string message;
  };
  // Listed in the order the scans below run, then by index, since both lists are compared position
  // by position. An element appears at most once, with its first failure. An empty pointer means
  // the element itself, as when a field is missing. Pointers are escaped: `a~0b~1c` is the key
  // `a~b/c`. Attachments and seen questions are scanned too and expected to yield nothing.
  const std::vector<Found> expected = {
      {"sessions", 0, "/collaborators/1/state",
       "unknown variant `sleeping`, expected one of `working`, `asking`, `done`, `idle`"},
      {"documents", 0, "/folds/a~0b~1c/k", "invalid type: integer `1`, expected a boolean"},
      {"comments", 0, "/replies/1/attachments/0/size", R"(invalid type: string "big", expected u64)"},
      {"comments", 1, "", "missing field `body`"},
      {"drafts", 0, "/answers/size/dismissed", R"(invalid type: string "maybe", expected a boolean)"},
      {"github_drafts", 0, "/side", "unknown variant `both`, expected `old` or `new`"},
      {"events", 1, "", "unknown variant `brand_new`, expected one of"},
  };
  std::vector<Found> found;
  const json::object& root = parsed.as_object();
  // `T` can't be deduced from a collection name, so the calls below spell out `operator()`.
  // Reading element by element keeps one bad record from hiding those after it.
  auto scan = [&]<class T>(const std::string& collection) {
    const json::array& elements = root.at(collection).as_array();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      auto read = record::tracked_from_value<T>(elements[i]);
      if (read) continue;
      std::string message = read.error().message;
      // The list of event kinds is cut off, so a new kind doesn't change this test: the position
      // of `one of` plus its six characters leaves a message ending in `expected one of`.
      if (message.starts_with("unknown variant `brand_new`")) message.resize(message.find("one of") + 6);
      found.push_back({collection, i, record::pointer(read.error().path), message});
    }
  };
  scan.operator()<model::Session>("sessions");
  scan.operator()<model::Document>("documents");
  scan.operator()<model::Comment>("comments");
  scan.operator()<model::Attachment>("attachments");
  scan.operator()<model::QuestionsDraft>("drafts");
  scan.operator()<model::QuestionsSeen>("questions_seen");
  scan.operator()<model::GithubDraft>("github_drafts");
  scan.operator()<model::Event>("events");
  // Asserted because the loop uses positions in `found` to index `expected`.
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].collection + "/" + std::to_string(expected[i].index));
    EXPECT_EQ(found[i].collection, expected[i].collection);
    EXPECT_EQ(found[i].index, expected[i].index);
    EXPECT_EQ(found[i].pointer, expected[i].pointer);
    EXPECT_EQ(found[i].message, expected[i].message);
  }
}

}  // namespace
}  // namespace zenip::stored
