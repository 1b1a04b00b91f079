// Messages as GitHub markdown: the prose rewrites (chips, pictures and links,
// mentions, numbered references) with their notes, and whole messages with quoted
// code, changes, suggestions and questions blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "github/markdown.hpp"
#include "github/review_markdown.hpp"

namespace zenip::testing {
namespace {

using github::MarkdownContext;
using github::MarkdownWriter;

const std::string gh = "https://github.com/";

MarkdownContext context_or(std::vector<std::string> places = {}) {
  MarkdownContext context;
  context.repo = "o/r";
  context.commit = "C";
  context.branches = {"main", "feature/x"};
  context.reference_places = std::move(places);
  context.agent_names = {"claude"};
  return context;
}

TEST(ConversationMarkdown, ProseRewrites) {
  struct Case {
    std::string text;
    std::string markdown;
    std::size_t notes;
  };
  const std::vector<Case> cases = {
      {"see " + gh + "o/r/pull/12. and " + gh + "o/r/pull/13", "see #12. and #13", 1},
      {"[#7](" + gh + "x/y/issues/7)", "x/y#7", 1},
      {"[the fix](" + gh + "o/r/pull/7)", "[the fix](" + gh + "o/r/pull/7)", 0},
      {"a/" + gh + "o/r and x" + gh + "o/r", "a/" + gh + "o/r and x" + gh + "o/r", 0},
      {"(" + gh + "o/r)", "([o/r](" + gh + "o/r))", 1},
      {"<" + gh + "o/r/commit/0123456789abcdef>", "[0123456](" + gh + "o/r/commit/0123456789abcdef)", 1},
      {gh + "o/r/pull/12/files", gh + "o/r/pull/12/files", 0},
      {"[" + gh + "o/r/actions/runs/99](" + gh + "o/r/actions/runs/99)", "[Run 99](" + gh + "o/r/actions/runs/99)", 1},
      {"![plan](plan.png)", "_(picture in zenip: plan)_", 1},
      {"[Overview](docs/overview) and [mail](mailto:a@b) and [site](https://x.org)",
       "Overview and [mail](mailto:a@b) and [site](https://x.org)", 1},
      {"ask @claude, @claudex and me@claude", "ask claude, @claudex and me@claude", 1},
      {"see [2] and [5] not [1](https://x.org) [0] []", "see (place 2) and (line 40) not [1](https://x.org) [0] []", 1},
      {"https://acme.atlassian.net/browse/ABC-12?focus=1 https://acme.atlassian.net/browse/abc-12",
       "[ABC-12](https://acme.atlassian.net/browse/ABC-12?focus=1) https://acme.atlassian.net/browse/abc-12", 1},
      {"https://www.figma.com/design/KEY and https://figma.com/design/KEY/Design-System%20Two",
       "[Figma](https://www.figma.com/design/KEY) and [Design System Two](https://figma.com/design/KEY/Design-System%20Two)", 1},
      {"https://linear.app/team/issue/ENG-4/title", "[ENG-4](https://linear.app/team/issue/ENG-4/title)", 1},
      {"https://acme.atlassian.net/wiki/spaces/S/pages/123/My+Page%21", "[My Page!](https://acme.atlassian.net/wiki/spaces/S/pages/123/My+Page%21)", 1},
  };
  for (const auto& c : cases) {
    auto context = context_or({"place 1", "place 2", "place 3"});
    MarkdownWriter writer(context);
    writer.mark_places = {{5, "line 40"}};
    EXPECT_EQ(github::conversation_markdown(writer, c.text), c.markdown) << c.text;
    EXPECT_EQ(writer.notes.size(), c.notes) << c.text;
  }
}

TEST(ConversationMarkdown, BlobLinks) {
  auto context = context_or();
  std::vector<std::pair<std::string, std::string>> asked;
  context.commit_of_ref = [&](std::string_view repo, std::string_view ref) -> std::optional<std::string> {
    asked.emplace_back(repo, ref);
    return std::string("abc123");
  };
  MarkdownWriter writer(context);
  EXPECT_EQ(github::conversation_markdown(writer, gh + "o/r/blob/feature/x/docs/guide.md#L3-L9"),
            "[guide.md:3-9](" + gh + "o/r/blob/abc123/docs/guide.md#L3-L9)");
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"o/r", "feature/x"}}));
  const std::string full(40, 'a');
  EXPECT_EQ(github::conversation_markdown(writer, gh + "o/r/blob/" + full + "/a.ts#L4"),
            "[a.ts:4](" + gh + "o/r/blob/" + full + "/a.ts#L4)");
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(github::conversation_markdown(writer, gh + "p/q/blob/feature/x/docs/guide.md"),
            "[guide.md](" + gh + "p/q/blob/abc123/x/docs/guide.md)");
  EXPECT_EQ(asked.back(), (std::pair<std::string, std::string>{"p/q", "feature"}));
}

TEST(ConversationMarkdown, SmallTexts) {
  EXPECT_TRUE(github::is_ticket_key("ABC-12"));
  EXPECT_TRUE(github::is_ticket_key("A_1-7"));
  for (auto key : {"abc-1", "ABC-", "-1", "ABC-1a"}) EXPECT_FALSE(github::is_ticket_key(key)) << key;
  EXPECT_EQ(github::parse_line_anchor("L12"), (std::pair<std::uint32_t, std::uint32_t>{12, 12}));
  EXPECT_EQ(github::parse_line_anchor("L12-L20"), (std::pair<std::uint32_t, std::uint32_t>{12, 20}));
  for (auto anchor : {"L12-20", "12", "L", "L12C3"}) EXPECT_EQ(github::parse_line_anchor(anchor), std::nullopt) << anchor;
  EXPECT_EQ(github::percent_decode_text("%E2%82"), "%E2%82");
  EXPECT_EQ(github::percent_decode_text("a%20b%e2%82%ac"), "a b\xe2\x82\xac");
  EXPECT_EQ(github::path_segments("/a//b/"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(github::figma_title_of_slug("Design-System"), "Design System");
}

std::string fenced(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

TEST(ReviewMarkdown, CodeBlocks) {
  struct Case {
    std::string text;
    std::string markdown;
    std::vector<std::string> notes;
  };
  const std::string marks = "Marks and notes on code have no place on GitHub; the text names the line they point at.";
  const std::string quote = "Quoted code from this repository becomes a permalink to the commit, which GitHub shows as an excerpt.";
  const std::string change = "A change becomes a diff block, its changes inside lines as whole lines.";
  const std::vector<Case> cases = {
      {fenced({"See [1].", "```ts marks=12 note=\"12 x: y\"", "a", "b", "c", "```"}),
       fenced({"See (line 12).", "```ts", "a", "b", "c", "```"}),
       {"[1] becomes the place it points at.", marks}},
      {fenced({"```ts source=src/a.ts:3-5", "x", "```"}), gh + "o/r/blob/C/src/a.ts#L3-L5", {quote}},
      {fenced({"```ts source=./src/a.ts:7", "x", "```"}), gh + "o/r/blob/C/src/a.ts#L7", {quote}},
      {fenced({"```ts source=src/a.ts", "x", "```"}), fenced({"[src/a.ts](" + gh + "o/r/blob/C/src/a.ts)", "```ts", "x", "```"}), {}},
      {fenced({"```ts source=" + gh + "other/repo/blob/main/a.ts", "x", "```"}),
       fenced({"<" + gh + "other/repo/blob/main/a.ts>", "```ts", "x", "```"}), {}},
      {fenced({"```ts diff source=src/a.ts:3-5", " keep", "old [-x-]{+y+} end", "```"}),
       fenced({"[src/a.ts:3-5](" + gh + "o/r/blob/C/src/a.ts#L3-L5)", "```diff", " keep", "-old x end", "+old y end", "```"}),
       {change}},
      {fenced({"```questions", "  - id: q1", "    question: Which colour?", "    header: Colour", "- question: Why?", "```"}),
       "- Which colour?", {"A block of questions becomes a list of its questions."}},
      {fenced({"a `@claude [1]` @claude", "b `` x` ``", "c `open @claude"}),
       fenced({"a `@claude [1]` claude", "b `` x` ``", "c `open @claude"}),
       {"@ before an agent's name would mention a person on GitHub; the name goes without it."}},
      {fenced({"", "one", "", "", "", "", "two", ""}), fenced({"one", "", "two"}), {}},
      {fenced({"~~~~", "```", "inside", "~~~", "~~~~", "after"}), fenced({"```", "```", "inside", "~~~", "```", "after"}), {}},
  };
  for (const auto& c : cases) {
    auto result = github::review_markdown(c.text, context_or());
    EXPECT_EQ(result.markdown, c.markdown) << c.text;
    EXPECT_EQ(result.notes, c.notes) << c.text;
    EXPECT_FALSE(result.suggestion);
  }
}

TEST(ReviewMarkdown, SuggestionAtTheBox) {
  const auto text = fenced({"```ts diff source=src/a.ts:3-5", " keep", "old [-x-]{+y+} end", "```"});
  auto context = context_or();
  context.box_path = "src/a.ts";
  context.box_start = 3;
  context.box_end = 5;
  auto result = github::review_markdown(text, context);
  EXPECT_EQ(result.markdown, fenced({"```suggestion", "keep", "old y end", "```"}));
  EXPECT_EQ(result.notes, std::vector<std::string>{"The change at the box's lines becomes a suggestion the author applies with one click."});
  EXPECT_TRUE(result.suggestion);
  context.suggestions_off = true;
  result = github::review_markdown(text, context);
  EXPECT_TRUE(result.markdown.starts_with("[src/a.ts:3-5]")) << result.markdown;
  EXPECT_TRUE(result.suggestion);
}

TEST(ReviewMarkdown, PermalinkSourceFindsThePath) {
  auto context = context_or();
  context.file_at_commit = [](std::string_view path) { return path == "src/a.ts"; };
  auto result = github::review_markdown(fenced({"```ts source=" + gh + "o/r/blob/feature/x/src/a.ts#L3-L5", "x", "```"}), context);
  EXPECT_EQ(result.markdown, gh + "o/r/blob/C/src/a.ts#L3-L5");
}

TEST(ReviewMarkdown, ArbitraryTextNeverBreaks) {
  std::mt19937 random(7);
  const std::string alphabet = "[]()!@#`~-+{}:/ \nabc1https://github.com/o/r/pull/";
  const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  auto context = context_or({"p"});
  while (std::chrono::steady_clock::now() < stop) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += alphabet[random() % alphabet.size()];
    auto result = github::review_markdown(text, context);
    EXPECT_LE(result.notes.size(), 10u);
  }
}

}  // namespace
}  // namespace zenip::testing
