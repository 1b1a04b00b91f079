// The pure page-text operations (block texts cut to the source, quoting) and the
// lookups of one setting of a book file.
#include <gtest/gtest.h>

#include "server/documents/book_lookups.hpp"
#include "server/documents/page_text.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

// Lines count from 1 and the end line belongs to the block: 3 to 4 covers two lines.
model::PageBlock block(std::string key, std::uint32_t start, std::uint32_t end) {
  model::PageBlock b;
  b.key = std::move(key);
  b.start_line = start;
  b.end_line = end;
  return b;
}

TEST(PageText, BlockTextsAreTheirSourceLinesCutToTheText) {
  const std::string source = "# A\n\nfirst\nsecond\n";
  auto lines = lines_with_ends(source);
  std::vector<model::PageBlock> blocks = {block("a", 1, 1), block("top/1", 3, 4), block("empty", 3, 2),
                                          block("long", 4, 40), block("zero", 0, 1)};
  auto texts = block_texts(blocks, lines);
  EXPECT_EQ(texts["a"].as_string(), "# A\n");
  EXPECT_EQ(texts["top/1"].as_string(), "first\nsecond\n");
  EXPECT_EQ(texts["empty"].as_string(), "");
  EXPECT_EQ(texts["long"].as_string(), "second\n");
  EXPECT_EQ(texts["zero"].as_string(), "# A\n");
}

TEST(PageText, QuotingEscapesMarkdownAndMarksEveryLine) {
  // The empty line becomes a bare marker with no space after it.
  EXPECT_EQ(quote_lines("a_b\n\n# x"), (std::vector<std::string>{"> a\\_b", ">", "> \\# x"}));
  // Blank input still gives one marker, not an empty list.
  EXPECT_EQ(quote_lines("   "), (std::vector<std::string>{">"}));
  // The outer spaces and the carriage return are dropped.
  EXPECT_EQ(quote_lines(" one\r\ntwo "), (std::vector<std::string>{"> one", "> two"}));
}

TEST(PageText, EntriesAreFoundByExactName) {
  // The names differ only in case, so a lookup that ignored case would stop at the first entry.
  std::vector<std::pair<std::string, std::string>> entries = {{"Plan", "1"}, {"plan", "2"}};
  EXPECT_EQ(entry_by_name(entries, "plan")->second, "2");
  EXPECT_FALSE(entry_by_name(entries, "PLAN"));
}

}  // namespace
}  // namespace zenip::server

namespace zenip::server {
namespace {

TEST(BookLookups, BookFileSettingsAreReadOnlyFromARealBookFolder) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "book" / "plugins" / "one");
  testing::write_text(dir / "book" / "zenip.toml",
                      "plugins = [\"plugins/one\", \"./plugins/../plugins/one\"]\n\n"
                      "[[resources]]\ntitle = \"Api\"\npath = \"../api.yaml\"\n\n"
                      "[[resources]]\ntitle = \"Site\"\nurl = \"https://example.org\"\n\n"
                      "[[properties]]\nname = \"status\"\nfile_into = { done = \"done\" }\n\n"
                      "[[properties]]\nname = \"owner\"\n");
  auto plugins = book_plugin_folders(dir / "book");
  // Both spellings lead to one folder, and the repeat is kept: two entries, equal once the dots
  // are resolved.
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins[0], dir / "book" / "plugins" / "one");
  EXPECT_EQ(plugins[1], plugins[0]);
  // The path is taken from the book folder, so ../api.yaml lands beside it. The file is not
  // created here, so the lookup does not need it to exist.
  EXPECT_EQ(book_resource_entry(dir / "book", 0)->file, dir.path() / "api.yaml");
  // Entry 1 has a url and no path, so it gives no file; index 2 is past the end.
  EXPECT_FALSE(book_resource_entry(dir / "book", 1));
  EXPECT_FALSE(book_resource_entry(dir / "book", 2));
  auto filing = file_into_properties(dir / "book");
  // The owner property has no file_into and is left out.
  ASSERT_EQ(filing.size(), 1u);
  EXPECT_EQ(filing[0].first, "status");

  // The same folder gave two plugins above, so the empty result comes from the link alone.
  std::filesystem::create_directory_symlink(dir / "book", dir / "linked");
  EXPECT_TRUE(book_plugin_folders(dir / "linked").empty());
}

}  // namespace
}  // namespace zenip::server
