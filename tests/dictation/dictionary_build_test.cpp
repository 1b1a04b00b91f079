/*
 * Runs dictionary builds against a fake agent and checks what it is asked, which words reach the
 * word file and which verdicts reach the cache. The agent reads its numbered answers from one
 * folder and logs each call's arguments, environment and input to another, so tests script a call
 * beforehand and inspect it afterwards. The log also serves as a signal: once 1.args exists the
 * agent is running, which the tests of cancelling and locking wait for.
 */
#include "dictation/dictionary_build.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "core/cancel.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "dictation/dictionary_terms.hpp"
#include "integrations/support.hpp"
#include "support/eventually.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;
using integrations::testing::ChecksTest;
using integrations::testing::read_text;
using integrations::testing::write_text;

// Each test gets its own book, log and answers folders, and the variables that would slow the fake
// agent, make it fail or change its time limit are cleared first.
class DictionaryBuildTest : public ChecksTest {
 protected:
  void SetUp() override {
    ChecksTest::SetUp();
    book_ = root_ / "book";
    log_ = root_ / "log";
    answers_ = root_ / "answers";
    for (const auto& folder : {book_, log_, answers_}) stdfs::create_directories(folder);
    env_.set("FAKE_CLAUDE_LOG", log_.string());
    env_.set("FAKE_CLAUDE_ANSWERS", answers_.string());
    for (const char* name : {"FAKE_CLAUDE_SLEEP", "FAKE_CLAUDE_EXIT", "ZENIP_DICTATION_AGENT_MS"}) env_.unset(name);
    write_config("[dictation]\nindex = true\nindex_agent = \"idx\"\n[agents.idx]\ncommand = [\"" +
                 integrations::testing::fakes("dictation") + "/claude\", \"-p\"]\n");
  }
  // Writes the same page.md each time, so a second call replaces the book's text.
  BookToIndex page(std::string_view text, std::vector<std::string> terms = {}) {
    write_text(book_ / "page.md", text);
    return BookToIndex{book_, {book_ / "page.md"}, std::move(terms)};
  }
  Dictionary dictionary() const { return *dictionary_of_book(book_); }
  std::string words_file() const { return read_text(dictionary_word_file(dictionary())); }
  stdfs::path cache_file() const { return home_ / "dictionary" / (dictionary_key(book_) + "-4.json"); }
  void answer(int call, std::string_view text) { write_text(answers_ / std::to_string(call), text); }
  // Counts up to the first gap, which works because the calls are logged as 1, 2, 3 and so on.
  int calls() const {
    int n = 0;
    while (stdfs::exists(log_ / (std::to_string(n + 1) + ".args"))) ++n;
    return n;
  }

  stdfs::path book_;
  stdfs::path log_;
  stdfs::path answers_;
};

TEST_F(DictionaryBuildTest, AsksTheAgentOnceAndAppendsTheAcceptedWords) {
  answer(1, "Here you are:\n```json\n[\"superwhisper\", \"Unrelated\"]\n```\nThat is all.");
  auto book = page("# Superwhisper and Kubernetes\nKubernetes\tagain and GitHub\n");
  build_dictionary_or_fail(book);
  // One line per candidate: the word, a tab, and the line it first stood in. Kubernetes occurs
  // twice but is sent once. The heading mark is gone, and the tab inside the second line became a
  // space, so that a tab only ever separates the two fields.
  EXPECT_EQ(read_text(log_ / "1.stdin"),
            "Superwhisper\tSuperwhisper and Kubernetes\nKubernetes\tSuperwhisper and Kubernetes\n"
            "GitHub\tKubernetes again and GitHub\n");
  EXPECT_EQ(read_text(log_ / "1.env"), "");  // thinking stays on
  EXPECT_EQ(read_text(log_ / "1.args"), "-p\n" + std::string(indexing_prompt()) + "\n");
  // The agent answered in lower case, yet the book's spelling is stored. "Unrelated" was never a
  // candidate and is dropped.
  EXPECT_EQ(words_file(), "Superwhisper\n");
  // Refused words are cached as well, under lower-case keys; without them the second build would
  // ask about GitHub and Kubernetes again.
  EXPECT_EQ(read_text(cache_file()), "{\n  \"github\": false,\n  \"kubernetes\": false,\n  \"superwhisper\": true\n}");
  // a second build finds every word known or cached and asks nothing
  build_dictionary_or_fail(book);
  EXPECT_EQ(calls(), 1);
  EXPECT_EQ(words_file(), "Superwhisper\n");
}

TEST_F(DictionaryBuildTest, KnownDeletedAndTheBooksOwnWordsAreNeverSent) {
  write_text(root_ / "dummy", "");
  fs::create_dirs(dictionary().folder);
  // Upper case on purpose: a deleted word stays out however the book spells it. The book's own
  // term "zenip" likewise covers "Zenip".
  write_text(dictionary().folder / "deleted.txt", "KUBERNETES\n");
  write_text(dictionary().folder / "woerterbuch.txt", "GitHub\n");
  answer(1, "[]");
  build_dictionary_or_fail(page("Superwhisper Kubernetes GitHub Zenip", {"zenip"}));
  EXPECT_EQ(read_text(log_ / "1.stdin"), "Superwhisper\tSuperwhisper Kubernetes GitHub Zenip\n");
  EXPECT_EQ(words_file(), "GitHub\n");
}

TEST_F(DictionaryBuildTest, WithoutAnIndexingAgentNothingIsTouched) {
  write_config("[dictation]\nindex = false\n");
  build_dictionary_or_fail(page("Superwhisper"));
  EXPECT_EQ(calls(), 0);
  EXPECT_FALSE(stdfs::exists(home_ / "dictionary"));
  // The variable overrides a config that has indexing switched on.
  env_.set("ZENIP_INDEX_DICTIONARY", "0");
  write_config("[dictation]\nindex = true\nindex_agent = \"idx\"\n[agents.idx]\ncommand = [\"claude\"]\n");
  build_dictionary_or_fail(page("Superwhisper"));
  EXPECT_FALSE(stdfs::exists(home_ / "dictionary"));
}

TEST_F(DictionaryBuildTest, LargeBooksGoInBatchesAndAFailedBatchKeepsTheEarlierVerdicts) {
  std::string text;
  // 4500 distinct terms, ten to a line, which makes batches of 2000, 2000 and 500.
  for (int i = 0; i < 4500; ++i) text += "Term" + std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
  answer(1, "[\"Term0\"]");
  answer(2, "[]");
  answer(3, "no list here");
  std::string failure;
  try {
    build_dictionary_or_fail(page(text));
  } catch (const Error& error) {
    failure = error.message();
  }
  EXPECT_EQ(failure, "reading the list of idx: no list in the answer");
  EXPECT_EQ(calls(), 3);
  auto lines = [&](int call) {
    std::string input = read_text(log_ / (std::to_string(call) + ".stdin"));
    return std::count(input.begin(), input.end(), '\n');
  };
  EXPECT_EQ(lines(1), 2000);
  EXPECT_EQ(lines(2), 2000);
  EXPECT_EQ(lines(3), 500);
  // The verdicts of the two answered batches are kept, refusals included. The word file is another
  // matter: Term0 was accepted, but the failed build writes no words.
  EXPECT_EQ(read_index_cache(book_).size(), 4000u);
  EXPECT_TRUE(read_index_cache(book_).at("term0"));
  EXPECT_FALSE(stdfs::exists(dictionary_word_file(dictionary())));
}

// The server stops during a build (its caller flag set): the agent is killed rather
// than waited for, and the build ends without a word added or a verdict kept.
TEST_F(DictionaryBuildTest, ABuildWhoseCallerGoesKillsItsAgentAndAddsNothing) {
  env_.set("FAKE_CLAUDE_SLEEP", "300");
  answer(1, "[\"Superwhisper\"]");
  auto book = page("# Superwhisper\n");
  // Declared before the future on purpose: the destructor of a future from std::async waits for
  // its thread, so the flag and the book must outlive it.
  std::atomic<bool> gone{false};
  auto build = std::async(std::launch::async, [&] {
    cancel::Scope scope(&gone);
    build_dictionary(book);
  });
  // The flag may only be set once the agent runs; set earlier, it could end the build before there
  // was an agent to kill.
  ASSERT_TRUE(zenip::testing::eventually([&] { return stdfs::exists(log_ / "1.args"); }));
  gone = true;
  EXPECT_TRUE(zenip::testing::eventually([&] { return build.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      << "the build waited for its agent";
  EXPECT_EQ(calls(), 1);
  EXPECT_FALSE(stdfs::exists(dictionary_word_file(dictionary())));
  EXPECT_FALSE(stdfs::exists(cache_file()));
}

TEST_F(DictionaryBuildTest, AHumanChangeDuringABuildSurvivesItsMerge) {
  answer(1, "[\"Superwhisper\"]");
  // Keeps the build busy for a second, so that the word is added while it is under way.
  env_.set("FAKE_CLAUDE_SLEEP", "1");
  auto book = page("Superwhisper");
  std::thread build([&] { build_dictionary_or_fail(book); });
  // EXPECT rather than ASSERT, because returning here would destroy a thread not yet joined, which
  // terminates the program.
  EXPECT_TRUE(zenip::testing::eventually([&] { return stdfs::exists(log_ / "1.args"); }));
  add_dictionary_term(dictionary(), "Handmade");  // waits for the build's lock
  build.join();
  // Both words must be there: neither writer may put back a list it read before the other's
  // change.
  EXPECT_EQ(words_file(), "Handmade\nSuperwhisper\n");
}

TEST_F(DictionaryBuildTest, AnUnreadableCacheCountsAsEmpty) {
  fs::create_dirs(home_ / "dictionary");
  // A wrong shape, a value that is not a boolean, text after the object and plain garbage: one
  // flaw discards the whole file, even when an entry before it could be read.
  for (std::string bad : {"[]", "{\"a\": 1}", "{\"a\": true} x", "not json"}) {
    write_text(cache_file(), bad);
    EXPECT_TRUE(read_index_cache(book_).empty()) << bad;
  }
  write_text(cache_file(), " {\"a\": true, \"b\": false} \n");
  EXPECT_EQ(read_index_cache(book_), (IndexCache{{"a", true}, {"b", false}}));
}

TEST(TermList, FindsTheArrayInTheAnswer) {
  EXPECT_EQ(parse_term_list("Sure. [\"A\", \"B\"] Done, no brackets."), (std::vector<std::string>{"A", "B"}));
  auto failure = [](std::string_view answer) {
    try {
      parse_term_list(answer);
    } catch (const Error& error) {
      return error.message();
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(failure("nothing"), "no list in the answer");
  EXPECT_EQ(failure("only ["), "no end of the list in the answer");
  EXPECT_EQ(failure("] before ["), "no end of the list in the answer");
  // Entries must be strings; only the fact of an error is checked, not its wording.
  EXPECT_NE(failure("[1, 2]"), "(no error)");
  // An empty context still gets its tab, so every line has two fields.
  EXPECT_EQ(candidate_text({{"A", "x\ty"}, {"B", ""}}), "A\tx y\nB\t\n");
  EXPECT_EQ(indexing_prompt().size(), 828u);
}

}  // namespace
}  // namespace zenip::dictation
