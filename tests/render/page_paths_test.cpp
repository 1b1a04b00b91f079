// Page ids, slash paths, "%" decoding and the rewriting of link targets.
#include <gtest/gtest.h>

#include "render/page_paths.hpp"
#include "render_test_support.hpp"

namespace zenip::render {
namespace {

using std::filesystem::path;

TEST(PagePaths, PageIdsAndSlashPaths) {
  struct Case {
    path file;
    path root;
    std::string id;
    std::string slash;
  };
  // For a file outside the root, the slash path writes one @up for each step upwards, while the id
  // puts a single "linked/" before what remains: /README.md is two steps above /work/book. Only
  // .md and .markdown in small letters are cut from an id, and the root itself gives two empty
  // strings.
  const std::vector<Case> cases = {
      {"/book/spec/03-architektur.md", "/book", "spec/03-architektur", "spec/03-architektur.md"},
      {"/book/index.markdown", "/book", "index", "index.markdown"},
      {"/book/notes.txt", "/book", "notes.txt", "notes.txt"},
      {"/book/start.md", "/book", "start", "start.md"},
      {"/book/UP.MD", "/book", "UP.MD", "UP.MD"},
      {"/README.md", "/work/book", "linked/README", "@up/@up/README.md"},
      {"/work/AGENTS.md", "/work/book", "linked/AGENTS", "@up/AGENTS.md"},
      {"/work/bilder/plan.png", "/work/book", "linked/bilder/plan.png", "@up/bilder/plan.png"},
      {"/work/book", "/work/book", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_path_of_file(c.file, c.root), c.id) << c.file;
    EXPECT_EQ(relative_slash_path(c.file, c.root), c.slash) << c.file;
  }
}

TEST(PagePaths, PercentDecoding) {
  // A "%" without two hex digits after it stays as written, and a sign is no digit, so "%+1" is
  // kept. The lone byte FF is not valid UTF-8 and becomes the three bytes of U+FFFD.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2026-09-25%20Abgleich", "2026-09-25 Abgleich"},
      {"%C3%A4", "\xC3\xA4"},
      {"%FF", "\xEF\xBF\xBD"},
      {"a%4", "a%4"},
      {"a%", "a%"},
      {"%zz", "%zz"},
      {"%+1", "%+1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode_link(in), out) << in;
}

TEST(PagePaths, JoinsLexically) {
  EXPECT_EQ(join_lexically("/book/spec", "./a/../b.md"), path("/book/spec/b.md"));
  EXPECT_EQ(join_lexically("/book/spec", "../../../../x"), path("/x"));
  // A relative base has no root to stop at, so the ".." left over after "book" is used up stays in
  // the result; in the absolute case above the surplus steps vanish.
  EXPECT_EQ(join_lexically("book", "../../x"), path("../x"));
}

TEST(PagePaths, ResolvesOnlyTargetsInsideTheText) {
  path folder = "/book/spec";
  EXPECT_EQ(resolve_link_path("bilder/plan%20a.png#x", folder), path("/book/spec/bilder/plan a.png"));
  // "%2Fetc%2Fpasswd" shows its leading slash, and "a%00b" its zero byte, only after decoding, so
  // looking at the raw text alone would let both through.
  for (std::string_view none : {"", "#ids", "/etc/passwd", "https://e.com/a.png", "mailto:a@b", "data:x", "branch:main",
                                "javascript://%0aalert(1)", "%2Fetc%2Fpasswd", "a%00b"})
    EXPECT_FALSE(resolve_link_path(none, folder)) << none;
}

TEST(PagePaths, RewritesTargetsForTheDocument) {
  auto lookups = test_lookups();
  std::function<bool(std::string_view)> diagram = test_is_diagram_extension;
  path folder = "/book/spec";
  path root = "/book";
  // The place takes the lookups and the diagram test by address, so both have to live as long as
  // it is used.
  LinkPlace place{folder, root, "d3", &lookups, &diagram};
  struct Case {
    std::string target;
    LinkRewrite::Kind kind;
    std::string address;
  };
  // A page that isn't known still gets its address, marked missing_page; an unchanged target
  // leaves the address empty. Files lose their fragment. "a%23b%20c.png" is decoded to "a#b c.png"
  // and encoded again, because a bare "#" in the address would start a fragment.
  const std::vector<Case> cases = {
      {"02-model.md#ids", LinkRewrite::Kind::address, "/d/d3/p/spec/02-model#ids"},
      {"../notes.md", LinkRewrite::Kind::address, "/d/d3/p/notes"},
      {"../old.md", LinkRewrite::Kind::address, "/d/d3/p/old"},
      {"gone.md", LinkRewrite::Kind::missing_page, "/d/d3/p/spec/gone"},
      {"bilder/plan.png", LinkRewrite::Kind::address, "/api/file/d3/spec/bilder/plan.png"},
      {"bilder/plan.png#frag", LinkRewrite::Kind::address, "/api/file/d3/spec/bilder/plan.png"},
      {"a%23b%20c.png", LinkRewrite::Kind::address, "/api/file/d3/spec/a%23b%20c.png"},
      {"../../up.png", LinkRewrite::Kind::address, "/api/file/d3/@up/up.png"},
      {"architektur.mmd", LinkRewrite::Kind::address, "#figure-spec-architektur-mmd"},
      {"https://example.com", LinkRewrite::Kind::unchanged, ""},
      {"#ids", LinkRewrite::Kind::unchanged, ""},
      {"javascript://%0aalert(1)", LinkRewrite::Kind::unchanged, ""},
  };
  for (const auto& c : cases) {
    auto r = rewrite_link_target(c.target, place);
    EXPECT_EQ(r.kind, c.kind) << c.target;
    EXPECT_EQ(r.target, c.address) << c.target;
  }
  // Pages at the root and in folders, with and without fragments, the same through the
  // short way for plain page links and the general one.
  LinkLookups known;
  // The second id has a dot of its own, so only the final ".md" may be cut from a.b.md.
  known.page_ids = {"intro", "spec/deep/a.b"};
  path book_root = "/book";
  path deep = "/book/spec/deep";
  // The space in "d 3" shows that this part is encoded too, as d%203, and the null pointer that a
  // place may come without a diagram test.
  LinkPlace at_root{book_root, root, "d 3", &known, nullptr};
  LinkPlace in_deep{deep, root, "d3", &known, &diagram};
  // The fragment is passed on as written, so "a b" keeps its space while "?" in a page name
  // becomes %3F. A bare ".md" has no name before its ending and is addressed as a file.
  const std::vector<std::pair<LinkPlace*, Case>> more = {
      {&at_root, {"intro.md", LinkRewrite::Kind::address, "/d/d%203/p/intro"}},
      {&at_root, {"intro.md#a b", LinkRewrite::Kind::address, "/d/d%203/p/intro#a b"}},
      {&at_root, {"x/y.md", LinkRewrite::Kind::missing_page, "/d/d%203/p/x/y"}},
      {&at_root, {"we?ird.md", LinkRewrite::Kind::missing_page, "/d/d%203/p/we%3Fird"}},
      {&at_root, {".md", LinkRewrite::Kind::address, "/api/file/d%203/.md"}},
      {&in_deep, {"a.b.md#t", LinkRewrite::Kind::address, "/d/d3/p/spec/deep/a.b#t"}},
      {&in_deep, {"./a.b.md", LinkRewrite::Kind::address, "/d/d3/p/spec/deep/a.b"}},
      {&in_deep, {"../../intro.md", LinkRewrite::Kind::address, "/d/d3/p/intro"}},
      {&in_deep, {"%61.b.md", LinkRewrite::Kind::address, "/d/d3/p/spec/deep/a.b"}},
  };
  for (const auto& [where, c] : more) {
    auto r = rewrite_link_target(c.target, *where);
    EXPECT_EQ(r.kind, c.kind) << c.target;
    EXPECT_EQ(r.target, c.address) << c.target;
  }
  LinkLookups linked;
  // By its place in the book this file would be spec/shared; the entry for its full path wins and
  // gives linked/shared.
  linked.linked_files[path("/book/spec/shared.md")] = "linked/shared";
  linked.page_ids = {"linked/shared"};
  LinkPlace with_linked{folder, root, "d3", &linked, nullptr};
  EXPECT_EQ(rewrite_link_target("shared.md", with_linked).target, "/d/d3/p/linked/shared");
}

TEST(PagePaths, LocalLinkFiles) {
  std::string text =
      "[a](one.md#x) [b](https://e.com) [c](mailto:x@y) [d](C:/x.png) [e](/abs.png) [f](#frag) ![g](pic%20a.png) "
      "[h](one.md) [i](%2Fetc%2Fpasswd)\n";
  auto files = local_link_files(text, "/book/spec");
  // one.md appears twice: fragments are cut and repeats are kept, in the order of the text, and
  // pictures count as links.
  std::vector<path> expected = {"/book/spec/one.md", "/book/spec/pic a.png", "/book/spec/one.md"};
  EXPECT_EQ(files, expected);
}

}  // namespace
}  // namespace zenip::render
