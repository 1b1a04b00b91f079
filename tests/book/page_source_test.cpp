// Page sources: titles, text under the title, pages from templates, empty pages, free
// file names taken exclusively, and the book's templates.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "book/page_source.hpp"
#include "book/text_edit.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "support/scoped.hpp"

namespace zenip::book::testing {
namespace {

// Gives the line, counted from 0, and the title. A heading with no text gives "0:", which stays
// distinct from "none".
std::string title_outcome(std::string_view text) {
  auto title = page_title_of_source(text);
  return title ? std::to_string(title->line) + ":" + title->title : "none";
}

TEST(PageSource, TitleRule) {
  // Closing hashes are dropped only after a space, so "Issue#" keeps its own. Headings inside a
  // fence are passed over, and a fence ends at a line with the same three-character marker,
  // whatever its length or the text after it: "````" is closed by "```", and so is "```" by
  // "```js". Lines of the front matter are counted too, while a block that is never closed is read
  // as plain text.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"# Setup ##\n", "0:Setup"},
      {"# Issue#\n", "0:Issue"},
      {"#Setup\n", "none"},
      {"  # Setup\n", "none"},
      {"## Setup\n", "none"},
      {"# \n", "0:"},
      {"# T\r\n", "0:T"},
      {"```\n# In code\n```\n# After\n", "3:After"},
      {"  ~~~\n# In code\n~~~\n# After\n", "3:After"},
      {"~~~\n```\n# Still code\n~~~\n# After\n", "4:After"},
      {"````\n# In code\n```\n# After\n", "3:After"},
      {"```\n# In\n```js\n# After\n", "3:After"},
      {"---\n# not a title\n---\n# Title\n", "3:Title"},
      {"---\n# Unclosed\n", "1:Unclosed"},
      {"", "none"},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(title_outcome(text), expected) << text::debug_quoted(text);
}

struct SourceEditRow {
  std::string name;
  std::string text;
  // The new title in one test, the text to insert in the other.
  std::string argument;
  std::string expected;
};

TEST(PageSource, SetsTheTitle) {
  // The title is trimmed before it is written. A new heading is followed by an empty line only
  // when text comes after it, and a front matter that ends without a newline first gets one, so
  // that the heading does not join the closing marker.
  const std::vector<SourceEditRow> rows = {
      {"the front matter title follows when it exists", "---\ntitle: Old\n---\n# Old\nBody", "  New  ",
       "---\ntitle: New\n---\n# New\nBody"},
      {"a page without a heading gets one", "Body", "New", "# New\n\nBody"},
      {"under the front matter, which gets no title key", "---\na: 1\n---\nBody", "New", "---\na: 1\n---\n# New\n\nBody"},
      {"CRLF: every line keeps its ending", "# Old\r\nBody\r\n", "New", "# New\r\nBody\r\n"},
      {"CRLF: new lines end like the others", "---\r\na: 1\r\n---\r\nBody\r\n", "New",
       "---\r\na: 1\r\n---\r\n# New\r\n\r\nBody\r\n"},
      {"a page that is only its front matter", "---\na: 1\n---", "New", "---\na: 1\n---\n# New\n"},
  };
  for (const auto& row : rows) EXPECT_EQ(set_page_title_in_source(row.text, row.argument), row.expected) << row.name;
}

TEST(PageSource, InsertsUnderTheTitle) {
  // The inserted text has one empty line on each side, and an empty line already under the heading
  // is used rather than doubled. With no heading, the text goes under the front matter or at the
  // very start. Its own line breaks take on the page's ending, as the two quoted lines of the CRLF
  // row show.
  const std::vector<SourceEditRow> rows = {
      {"text follows the heading directly", "# T\nfoo\n", "> q", "# T\n\n> q\n\nfoo\n"},
      {"an empty line follows the heading", "# T\n\nfoo\n", "> q", "# T\n\n> q\n\nfoo\n"},
      {"a missing final newline stays missing", "# T\nfoo", "> q", "# T\n\n> q\n\nfoo"},
      {"a lone heading without a final newline", "# T", "> q", "# T\n\n> q"},
      {"under the front matter", "---\na: 1\n---\nfoo\n", "> q", "---\na: 1\n---\n\n> q\n\nfoo\n"},
      {"an empty page", "", "> q", "\n> q\n"},
      {"CRLF", "# T\r\nfoo\r\n", "> a\n> b", "# T\r\n\r\n> a\r\n> b\r\n\r\nfoo\r\n"},
  };
  for (const auto& row : rows) EXPECT_EQ(insert_text_after_title(row.text, row.argument), row.expected) << row.name;
}

struct TemplateRow {
  std::string name;
  // The page being replaced: its order, its parent and the quote under its heading are carried
  // over, but not the heading.
  std::string old_text;
  std::string template_text;
  std::string title;
  std::string expected;
};

TEST(PageSource, PagesFromTemplates) {
  const std::string plan = "---\nStatus: Open\ntitle: Plan\n---\n\n\n# {{title}}\n\n## Goals\n";
  // Keys are matched in any case and written in small letters, the page's own before the
  // template's. The template's title, summary and description keys are left out. The heading gets
  // the trimmed title while other places get it as given, so " X " leaves two spaces in "About  X
  // .". Values such as 1.5 and yes come out in quotes, which keeps them text when read again.
  const std::vector<TemplateRow> rows = {
      {"order, the template's keys, the old quote", "---\norder: 3\n---\n# Old\n\n> Why this page\n", plan, "Launch",
       "---\norder: 3\nStatus: Open\n---\n\n# Launch\n\n> Why this page\n\n## Goals\n"},
      {"a template without a heading", "", "Some text\n", "T", "# T\n\nSome text\n"},
      {"{{title}} is filled in everywhere, untrimmed", "", "# {{title}}\nAbout {{title}}.\n", " X ",
       "# X\nAbout  X .\n"},
      {"parent first, then order; +7 becomes 7", "---\nORDER: +7\nParent: ../a.md\n---\n", "# {{title}}\n", "T",
       "---\nparent: ../a.md\norder: 7\n---\n\n# T\n"},
      {"an order that is no integer is copied as read", "---\norder: 1.5\n---\n", "# {{title}}\n", "T",
       "---\norder: \"1.5\"\n---\n\n# T\n"},
      {"a list order is copied as a list", "---\norder: [a, b]\n---\n", "# {{title}}\n", "T",
       "---\norder: [a, b]\n---\n\n# T\n"},
      {"progress passes, summary does not", "", "---\nprogress: yes\nsummary: s\ndescription: d\nTags: [a]\n---\n# {{title}}\n",
       "T", "---\nprogress: \"yes\"\nTags: [a]\n---\n\n# T\n"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(page_source_from_template(row.old_text, row.template_text, row.title), row.expected) << row.name;
}

TEST(PageSource, EmptyPagesAndTheFrontMatterText) {
  EXPECT_TRUE(page_is_empty(""));
  EXPECT_TRUE(page_is_empty("---\na: 1\n---"));
  EXPECT_TRUE(page_is_empty("# Title\n\n   \r\n"));
  EXPECT_FALSE(page_is_empty("# Title\nx\n"));
  // A pair of fence markers counts as content even with nothing between them.
  EXPECT_FALSE(page_is_empty("```\n```\n"));
  EXPECT_EQ(front_matter_text("---\r\na: 1\r\nb: 2\r\n---\r\nx"), "a: 1\r\nb: 2\r\n");
  // An empty block and no block both give an empty text, so this result cannot tell whether a page
  // has front matter.
  EXPECT_EQ(front_matter_text("---\n---\n"), "");
  EXPECT_EQ(front_matter_text("no block"), "");
  // The key is found in any case and with a space before the colon.
  EXPECT_TRUE(front_matter_has_title_key("---\nTitle : x\n---\n"));
  EXPECT_FALSE(front_matter_has_title_key("# Title\n"));
}

TEST(PageSource, FenceMarkers) {
  // The marker is cut to three characters, so "~~~~" and "~~~" compare equal when a fence is
  // closed. Blanks before it are skipped, the two-byte no-break space among them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"```", "```"},         {"  ```js", "```"},   {"\xC2\xA0```", "```"}, {"\t~~~~\r", "~~~"},
      {"   ", ""},            {"", ""},             {"``", ""},             {"x```", ""},
      {"\xC2\xA0", ""},     {"# ```", ""},
  };
  for (const auto& [line, marker] : cases) EXPECT_EQ(fence_marker_of(line), marker) << text::debug_quoted(line);
}

TEST(PageSource, FreeNames) {
  zenip::testing::TempDir dir;
  EXPECT_EQ(free_page_file_name(dir.path(), "plan"), dir / "plan.md");
  fs::write_file_atomic(dir / "plan.md", "x");
  fs::write_file_atomic(dir / "plan-2.md", "x");
  // Numbering starts at 2, so the file after plan.md and plan-2.md is plan-3.md.
  EXPECT_EQ(free_page_file_name(dir.path(), "plan"), dir / "plan-3.md");
  // The path given last counts as free although it exists, so a page can keep the name it has.
  EXPECT_EQ(free_page_file_name(dir.path(), "plan", dir / "plan.md"), dir / "plan.md");
  // A link that leads nowhere still holds its name.
  std::filesystem::create_symlink(dir / "missing.md", dir / "plan-3.md");
  // A check that follows links would report plan-3.md as missing, so the link itself has to be
  // looked at.
  EXPECT_EQ(free_page_file_name(dir.path(), "plan"), dir / "plan-4.md");
}

TEST(PageSource, OnlyNoSuchFileIsFree) {
  // A candidate that cannot be looked at is not free: a folder that is a file, a name
  // too long for the system.
  zenip::testing::TempDir dir;
  fs::write_file_atomic(dir / "file.txt", "x");
  // Here the system reports that a part of the path is no folder, which is another error than a
  // missing file. Counting the name as taken would not help either, since each numbered name after
  // it would fail alike.
  EXPECT_THROW(free_page_file_name(dir / "file.txt", "plan"), Error);
  EXPECT_THROW(create_page_file(dir / "file.txt", "plan", "x"), Error);
  // With ".md" this is 303 bytes, above the 255 that common file systems allow for a name.
  const std::string long_stem(300, 'a');
  EXPECT_THROW(free_page_file_name(dir.path(), long_stem), Error);
  EXPECT_THROW(create_page_file(dir.path(), long_stem, "x"), Error);
}

TEST(PageSource, NewPagesTakeTheirNameExclusively) {
  zenip::testing::TempDir dir;
  fs::write_file_atomic(dir / "plan.md", "old");
  auto made = create_page_file(dir.path(), "plan", "# Plan\n");
  EXPECT_EQ(made, dir / "plan-2.md");
  EXPECT_EQ(fs::read_file(made), "# Plan\n");
  EXPECT_EQ(fs::read_file(dir / "plan.md"), "old");

  // Writers at once each get a file of their own.
  std::vector<std::filesystem::path> paths(8);
  std::vector<std::thread> writers;
  // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed; i is
  // copied because the loop goes on changing it.
  for (std::size_t i = 0; i < paths.size(); ++i)
    writers.emplace_back([&, i] { paths[i] = create_page_file(dir.path(), "race", std::to_string(i)); });
  for (auto& writer : writers) writer.join();
  // This has to run before the sort, while slot i still holds the path written by thread i.
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(fs::read_file(paths[i]), std::to_string(i));
  std::sort(paths.begin(), paths.end());
  // Sorting puts equal paths side by side, so unique returns the end only when no two writers got
  // the same file.
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
}

TEST(PageSource, TemplatesOfABook) {
  zenip::testing::TempDir dir;
  fs::create_dirs(dir / "templates" / "sub");
  // Title and order are read but not listed as properties, which leaves Status. Only second-level
  // headings outside a fence become sections, and they keep closing hashes: "Two ##", where a page
  // title would drop them.
  fs::write_file_atomic(dir / "templates" / "b.md", "---\nTitle: Bee\nStatus: Open\norder: 2\n---\n# B\n## One\n```\n## Code\n```\n### Three\n## Two ##\n");
  fs::write_file_atomic(dir / "templates" / "A.md", "");
  fs::write_file_atomic(dir / "templates" / "a.txt", "");
  // A list is no usable title, so the file name supplies one: the number goes, dashes become
  // spaces and the first letter is made a capital.
  fs::write_file_atomic(dir / "templates" / "01-weekly-review.md", "---\ntitle: [x]\n---\n");
  fs::write_file_atomic(dir / "templates" / "sub" / "c.md", "");
  auto templates = list_book_templates(dir.path());
  // The text file and the page in the subfolder are left out, while the empty A.md counts as a
  // template.
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[0].id, "01-weekly-review");
  EXPECT_EQ(templates[0].title, "Weekly review");
  EXPECT_EQ(templates[1].id, "A");
  EXPECT_EQ(templates[2].id, "b");
  EXPECT_EQ(templates[2].title, "Bee");
  EXPECT_EQ(templates[2].sections, (std::vector<std::string>{"One", "Two ##"}));
  ASSERT_EQ(templates[2].properties.size(), 1u);
  EXPECT_EQ(templates[2].properties[0].name, "Status");
  // A book without a templates folder gives an empty list and no error.
  EXPECT_TRUE(list_book_templates(dir / "nothing").empty());
}

}  // namespace
}  // namespace zenip::book::testing
