// Permalinks to lines in a GitHub markdown text: links to the pull request's repository
// with a line fragment are read in text order, everything else is left out.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "github/permalinks.hpp"

namespace zenip::testing {
namespace {

// Flattens the quotes into one text, so a single comparison covers their number, order and values.
// An empty result means that no link was accepted.
std::string quotes_text(std::string_view markdown) {
  std::string text;
  for (const auto& q : github::code_quotes_in(markdown, "acme/app")) {
    text += q.commit + " " + q.path + " " + std::to_string(q.start) + "-" + std::to_string(q.end) + ";";
  }
  return text;
}

TEST(Permalinks, LinksWithLinesOfTheRepository) {
  const struct {
    std::string markdown;
    std::string quotes;
  } cases[] = {
      {"See [src/app.kt lines 12 to 15](https://github.com/acme/app/blob/4b1e0d2/src/app.kt#L12-L15).",
       "4b1e0d2 src/app.kt 12-15;"},
      {"https://github.com/acme/app/blob/c0ffee/a/b.txt#L7\nand <https://github.com/acme/app/blob/c1/x.md#L9-L3>",
       "c0ffee a/b.txt 7-7;c1 x.md 9-3;"},
      {"no fragment https://github.com/acme/app/blob/c0ffee/a.txt", ""},
      {"not lines https://github.com/acme/app/blob/c0ffee/a.txt#readme", ""},
      {"bad lines https://github.com/acme/app/blob/c0ffee/a.txt#L1x https://github.com/acme/app/blob/c/a#L2-9", ""},
      {"another repository https://github.com/acme/tool/blob/c0ffee/a.txt#L1", ""},
      {"no path https://github.com/acme/app/blob/c0ffee#L1 https://github.com/acme/app/blob/c0ffee/#L1", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(quotes_text(c.markdown), c.quotes) << c.markdown;
}

TEST(Permalinks, UrlOfAQuote) {
  EXPECT_EQ(github::code_quote_url("acme/app", {"4b1e0d2", "src/app.kt", 12, 15}),
            "https://github.com/acme/app/blob/4b1e0d2/src/app.kt#L12-L15");
  EXPECT_EQ(github::code_quote_url("acme/app", {"c", "a.txt", 7, 7}), "https://github.com/acme/app/blob/c/a.txt#L7");
  // An end before the start is left out of the address. A link read as 9-3 is therefore written
  // back as #L9 alone.
  EXPECT_EQ(github::code_quote_url("acme/app", {"c", "a.txt", 9, 3}), "https://github.com/acme/app/blob/c/a.txt#L9");
}

// Random texts made of the pieces a permalink has, for a fifth of a second.
TEST(Permalinks, ArbitraryTextNeverFails) {
  // The long number does not fit 32 bits, and the byte \xff is never valid in UTF-8. Whole pieces
  // are joined, because single random characters would hardly ever form a link.
  const std::string_view pieces[] = {"https://github.com/acme/app/blob/", "#L", "-L", "/", "1", "99999999999", " ",
                                     ")", "\n", "a", "\xff", "#"};
  // The fixed seed gives the same row of texts on each run; only how far the loop gets depends on
  // the machine.
  std::mt19937 random(7);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < until) {
    std::string text;
    for (int i = 0; i < 24; ++i) text += pieces[random() % std::size(pieces)];
    // An exception here fails the test by itself, so the loop only has to check that accepted
    // links are complete.
    for (const auto& q : github::code_quotes_in(text, "acme/app")) {
      EXPECT_FALSE(q.path.empty()) << text;
      EXPECT_FALSE(q.commit.empty()) << text;
    }
  }
}

}  // namespace
}  // namespace zenip::testing
