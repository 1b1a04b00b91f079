// Block references between pages (every refusal code and the block lookup), page
// lookups by id and target kinds.
#include <gtest/gtest.h>

#include "book/block_refs.hpp"
#include "book/book_load.hpp"
#include "book/book_read.hpp"
#include "core/error.hpp"
#include "format/format.hpp"
#include "render/block_pass.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// A small book on disk with a renderer for its pages. The renderer holds `this`, so a RefBook must
// stay where it was built: in a copy it would still read the first object's book.
struct RefBook {
  TempDir dir;
  Book book;
  PageRenderer render;
  RefBook() {
    // The name `intro` is given twice here, as the slug of a heading and as the id of a block, and
    // `Last` has nothing below it. The tests below rely on both.
    write_text(dir / "other.md",
               "# Other\n\n## Intro\n\nFirst words.\n\n<!-- zenip: id intro -->\nNamed by id.\n\n### Deeper\n\nMore.\n\n## Last\n");
    write_text(dir / "docs/a.md", "# A\n\nText.\n");
    write_text(dir / "broken.md", "# Broken\n");
    write_text(dir / "archive/2025-01-02-030405/plan.md", "# Plan\n");
    // Static, because the renderer uses the registry's address long after this constructor has
    // returned.
    static const format::FormatRegistry formats = format::diagram_formats();
    BookLoadInputs inputs;
    inputs.formats = &formats;
    book = load_book(dir.path(), inputs);
    render = [this](const Page& page) {
      // The file itself loads well; only rendering it fails, which gives the tests a page that is
      // in the book but does not read.
      if (page.id == "broken") throw Error("cannot read");
      auto text = read_text_file(page.path).value_or("");
      render::PageSource source;
      source.text = text;
      source.file_path = page.path;
      source.root = book.dir;
      source.formats = &formats;
      return render::read_columns(source);
    };
  }
  // `base` is the folder the reference counts from, relative to the book: "docs" makes
  // "../other.md" lead to other.md, and "" stands for the book's own folder.
  std::variant<ResolvedBlock, BlockRefusal> resolve(const std::string& base, std::string path,
                                                    std::optional<std::string> block) {
    return resolve_block_reference(book, render, dir / base, BlockReference{std::move(path), std::move(block)});
  }
};

TEST(BlockReferences, Refusals) {
  RefBook ref;
  struct Case {
    const char* path;
    std::optional<std::string> block;
    const char* code;
    std::string message;
    bool names_page;
  };
  // The page is named only once it has been found and rendered, so just the `no_block` rows carry
  // it. The row for broken.md gives no block either, yet answers `no_page`: the page is read
  // before the block is asked for. From docs, "../../elsewhere/x.md" climbs one folder above the
  // book.
  const std::vector<Case> cases = {
      {"other#intro", "intro", "no_page", "the embed of `other#intro` leads to no page of this book", false},
      {"../archive/2025-01-02-030405/plan.md", "x", "archived",
       "the page `../archive/2025-01-02-030405/plan.md` is archived", false},
      {"../../elsewhere/x.md", "x", "other_book", "`../../elsewhere/x.md` lies outside the book, embeds work within one book",
       false},
      {"../broken.md", std::nullopt, "no_page", "the page `../broken.md` does not read", false},
      {"../other.md", std::nullopt, "no_block", "name a block or a heading of `../other.md` after `#`", true},
      {"../other.md", "nothing", "no_block", "`../other.md` has no block, key or heading `nothing`", true},
  };
  for (const auto& c : cases) {
    auto result = ref.resolve("docs", c.path, c.block);
    // Stops the test here on a wrong answer, since std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<BlockRefusal>(result)) << c.path;
    const auto& refusal = std::get<BlockRefusal>(result);
    EXPECT_EQ(refusal.code, c.code) << c.path;
    EXPECT_EQ(refusal.message, c.message) << c.path;
    EXPECT_EQ(refusal.archived, std::string(c.code) == "archived") << c.path;
    EXPECT_EQ(refusal.page.has_value(), c.names_page) << c.path;
    if (refusal.page) {
      EXPECT_EQ(refusal.page->first, "other");
      EXPECT_EQ(refusal.page->second, "Other");
    }
  }
}

TEST(BlockReferences, BlocksAndSections) {
  RefBook ref;
  auto section = ref.resolve("docs", "../other.md", "intro");
  ASSERT_TRUE(std::holds_alternative<ResolvedBlock>(section));
  const auto& resolved = std::get<ResolvedBlock>(section);
  EXPECT_EQ(resolved.page.id, "other");
  const auto& blocks = resolved.rendered.blocks;
  // "intro" is the id of one block and the slug of a heading: the id wins.
  EXPECT_FALSE(resolved.block.section);
  EXPECT_EQ(blocks[resolved.block.first].text, "Named by id.");
  EXPECT_FALSE(resolved.by_key);

  auto by_slug = ref.resolve("", "other.md", "deeper");
  ASSERT_TRUE(std::holds_alternative<ResolvedBlock>(by_slug));
  const auto& deeper = std::get<ResolvedBlock>(by_slug);
  EXPECT_TRUE(deeper.block.section);
  EXPECT_EQ(deeper.block.heading, "Deeper");
  // A section starts at the first block after its heading, not at the heading itself.
  EXPECT_EQ(deeper.rendered.blocks[deeper.block.first].text, "More.");
  EXPECT_EQ(deeper.block.last, deeper.block.first);  // up to the next heading of level 2

  auto last = ref.resolve("", "other.md", "last");
  ASSERT_TRUE(std::holds_alternative<ResolvedBlock>(last));
  // `last` is itself part of the section, so one block means `last` equals `first`, and no block
  // needs `last` below `first`. Code that walks a section must allow for this.
  EXPECT_LT(std::get<ResolvedBlock>(last).block.last, std::get<ResolvedBlock>(last).block.first);  // empty section

  // A positional key of a block that is no heading.
  const ResolvedBlock keyed = std::get<ResolvedBlock>(ref.resolve("", "other.md", "deeper"));  // a copy: the answer is a temporary
  // The key is taken from a rendering instead of being spelled out, so the test does not depend on
  // how keys are written.
  std::string key = keyed.rendered.blocks[keyed.block.first].key;
  auto by_key = ref.resolve("", "other.md", key);
  ASSERT_TRUE(std::holds_alternative<ResolvedBlock>(by_key));
  EXPECT_TRUE(std::get<ResolvedBlock>(by_key).by_key);
}

TEST(BlockReferences, LookupsAndKinds) {
  RefBook ref;
  ASSERT_NE(find_page(ref.book, "docs/a"), nullptr);
  EXPECT_EQ(find_page(ref.book, "docs/A"), nullptr);
  // The file exists, but archived pages are not found by id.
  EXPECT_EQ(find_page(ref.book, "archive/2025-01-02-030405/plan"), nullptr);
  EXPECT_EQ(target_kind_of_path("a/b.md"), TargetKind::page);
  EXPECT_EQ(target_kind_of_path("b.markdown"), TargetKind::page);
  // The ending must match in case, as page ids must above.
  EXPECT_EQ(target_kind_of_path("b.MD"), TargetKind::other);
  EXPECT_EQ(target_kind_of_path("flow.mmd"), TargetKind::diagram);
  EXPECT_EQ(target_kind_of_path("pic.svg"), TargetKind::diagram);
  // A leading dot marks a hidden file's name, not an ending, so this name has no extension.
  EXPECT_EQ(target_kind_of_path(".md"), TargetKind::other);
  EXPECT_EQ(target_kind_of_path(".."), TargetKind::other);
  EXPECT_EQ(target_kind_of_path("README"), TargetKind::other);
}

}  // namespace
}  // namespace zenip::book
