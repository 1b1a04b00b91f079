/*
 * Checks which words of a markdown page are picked as candidates for the dictionary, and the line
 * of context each one carries. Most tests pass a small page through the scanner and compare just
 * the words in page order; the tests for links and context look at the whole candidates. Together
 * they pin the order of the work: skip blocks that are not prose, clean the line, then judge its
 * words.
 */
#include "dictation/word_scanner.hpp"

#include <gtest/gtest.h>

namespace zenip::dictation {
namespace {

std::vector<std::string> words_of(std::string_view page) {
  std::vector<std::string> words;
  for (const auto& candidate : scan_page_words(page)) words.push_back(candidate.word);
  return words;
}

using Words = std::vector<std::string>;

TEST(WordScanner, PlainWords) {
  // `Jean-Luc` is split into two names, while the ticket key and the option stay whole. Two-letter
  // words, lower-case words, numbers and the web address are left out.
  EXPECT_EQ(words_of("Superwhisper iPhone JIRA-1234 snake_case_name API --dry-run Du Es haus e.g. 3.14 "
                     "http://Example.com word-with-hyphens Jean-Luc macOS GitHub HTTP2"),
            (Words{"Superwhisper", "iPhone", "JIRA-1234", "snake_case_name", "API", "--dry-run", "Jean", "Luc",
                   "macOS", "GitHub", "HTTP2"}));
}

TEST(WordScanner, RepeatsAndEdgePunctuation) {
  EXPECT_EQ(words_of("(Superwhisper), \u201ESuperwhisper\u201C and Superwhisper!\nsuperwhisper again"),
            (Words{"Superwhisper"}));
  EXPECT_EQ(words_of("Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa is too long"), Words{});
}

TEST(WordScanner, SkipsFrontMatterFencesHtmlAndTableRules) {
  EXPECT_EQ(words_of("---\ntitle: GitHub Actions\n---\nKubernetes"), (Words{"Kubernetes"}));
  // Front matter that is never closed swallows the rest of the page, so `Kubernetes` is not found.
  EXPECT_EQ(words_of("---\ntitle: GitHub Actions\nKubernetes"), Words{});
  // A fence closes with the same character repeated at least as often as it opened: four backticks
  // end a block of three, but backticks do not end a `~~~` block.
  EXPECT_EQ(words_of("```\nInside\n````\nOutside"), (Words{"Outside"}));
  EXPECT_EQ(words_of("~~~\nInside\n```\nStill\n~~~\nAfter"), (Words{"After"}));
  EXPECT_EQ(words_of("<div>Hidden</div>\n|---|---|\n| Cell | Other |"), (Words{"Cell", "Other"}));
}

TEST(WordScanner, CodeSpans) {
  // Lower-case code is kept where prose would not be, but paths, assignments and addresses are
  // not. Hex digits with at least one numeral are dropped, such as `d3`; `cafe` has no numeral and
  // `d3x` is not hex, so both stay.
  EXPECT_EQ(words_of("`max_tokens` `src/main.rs` `a=b` `me@x` `package.json` `config.example` `3f2a9c1` `cafe` "
                     "`d3` `c412` `d3x`"),
            (Words{"max_tokens", "config.example", "cafe", "d3x"}));
}

TEST(WordScanner, LinkTextsWithTheirContext) {
  // The link text counts as one candidate, followed by its words. The context has lost the list
  // mark, the address and the emphasis. The five-word link further down is too long to count as a
  // whole and gives only `Five`.
  auto found = scan_page_words("- see [Claude Code](https://claude.ai/code) for *more*");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], (IndexCandidate{"Claude Code", "see Claude Code for more"}));
  EXPECT_EQ(found[1].word, "Claude");
  EXPECT_EQ(found[2].word, "Code");
  EXPECT_EQ(found[2].context, "see Claude Code for more");
  EXPECT_EQ(words_of("[one two three four Five](x) [src/Main](y)"), (Words{"Five"}));
}

TEST(WordScanner, ContextIsTheCleanedLine) {
  auto found = scan_page_words("## The **Superwhisper** app");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1], (IndexCandidate{"Superwhisper", "The Superwhisper app"}));
  // The line has 306 characters, and its context is cut to the first 200.
  std::string long_line = "Zenip " + std::string(300, 'x');
  EXPECT_EQ(scan_page_words(long_line)[0].context, long_line.substr(0, 200));
}

TEST(WordScanner, LooksLikeTerm) {
  for (std::string yes : {"Superwhisper", "iPhone", "ABC-12", "a_b", "API", "--force", "ÄRGER"}) {
    EXPECT_TRUE(looks_like_term(yes)) << yes;
  }
  for (std::string no : {"Du", "haus", "a.b", "x", "--", "Ab", "what's:"}) EXPECT_FALSE(looks_like_term(no)) << no;
}

}  // namespace
}  // namespace zenip::dictation
