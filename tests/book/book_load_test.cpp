// Loading fixture books into outlines, compared with golden JSON. Run with
// ZENIP_UPDATE_GOLDEN=1 to write the golden files anew (then read the diff).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "book/book_load.hpp"
#include "book/book_read.hpp"
#include "core/record.hpp"
#include "format/format.hpp"
#include "render/block_pass.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// The golden files lie beside the fixture folders in the source tree. The build must define the
// macro as a path.
const std::filesystem::path fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "book" / "loading";

// The fixture books copied into a temporary folder, so that no repository around them
// and no other test's files are seen.
struct FixtureBooks {
  TempDir dir;
  FixtureBooks() {
    std::filesystem::copy(fixtures, dir.path(), std::filesystem::copy_options::recursive);
    // Git keeps neither an empty folder nor a path through `.git`, so these two are made here
    // instead of being copied.
    std::filesystem::create_directories(dir / "empty");
    write_text(dir / "skips/.git/x.md", "# in git\n");
  }
};

// The static registry outlives every load that borrows the pointer. No block plugins are set here.
BookLoadInputs inputs(std::size_t threads = 0) {
  static const format::FormatRegistry formats = format::diagram_formats();
  BookLoadInputs in;
  in.formats = &formats;
  in.threads = threads;
  return in;
}

// The outline as pretty JSON, the temporary folder written as "<tmp>".
std::string outline_json(const Book& book, const std::filesystem::path& tmp) {
  std::string text = record::to_pretty(book.outline);
  const std::string from = tmp.string();
  // The search resumes where the replacement was put. `<tmp>` does not contain the folder's path,
  // so the loop moves on and ends.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at)) text.replace(at, from.size(), "<tmp>");
  return text + "\n";
}

// `text` against the golden file at `path`; ZENIP_UPDATE_GOLDEN writes it instead.
void expect_golden_file(const std::filesystem::path& path, const std::string& text) {
  // Any value of the variable counts, even an empty one. The file is written without a comparison,
  // so such a run passes whatever the text is.
  if (std::getenv("ZENIP_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream golden;
  // A golden file that is absent reads as empty text, so the comparison fails instead of being
  // skipped.
  golden << in.rdbuf();
  EXPECT_EQ(golden.str(), text) << "golden " << path;
}

// The path leads to the source tree and not to the temporary copy, so updated files stay after the
// test.
void expect_golden(const std::string& name, const std::string& text) { expect_golden_file(fixtures / (name + ".json"), text); }

TEST(BookLoad, FixtureOutlinesMatchTheirGoldenFiles) {
  FixtureBooks books;
  // Whatever looks up `HOME` during the load sees the copied folder, not that of the user running
  // the test.
  ScopedEnv home("HOME", books.dir.path().string());
  struct Case {
    std::string golden;
    std::string root;
  };
  // The golden name and the root differ where the book lies deeper than its fixture folder, or
  // where the root is a single page file.
  const std::vector<Case> cases = {
      {"plain", "plain"},       {"ordered", "ordered"},      {"sections", "sections"},
      {"archive", "archive"},   {"skips", "skips"},          {"glossary", "glossary"},
      {"linked", "linked/book"}, {"single", "single/docs/readme.md"}, {"empty", "empty"},
      {"legacy", "legacy"},     {"invalid", "invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    auto book = load_book(books.dir / c.root, inputs());
    expect_golden(c.golden, outline_json(book, books.dir.path()));
  }
}

// Everything a cold load gives beside the outline, and every page rendered with the
// book's lookups, as text: what the loader's speed-ups must leave as it was.
std::string whole_load_text(const Book& book, const std::filesystem::path& tmp) {
  std::string text = "outline\n" + record::to_pretty(book.outline) + "\n";
  // The heading is written even when there are no items, so an empty list can be told from a
  // dropped one in the golden text.
  auto list = [&](std::string_view name, const auto& items, const auto& show) {
    text += std::string(name) + "\n";
    for (const auto& item : items) text += "  " + show(item) + "\n";
  };
  auto plain = [](const auto& path) { return std::string(path); };
  list("files", book.files, plain);
  list("unwalked files", book.unwalked_files, plain);
  list("used folders", book.used_folders, plain);
  for (std::size_t i = 0; i < book.outline.pages.size(); ++i) {
    const auto& page = book.outline.pages[i];
    text += "page " + page.id + "\n";
    // `page_orders` and `link_targets` run parallel to the outline's pages. `at` throws if either
    // is shorter, where `[]` would read past the end.
    const auto& order = book.page_orders.at(i);
    // Known and numbered are separate facts: a page can read `order known 2`, or `order known`
    // with no number.
    text += "  order " + std::string(order.known ? "known" : "unknown") +
            (order.order ? " " + std::to_string(*order.order) : std::string()) + "\n";
    list("  link targets", *book.link_targets.at(i), plain);
  }
  for (const auto& block : book.open_questions) text += "open questions " + block.page + " " + block.key + "\n";
  static const format::FormatRegistry formats = format::diagram_formats();
  for (const auto& page : book.outline.pages) {
    // A page that stands for another file is rendered from that file, others from their own path.
    // A file that cannot be read renders as empty text.
    const auto shown = page.file.value_or(page.path);
    const auto page_text = read_text_file(shown).value_or("");
    render::PageSource source;
    source.text = page_text;
    source.file_path = shown;
    source.root = book.dir;
    // The lookups are borrowed from the book, which must stay alive through the rendering.
    source.lookups = &book.page_lookups->links;
    source.formats = &formats;
    source.is_diagram_extension = format::diagram_extension_test(formats);
    auto rendered = render::read_columns(source);
    text += "rendered " + page.id + "\n";
    for (const auto& block : rendered.blocks) text += "  " + block.key + ": " + block.html + "\n";
  }
  const std::string from = tmp.string();
  // Replacing at the end also covers paths inside the rendered HTML.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at)) text.replace(at, from.size(), "<tmp>");
  return text;
}

TEST(BookLoad, AColdLoadGivesItsWholeGoldenResult) {
  FixtureBooks books;
  ScopedEnv home("HOME", books.dir.path().string());
  // One thread and the default setting must both give the same golden file. When updating, the
  // second pass overwrites the first, so only a normal run shows that they agree.
  for (std::size_t threads : {1, 0}) {
    SCOPED_TRACE(threads);
    auto book = load_book(books.dir / "whole/book", inputs(threads));
    expect_golden_file(fixtures / "whole.txt", whole_load_text(book, books.dir.path()));
  }
}

// The loads are compared with each other, so no golden file is involved and a failure points at
// the order in which threads finish.
TEST(BookLoad, TheResultDoesNotDependOnTheThreadCount) {
  FixtureBooks books;
  for (std::string root : {"ordered", "sections", "archive", "linked/book", "glossary"}) {
    auto one = load_book(books.dir / root, inputs(1));
    auto many = load_book(books.dir / root, inputs(7));
    EXPECT_EQ(one, many) << root;
  }
}

TEST(BookLoad, BookFieldsBesideTheOutline) {
  FixtureBooks books;
  ScopedEnv home("HOME", books.dir.path().string());
  auto linked = load_book(books.dir / "linked/book", inputs());
  EXPECT_EQ(linked.dir, books.dir / "linked/book");
  // The paths are those of the linked files outside the book's folder. Comparing vectors checks
  // their order as well.
  EXPECT_EQ(linked.files, (std::vector<std::filesystem::path>{books.dir / "linked/outside/notes.md",
                                                              books.dir / "linked/outside/gone.md",
                                                              books.dir / "linked/outside/plain.md"}));

  auto single = load_book(books.dir / "single/docs/readme.md", inputs());
  // For a single page the book's folder is the one that holds the file.
  EXPECT_EQ(single.dir, books.dir / "single/docs");
  EXPECT_TRUE(single.files.empty());
  // The diagram beside a single page is not under a folder stamp: the cache stamps it.
  EXPECT_EQ(single.unwalked_files, (std::vector<std::filesystem::path>{books.dir / "single/docs/flow.mmd"}));

  auto sections = load_book(books.dir / "sections", inputs());
  ASSERT_EQ(sections.file_into.size(), 1u);
  EXPECT_EQ(sections.file_into[0].first, "Status");
}

TEST(BookLoad, EmbeddedAndLinkedFilesChangeThePageHash) {
  TempDir dir;
  // One page embeds a file in its text; the other has no text of its own and takes it from a file
  // outside the book.
  write_text(dir / "book/page.md", "# Page\n\n![flow](flow.mmd)\n");
  write_text(dir / "book/flow.mmd", "flowchart TD\n  A-->B\n");
  write_text(dir / "book/linked.md", "---\nfile: ../notes.md\n---\n");
  write_text(dir / "notes.md", "# Notes\n");
  // Each call loads the book anew without a cache, so a changed hash comes from the files alone.
  auto hash_of = [&](std::string_view id) {
    auto book = load_book(dir / "book", inputs());
    for (const auto& page : book.outline.pages) {
      if (page.id == id) return page.hash;
    }
    return std::string();
  };
  auto page_before = hash_of("page");
  auto linked_before = hash_of("linked");
  // An embedded file is folded into the one 16-character hash, while a page that stands for
  // another file has 32.
  EXPECT_EQ(page_before.size(), 16u);
  EXPECT_EQ(linked_before.size(), 32u);
  write_text(dir / "book/flow.mmd", "flowchart TD\n  A-->C\n");
  EXPECT_NE(hash_of("page"), page_before);
  // Only the front matter changes here and `notes.md` stays as it was, so the page's own file must
  // count in the hash too.
  write_text(dir / "book/linked.md", "---\nfile: ../notes.md\nstatus: new\n---\n");
  EXPECT_NE(hash_of("linked"), linked_before);
}

TEST(BookLoad, EmbeddedFilesAreHashedOnlyWhenRegularAndSmall) {
  TempDir dir;
  write_text(dir / "book/page.md", "# Page\n\n![flow](flow.mmd)\n");
  auto hash = [&] { return load_book(dir / "book", inputs()).outline.pages.at(0).hash; };
  // The hash with no diagram present is the baseline: an embed that is refused must leave exactly
  // this value.
  auto missing = hash();
  std::filesystem::create_directories(dir / "book/flow.mmd");  // a folder reads as nothing
  EXPECT_EQ(hash(), missing);
  // The folder has to go before a file can take the same path.
  std::filesystem::remove(dir / "book/flow.mmd");
  write_text(dir / "book/flow.mmd", std::string(embedded_file_limit + 1, 'x'));  // over the cap
  EXPECT_EQ(hash(), missing);
  // Cuts one byte off the file above, so the two cases differ by that byte alone.
  std::filesystem::resize_file(dir / "book/flow.mmd", embedded_file_limit);  // exactly the cap counts
  EXPECT_NE(hash(), missing);
}

TEST(BookLoad, UnreadablePagesReadAsEmpty) {
  TempDir dir;
  write_text(dir / "book/bad.md", "\xff\xfe not text");
  write_text(dir / "book/empty.md", "");
  auto book = load_book(dir / "book", inputs());
  ASSERT_EQ(book.outline.pages.size(), 2u);
  for (const auto& page : book.outline.pages) {
    // Both pages must share one hash: bytes that are not UTF-8 count the same as an empty file.
    EXPECT_EQ(page.hash, "cbf29ce484222325") << page.id;
    EXPECT_TRUE(page.empty) << page.id;
  }
  // With no heading to take, the title comes from the file name `bad.md`.
  EXPECT_EQ(book.outline.pages[0].title, "Bad");
}

TEST(BookLoad, PageTextsReadWholeAtEverySize) {
  TempDir dir;
  // The sizes lie on and beside 4096 and 65536, where reading in blocks could drop or repeat a
  // byte, and 200001 needs several such blocks.
  for (std::size_t size : {0ul, 1ul, 4095ul, 4096ul, 65535ul, 65536ul, 65537ul, 200001ul}) {
    std::string text(size, 'a');
    // Marks every seventh byte: index 7 becomes `h` and index 14 `o`. The pattern repeats after
    // 182 bytes, which divides neither 4096 nor 65536, so a lost or shifted block changes the
    // text.
    for (std::size_t i = 0; i < size; i += 7) text[i] = static_cast<char>('a' + i % 26);
    write_text(dir / "page.md", text);
    // An empty file must give an empty string and not an empty optional, which would compare
    // unequal.
    EXPECT_EQ(read_text_file(dir / "page.md"), text) << size;
    EXPECT_EQ(read_text_file_seen_regular(dir / "page.md"), text) << size;
  }
  write_text(dir / "page.md", "");
  // Growing the file fills it with zero bytes, which still count as text.
  std::filesystem::resize_file(dir / "page.md", page_file_limit);  // exactly the limit is read
  EXPECT_EQ(read_text_file_seen_regular(dir / "page.md").value_or("").size(), page_file_limit);
  std::filesystem::resize_file(dir / "page.md", page_file_limit + 1);
  // One byte over the limit refuses the file as a whole; it is not cut to size.
  EXPECT_FALSE(read_text_file_seen_regular(dir / "page.md"));
  EXPECT_FALSE(read_text_file(dir / "page.md"));
  ASSERT_EQ(::mkfifo((dir / "pipe.md").c_str(), 0600), 0);
  EXPECT_FALSE(read_text_file_seen_regular(dir / "pipe.md"));  // opened without waiting, then refused
}

// A read that tells what it opened stands in for a stat of the file: the load takes
// the page's mark and its oversized warning from it.
TEST(BookLoad, AReadTellsWhatItOpenedAsAStatOfTheFileSeesIt) {
  TempDir dir;
  write_text(dir / "small.md", "# Small\n");
  write_text(dir / "large.md", "");
  std::filesystem::resize_file(dir / "large.md", page_file_limit + 1);
  ASSERT_EQ(::mkfifo((dir / "pipe.md").c_str(), 0600), 0);
  struct Case {
    std::string name;
    // Whether a read should return text. All three files can be opened, so the details are
    // expected in each case.
    bool text;
  };
  for (const Case& c : std::vector<Case>{{"small.md", true}, {"large.md", false}, {"pipe.md", false}}) {
    SCOPED_TRACE(c.name);
    const auto path = dir / c.name;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    for (bool seen_regular : {true, false}) {
      // Declared anew for each read, so details left from the other function cannot satisfy the
      // checks.
      std::optional<OpenedFile> opened;
      auto text = seen_regular ? read_text_file_seen_regular(path, opened) : read_text_file(path, opened);
      EXPECT_EQ(text.has_value(), c.text);
      // The details must be filled in even when the text is refused, since the oversized warning
      // is made from them.
      ASSERT_TRUE(opened);
      EXPECT_EQ(opened->regular, S_ISREG(st.st_mode));
      EXPECT_EQ(opened->size, static_cast<std::uint64_t>(st.st_size));
      EXPECT_EQ(opened->inode, static_cast<std::uint64_t>(st.st_ino));
      EXPECT_EQ(opened->device, static_cast<std::uint64_t>(st.st_dev));
      // Times are nanoseconds in one number: 5 seconds and 20 nanoseconds give 5'000'000'020.
      EXPECT_EQ(opened->modified, st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec);
      EXPECT_EQ(opened->changed, st.st_ctim.tv_sec * 1'000'000'000 + st.st_ctim.tv_nsec);
      EXPECT_EQ(oversized_page_warning(path, *opened), oversized_page_warning(path));
    }
  }
  // Shows that the large file does warn, so the equality above was not just two absent warnings.
  EXPECT_TRUE(oversized_page_warning(dir / "large.md"));
  std::optional<OpenedFile> missing;
  EXPECT_FALSE(read_text_file_seen_regular(dir / "missing.md", missing));
  // Nothing was opened, so the details stay unset; that tells a missing file from a refused one.
  EXPECT_FALSE(missing);
}

// A pipe without a writer would hold up a plain open for ever. It is tried as a page, as an
// embedded diagram and as the book file.
TEST(BookLoad, AFifoNamedLikeAPageDoesNotBlockTheLoad) {
  TempDir dir;
  write_text(dir / "book/a.md", "# A\n\n![flow](pipe.mmd)\n");
  ASSERT_EQ(::mkfifo((dir / "book/pipe.md").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "book/pipe.mmd").c_str(), 0600), 0);
  write_text(dir / "book/zenip.toml", "");
  // `mkfifo` fails when the path exists, so the regular file must be removed first.
  std::filesystem::remove(dir / "book/zenip.toml");
  ASSERT_EQ(::mkfifo((dir / "book/zenip.toml").c_str(), 0600), 0);
  auto book = load_book(dir / "book", inputs());
  // The pipe ending in `.md` still becomes a page, with the hash of an empty one; the pipe ending
  // in `.mmd` does not.
  ASSERT_EQ(book.outline.pages.size(), 2u);
  EXPECT_EQ(book.outline.pages[1].id, "pipe");
  EXPECT_EQ(book.outline.pages[1].hash, "cbf29ce484222325");
  EXPECT_TRUE(book.outline.diagnostics.empty());
}

}  // namespace
}  // namespace zenip::book
