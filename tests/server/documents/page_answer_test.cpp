// A large page opened in a book not loaded yet: the load made for its answer renders it
// as the answer does and hands that rendering over. The answer is the view a rendering
// of its own gives, and a page changed on disk or shown by another document is
// rendered anew, never taken from the hand-over.
#include <gtest/gtest.h>

#include <string>

#include "book/book_load.hpp"
#include "book/branch_links.hpp"
#include "format/format.hpp"
#include "validate/validate.hpp"
#include "render/rendering_memo.hpp"
#include "server/documents/page_rendering.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// Over the size a rendering is kept for: paragraphs of links to a page the book has and
// pages it has not, a branch link of no repository, list items and headings.
std::string large_page(std::string_view word) {
  std::string text = "# Big\n\n";
  for (int i = 0; text.size() < 300 * 1024; ++i) {
    const std::string n = std::to_string(i);
    text += std::string(word) + " " + n + " [notes](notes.md) and [gone](gone-" + n + ".md) and [b](branch:main/x.md).\n\n";
    if (i % 10 == 0) text += "- [gone](item-" + n + ".md)\n\n";
    if (i % 100 == 0) text += "## Part " + n + "\n\n";
  }
  return text;
}

class PageAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    write_text(dir_ / "zenip.toml", "title = \"Big\"\n");
    write_text(dir_ / "notes.md", "# Notes\n");
    write_text(dir_ / "big.md", large_page("first"));
  }
  // What the server loads its books with, made for the answer of `page` (none: for no answer).
  book::BookLoadInputs inputs(std::optional<std::string> page) const {
    book::BookLoadInputs made;
    made.formats = &formats_;
    made.block_plugins = validate::built_in_block_plugins();
    if (page) made.answer = book::BookLoadInputs::AnswerPage{"d1", *page, git_};
    return made;
  }
  // The page as a book loaded for no answer renders it.
  model::PageView alone(std::string_view document) const {
    const book::Book book = book::load_book(dir_.path(), inputs(std::nullopt));
    return render_page_by_key(book, "big", document, tools()).value();
  }

  TempDir dir_;
  static inline const format::FormatRegistry formats_ = format::diagram_formats();
  mutable render::PictureChecksums pictures_;  // the test's own, as a server keeps its own
  git::GitChoiceCache choices_;                 // the same
  const std::shared_ptr<const git::GitChoice> git_ = choices_.current();
  // What the pages are rendered with.
  PageTools tools() const { return {formats_, pictures_, git_}; }
};

TEST_F(PageAnswer, ThePageLoadedForItsAnswerIsTheRenderingOfItsOwn) {
  const model::PageView expected = alone("d1");
  EXPECT_GT(expected.diagnostics.size(), 1000u);  // the missing pages and the branch links
  const book::Book book = book::load_book(dir_.path(), inputs("big"));
  // The load kept the rendering under what the answer renders the page with.
  render::PageSource source;
  const std::string text = large_page("first");
  source.text = text;
  source.file_path = dir_ / "big.md";
  source.root = book.dir;
  source.document = "d1";
  source.lookups = &book.page_lookups->links;
  source.formats = &formats_;
  source.block_plugins = book::with_book_plugins(validate::built_in_block_plugins(), book.outline.plugins);
  auto kept = render::take_kept_rendering(source, book::branch_checks_of(book));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->blocks, expected.blocks);
  EXPECT_EQ(kept->diagnostics, expected.diagnostics);

  const book::Book again = book::load_book(dir_.path(), inputs("big"));
  EXPECT_EQ(render_page_by_key(again, "big", "d1", tools()).value(), expected);
  // Handed over once: the next answer renders the page itself, alike.
  EXPECT_EQ(render_page_by_key(again, "big", "d1", tools()).value(), expected);
}

TEST_F(PageAnswer, APageChangedAfterTheLoadIsRenderedFromItsNewText) {
  const book::Book book = book::load_book(dir_.path(), inputs("big"));
  write_text(dir_ / "big.md", large_page("second"));
  const model::PageView view = render_page_by_key(book, "big", "d1", tools()).value();
  EXPECT_EQ(view.source, large_page("second"));
  EXPECT_NE(view.blocks.at(1).text.find("second"), std::string::npos);
  // The book's entry of the page is the load's (its hash of the old text); the rest is
  // the new text's.
  const model::PageView expected = alone("d1");
  EXPECT_EQ(view.blocks, expected.blocks);
  EXPECT_EQ(view.diagnostics, expected.diagnostics);
  EXPECT_EQ(view.toc, expected.toc);
}

TEST_F(PageAnswer, APageShownByAnotherDocumentIsRenderedForIt) {
  const book::Book book = book::load_book(dir_.path(), inputs("big"));
  const model::PageView view = render_page_by_key(book, "big", "d2", tools()).value();
  EXPECT_NE(view.blocks.at(1).html.find("/d/d2/p/notes"), std::string::npos);
  EXPECT_EQ(view.blocks.at(1).html.find("/d/d1/"), std::string::npos);
  EXPECT_EQ(view, alone("d2"));
}

TEST_F(PageAnswer, ABookWhosePagesChangedIsRenderedAgainstItsOwnPages) {
  const book::Book book = book::load_book(dir_.path(), inputs("big"));
  // The book the answer renders with knows a page the load's did not.
  write_text(dir_ / "gone-0.md", "# Back\n");
  const book::Book grown = book::load_book(dir_.path(), inputs(std::nullopt));
  const model::PageView view = render_page_by_key(grown, "big", "d1", tools()).value();
  EXPECT_NE(view.blocks.at(1).html.find("/d/d1/p/gone-0"), std::string::npos);
  for (const auto& diagnostic : view.diagnostics) EXPECT_EQ(diagnostic.message.find("`gone-0.md`"), std::string::npos);
  EXPECT_EQ(view, alone("d1"));
}

}  // namespace
}  // namespace zenip::server
