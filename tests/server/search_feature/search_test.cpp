// `search` against a real server: pages, sections, nodes, glossary terms, documents,
// sessions and conversations of a fixture book, found case- and accent-blind, ranked,
// cut per group and counted.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// Sends queries to a running server and checks the hits, groups and counts of the JSON it answers.
// The helpers take an answer apart: hits_of gives the list, first_of_kind picks a hit, and
// snippet_text flattens its snippet into a string that can be compared by eye. Tests on the Search
// fixture each get their own server with the search/book pages and add conversations through
// comment(). The tests outside it start their own servers, because they need a set clock or other
// pages.
json::value search(ConversationServer& server, json::object query) { return server.call("search", query); }

// The reference points into the answer, which therefore has to be kept in a variable for as long
// as the hits are used.
const json::array& hits_of(const json::value& answer) { return answer.as_object().at("hits").as_array(); }

// The first hit of a kind, or null.
json::value first_of_kind(const json::value& answer, std::string_view kind) {
  for (const auto& hit : hits_of(answer)) {
    if (hit.as_object().at("kind").as_string() == kind) return hit;
  }
  // Callers assert is_object() before reading fields, so a missing kind fails with a clear
  // message.
  return nullptr;
}

// Joins the parts in order and puts matches in brackets: "Die ", "Straße" as a hit and " ist lang"
// give "Die [Straße] ist lang". A hit without a snippet gives an empty string.
std::string snippet_text(const json::value& hit) {
  std::string out;
  const auto* snippet = hit.as_object().if_contains("snippet");
  if (snippet == nullptr) return out;
  for (const auto& part : snippet->as_array()) {
    const auto& object = part.as_object();
    std::string text(object.at("text").as_string());
    // The presence of the key "hit" marks a match; its value is not looked at.
    out += object.contains("hit") ? "[" + text + "]" : text;
  }
  return out;
}

json::value comment(std::string_view body, json::object more = {}) {
  json::object params{{"document", "d1"}, {"body", json::value(body)}, {"author", "user"}};
  // Later values replace the defaults of the same name, so a test can also change the author or
  // document.
  for (const auto& [key, value] : more) params[key] = value;
  return params;
}

class Search : public ::testing::Test {
 protected:
  ConversationServer server{"search/book"};
};

TEST_F(Search, BlankQueryAndUnknownScopeAnswerNothing) {
  // "deploy" does occur in this book, so the second answer is empty because of its scope. The
  // counts are an empty object, without zeros for the groups.
  for (const auto& query : {json::object{{"query", "   \t "}}, json::object{{"query", "deploy"}, {"scope", "foo"}}}) {
    auto answer = search(server, query);
    EXPECT_EQ(json::to_compact(answer), R"({"hits":[],"counts":{}})");
  }
}

TEST_F(Search, FindsPagesSectionsNodesAndGlossaryTerms) {
  auto section = first_of_kind(search(server, {{"query", "ROLLBACK"}}), "section");
  ASSERT_TRUE(section.is_object());
  EXPECT_EQ(section.at("title"), "Rollback steps");
  EXPECT_EQ(section.at("page"), "docs/deploy");
  EXPECT_EQ(section.at("page_title"), "Deploy guide");
  EXPECT_EQ(section.at("status"), "Draft");
  EXPECT_EQ(section.at("document"), "d1");
  EXPECT_EQ(section.at("session"), "work");
  EXPECT_EQ(section.at("group"), "pages");

  // The words are given in the reverse of the title's order and still find "Deploy guide".
  auto page = first_of_kind(search(server, {{"query", "guide deploy"}, {"scope", "pages"}}), "page");
  ASSERT_TRUE(page.is_object());
  EXPECT_EQ(page.at("title"), "Deploy guide");
  // No brackets, because the words matched in the title; the snippet shows the page's intro
  // instead.
  EXPECT_EQ(snippet_text(page), "Intro paragraph about shipping.");

  auto nodes = search(server, {{"query", "bundle"}, {"scope", "nodes"}});
  ASSERT_EQ(hits_of(nodes).size(), 1u) << json::to_compact(nodes);
  EXPECT_EQ(hits_of(nodes)[0].at("title"), "Build the bundle");
  EXPECT_EQ(hits_of(nodes)[0].at("node"), "build");

  auto glossary = first_of_kind(search(server, {{"query", "package"}}), "glossary");
  ASSERT_TRUE(glossary.is_object());
  // The query word is not in the title, so the term was found by other text of its entry.
  EXPECT_EQ(glossary.at("title"), "Bundle");
  EXPECT_EQ(glossary.at("page"), "glossary");
  EXPECT_TRUE(glossary.as_object().contains("anchor"));
}

TEST_F(Search, DocumentsAndSessionsShareAGroup) {
  auto answer = search(server, {{"query", "work"}, {"scope", "documents"}});
  auto session = first_of_kind(answer, "session");
  ASSERT_TRUE(session.is_object()) << json::to_compact(answer);
  EXPECT_EQ(session.at("group"), "documents");
  EXPECT_EQ(session.at("title"), "work");
  auto document = first_of_kind(answer, "document");
  ASSERT_TRUE(document.is_object()) << json::to_compact(answer);  // its session's name matches
  EXPECT_EQ(document.at("document"), "d1");
}

TEST_F(Search, ConversationsAreFoundAccentBlindAndTitledFromTheirBody) {
  server.call("comment.add", comment("Die Straße ist lang"));
  // Matches the query too but is pending, so it must stay out of the hits and the count: two of
  // the three comments are found.
  server.call("comment.add", comment("Straße pending", {{"pending", true}}));
  // One word of 70 letters, too long for a title made from the body. The cut falls inside it and
  // no whole word is left, so the title is just "…".
  const std::string long_word(70, 'x');
  server.call("comment.add", comment(long_word + " strasse"));

  auto answer = search(server, {{"query", "strasse"}, {"scope", "conversations"}});
  const auto& hits = hits_of(answer);
  ASSERT_EQ(hits.size(), 2u) << json::to_compact(answer);
  std::vector<std::string> titles;
  for (const auto& hit : hits) titles.emplace_back(hit.at("title").as_string());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Die Straße ist lang"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "…"), titles.end());
  for (const auto& hit : hits) {
    EXPECT_EQ(hit.at("status"), "open");
    // The comments were added with the author "user", which a hit names "human".
    EXPECT_EQ(hit.at("author"), "human");
    if (hit.at("title") == "Die Straße ist lang") {
      // The query "strasse" has seven letters and the marked "Straße" six: the match is made on
      // folded text but marked in the original spelling.
      EXPECT_EQ(snippet_text(hit), "Die [Straße] ist lang");
    }
  }
  EXPECT_EQ(json::to_compact(answer.at("counts")), R"({"conversations":2})");
}

TEST_F(Search, LimitZeroKeepsOneHitPerGroupAndCountsAll) {
  server.call("comment.add", comment("the deploy broke"));
  server.call("comment.add", comment("deploy again"));
  // A limit of zero still keeps one hit for each group that has any, and the counts are taken
  // before the cut: one conversation is shown, two are counted.
  auto answer = search(server, {{"query", "deploy"}, {"limit", 0}});
  std::map<std::string, int> kept;
  for (const auto& hit : hits_of(answer)) ++kept[std::string(hit.at("group").as_string())];
  for (const auto& [group, count] : kept) EXPECT_EQ(count, 1) << group;
  EXPECT_EQ(answer.at("counts").at("conversations"), 2);
  EXPECT_GE(answer.at("counts").at("pages").to_number<int>(), 1);
  // The same over /api/rpc.
  auto over_http = server.rpc(json::object{{"method", "search"}, {"params", json::object{{"query", "deploy"}, {"limit", 0}}}});
  EXPECT_EQ(json::to_compact(over_http.at("result").at("counts")), json::to_compact(answer.at("counts")));
}

TEST_F(Search, SortsByScoreThenTimeThenTitle) {
  auto answer = search(server, {{"query", "deploy"}});
  const auto& hits = hits_of(answer);
  for (std::size_t i = 1; i < hits.size(); ++i) {
    // Neighbours of equal score pass here; their order is what SearchOrder checks.
    EXPECT_GE(hits[i - 1].at("score").to_number<int>(), hits[i].at("score").to_number<int>());
  }
}

// Hits of equal score: the later one first, whatever their titles say (a title
// decides only between hits of one time, which messages written one after the
// other never share).
TEST(SearchOrder, EqualScoresPutTheLaterHitFirst) {
  struct Case {
    std::string name;
    std::vector<std::string> bodies;  // "+1s" moves the server's clock
    std::vector<std::string> ids;     // the conversations' hits, in the answer's order
  };
  // In the second case "deploy alfa" is c1 and "deploy zulu", a second later, is c2. Sorting by
  // title would give c1, c2; the expected c2, c1 can come from the time alone.
  const std::vector<Case> cases = {
      {"title order agrees", {"deploy zulu", "+1s", "deploy alfa"}, {"c2", "c1"}},
      {"title order disagrees", {"deploy alfa", "+1s", "deploy zulu"}, {"c2", "c1"}},
      {"three", {"deploy same", "+1s", "deploy same", "+1s", "deploy same"}, {"c3", "c2", "c1"}},
  };
  for (const Case& c : cases) {
    // A new server for each case starts the ids at c1 again, and the set clock makes the gaps
    // between comments those of the "+1s" entries.
    ConversationServer server("search/book", {{"ZENIP_NOW", "2026-06-01T08:00:00Z"}});
    for (const auto& body : c.bodies) {
      if (body == "+1s") {
        server.call("clock.advance", json::object{{"by", "1s"}});
      } else {
        server.call("comment.add", comment(body));
      }
    }
    auto answer = search(server, {{"query", "deploy"}, {"scope", "conversations"}});
    std::vector<std::string> ids;
    // A set of one value means that all hits scored the same. With different scores the order
    // would say nothing about time.
    std::set<std::int64_t> scores;
    for (const auto& hit : hits_of(answer)) {
      ids.emplace_back(hit.at("comment").as_string());
      scores.insert(hit.at("score").to_number<std::int64_t>());
    }
    EXPECT_EQ(ids, c.ids) << c.name << ": " << json::to_compact(answer);
    EXPECT_EQ(scores.size(), 1u) << c.name << ": the case needs equal scores";
  }
}

// A block a plugin draws from its source is found, and shown, by the words a reader
// sees on the page: a questions block's question and options, an http block's
// request by its name; its source's keys and marks are no words of the page.
TEST(SearchReaderWords, BlocksDrawnFromTheirSourceShowTheirWords) {
  ConversationServer server{"search/blocks"};
  struct Case {
    std::string query;
    std::string snippet;  // of the page's hit, matches in brackets
  };
  // The matches are marked where they stand in the page's text, whatever the order of the query.
  // For "amber", near the end, the snippet drops the start of the text and opens with "…".
  for (const Case& c : std::vector<Case>{
           {"colour signup", "Button Which [colour] should the [signup] button have? Teal calm and quiet Amber"},
           {"amber", "…signup button have? Teal calm and quiet [Amber]"},
           {"signup users", "List the [signup] [users]"},
       }) {
    auto answer = search(server, {{"query", json::value(c.query)}, {"scope", "pages"}});
    ASSERT_EQ(hits_of(answer).size(), 1u) << c.query << ": " << json::to_compact(answer);
    EXPECT_EQ(snippet_text(hits_of(answer)[0]), c.snippet) << c.query;
  }
  // The source's own words find nothing.
  for (const std::string query : {"options label", "questions id", "@name"}) {
    auto answer = search(server, {{"query", json::value(query)}, {"scope", "pages"}});
    EXPECT_TRUE(hits_of(answer).empty()) << query << ": " << json::to_compact(answer);
  }
}

TEST_F(Search, ParametersAreChecked) {
  // A query of the wrong type is an error, unlike the unknown scope above, which gets an empty
  // answer.
  auto error = server.error("search", json::object{{"query", 5}});
  EXPECT_EQ(error.at("code"), "invalid_params");
}

}  // namespace
}  // namespace zenip::testing
