// The glossary, linked pages and the folder records of a book.
#include <gtest/gtest.h>

#include "book/book_folders.hpp"
#include "book/glossary.hpp"
#include "book/linked_pages.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// Checks how a book's parts are derived from page ids, parsed blocks, front matter and path text.
// The glossary tests build their blocks in memory, so no markdown parser takes part. Page blocks
// go in as a flat list, and a term's definition is looked for in the blocks that follow its
// heading. The linked page and folder tests pass paths and compare both the records and the exact
// warnings that come back. Tests that depend on `HOME` set it through `ScopedEnv`, and those that
// need real files write them below a `TempDir`.
TEST(Glossary, WhichPageIsTheGlossary) {
  struct Case {
    std::optional<std::string> configured;
    render::PageIdSet ids;
    std::optional<std::string> chosen;
  };
  // A configured page is final: `nothing.md` gives no glossary although `glossary` exists. Without
  // one, the last part of an id decides once its leading number is dropped, so `spec/03_glossary`
  // matches, while `Glossary` and `glossary-old` do not.
  const std::vector<Case> cases = {
      {std::nullopt, {"glossar", "spec/glossary", "a"}, "glossar"},
      {std::nullopt, {"09-glossar", "glossar"}, "09-glossar"},
      {std::nullopt, {"Glossary", "glossary-old"}, std::nullopt},
      {std::nullopt, {"spec/03_glossary"}, "spec/03_glossary"},
      {"terms.md", {"terms", "glossary"}, "terms"},
      {"terms.md.md", {"terms"}, "terms"},
      {"nothing.md", {"glossary"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_glossary_page(c.configured, c.ids), c.chosen);
}

model::PageBlock block(model::BlockKind kind, std::string text, std::optional<std::uint8_t> level = std::nullopt) {
  model::PageBlock b;
  b.kind = kind;
  b.text = std::move(text);
  b.html = "<p>" + b.text + "</p>";
  b.level = level;
  // Headings alone get a slug, made of the first two bytes of their text: "Slot (Platz,
  // Tastenplatz)" gives "s-Sl", the anchor expected below.
  if (kind == model::BlockKind::heading) b.slug = "s-" + b.text.substr(0, 2);
  return b;
}

TEST(Glossary, TermsAndDefinitions) {
  using K = model::BlockKind;
  // Five of these headings become terms. "X" is too short, "(only)" has no name before its
  // parenthesis, and "Cut" meets the level-two "Group" before it finds a definition. "Code first"
  // passes over the code block and the empty paragraph and takes the quote.
  std::vector<model::PageBlock> blocks = {
      block(K::heading, "Glossary", 1),
      block(K::heading, "Slot (Platz, Tastenplatz)", 3),
      block(K::paragraph, "A place."),
      block(K::heading, "X", 3),
      block(K::paragraph, "one letter"),
      block(K::heading, "(only)", 3),
      block(K::paragraph, "no name"),
      block(K::heading, "Code first", 3),
      block(K::code, "code"),
      block(K::paragraph, ""),
      block(K::quote, "Quoted."),
      block(K::heading, "Cut", 3),
      block(K::heading, "Group", 2),
      block(K::paragraph, "ends the search above"),
      block(K::heading, "Long", 3),
      block(K::paragraph, std::string(421, 'x')),
      block(K::heading, "Exact", 3),
      block(K::paragraph, std::string(420, 'y')),
      block(K::heading, "Foo (bar) baz", 3),
      block(K::list, "item"),
  };
  auto terms = read_glossary("glossary", blocks);
  ASSERT_EQ(terms.size(), 5u);
  EXPECT_EQ(terms[0].term, "Slot");
  EXPECT_EQ(terms[0].aliases, (std::vector<std::string>{"Platz", "Tastenplatz"}));
  EXPECT_EQ(terms[0].definition, "A place.");
  EXPECT_EQ(terms[0].definition_html, "<p>A place.</p>");
  EXPECT_EQ(terms[0].page, "glossary");
  EXPECT_EQ(terms[0].anchor, "s-Sl");
  EXPECT_EQ(terms[1].term, "Code first");
  EXPECT_EQ(terms[1].definition, "Quoted.");
  // The limit is 420 characters: 421 are cut to 420 and get the dots, while exactly 420 stay as
  // they are.
  EXPECT_EQ(terms[2].definition, std::string(420, 'x') + "...");
  EXPECT_EQ(terms[3].definition, std::string(420, 'y'));
  // A parenthesis holds aliases only at the end of the heading; here "baz" follows it, so the
  // whole text is the term.
  EXPECT_EQ(terms[4].term, "Foo (bar) baz");
  EXPECT_TRUE(terms[4].aliases.empty());
  // Without level-three headings, level two names the terms.
  auto two = read_glossary("g", {block(K::heading, "Term", 2), block(K::paragraph, "Meaning.")});
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].term, "Term");
}

TEST(Glossary, Aliases) {
  EXPECT_EQ(split_aliases("Platz, Tastenplatz"), (std::vector<std::string>{"Platz", "Tastenplatz"}));
  // "/" separates like a comma, and one-letter pieces are dropped, so "a", "b" and "c" leave
  // nothing.
  EXPECT_TRUE(split_aliases("a, b/ c").empty());
  EXPECT_EQ(split_aliases("üb; ok"), (std::vector<std::string>{"üb", "ok"}));
}

TEST(LinkedPages, TargetsAndWarnings) {
  TempDir dir;
  ScopedEnv home("HOME", (dir / "home").string());
  auto book = dir / "book";
  std::vector<std::filesystem::path> files = {book / "a.md", book / "b.md", book / "c.md", book / "d.md", book / "e.md",
                                              book / "f.md"};
  // The texts belong to `files` by index. Page a names a file outside, b one inside the book, c a
  // wrong suffix, d the file of a in another spelling and e a file below home; f has no text and
  // gives neither a link nor a warning.
  std::vector<std::optional<std::string>> texts = {
      "---\nfile: ../notes/design.md\n---\n", "---\nfile: ./other.md\n---\n", "---\nfile: design.txt\n---\n",
      "---\nfile: ../notes/./design.md\n---\n", "---\nfile: ~/x.markdown\n---\n", std::nullopt};
  std::vector<model::Diagnostic> warnings;
  auto linked = collect_linked_pages(book, files, texts, warnings);
  ASSERT_EQ(linked.size(), 2u);
  // The target is normalized, which is how d is recognized as a duplicate of a, while `file` keeps
  // the spelling of the page.
  EXPECT_EQ(linked[0].target, dir / "notes/design.md");
  EXPECT_EQ(linked[0].file, "../notes/design.md");
  EXPECT_EQ(linked[1].target, dir / "home/x.markdown");
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].message, "`file: ./other.md` of b lies in the book, it is a page of its own");
  EXPECT_EQ(warnings[1].message, "`file: design.txt` of c is no markdown file, only .md files are shown");
  EXPECT_EQ(warnings[2].message, "d names the file a shows, `file: ../notes/./design.md`; only a shows it");
}

TEST(LinkedPages, HomeUnsetResolvesBesideThePage) {
  ScopedEnv home("HOME", nullptr);
  // With no home to put in its place, "~" stays an ordinary folder name below the page's folder.
  EXPECT_EQ(resolve_linked_file("/book/a.md", "~/x.md"), std::filesystem::path("/book/~/x.md"));
  // The page has no folder part, and the result is an absolute path all the same.
  EXPECT_EQ(resolve_linked_file("a.md", "../x.md"), std::filesystem::path("/x.md"));
}

TEST(LinkedPages, Labels) {
  TempDir dir;
  // `.git` is a plain file here, as git writes it in a linked worktree, and must mark the
  // repository's root just as a folder does.
  write_text(dir / "repo/.git", "gitdir: elsewhere\n");
  write_text(dir / "repo/docs/plan.md", "");
  ScopedEnv home("HOME", (dir / "home").string());
  EXPECT_EQ(file_label_of(dir / "repo/docs/plan.md"), "docs/plan.md");
  EXPECT_EQ(file_label_of(dir / "home/notes/a.md"), "~/notes/a.md");
  // Neither a repository nor home holds this file, so its label is the full path.
  EXPECT_EQ(file_label_of(dir / "elsewhere/a.md"), (dir / "elsewhere/a.md").string());
  {
    // HOME's names count, not its text: written with a doubled "/" it still holds the file.
    ScopedEnv doubled("HOME", (dir / "").string() + "/home");
    EXPECT_EQ(file_label_of(dir / "home/notes/a.md"), "~/notes/a.md");
  }
  EXPECT_TRUE(is_markdown_path("a.md"));
  EXPECT_FALSE(is_markdown_path("a.MD"));
  // A name that is nothing but the suffix has no stem and counts as no markdown file.
  EXPECT_FALSE(is_markdown_path(".md"));
  EXPECT_FALSE(is_markdown_path(".."));
}

TEST(BookFolders, TitlesFilingAndArchivedFolders) {
  BookConfig config;
  // Two entries name the same folder; the title of the first one wins.
  config.sections = {{"guide", "The Guide", std::nullopt}, {"guide", "Second", std::nullopt}};
  // The slashes around `/docs/done/` don't matter: the value has to match the folder `docs/done`.
  config.properties = {PropertyConfig{"Status", model::PropertyKind::status, {}, {{"done", "/docs/done/"}}}};
  EXPECT_EQ(folder_title("guide", config), "The Guide");
  EXPECT_EQ(folder_title("x/02-getting-started", config), "Getting started");

  std::vector<SortableEntry> folders = {folder_entry_key({}, "docs/done"), folder_entry_key({}, "docs/done/2024"),
                                        folder_entry_key({}, "docs/done-old")};
  auto sections = build_book_sections(folders, {}, {}, {}, config);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].filled_by, "Status");
  EXPECT_EQ(sections[1].filled_by, "Status");
  EXPECT_EQ(sections[1].parent, "docs/done");
  // `docs/done-old` begins with the same text but is not below `docs/done`, so whole folder names
  // must be compared.
  EXPECT_FALSE(sections[2].filled_by);
  EXPECT_FALSE(sections[0].before);

  TempDir dir;
  write_text(dir / "archive/2025-01-02-030405/.zenip-folder", "docs/guides\n");
  // Once blanks and slashes are trimmed, this record names no folder and is passed over, as is the
  // third archive folder, which has no record at all.
  write_text(dir / "archive/2025-01-03-000000/.zenip-folder", " / \n");
  write_text(dir / "archive/2025-01-04-000000/x.md", "");
  std::vector<Page> archived(2);
  archived[0].id = "archive/2025-01-02-030405/docs/guides/a";
  // Shares the text `docs/guides` but lies beside that folder, so the count of pages below stays
  // 1.
  archived[1].id = "archive/2025-01-02-030405/docs/guidesx";
  auto found = collect_archived_folders(
      {dir / "archive/2025-01-02-030405", dir / "archive/2025-01-03-000000", dir / "archive/2025-01-04-000000"}, dir.path(),
      config, archived);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, "archive/2025-01-02-030405/docs/guides");
  EXPECT_EQ(found[0].folder, "docs/guides");
  EXPECT_EQ(found[0].title, "Guides");
  EXPECT_EQ(found[0].pages, 1u);
}

// The paths are made up and never looked up on disk: the outside files are found from
// the paths' text alone.
TEST(BookFolders, OutsideFilesAndProperties) {
  std::vector<LinkedPage> linked = {{"/project/book/a.md", "../x.md", "/project/x.md"}};
  std::vector<ResourceConfig> resources(2);
  resources[0].path = "../data/table.csv";
  resources[1].path = "inside.csv";
  // The plugin and the resource inside the book are left out. What remains comes in the order
  // linked pages, plugin manifests, resources, and `../data/table.csv` is resolved against the
  // book's folder.
  auto files = outside_book_files("/project/book", linked, {"/project/book/plug", "/project/plugins/p"}, resources);
  EXPECT_EQ(files, (std::vector<std::filesystem::path>{"/project/x.md", "/project/plugins/p/zenip-plugin.toml",
                                                       "/project/data/table.csv"}));
  auto properties = page_properties_of({{"Title", std::string("T")}, {"status", std::string("x")}, {"status", std::string("y")}});
  // The two `status` entries become one property; which of their values is kept is not checked
  // here.
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[1].name, "status");
}

}  // namespace
}  // namespace zenip::book
