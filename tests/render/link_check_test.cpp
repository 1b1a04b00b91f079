/*
 * Feeds small texts, paths and block lists to the link scan, the link resolution and the embed
 * lookup, and compares what comes back with fixed results. The scan tests go from message text to
 * a list of raw targets. The resolution tests build a LinkBook by hand and turn a folder plus a
 * target into a LinkTarget, compared as compact JSON so that one string covers the whole result.
 * The embed test numbers blocks by their place in a vector and checks the heading and block range
 * found for a key.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/text.hpp"
#include "render/embed_target.hpp"
#include "render/link_check.hpp"
#include "support/scoped.hpp"

namespace zenip::render {
namespace {

using Targets = std::vector<std::string>;

struct TargetsCase {
  const char* name;
  const char* text;
  Targets targets;
};

TEST(MessageLinkTargets, Cases) {
  // Targets are compared as ordered lists, so a case also fixes the order of first appearance.
  // Repeats are judged on the whole target: x.md twice gives one entry, while x.md#one and
  // x.md#two stay two more. A colon drops a target only when no slash comes before it, which is
  // why C:x.md goes and docs/a:b.md stays.
  const TargetsCase cases[] = {
      {"page with a fragment", "See [Befunde](spec/15-vergleich.md#befunde).", {"spec/15-vergleich.md#befunde"}},
      {"repeats kept once, fragments apart", "[a](x.md) [b](x.md) [c](x.md#one) [d](x.md#two)",
       {"x.md", "x.md#one", "x.md#two"}},
      {"addresses and fragments left out",
       "[w](https://a.b/c) [m](mailto:a@b.c) [f](#top) [r](/abs.md) [p](<a.md>) [d](C:x.md)", {}},
      {"a colon after a slash is a path", "[x](docs/a:b.md)", {"docs/a:b.md"}},
      {"pictures count", "![plan](bilder/plan.png)", {"bilder/plan.png"}},
      {"a double-quoted title", "[a](a.md \"Title\") [b](b.md 'Title')", {"a.md"}},
      {"code spans", "`[a](a.md)` ``[b](b.md)`` `` ` `` [c](c.md)", {"c.md"}},
      {"an unclosed code span skips only its run", "`` [a](a.md)", {"a.md"}},
      {"fences hide links", "```\n[a](a.md)\n```\n~~~js\n[b](b.md)\n~~~\n[c](c.md)", {"c.md"}},
      {"questions fences count", "  ````questions\n[q](q.md)\n```\n", {"q.md"}},
      {"no text, a space, no destination", "[](a.md) [b] (b.md) [c]()", {}},
      {"unclosed pieces", "[a](a.md [b", {}},
      {"links past a line's first sixteen bytes",
       "a line of prose longer than sixteen bytes\nand one more long line of it with [l](long.md) at its end",
       {"long.md"}},
      {"a tilde fence with long lines",
       "~~~~ a tilde fence with a long info string\n[t](t.md) and prose beyond sixteen bytes\n~~~~\n"
       "prose beyond sixteen bytes [u](u.md)\n",
       {"u.md"}},
  };
  for (const auto& c : cases) EXPECT_EQ(message_link_targets(c.text), c.targets) << c.name;
}

// The scan's targets of generated texts (pieces of links, code spans, fences, titles
// and prose in every order) are the ones it has always given them: a change to how the
// scan searches a line must not change what it finds.
TEST(MessageLinkTargets, GeneratedTextsGiveTheTargetsTheyAlwaysGave) {
  // The random numbers below are indexes into this list, so adding, removing or moving a piece
  // changes the generated texts and with them the expected hash.
  const std::vector<std::string_view> pieces = {
      "[", "]", "(", ")", "`", "``", "~", " ", "\t", "\"", "a", "b.md", "#f", ":", "/", "<", "\n", "\n```",
      "\n~~~", "\n  ```questions", "questions", "![", "](", "[x](y.md)", "[`", "`]", " \"t\")", "prose of words ",
      "\r", "\n\n"};
  // The fixed start value makes each run build the same 20000 texts; the unsigned arithmetic wraps
  // by definition, so the sequence is the same on each platform.
  std::uint64_t state = 12345;
  auto next = [&](std::uint64_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the upper 31 bits, since the low bits of such a generator repeat after short
    // periods. The result lies in 0 to bound - 1, so bound must not be zero.
    return (state >> 33) % bound;
  };
  std::string all;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    // The piece count is drawn once, before the loop, and is 0 to 23, so empty texts are among the
    // inputs.
    for (std::uint64_t k = next(24); k > 0; --k) text += pieces[next(pieces.size())];
    for (std::string_view target : message_link_target_views(text)) {
      all += target;
      // The zero byte ends a target and the newline below ends a text. Without them the targets
      // "a" and "b" would hash like the single target "ab", and a target moving from one text to
      // the next would go unnoticed.
      all += '\0';
    }
    all += '\n';
  }
  EXPECT_EQ(text::fnv1a64(all), 5018690318593433622u) << all.size();
}

TEST(ResolveBookLink, DecodesAndNormalises) {
  auto link = resolve_book_link("../docs/my%20page.md#a%20b", "/book/spec");
  EXPECT_EQ(link.path, "/book/docs/my page.md");
  EXPECT_EQ(link.fragment, "a b");
  // Steps above the file system root are dropped, so two ".." still end at /x.md.
  EXPECT_EQ(resolve_book_link("/../../x.md", "/book").path, "/x.md");
  EXPECT_FALSE(resolve_book_link("a.md", "/book").fragment);
}

// The expected strings depend on the order in which fields are written and on unset fields being
// left out.
std::string target_json(const model::LinkTarget& target) {
  std::string out;
  record::write_compact(out, target);
  return out;
}

TEST(LinkTargetOf, WhatTargetsName) {
  zenip::testing::TempDir dir;
  const auto root = dir.path();
  std::filesystem::create_directories(root / "spec");
  std::filesystem::create_directories(root / "assets");
  // This diagram exists on disk but no page of the book lists it, so its target is reported as a
  // plain file and loses its fragment. Each unnamed stream closes at the end of its statement, so
  // the files are complete before a link is resolved.
  std::ofstream(root / "assets" / "free.mmd") << "graph TD\n";
  std::ofstream(root / "assets" / "photo.png") << "png";
  std::ofstream(root / "README.MD") << "#";
  // The file spec/15-vergleich.md is never created: a page is found through the book's list, not
  // the disk. The second page carries another path beside its own, and "../notes.md" reaches it
  // through that one.
  LinkBook book{root,
                {{"spec/15-vergleich", root / "spec" / "15-vergleich.md", std::nullopt, {"assets/flow.mmd"}},
                 {"linked/notes", root / "notes-link.md", root.parent_path() / "notes.md", {}}},
                {"old/page"},
                {}};
  struct Row {
    const char* target;
    const char* json;
  };
  // The "%2D" row decodes to "-" before the page is looked up. README.MD is a file and not a page
  // because the ending is matched by case, and a folder such as assets counts as a file that
  // exists.
  const Row rows[] = {
      {"spec/15-vergleich.md#befunde", R"({"page":"spec/15-vergleich","fragment":"befunde"})"},
      {"spec/15%2Dvergleich.md", R"({"page":"spec/15-vergleich"})"},
      {"../notes.md", R"({"page":"linked/notes"})"},
      {"old/page.md", R"({"page":"old/page"})"},
      {"missing.md", R"({"broken":"there is no page `missing.md` in the book"})"},
      {"../outside.md", R"({"broken":"there is no page `@up/outside.md` in the book"})"},
      {"assets/flow.mmd#n1", R"({"page":"spec/15-vergleich","diagram":"assets/flow.mmd","fragment":"n1"})"},
      {"assets/free.mmd#x", R"({"file":"assets/free.mmd"})"},
      {"assets/gone.svg", R"({"broken":"there is no diagram `assets/gone.svg` in the book"})"},
      {"assets/photo.png#p", R"({"fragment":"p","file":"assets/photo.png"})"},
      {"assets", R"({"file":"assets"})"},
      {"README.MD", R"({"file":"README.MD"})"},
      {"nothing.txt", R"({"broken":"there is no file `nothing.txt` in the book"})"},
  };
  for (const auto& row : rows) EXPECT_EQ(target_json(link_target_of(book, root, row.target)), row.json) << row.target;
}

// Links written in a page of a sub folder, of the root and outside the book name the
// same files as a lexical join of the folder and the target would.
TEST(LinkTargetOf, TargetsReadFromTheFolderTheyAreWrittenIn) {
  zenip::testing::TempDir dir;
  // The book sits one level below the temporary folder, so rows can start outside the book and
  // still stay within the test's own folder.
  const auto root = dir.path() / "book";
  std::filesystem::create_directories(root / "spec" / "deep");
  std::ofstream(root / "spec" / "deep" / "photo.png") << "png";
  LinkBook book{root, {{"spec/intro", root / "spec" / "intro.md", std::nullopt, {}}}, {}, {}};
  struct Row {
    std::filesystem::path folder;
    const char* target;
    const char* json;
  };
  const Row rows[] = {
      {root / "spec", "intro.md#top", R"({"page":"spec/intro","fragment":"top"})"},
      {root / "spec", "deep/photo.png", R"({"file":"spec/deep/photo.png"})"},
      {root / "spec", "deep/gone.md", R"({"broken":"there is no page `spec/deep/gone.md` in the book"})"},
      {root / "spec" / "deep", "../intro.md", R"({"page":"spec/intro"})"},
      {root / "spec" / "deep", "%C3%A4.md", R"({"broken":"there is no page `spec/deep/ä.md` in the book"})"},
      {root, "spec/intro.md", R"({"page":"spec/intro"})"},
      {root, "spec/./intro.md", R"({"page":"spec/intro"})"},
      {dir.path() / "other", "x.md", R"({"broken":"there is no page `@up/other/x.md` in the book"})"},
      {dir.path(), "book/spec/intro.md", R"({"page":"spec/intro"})"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(target_json(link_target_of(book, row.folder, row.target)), row.json) << row.folder << " " << row.target;
    // A new list for each row, so the check below shows that this very target recorded a probe,
    // even when it turned out broken.
    std::vector<LinkProbe> probes;
    const LinkBase base = link_base(book, row.folder);
    EXPECT_EQ(target_json(link_target_of(book, base, row.target, &probes)), row.json) << row.folder << " " << row.target;
    EXPECT_FALSE(probes.empty()) << row.target;
  }
}

// A book of plain names in a folder of every length from 2 to 60 bytes: the joined path
// of each link is the folder, "/" and the target, whatever the length of the three,
// and so is what the link names. (A path written straight into a string once kept
// bytes nobody set when the three came to 16 to 29 bytes.)
TEST(LinkTargetOf, PlainLinksOfFoldersOfEveryLength) {
  for (std::size_t length = 2; length <= 60; ++length) {
    // The root is exactly length bytes long: 2 gives "/b", and joined with "a.md" that is
    // "/b/a.md", 7 bytes. At 60 the same join has 65, so the lengths pass through the whole range
    // in between.
    const std::filesystem::path root = "/" + std::string(length - 1, 'b');
    LinkBook book{root, {{"a", root / "a.md", std::nullopt, {}}}, {}, {}};
    const LinkBase base = link_base(book, root);
    // If the base were not plain, the rows would pass without touching the case this test is
    // about, so the test stops here.
    ASSERT_TRUE(base.plain) << root;
    struct Row {
      const char* target;
      const char* json;
    };
    const Row rows[] = {
        {"a.md", R"({"page":"a"})"},
        {"./a.md", R"({"page":"a"})"},
        {"a.md#top", R"({"page":"a","fragment":"top"})"},
        {"nope.md", R"({"broken":"there is no page `nope.md` in the book"})"},
        {"n.txt", R"({"broken":"there is no file `n.txt` in the book"})"},
    };
    for (const auto& row : rows) {
      EXPECT_EQ(target_json(link_target_of(book, base, row.target)), row.json) << root << " " << row.target;
      EXPECT_EQ(target_json(link_target_of(book, root, row.target)), row.json) << root << " " << row.target;
    }
  }
}

// Text and slug are derived from the key, so expected headings can be read off it: key "intro"
// gives "text of intro" and slug "intro". Blocks that are not headings get no slug.
model::PageBlock block(std::string key, model::BlockKind kind, std::optional<std::uint8_t> level = std::nullopt) {
  model::PageBlock b;
  b.key = key;
  b.kind = kind;
  b.text = "text of " + key;
  b.level = level;
  if (kind == model::BlockKind::heading) b.slug = key;
  return b;
}

TEST(EmbedTarget, BlocksAndSections) {
  using K = model::BlockKind;
  // The expected ranges are indexes into this vector: top/1 is 0, intro 1, intro/1 2, detail 3,
  // detail/1 4, next 5 and last 6. Inserting a block shifts the numbers below.
  std::vector<model::PageBlock> blocks{
      block("top/1", K::paragraph), block("intro", K::heading, 2), block("intro/1", K::paragraph),
      block("detail", K::heading, 3), block("detail/1", K::paragraph), block("next", K::heading, 2),
      block("last", K::heading, 2)};
  blocks[3].id = "the-detail";

  auto first = find_embed_target(blocks, "top/1");
  ASSERT_TRUE(first);
  // No heading comes before block 0, so both heading fields are empty and the range is that one
  // block.
  EXPECT_EQ(*first, (EmbedTarget{"top/1", std::nullopt, std::nullopt, 0, 0, false}));

  auto under_level_three = find_embed_target(blocks, "detail/1");
  ASSERT_TRUE(under_level_three);
  EXPECT_EQ(under_level_three->heading, "text of detail");
  EXPECT_EQ(under_level_three->heading_slug, "detail");

  // A heading named by its id is a single block under the heading before it.
  auto by_id = find_embed_target(blocks, "the-detail");
  ASSERT_TRUE(by_id);
  EXPECT_EQ(*by_id, (EmbedTarget{"detail", "text of intro", "intro", 3, 3, false}));

  // A level-2 section takes in the level-3 heading below it.
  auto section = find_embed_target(blocks, "intro");
  ASSERT_TRUE(section);
  // The range leaves out the heading itself, at 1, and ends before the next level-2 heading, at 5,
  // which gives 2 to 4.
  EXPECT_EQ(*section, (EmbedTarget{"intro", "text of intro", "intro", 2, 4, true}));

  auto empty = find_embed_target(blocks, "next");
  ASSERT_TRUE(empty);
  // Both ends are inclusive, so an empty section can only be told by first being greater than
  // last, here 6 and 5.
  EXPECT_GT(empty->first, empty->last);
  auto at_end = find_embed_target(blocks, "last");
  ASSERT_TRUE(at_end);
  // For a heading that ends the page, first equals the number of blocks and is no valid index;
  // compare it with last before reading a block.
  EXPECT_EQ(at_end->first, 7u);
  EXPECT_EQ(at_end->last, 6u);

  EXPECT_FALSE(find_embed_target(blocks, "nothing"));
}

}  // namespace
}  // namespace zenip::render
