// Hunk scopes: the line that opens the scope around each change, found from the
// file's new text by indentation, keywords and a few characters.
#include <gtest/gtest.h>

#include "review/scope.hpp"

namespace zenip::testing {
namespace {

using model::DiffFile;
using model::DiffHunk;
using model::DiffRow;
using model::RowKind;

// A file with one hunk whose first row is an added line at `line`.
DiffFile one_change(const std::string& path, std::uint32_t line, const std::string& text) {
  DiffFile file;
  file.path = path;
  DiffHunk hunk;
  hunk.section = "from the diff";
  // The two numbers of a row are the line in the old file and the line in the new one. The deleted
  // row has no new line, so it cannot anchor a search in the new text; the added row behind it has
  // to serve.
  hunk.rows.push_back(DiffRow{RowKind::del, line, std::nullopt, "gone"});
  hunk.rows.push_back(DiffRow{RowKind::add, std::nullopt, line, text});
  file.hunks.push_back(hunk);
  return file;
}

// Lines count from 1, and the loop leaves the text of the asked line in `anchor`, so the added row
// agrees with the file it is looked up in. The line must exist in `text`: past the last newline
// `end + 1` wraps to 0 and the walk would begin again at the top.
std::string scope_of(const std::string& path, const std::string& text, std::uint32_t line) {
  std::size_t start = 0;
  std::string anchor;
  for (std::uint32_t n = 1; n <= line; ++n) {
    auto end = text.find('\n', start);
    anchor = text.substr(start, end - start);
    start = end + 1;
  }
  auto file = one_change(path, line, anchor);
  review::find_hunk_scopes(file, text);
  return file.hunks[0].section;
}

// A section of "from the diff" means no scope was found and the hunk was left as it came. Two of
// these cases turn on the opener itself: `if (ready) {` is less indented than the change but opens
// no scope worth naming, and an indented `##` is no Markdown heading.
TEST(HunkScope, TheExamples) {
  struct Case {
    std::string path;
    std::string text;
    std::uint32_t line;
    std::string section;
  };
  // Take the `@property` case: the change is indented by 4, the decorator by 2 is passed over, and
  // `class K:` at 0 is the answer. `const n = 5;` is passed over in the same way, while `const run
  // = async (a) => {` counts because it binds a function.
  const std::vector<Case> cases = {
      {"src/lib.rs", "pub struct A;\nfn run(x: u8) {\n    let y = x;\n}\n", 3, "fn run(x: u8) {"},
      {"src/lib.rs", "fn run() {}\nlet top = 1;\n", 2, "from the diff"},  // no indentation: as the diff wrote it
      {"a.py", "def f(a):\n\n  )\n    x = 1\n", 4, "def f(a):"},           // blank and closing lines passed over
      {"a.c", "int main(void) {\n  // note\n    x++;\n", 3, "int main(void) {"},  // a comment lowers the bound
      {"a.py", "class K:\n  @property\n    x = 1\n", 3, "class K:"},
      {"a.ts", "const run = async (a) => {\n  const n = 5;\n    go();\n", 3, "const run = async (a) => {"},
      {"a.ts", "function outer() {\n  const n = 5;\n    go();\n", 3, "function outer() {"},
      {"a.ts", "  if (ready) {\n    go();\n", 2, "from the diff"},
      {"a.ts", "class A {\n  render(x) {\n    go();\n", 3, "render(x) {"},
      {"a.rs", "impl A {\n    pub(crate) fn go(&self) {\n        x();\n", 3, "pub(crate) fn go(&self) {"},
      {"page.md", "# Top\n\n## Part\n\ntext\n", 5, "## Part"},
      {"page.md", "text\n", 1, "from the diff"},
      {"page.md", "  ## indented\ntext\n", 2, "from the diff"},
      {"notes.v1/README", "Head\n  body\n", 2, "Head"},  // the dot in the folder: language "v1/readme", other
  };
  for (const auto& c : cases) EXPECT_EQ(scope_of(c.path, c.text, c.line), c.section) << c.path << "\n" << c.text;
}

TEST(HunkScope, AnAnchorPastTheEndLeavesTheHunk) {
  auto file = one_change("a.rs", 40, "x");
  review::find_hunk_scopes(file, "fn a() {\n    x\n}\n");
  EXPECT_EQ(file.hunks[0].section, "from the diff");
}

TEST(HunkScope, Helpers) {
  EXPECT_EQ(review::scope_language("a/B.MD"), review::ScopeLanguage::markdown);
  EXPECT_EQ(review::scope_language("x.tsx"), review::ScopeLanguage::script);
  EXPECT_EQ(review::scope_language("x.gradle"), review::ScopeLanguage::code);
  EXPECT_EQ(review::scope_language("Makefile"), review::ScopeLanguage::other);
  // A tab counts for four here: 4 for the tab and 2 for the spaces.
  EXPECT_EQ(review::indent_width("\t  x"), 6u);
  EXPECT_EQ(review::indent_width("   "), 3u);
  // The wide space takes three bytes in UTF-8 but adds 1, so the width counts characters and not
  // bytes.
  EXPECT_EQ(review::indent_width("\u3000x"), 1u);
  EXPECT_TRUE(review::is_function_binding("export const f = function () {"));
  EXPECT_TRUE(review::is_function_binding("let g = x => x"));
  EXPECT_FALSE(review::is_function_binding("const n = 5;"));
  EXPECT_FALSE(review::is_function_binding("const n"));
  // Modifiers do not make up for a last word with angle brackets and a comma, while `größe` below
  // passes although it has letters outside ASCII.
  EXPECT_TRUE(review::is_declaration_words({"public", "static", "Map<K,V>"}) == false);
  EXPECT_TRUE(review::is_declaration_words({"pub", "fn", "größe"}));
}

}  // namespace
}  // namespace zenip::testing
