/*
 * Checks the JSON form of stored documents, of the question records kept beside them, and of the
 * answers that put a document's keys first and add their own. A small book and a filled document
 * are the base values; the view builders start from them, so a change there reaches golden files,
 * key lists and literal texts together. Reading tests feed objects and arrays and expect either
 * the rewritten text or an error without a position. Writing tests fix key order, which optional
 * keys are left out, and what a failed write leaves behind. One test covers page renaming, which
 * has to update three members of a document at once.
 */
#include <gtest/gtest.h>

#include "model/documents/document.hpp"
#include "model/conversations/conversation_scroll.hpp"
#include "model/documents/peek_state.hpp"
#include "read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"
#include "support/json_keys.hpp"

namespace zenip::model {
namespace {

using cases::wrote;

using test::at;

// The smallest document the tests use: the six required members plus a revision. All other members
// keep their defaults, which is what shows that absent options are left out of the text. Other
// builders copy it and override fields, so a new member set here would appear in their output as
// well.
Document new_book() {
  Document d;
  d.id = "d3";
  d.path = "/home/ana/notes";
  d.title = "Notes";
  d.format = "book";
  d.created_at = at("2025-03-01T09:00:00Z");
  d.updated_at = at("2025-03-01T09:00:00Z");
  // A document read without `revision` gets 0, so 1 proves that the value itself is carried
  // through.
  d.revision = 1;
  return d;
}

// Gives each of the 13 keys a value that differs from its default, so that a key lost in reading
// or writing changes the result.
Document full_document() {
  Document d = new_book();
  d.format = "mermaid";
  d.path = "/home/ana/flow.mmd";
  d.kind = "flowchart";
  d.session_id = "s2";
  // Half a second checks that a fraction survives; `created_at` keeps the whole second set by the
  // base builder.
  d.updated_at = at("2025-03-01T10:15:00.5Z");
  d.revision = 7;
  d.closed = true;
  // `conversation_scroll` and `peek` are stored as loose JSON values, so the typed records are
  // converted first. Reading does not check their shape, as a case further down shows with a list
  // and a number in their place.
  d.reading = Reading{.page = "guide/setup",
                      .above = {"guide", "index"},
                      .diagram = "flow",
                      .place = ReadingPlace{"setup/3", 0.25},
                      .scroll = 40,
                      .conversation = "c4",
                      .thread_view = "sidebar",
                      .conversation_scroll = record::to_value(ConversationPlace{.message = "r2", .path = {0, 1}, .share = 0.5}),
                      .peek = record::to_value(PeekState{.comment = "c4",
                                                         .places = {PeekPlace{.root = "/home/ana/zenip", .path = "src/app.rs", .line = 12}},
                                                         .shown = PeekShownFile{"/home/ana/zenip", "src/app.rs"},
                                                         .at_place = true}),
                      .focus = "all",
                      .at = at("2025-03-01T10:00:00Z")};
  // Three shapes of favorite: a page, a name ending in a slash and one starting with `#`. They are
  // kept in the order given, not sorted.
  d.favorites = {"intro", "guide/", "#c4"};
  // Outer key is the page, inner key the summary, and the flag its fold state. `intro` is added
  // before `guide/setup` and `More` before `Details`, while the map keeps both levels sorted, so
  // the written order differs from the order of these lines.
  d.folds["intro"] = {{"More", false}, {"Details", true}};
  d.folds["guide/setup"] = {{"Steps", true}};
  return d;
}

// The order is the written order and also gives the array positions: counted from zero, `kind` is
// 4, `session_id` 5 and `created_at` 6.
const std::vector<std::string> document_keys = {"id",         "path",       "title",    "format", "kind",
                                                "session_id", "created_at", "updated_at", "revision", "closed",
                                                "reading",    "favorites",  "folds"};
// In the array form the two times stand after the optional `kind` and `session_id`, so an array
// must fill those places, with null if need be, to reach them.
const std::vector<std::string> document_required = {"id", "path", "title", "format", "created_at", "updated_at"};

TEST(DocumentRecords, GenericRules) {
  // Optional and nullable are different rules. `kind`, `session_id` and `reading` accept null as
  // absent, while `revision`, `closed`, `favorites` and `folds` may be left out but refuse null.
  test::check_record<Document>({.name = "Document",
                                .keys = document_keys,
                                .required = document_required,
                                .array_required = document_required,
                                .nullable = {"kind", "session_id", "reading"}},
                               full_document());
  // All five members are required, so no shorter array form exists.
  test::check_record<QuestionsDraft>(
      {.name = "QuestionsDraft",
       .keys = {"document", "page", "id", "answers", "updated_at"},
       .required = {"document", "page", "id", "answers", "updated_at"},
       .array_required = {"document", "page", "id", "answers", "updated_at"}},
      QuestionsDraft{"d3", "plan", "q1", {{"db", Answer{.choice = {"Postgres"}, .note = "for now"}}},
                     at("2025-03-01T09:00:00Z")});
  // `gone` is optional and stands last, so an array may simply end after `since`.
  test::check_record<QuestionsSeen>({.name = "QuestionsSeen",
                                     .keys = {"document", "block", "since", "gone"},
                                     .required = {"document", "block", "since"},
                                     .array_required = {"document", "block", "since"},
                                     .nullable = {"gone"}},
                                    QuestionsSeen{"d3", "plan/2", at("2025-03-01T09:00:00Z"), at("2025-03-02T09:00:00Z")});
}

// The required members without braces, so that text can be put on either side. The times differ by
// one second, which would reveal a swap of the two.
const std::string six = R"("id":"d1","path":"/b","title":"B","format":"book",)"
                        R"("created_at":"2025-01-01T00:00:00Z","updated_at":"2025-01-01T00:00:01Z")";
// Built from the constant above, which must stay defined first, as namespace-scope objects in one
// file are initialised in order. `revision` and `closed` are written even when the input lacked
// them.
const std::string six_written = "{" + six + R"(,"revision":0,"closed":false})";
// Appends the extra members after the required ones. A key repeated through it, such as `title`,
// is therefore the later of the two.
std::string document_with(const std::string& members) { return "{" + six + "," + members + "}"; }
// Fits only `reading`, `favorites` and `folds`, the keys written after `closed`. A `kind` or
// `session_id` would belong further forward, so those cases need their full text.
std::string written_with(const std::string& members) {
  return "{" + six + R"(,"revision":0,"closed":false,)" + members + "}";
}
// Left without its closing bracket so that a case can end it at once or add elements from
// `revision` onwards.
const std::string array_of_eight =
    R"(["d1","/b","B","book",null,null,"2025-01-01T00:00:00Z","2025-01-01T00:00:01Z")";

TEST(DocumentRecords, ReadingCases) {
  // `revision` covers the whole unsigned 64-bit range: 18446744073709551615 comes back digit for
  // digit, which a double could not hold, while -1 and 1.5 are refused. A case with several
  // outcomes gives the one for text first. The repeated `title` shows why they differ: text still
  // has both keys and is refused, whereas a parsed object holds one value per key and keeps the
  // later, `C`.
  cases::check<Document>({
      {"{" + six + "}", wrote(six_written)},
      {document_with(R"("kind":null,"reading":null,"session_id":null)"), wrote(six_written)},
      {document_with(R"("favorites":null)"), "invalid type: null, expected a sequence"},
      {document_with(R"("folds":null)"), "invalid type: null, expected a map"},
      {document_with(R"("revision":null)"), "invalid type: null, expected u64"},
      {document_with(R"("closed":null)"), "invalid type: null, expected a boolean"},
      {document_with(R"("revision":-1)"), "invalid value: integer `-1`, expected u64"},
      {document_with(R"("revision":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {document_with(R"("revision":18446744073709551615)"),
       wrote("{" + six + R"(,"revision":18446744073709551615,"closed":false})")},
      {document_with(R"("closed":1)"), "invalid type: integer `1`, expected a boolean"},
      {document_with(R"("favorites":["a",2])"), "invalid type: integer `2`, expected a string"},
      {document_with(R"("folds":{"p":{"x":"yes"}})"), "invalid type: string \"yes\", expected a boolean"},
      {document_with(R"("folds":{"p":[true]})"), "invalid type: sequence, expected a map"},
      // Both levels come out in ascending byte order; an empty inner map stays.
      {document_with(R"("folds":{"z":{"b":true,"a":false},"Z":{},"a":{"Zeta":true,"alpha":false}})"),
       wrote(written_with(R"("folds":{"Z":{},"a":{"Zeta":true,"alpha":false},"z":{"a":false,"b":true}})"))},
      // A summary given twice inside one page: the later value wins.
      {document_with(R"("folds":{"p":{"x":true,"x":false}})"), wrote(written_with(R"("folds":{"p":{"x":false}})"))},
      {document_with(R"("favorites":["b","a"])"), wrote(written_with(R"("favorites":["b","a"])"))},
      {document_with(R"("reading":{"page":"p"})"), "missing field `at`"},
      // The pages' own state beside the conversation is kept as they sent it, whatever
      // it holds.
      {document_with(R"("reading":{"page":"p","peek":{"comment":7},"conversation_scroll":[1],)"
                     R"("at":"2025-01-01T00:00:00Z"})"),
       wrote(written_with(R"("reading":{"page":"p","scroll":0.0,"conversation_scroll":[1],"peek":{"comment":7},)"
                          R"("at":"2025-01-01T00:00:00Z"})"))},
      // A key spelt with another letter case is not the key.
      {R"({"Id":"d1","path":"/b","title":"B","format":"book","created_at":"2025-01-01T00:00:00Z",)"
       R"("updated_at":"2025-01-01T00:00:01Z"})",
       "missing field `id`"},
      {document_with(R"("title":"C")"), "duplicate field `title`",
       wrote(R"({"id":"d1","path":"/b","title":"C","format":"book","created_at":"2025-01-01T00:00:00Z",)"
             R"("updated_at":"2025-01-01T00:00:01Z","revision":0,"closed":false})"),
       "duplicate field `title`"},
      {"true", "invalid type: boolean `true`, expected struct Document"},
  });
}

TEST(DocumentRecords, ArrayForms) {
  const std::string expecting = ", expected struct Document with 13 elements";
  // The reported length is the position of the first required element that is absent. Four
  // elements stop after `format`; `kind` and `session_id` may be missing, so the first gap that
  // counts is `created_at` at position 6, the same answer as for six elements. Two elements lack
  // `title` at position 2. The last case has 8 + 6 = 14 elements, one more than the record takes.
  cases::check<Document>({
      {array_of_eight + "]", wrote(six_written)},
      {array_of_eight + R"(,3,true,null,["p"]])", wrote("{" + six + R"(,"revision":3,"closed":true,"favorites":["p"]})")},
      {R"(["d1","/b","B","book","flowchart","s1"])", "invalid length 6" + expecting},
      {R"(["d1","/b","B","book"])", "invalid length 6" + expecting},
      {R"(["d1","/b"])", "invalid length 2" + expecting},
      {"[]", "invalid length 0" + expecting},
      {array_of_eight + R"(,0,false,null,[],{},1])", "trailing characters",
       "invalid length 14, expected fewer elements in array", "invalid length 14, expected 13 elements in sequence"},
  });
  // Three elements are enough because `gone` may be absent, and it is then left out of the text.
  // With two, `since` at position 2 is the first gap.
  cases::check<QuestionsSeen>({
      {R"(["d1","q/1","2025-01-01T00:00:00Z"])",
       wrote(R"({"document":"d1","block":"q/1","since":"2025-01-01T00:00:00Z"})")},
      {R"(["d1","q/1"])", "invalid length 2, expected struct QuestionsSeen with 4 elements"},
  });
  // An empty answer object is accepted and written with `"choice":[]`, while `dismissed` appears
  // only for the answer where it is true. Answers come out sorted by key, `a` before `b`.
  cases::check<QuestionsDraft>({
      {R"(["d1","p","q",{}])", "invalid length 4, expected struct QuestionsDraft with 5 elements"},
      {R"({"document":"d1","page":"p","id":"q","updated_at":"2025-01-01T00:00:00Z"})", "missing field `answers`"},
      {R"({"document":"d1","page":"p","id":"q","answers":{"b":{},"a":{"dismissed":true}},)"
       R"("updated_at":"2025-01-01T00:00:00Z"})",
       wrote(R"({"document":"d1","page":"p","id":"q","answers":{"a":{"choice":[],"dismissed":true},"b":{"choice":[]}},)"
             R"("updated_at":"2025-01-01T00:00:00Z"})")},
  });
}

TEST(DocumentRecords, Writing) {
  test::check_writes<Document>({
      // A new book: revision and closed are there, nothing optional is.
      {new_book(), R"({"id":"d3","path":"/home/ana/notes","title":"Notes","format":"book",)"
                   R"("created_at":"2025-03-01T09:00:00Z","updated_at":"2025-03-01T09:00:00Z","revision":1,"closed":false})"},
  });
  // Folds added for page b, then page a, come out with a first.
  Document d = new_book();
  // Indexing creates the page entry on first use. Pages and summaries are both added in descending
  // order, so text in insertion order would fail the check below.
  d.folds["b"]["y"] = true;
  d.folds["b"]["x"] = false;
  d.folds["a"]["q"] = true;
  std::string text = record::to_compact(d);
  EXPECT_NE(text.find(R"("folds":{"a":{"q":true},"b":{"x":false,"y":true}})"), std::string::npos) << text;
  // Direct writing and the route through a value must give the same text, as callers use both.
  EXPECT_EQ(json::to_compact(record::to_value(d)), text);
}

TEST(DocumentRecords, PathThatIsNotUnicodeFailsTheWrite) {
  Document d = new_book();
  // The byte 0xff cannot occur in UTF-8, whereas a file system path may contain it. The write has
  // to fail instead of changing the path.
  d.path = std::string("/home/\xff");
  // Filled beforehand so the last check can tell an untouched buffer from one that was cleared or
  // partly written.
  std::string out = "kept";
  EXPECT_EQ(test::error_of([&] { record::write_pretty(out, d); }), "path contains invalid UTF-8 characters");
  EXPECT_EQ(out, "kept");
}

TEST(DocumentRecords, RenamedPageIsFollowedByFavoritesReadingAndFolds) {
  Document d = full_document();
  // Only the entry equal to the old name is renamed. `a/` merely begins with it and stays, as does
  // `#c1`, and the order is kept.
  d.favorites = {"a", "a/", "#c1", "x"};
  // The renamed page is both the current page and one of those above it, so both places have to
  // change.
  d.reading = Reading{.page = "a", .above = {"a", "x"}, .at = at("2025-01-01T00:00:00Z")};
  // Both the old and the new name have folds. After the rename `b` holds only what `a` had: the
  // entry `Old` is replaced, not merged, and no key `a` remains.
  d.folds = {{"a", {{"S", true}}}, {"b", {{"Old", true}}}, {"x", {{"T", false}}}};
  rename_page(d, "a", "b");
  EXPECT_EQ(d.favorites, (std::vector<std::string>{"b", "a/", "#c1", "x"}));
  EXPECT_EQ(d.reading->page, "b");
  EXPECT_EQ(d.reading->above, (std::vector<std::string>{"b", "x"}));
  EXPECT_EQ(d.folds, (std::map<std::string, PageFolds>{{"b", {{"S", true}}}, {"x", {{"T", false}}}}));
}

TEST(DocumentRecords, GoldenStoreFiles) {
  EXPECT_EQ(test::expect_golden<Document>(test::fixture("document.min.json")), new_book());
  EXPECT_EQ(test::expect_golden<Document>(test::fixture("document.max.json")), full_document());
}

// ---- the answers that carry a document first

Comment document_comment() {
  // `document_id` matches the id of the base book, and the comment's own id is the key of the
  // status entry in the larger view.
  Comment c;
  c.id = "c1";
  c.document_id = "d3";
  c.body = "Why?";
  c.created_at = at("2025-03-01T09:05:00Z");
  c.updated_at = at("2025-03-01T09:05:00Z");
  c.revision = 1;
  return c;
}

// A view with its optional parts unset: no book, statuses, links or hand-back time, and an empty
// comment list. The key-order test and the smaller golden file both rely on that.
DocumentView diagram_view() {
  Document d = new_book();
  d.format = "mermaid";
  d.kind = "flowchart";
  d.path = "/home/ana/flow.mmd";
  return {.document = d,
          .source = "flowchart LR\n  a --> b\n",
          .exists = true,
          .render = {.engine = "mermaid"},
          .url = "http://127.0.0.1:7700/d/d3",
          .cursor = 12};
}

// Fills what the smaller view leaves unset, so the larger golden file covers the optional keys
// too.
DocumentView book_view() {
  DocumentView v = diagram_view();
  v.document = full_document();
  // The filled document is a `mermaid` one, so the format is changed back to suit a view with a
  // book outline. Its `kind` stays as it was.
  v.document.format = "book";
  v.render.options = {{"theme", "dark"}};
  v.book = BookOutline{.title = "Notes", .root = "/home/ana/notes", .home = "index"};
  v.comments = {ListedComment{document_comment(), std::nullopt}};
  v.handed_back_at = at("2025-03-01T11:00:00Z");
  v.statuses = std::map<std::string, ConversationStatus>{
      {"c1", ConversationStatus{.state = ConversationState::waits_for_human,
                                .group = ConversationGroup::needs,
                                .since = at("2025-03-01T09:06:00Z"),
                                .text = "waits for you"}}};
  // Outer key is the page, inner key the link as written in it. One link resolves to a page and a
  // fragment, the other carries only the reason why it is broken.
  v.links = {{"index", PageLinks{{"guide.md#setup", LinkTarget{.page = "guide", .fragment = "setup"}},
                                 {"gone.md", LinkTarget{.broken = "there is no page `gone.md` in the book"}}}}};
  return v;
}

using test::keys_of;

TEST(DocumentAnswers, ViewKeysFollowTheDocument) {
  // The document's keys stand at the top level, not under a `document` key, and come before the
  // view's own. `outline` and `comments` are written even with nothing in them, while unset
  // options are missing altogether.
  json::value v = record::to_value(diagram_view());
  EXPECT_EQ(keys_of(v), (std::vector<std::string>{"id", "path", "title", "format", "kind", "created_at", "updated_at",
                                                  "revision", "closed", "source", "exists", "outline", "render",
                                                  "comments", "url", "cursor"}));
  EXPECT_EQ(json::to_compact(v.at("comments")), "[]");
  EXPECT_EQ(json::to_compact(v.at("render")), R"({"engine":"mermaid"})");
}

TEST(DocumentAnswers, StatusesAbsentOrEmpty) {
  struct Case {
    std::optional<std::map<std::string, ConversationStatus>> statuses;
    std::string expected;  // the key's text, or empty when it must be missing
  };
  // An unset map and an empty one mean different things to a reader, so the first leaves the key
  // out and the second writes `{}`.
  const Case table[] = {
      {std::nullopt, ""},
      {std::map<std::string, ConversationStatus>{}, R"("statuses":{})"},
  };
  for (const auto& c : table) {
    DocumentView v = diagram_view();
    v.statuses = c.statuses;
    std::string text = record::to_compact(v);
    if (c.expected.empty()) {
      EXPECT_EQ(text.find("\"statuses\""), std::string::npos) << text;
    } else {
      // Including the following `"url":` in the search fixes the position of `statuses` as well as
      // its text.
      EXPECT_NE(text.find(c.expected + R"(,"url":)"), std::string::npos) << text;
    }
    EXPECT_EQ(json::to_compact(record::to_value(v)), text);
  }
}

TEST(DocumentAnswers, ListEntryAddsUnreadComments) {
  // The count is written even when it is 0, so a reader need not treat a missing key as none.
  test::check_writes<DocumentListEntry>({
      {{new_book(), 4},
       R"({"id":"d3","path":"/home/ana/notes","title":"Notes","format":"book","created_at":"2025-03-01T09:00:00Z",)"
       R"("updated_at":"2025-03-01T09:00:00Z","revision":1,"closed":false,"unread_comments":4})"},
      {{new_book(), 0},
       R"({"id":"d3","path":"/home/ana/notes","title":"Notes","format":"book","created_at":"2025-03-01T09:00:00Z",)"
       R"("updated_at":"2025-03-01T09:00:00Z","revision":1,"closed":false,"unread_comments":0})"},
  });
  // A handler adding its own key gets it after the record's keys.
  json::value v = record::to_value(DocumentListEntry{new_book(), 1});
  // A new key goes to the end, whereas assigning to `title` below changes the value but leaves the
  // key at index 2, after `id` and `path`.
  v.get_object()["url"] = "http://127.0.0.1:7700/d/d3";
  v.get_object()["title"] = "Renamed";
  EXPECT_EQ(keys_of(v).back(), "url");
  EXPECT_EQ(keys_of(v)[2], "title");
}

// The answers are checked in the writing direction only, each with a sparse and a filled value.
TEST(DocumentAnswers, GoldenFiles) {
  test::expect_written_golden(diagram_view(), test::fixture("document_view.min.json"));
  test::expect_written_golden(book_view(), test::fixture("document_view.max.json"));
  test::expect_written_golden(DocumentListEntry{new_book(), 0}, test::fixture("document_list_entry.min.json"));
  test::expect_written_golden(DocumentListEntry{full_document(), 4}, test::fixture("document_list_entry.max.json"));
}

}  // namespace
}  // namespace zenip::model
