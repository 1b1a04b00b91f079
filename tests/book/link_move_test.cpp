// Moving pages: links, images, definitions, attributes, embeds and parents written anew
// so that they reach the same files; links to a removed page turned back into text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "book/link_move.hpp"
#include "book/link_targets.hpp"
#include "core/text.hpp"
#include "render/link_check.hpp"

namespace zenip::book::testing {
namespace {

using Path = std::filesystem::path;

// Builds the answer a rewrite asks for about each target. The returned function owns the map, so
// it stays valid after the argument is gone. A path that is no key gives nullopt, which means the
// file stays where it is. Keys are compared as paths without normalizing, so "/book/./a.md" would
// not find "/book/a.md".
MovedFiles moves(std::map<Path, Path> map) {
  return [map = std::move(map)](const Path& path) -> std::optional<Path> {
    auto found = map.find(path);
    if (found == map.end()) return std::nullopt;
    return found->second;
  };
}

// One case of a table test. The name goes into the failure message, and changed counts the targets
// or links that were rewritten, so a row with 0 also expects the text back unaltered.
struct MoveRow {
  std::string name;
  std::string text;
  std::string expected;
  std::size_t changed;
};

// The page moves from /book/guide to /book/archive/guide; nothing else moves.
TEST(LinkMove, APageThatMoves) {
  // A target is read against the old folder and written against the new one. "setup.md" means
  // /book/guide/setup.md; from /book/archive/guide that is two folders up and down again,
  // "../../guide/setup.md". Names are decoded and encoded anew on the way, which is why "%28b%29"
  // comes back as "(b)" while a lone "%28" stays encoded: a single parenthesis would upset where
  // the link ends.
  const std::vector<MoveRow> rows = {
      {"a relative link", "[s](setup.md)", "[s](../../guide/setup.md)", 1},
      {"a web address, a mail link, a fragment and an absolute path stay",
       "[w](https://example.com) [m](mailto:a@b.c) [i](#intro) [a](/abs/x.md)",
       "[w](https://example.com) [m](mailto:a@b.c) [i](#intro) [a](/abs/x.md)", 0},
      {"a fragment is kept as written", "[a](../api/auth.md#tokens)", "[a](../../api/auth.md#tokens)", 1},
      {"a space is encoded", "[n](my%20notes.md)", "[n](../../guide/my%20notes.md)", 1},
      {"parentheses that pair up are written plain", "[p](a%28b%29.md)", "[p](../../guide/a(b).md)", 1},
      {"a link with paired parentheses is read whole", "[p](a(b).md)", "[p](../../guide/a(b).md)", 1},
      {"a parenthesis alone is encoded", "[p](a%28b.md)", "[p](../../guide/a%28b.md)", 1},
      {"a hash in a file name is encoded", "[h](c%23.md#part)", "[h](../../guide/c%23.md#part)", 1},
      {"a percent sign is encoded", "[h](50%25.md)", "[h](../../guide/50%25.md)", 1},
      {"angle brackets are encoded", "[h](a%3Cb%3E.md)", "[h](../../guide/a%3Cb%3E.md)", 1},
      {"a tab is encoded", "[h](a%09b.md)", "[h](../../guide/a%09b.md)", 1},
      {"a target in angle brackets stays", "[h](<my notes.md>)", "[h](<my notes.md>)", 0},
      {"an image and a title", "![i](img/p.png \"Pic\")", "![i](../../guide/img/p.png \"Pic\")", 1},
      {"a reference definition keeps its title", "[setup]: setup.md \"The setup\"\r",
       "[setup]: ../../guide/setup.md \"The setup\"\r", 1},
      {"a reference definition to a name with a space", "  [n]:  my%20notes.md", "  [n]:  ../../guide/my%20notes.md", 1},
      {"inside a plain fence nothing changes", "```\n[s](setup.md)\nsrc: setup.md\n```", "```\n[s](setup.md)\nsrc: setup.md\n```", 0},
      {"an embed fence's src line", "```embed\nsrc: my%20notes.md#goals\n```", "```embed\nsrc: ../../guide/my notes.md#goals\n```", 1},
      {"four backticks and embed open no embed fence", "````embed\nsrc: setup.md\n````", "````embed\nsrc: setup.md\n````", 0},
      {"HTML attributes in double quotes", "<img src=\"a.png\"> <a href=\"b.md\">b</a> <a href='c.md'>",
       "<img src=\"../../guide/a.png\"> <a href=\"../../guide/b.md\">b</a> <a href='c.md'>", 2},
      {"a query is part of the path", "[q](a.md?x=1)", "[q](../../guide/a.md?x=1)", 1},
      {"the parent key", "---\nParent: \"setup\"\r\ntitle: T\n---\n", "---\nParent: ../../guide/setup.md\r\ntitle: T\n---\n", 1},
  };
  // The empty mapping answers nullopt for every path, so each change counted here comes from the
  // page's own change of folder.
  for (const auto& row : rows) {
    auto result = rewrite_links_for_move(row.text, "/book/guide", "/book/archive/guide", moves({}));
    EXPECT_EQ(result.text, row.expected) << row.name;
    EXPECT_EQ(result.changed, row.changed) << row.name;
  }
}

// The page stays in /book/guide; /book/guide/setup.md moves into intro/.
TEST(LinkMove, AFileThatMoves) {
  // The last new name holds a space, a percent sign and a hash at once. Written into a link it
  // must become "50%25%20%231.md", or the hash would be read as the start of a fragment.
  auto moved = moves({{"/book/guide/setup.md", "/book/guide/intro/setup.md"},
                      {"/book/guide/my notes.md", "/book/guide/intro/my notes.md"},
                      {"/book/guide/plan.md", "/book/guide/50% #1.md"}});
  // The embed row expects a plain space where a link would have "%20", and counts both src lines
  // of its one fence. The parent row shows that a value without an extension, "setup", is matched
  // to setup.md and written back with the full file name.
  const std::vector<MoveRow> rows = {
      {"the moved target only", "[s](setup.md) [o](other.md)", "[s](intro/setup.md) [o](other.md)", 1},
      {"a link, an image and an href", "[s](setup.md) ![i](setup.md) <a href=\"setup.md\">",
       "[s](intro/setup.md) ![i](intro/setup.md) <a href=\"intro/setup.md\">", 3},
      {"a definition with a title", "[setup]: setup.md \"Setup\"", "[setup]: intro/setup.md \"Setup\"", 1},
      {"an embed keeps spaces plain", "```embed\nsrc: setup.md#goals\nsrc: my%20notes.md\n```",
       "```embed\nsrc: intro/setup.md#goals\nsrc: intro/my notes.md\n```", 2},
      {"a new name with a space, a percent sign and a hash", "[p](plan.md#x)", "[p](50%25%20%231.md#x)", 1},
      {"a parent that moves; the key is kept, the quotes go", "---\nParent: \"setup\"\n---\n# T\n",
       "---\nParent: intro/setup.md\n---\n# T\n", 1},
      {"a parent that stays", "---\nparent: other\n---\n", "---\nparent: other\n---\n", 0},
  };
  for (const auto& row : rows) {
    // The old and the new folder are the same, so a target that the mapping does not name has the
    // same relative path as before and must not be counted.
    auto result = rewrite_links_for_move(row.text, "/book/guide", "/book/guide", moved);
    EXPECT_EQ(result.text, row.expected) << row.name;
    EXPECT_EQ(result.changed, row.changed) << row.name;
  }
}

// The first argument is a folder, the second the path to reach from it. Folders not shared are
// climbed out of: /book/a/b and /book/c.md share /book, which leaves two folders and gives
// "../../c.md". Letter case counts, so /Book/Guide shares just the root with /book/guide. A slash
// at the folder's end adds no extra step, and a space comes back unencoded.
TEST(LinkMove, RelativePaths) {
  EXPECT_EQ(relative_path_between("/book/guide", "/book/guide/setup.md"), "setup.md");
  EXPECT_EQ(relative_path_between("/book/guide", "/book/api/auth.md"), "../api/auth.md");
  EXPECT_EQ(relative_path_between("/book/a/b", "/book/c.md"), "../../c.md");
  EXPECT_EQ(relative_path_between("/book", "/book"), "");
  EXPECT_EQ(relative_path_between("/Book/Guide", "/book/guide/x.md"), "../../book/guide/x.md");
  EXPECT_EQ(relative_path_between("/book/", "/book/my notes.md"), "my notes.md");
}

// What a scan hands over, in text order: the whole path of each target, and the names
// that came as names.
struct PathsSeen final : MoveTargetSink {
  std::vector<std::string> paths;
  // These are views, not copies, so they are usable only while the scanned text lives.
  std::vector<std::string_view> names;
  // Puts exactly one "/" between folder and name. The folder has to arrive without a slash at its
  // end, or the joined text would hold "//" and differ from the path the rewrite asks about.
  void name_in_folder(std::string_view folder, std::string_view name) override {
    paths.push_back(std::string(folder) + "/" + std::string(name));
    names.push_back(name);
  }
  // Whole paths go into paths alone, so the two lists do not line up by index.
  void path(std::string&& path) override { paths.push_back(std::move(path)); }
};

// The scan that lists a page's link targets asks about exactly the paths, in the same
// order, that a rewrite asks its mapping about: plain ones made as text, the others
// through the path rules.
TEST(LinkMove, AScanSeesWhatARewriteAsks) {
  // The text mixes forms where joining strings and joining paths could part ways:
  // "%2Fetc%2Fpasswd" decodes to an absolute path, "a//b.md" has a doubled slash, and
  // "./x/../y.md" holds dot steps.
  const std::string text =
      "---\ntitle: T\nparent: ../up/index\n---\n"
      "[a](setup.md) [b](./x/../y.md#f) [c](sub/deep.md) [d](../side.md) [e](my%20notes.md)\n"
      "[f](%2Fetc%2Fpasswd) [g](a//b.md) [h](https://example.com) [i](#top) [j](/abs.md)\n"
      "[def]: refs/defined.md \"title\"\n"
      "<img src=\"pics/p.png\"> <a href=\"files/f.pdf\">f</a> ![p](img/q.png)\n"
      "```embed\nsrc: embedded/e.md\n```\n"
      "```\n[not](inside-code.md)\n```\n"
      "`[nor](in-span.md)` [k](last.md)\n";
  // The spellings after the first one are those where plain string joining could go wrong: a slash
  // at the end, a "." inside, and the root.
  for (const char* folder : {"/book/guide", "/book/guide/", "/book/./guide", "/"}) {
    std::vector<std::string> asked;
    // Notes each question and answers that nothing moves. The rewrite is run for its questions,
    // and its result is dropped. The native text is kept as asked, without normalizing, so a
    // difference in spelling shows up too.
    const MovedFiles record = [&](const Path& path) -> std::optional<Path> {
      asked.push_back(path.native());
      return std::nullopt;
    };
    rewrite_links_for_move(text, folder, folder, record);
    PathsSeen seen;
    scan_move_targets(text, folder, seen);
    // Two empty lists would compare equal, so this makes sure that the comparison below has
    // something to compare.
    EXPECT_FALSE(asked.empty()) << folder;
    EXPECT_EQ(seen.paths, asked) << folder;
    // Only plain names that need no decoding come as names, each a piece of the text.
    for (std::string_view name : seen.names) {
      // The name must lie within the bytes of the text itself. A decoded name would need a string
      // of its own and so has to come through path() instead.
      EXPECT_TRUE(name.data() >= text.data() && name.data() + name.size() <= text.data() + text.size()) << name;
      EXPECT_EQ(name.find_first_of("%#"), std::string_view::npos) << name;
    }
  }
}

// A page's kept link targets are every target its scan sees, normalized, sorted and
// each once: names below the folder, decoded names equal to them, paths that sort
// before, between and after them, the same target written twice.
TEST(LinkMove, TargetsOfATextAreItsScanSortedOnce) {
  // "%61" is "a" and "%7A" is "z", so "%61lpha.md" is a third mention of alpha.md and "%7Aeta.md"
  // a third of zeta.md. "sub/./x.md" equals "sub/x.md" once normalized.
  const std::string text =
      "[z](zeta.md) [a](alpha.md) [a2](alpha.md) [d](%61lpha.md) [up](../aaa.md) [m](./mid.md)\n"
      "[u](../zzz.md) [s](sub/x.md) [t](sub/./x.md) [k](zeta.md#part) [e](%7Aeta.md)\n"
      "[def]: b%20c.md\n<img src=\"pics/p.png\"> [w](https://example.com) [h](#top)\n"
      "```embed\nsrc: ../side/e.md\n```\n";
  for (const char* folder : {"/book/guide", "/book/guide/", "/"}) {
    PathsSeen seen;
    scan_move_targets(text, folder, seen);
    std::vector<std::string> expected;
    // Normalizing comes before sorting because it can change the order and make two paths equal;
    // unique then drops equal neighbours, which it finds only in a sorted list.
    for (const auto& path : seen.paths) expected.push_back(Path(path).lexically_normal().native());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(link_targets_of_text(text, folder), expected) << folder;
    // The expected list is derived from the scan, so for one folder it is also spelled out in
    // full. A target lost by the scan itself would show here.
    if (std::string_view(folder) == "/book/guide") {
      EXPECT_EQ(expected, (std::vector<std::string>{"/book/aaa.md", "/book/guide/alpha.md", "/book/guide/b c.md",
                                                     "/book/guide/mid.md", "/book/guide/pics/p.png",
                                                     "/book/guide/sub/x.md", "/book/guide/zeta.md", "/book/side/e.md",
                                                     "/book/zzz.md"}));
    }
  }
  EXPECT_TRUE(link_targets_of_text("no links here, only words", "/book").empty());
}

TEST(LinkMove, MovedLinksStillReachTheirFiles) {
  // Whatever the new name holds, decoding the rewritten target and joining it gives
  // the file again.
  for (std::string name : {"a b.md", "50%.md", "c#d.md", "e(f.md", "g)h.md", "i<j>.md", "k\tl.md", "m\"n.md",
                           "o:p.md", "q(r).md"}) {
    // The name is put into the mapping raw. Encoding it for the link is the work of the rewrite.
    auto moved = moves({{"/book/old.md", "/book/new/" + name}});
    auto result = rewrite_links_for_move("[x](old.md#frag)", "/book", "/book", moved);
    ASSERT_EQ(result.changed, 1u) << name;
    // Cuts off the four characters "[x](" and the closing ")", five in all. The view points into
    // result.text, which therefore has to outlive it.
    std::string_view target = std::string_view(result.text).substr(4, result.text.size() - 5);
    ASSERT_TRUE(target.ends_with("#frag")) << result.text;
    target.remove_suffix(5);
    // With the fragment gone, a "#" still found here would belong to the file name and cut it
    // short when read. The other characters could end the target or split it from a title.
    EXPECT_EQ(target.find_first_of(" \t#<>\""), std::string_view::npos) << result.text;
    // A second move reads the target back whole.
    auto back = moves({{"/book/new/" + name, "/book/old.md"}});
    // The key is the decoded path, so the move back happens only if the encoded target is read as
    // exactly that file.
    EXPECT_EQ(rewrite_links_for_move(result.text, "/book", "/book", back).text, "[x](old.md#frag)") << name;
  }
}

TEST(LinkMove, UnlinksKeepingImages) {
  // Targets are joined to the page's folder before they are compared with this path. "sub.md" and
  // "./sub.md" in /book/guide both reach it, as does "guide/sub.md" in /book. What remains of an
  // unlinked link is its label.
  const Path sub = "/book/guide/sub.md";
  const std::vector<MoveRow> rows = {
      {"a link goes, the image stays", "See [the sub page](sub.md) and ![pic](sub.md)",
       "See the sub page and ![pic](sub.md)", 1},
      {"with a fragment", "[x](sub.md#part)", "x", 1},
      {"with ./", "[x](./sub.md)", "x", 1},
      {"targets are not decoded", "[x](sub%20page.md)", "[x](sub%20page.md)", 0},
      {"an unterminated link stays", "[x](sub.md", "[x](sub.md", 0},
      {"a web address stays", "[x](https://sub.md)", "[x](https://sub.md)", 0},
      {"a label across lines stays", "[x\ny](sub.md)", "[x\ny](sub.md)", 0},
      {"other links stay", "[a](other.md) [b](sub.md)\r\n", "[a](other.md) b\r\n", 1},
  };
  for (const auto& row : rows) {
    auto result = unlink_links_to(row.text, "/book/guide", sub);
    EXPECT_EQ(result.text, row.expected) << row.name;
    EXPECT_EQ(result.changed, row.changed) << row.name;
  }
  // The unlinked text of a page in another folder.
  EXPECT_EQ(unlink_links_to("[s](guide/sub.md)", "/book", sub).text, "s");
}

}  // namespace
}  // namespace zenip::book::testing
