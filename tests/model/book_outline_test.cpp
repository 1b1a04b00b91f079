/*
 * Pins the JSON text of a book outline and the records inside it. Builder functions give a
 * smallest and a fullest page and book, which the golden tests compare with fixtures; the fullest
 * ones reuse the smallest. The omission tests then fix, record by record, which empty members
 * disappear and which stay. The last two tests hold the direct compact writer to the text obtained
 * by building a JSON value first.
 */
#include <gtest/gtest.h>

#include "model/pages/book_outline.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

// Sets just the four members that a page writes when everything else is at its default, so a new
// member that is written by default breaks the expected texts built on this page.
PageEntry plain_page() {
  PageEntry page;
  page.id = "guide/setup";
  page.title = "Setup";
  page.path = "/b/guide/setup.md";
  page.hash = "9f2c";
  return page;
}

PageEntry full_page() {
  PageEntry page;
  page.id = "guide/setup";
  page.title = "Setup";
  page.path = "/b/guide/setup.md";
  page.section = "guide";
  page.summary = "How to set it up";
  page.hash = "9f2c";
  page.embeds = {"flow.mmd"};
  page.parent = "guide";
  // A property value is either one string or a list of strings, and one entry of each kind covers
  // both forms.
  page.properties = {PropertyEntry{"Status", std::string("draft")},
                     PropertyEntry{"Tags", std::vector<std::string>{"lumen", "theme"}}};
  // The order is done, then total: 2 of 5 tasks.
  page.progress = TaskCount{2, 5};
  page.linked = "../README.md";
  page.file = "/src/README.md";
  page.file_label = "README.md";
  page.missing = true;
  page.empty = true;
  // False is a set value here and differs from leaving the member alone, as the omission test
  // shows.
  page.show_progress = false;
  // Keys are the links as written in the page, and the four targets cover a page, a place inside a
  // diagram, a file and a broken link with its reason.
  page.links = PageLinks{{"index.md", LinkTarget{.page = "index"}},
                {"flow.mmd#a", LinkTarget{.page = "guide/setup", .diagram = "flow.mmd", .fragment = "a"}},
                {"notes.txt", LinkTarget{.file = "notes.txt"}},
                {"gone.md", LinkTarget{.broken = "there is no page `gone.md` in the book"}}};
  return page;
}

BookOutline minimal_book() { return {.title = "Notes", .root = "/b", .home = "index"}; }

// Starts from the minimal book and fills the lists that the minimal one leaves empty, so the two
// golden files differ by these members alone.
BookOutline full_book() {
  BookOutline b = minimal_book();
  // The second section is nested under the first through `parent` and has a page count of 0, which
  // must still be written.
  b.sections = {SectionEntry{.id = "guide", .title = "Guide", .pages = 2},
                SectionEntry{.id = "guide/deep",
                             .title = "Deep",
                             .parent = "guide",
                             .pages = 0,
                             .before = "guide/setup",
                             .filled_by = "Status"}};
  // Both pages carry the id `guide/setup`, so this book is a sample of members to write, not an
  // outline to look pages up in.
  b.pages = {plain_page(), full_page()};
  b.glossary = {GlossaryTerm{.term = "Lumen",
                             .aliases = {"lm"},
                             .definition = "A unit of light.",
                             .definition_html = "A unit of <a href=\"#light\">light</a>.",
                             .page = "glossary",
                             .anchor = "lumen"}};
  b.plugins = {PluginInfo{.id = "mermaid", .name = "Mermaid", .builtin = true}};
  b.diagnostics = {Diagnostic{Severity::warning, "page `x` has no title", std::nullopt}};
  b.resources = {ResourceEntry{.index = 0,
                               .title = "Spec",
                               .path = "docs/spec.txt",
                               .url = "https://example.org/spec",
                               .note = "the latest",
                               .kind = "text",
                               .size = 1200,
                               .exists = true,
                               .text = true,
                               .edit = true,
                               .version = "v1"}};
  b.properties = {PropertyDeclaration{.name = "Status", .kind = PropertyKind::status, .options = {"draft"}}};
  b.templates = {TemplateEntry{.id = "adr", .title = "Decision", .sections = {"Context"}, .properties = {}}};
  b.archived = {plain_page()};
  b.show_progress = true;
  b.archived_folders = {ArchivedFolder{.id = "archive/old", .folder = "old", .title = "Old", .pages = 3}};
  return b;
}

TEST(BookOutlineRecords, GoldenFiles) {
  test::expect_written_golden(minimal_book(), test::fixture("book_outline.min.json"));
  test::expect_written_golden(full_book(), test::fixture("book_outline.max.json"));
  test::expect_written_golden(plain_page(), test::fixture("page_entry.min.json"));
  test::expect_written_golden(full_page(), test::fixture("page_entry.max.json"));
}

TEST(BookOutlineRecords, Omissions) {
  // Five lists of a book are written even when empty, while resources, properties, templates,
  // archived pages and archived folders leave no key at all.
  test::check_writes<BookOutline>({
      {minimal_book(),
       R"({"title":"Notes","root":"/b","home":"index","sections":[],"pages":[],"glossary":[],"plugins":[],"diagnostics":[]})"},
  });
  // An unset `show_progress` leaves no key, but an explicit false is written, so the member has
  // three states that must not be merged into two.
  PageEntry no_progress_shown = plain_page();
  no_progress_shown.show_progress = false;
  test::check_writes<PageEntry>({
      {plain_page(), R"({"id":"guide/setup","title":"Setup","path":"/b/guide/setup.md","hash":"9f2c"})"},
      {no_progress_shown,
       R"({"id":"guide/setup","title":"Setup","path":"/b/guide/setup.md","hash":"9f2c","show_progress":false})"},
  });
  test::check_writes<GlossaryTerm>({
      {{.term = "Lumen", .definition = "Light.", .page = "glossary", .anchor = "lumen"},
       R"({"term":"Lumen","definition":"Light.","page":"glossary","anchor":"lumen"})"},
  });
  // `index` 0 and `exists` false carry meaning and stay, whereas a false `text` or `edit` and an
  // unset `size` are dropped. Treating all zero values alike would break one of the two groups.
  test::check_writes<ResourceEntry>({
      {{.index = 2, .title = "Site", .url = "https://example.org", .kind = "link", .exists = false},
       R"({"index":2,"title":"Site","url":"https://example.org","kind":"link","exists":false})"},
      {{.index = 0, .title = "Plan", .path = "plan.pdf", .kind = "pdf", .size = 10, .exists = true},
       R"({"index":0,"title":"Plan","path":"plan.pdf","kind":"pdf","size":10,"exists":true})"},
  });
  // Unlike the optional lists of a book, the two lists of a template are written as `[]` when
  // empty.
  test::check_writes<TemplateEntry>({
      {{.id = "blank", .title = "Blank"}, R"({"id":"blank","title":"Blank","sections":[],"properties":[]})"},
  });
  test::check_writes<SectionEntry>({
      {{.id = "a", .title = "A", .pages = 0}, R"({"id":"a","title":"A","pages":0})"},
  });
  test::check_writes<LinkTarget>({
      {{.page = "index"}, R"({"page":"index"})"},
      {{.broken = "there is no file `x.txt` in the book"}, R"({"broken":"there is no file `x.txt` in the book"})"},
      {{.page = "p", .diagram = "d.mmd", .fragment = "n"}, R"({"page":"p","diagram":"d.mmd","fragment":"n"})"},
  });
  test::check_writes<ArchivedFolder>({
      {{.id = "archive/x", .folder = "x", .title = "X", .pages = 0}, R"({"id":"archive/x","folder":"x","title":"X","pages":0})"},
  });
}

// A link target's own compact writer writes what the generic writer writes (the value it
// builds, written as compact text): every mix of members, none, texts to escape, and in
// the page entry's map of links.
TEST(BookOutlineRecords, LinkTargetCompactTextIsTheGenericOne) {
  const std::vector<LinkTarget> table = {
      {},
      {.page = "index"},
      {.page = "", .fragment = ""},
      {.diagram = "flow.mmd"},
      {.file = "notes.txt"},
      {.broken = "Page `notes/note-10000.md` is missing"},
      {.page = "p", .diagram = "d.mmd", .fragment = "n", .file = "f", .broken = "all five"},
      {.fragment = "quote \" backslash \\ tab \t line\nbreak \x01 \xc3\xa9 past sixteen bytes"},
      {.page = "guide/setup", .broken = "\"\""},
  };
  for (const auto& link : table) {
    // The expected text comes from the generic path, so the table needs no hand-written JSON and a
    // change in escaping shows up as a difference between the two writers.
    const std::string generic = json::to_compact(record::to_value(link));
    EXPECT_EQ(record::to_compact(link), generic);
    // Equal text alone could hide a member that both writers lose, so the text is also read back
    // and compared with the original target.
    EXPECT_EQ(record::from_text<LinkTarget>(record::to_compact(link)), link) << generic;
  }
  // The same targets are compared again as elements of an array, then as map values inside a page,
  // because the surrounding writer calls the link writer in each of those places.
  EXPECT_EQ(record::to_compact(table), json::to_compact(record::to_value(table)));
  EXPECT_EQ(record::to_compact(table[0]), "{}");
  std::map<std::string, LinkTarget> links;
  // The keys run from `link-0.md` to `link-8.md`; they must differ, since emplace keeps the first
  // value of a repeated key.
  for (std::size_t i = 0; i < table.size(); ++i) links.emplace("link-" + std::to_string(i) + ".md", table[i]);
  PageEntry entry;
  entry.id = "index";
  entry.title = "Index";
  entry.links = PageLinks(links);
  EXPECT_EQ(record::to_compact(entry), json::to_compact(record::to_value(entry)));
  EXPECT_EQ(record::to_pretty(table), json::to_pretty(record::to_value(table)));
}

TEST(BookOutlineRecords, TaskCountIsCompactForViewRows) {
  // Both paths must give done before total without spaces, 3 of 7 here.
  TaskCount count{3, 7};
  EXPECT_EQ(record::to_compact(count), R"({"done":3,"total":7})");
  EXPECT_EQ(json::to_compact(record::to_value(count)), R"({"done":3,"total":7})");
}

}  // namespace
}  // namespace zenip::model
