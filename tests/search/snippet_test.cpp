// Snippets: the window around the first match, the marks on the words as written, and
// "…" where the window cuts the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/snippet.hpp"

namespace zenip::search {
namespace {

// Parts written as one text, marked parts in [brackets].
std::string shown(const std::vector<model::SnippetPart>& parts) {
  std::string out;
  for (const auto& part : parts) out += part.hit ? "[" + part.text + "]" : part.text;
  return out;
}

std::vector<std::string> terms(std::initializer_list<const char*> words) { return {words.begin(), words.end()}; }

TEST(Snippet, MarksTheWordsAsWritten) {
  EXPECT_EQ(shown(make_snippet("Die Straße   ist\nlang", terms({"strasse"}))), "Die [Straße] ist lang");
  EXPECT_EQ(shown(make_snippet("abc", terms({"ab", "bc"}))), "[abc]");
  EXPECT_EQ(shown(make_snippet("ab cd", terms({"ab", "cd"}))), "[ab] [cd]");
  EXPECT_TRUE(make_snippet("", terms({"a"})).empty());
  auto parts = make_snippet("x MÜLLER y", terms({"muller"}));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_TRUE(parts[1].hit);
  EXPECT_FALSE(parts[0].hit);
}

TEST(Snippet, WindowStartsAtASpaceBeforeALateMatch) {
  // words of 9 letters and a space: characters 59 to 98 hold spaces at 59, 69, 79, 89.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "aaaaaaaaa ";
  text += "needle tail";
  auto parts = make_snippet(text, terms({"needle"}));
  ASSERT_GE(parts.size(), 2u);
  EXPECT_EQ(parts[0].text, "…aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa ");
  EXPECT_EQ(parts[1].text, "needle");
  // Without a space in that stretch, the window starts at the match.
  std::string solid(100, 'b');
  auto cut = make_snippet(solid + " needle", terms({"needle"}));
  EXPECT_EQ(shown(cut), "…[needle]");
}

TEST(Snippet, LongTextEndsWithEllipsisAtASpace) {
  std::string text = "start";
  while (text.size() < 300) text += " word";
  auto parts = make_snippet(text, terms({"start"}));
  std::string all = shown(parts);
  ASSERT_TRUE(all.ends_with("…"));
  EXPECT_LE(all.size() - std::string("…").size() - 2, 140u);
  EXPECT_TRUE(all.substr(0, all.size() - std::string("…").size()).ends_with("word"));
  auto plain = make_snippet(text, terms({"absent"}));
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0].hit);
  EXPECT_TRUE(plain[0].text.starts_with("start word"));
}

}  // namespace
}  // namespace zenip::search
