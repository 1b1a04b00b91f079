// In-place edits of zenip.toml: one key or one entry changes, everything else stays as
// written; an edit that would leave the file unreadable is refused and writes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "book/book_file_edit.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "support/scoped.hpp"

namespace zenip::book::testing {
namespace {

// The three entries differ in what an edit has to respect: entry 0 is followed by a blank line,
// entry 1 has a comment after its header and spells its key `Edit`, and entry 2 ends the file.
// Entries count from zero, so index 3 is the first one out of range.
constexpr std::string_view three_resources =
    "title = \"Book\"\n"
    "\n"
    "[[resources]]\n"
    "title = \"Spec\"\n"
    "path = \"spec.pdf\"\n"
    "\n"
    "[[resources]] # the second\n"
    "url = \"https://example.com\"\n"
    "Edit = false\n"
    "\n"
    "[[resources]]\n"
    "path = \"notes.txt\"\n";

// Used by the key edits and by the entry removals. Removal rows leave `key` empty and `value`
// unset, since removal takes just the text, the header and the index.
struct TomlEditRow {
  std::string name;
  std::string text;
  std::string header;
  // Zero-based, counting the entries under this same header and no other tables.
  std::size_t n;
  std::string key;
  // Raw TOML text, so a string brings its own quotes: `"\"A\""` writes `title = "A"`. No value
  // means that the key is to be removed.
  std::optional<std::string> value;
  std::string expected;  // the new text, or "error: " and the message
};

// Folds success and failure into one string, so a row states either outcome in `expected` and one
// comparison covers both.
std::string outcome_of(const std::expected<std::string, std::string>& result) {
  return result ? *result : "error: " + result.error();
}

// The new line is written with the caller's spelling of the key, so editing `ID` over `id = "x"`
// leaves `ID = "y"`. Text outside the entry must come back byte for byte, including CRLF line ends
// and a missing final newline.
TEST(BookFileEdit, SetsAndRemovesOneKey) {
  const std::string t(three_resources);
  const std::vector<TomlEditRow> rows = {
      {"adds a key after the entry's last key, before its blank lines", t, "[[resources]]", 0, "edit", "true",
       "title = \"Book\"\n\n[[resources]]\ntitle = \"Spec\"\npath = \"spec.pdf\"\nedit = true\n\n"
       "[[resources]] # the second\nurl = \"https://example.com\"\nEdit = false\n\n[[resources]]\npath = \"notes.txt\"\n"},
      {"a key in another ASCII case is the same key; its line is replaced", t, "[[resources]]", 1, "edit", "true",
       "title = \"Book\"\n\n[[resources]]\ntitle = \"Spec\"\npath = \"spec.pdf\"\n\n"
       "[[resources]] # the second\nurl = \"https://example.com\"\nedit = true\n\n[[resources]]\npath = \"notes.txt\"\n"},
      {"removing a key", t, "[[resources]]", 1, "EDIT", std::nullopt,
       "title = \"Book\"\n\n[[resources]]\ntitle = \"Spec\"\npath = \"spec.pdf\"\n\n"
       "[[resources]] # the second\nurl = \"https://example.com\"\n\n[[resources]]\npath = \"notes.txt\"\n"},
      {"removing a key that is not there changes nothing", t, "[[resources]]", 0, "edit", std::nullopt, t},
      {"entry 3 of three", t, "[[resources]]", 3, "edit", "true", "error: zenip.toml has no [[resources]] entry 3"},
      {"the last entry of a file without a final newline keeps it missing", "[[sections]]\nid = \"a\"", "[[sections]]",
       0, "title", "\"A\"", "[[sections]]\nid = \"a\"\ntitle = \"A\""},
      {"a key that is not bare is quoted", "[[sections]]\nid = \"a\"\n", "[[sections]]", 0, "a b", "1",
       "[[sections]]\nid = \"a\"\n\"a b\" = 1\n"},
      {"a value over several lines is replaced whole", "[[properties]]\nname = \"S\"\noptions = [\n  \"a\",\n  \"b\",\n]\n# end\n",
       "[[properties]]", 0, "options", "[\"c\"]", "[[properties]]\nname = \"S\"\noptions = [\"c\"]\n# end\n"},
      {"comments and blank lines inside the entry are skipped", "[[sections]]\n# note\n\nid = \"x\"\n", "[[sections]]", 0,
       "ID", "\"y\"", "[[sections]]\n# note\n\nID = \"y\"\n"},
      {"blanks inside brackets make another header", "[ [sections] ]\nid = \"x\"\n", "[[sections]]", 0, "id", "\"y\"",
       "error: zenip.toml has no [[sections]] entry 0"},
      {"CRLF: the new line ends like the others", "[[resources]]\r\npath = \"a\"\r\n\r\n[[resources]]\r\npath = \"b\"\r\n",
       "[[resources]]", 0, "edit", "true",
       "[[resources]]\r\npath = \"a\"\r\nedit = true\r\n\r\n[[resources]]\r\npath = \"b\"\r\n"},
  };
  // A value text cannot bring keys or tables of its own.
  EXPECT_EQ(outcome_of(edit_book_toml_entry(t, "[[resources]]", 0, "edit", "true\n[[sections]]\nid = \"x\"")),
            "error: \"true\\n[[sections]]\\nid = \\\"x\\\"\" is no single TOML value");
  // An empty text is refused as a value and does not mean removal; that takes an absent value.
  EXPECT_EQ(outcome_of(edit_book_toml_entry(t, "[[resources]]", 0, "edit", "")), "error: \"\" is no single TOML value");
  for (const auto& row : rows) {
    std::optional<std::string_view> value;
    // The view points into the string held by `row`, which outlives the call. For removal rows
    // `value` stays unset.
    if (row.value) value = *row.value;
    EXPECT_EQ(outcome_of(edit_book_toml_entry(row.text, row.header, row.n, row.key, value)), row.expected) << row.name;
  }
}

// Blank lines around the removed entry must not pile up. Removing `b` from a, b, c leaves one
// empty line between a and c; removing c also takes the blank line before it, so the file ends
// right after `id = "b"`.
TEST(BookFileEdit, RemovesOneEntry) {
  const std::string sections = "title = \"B\"\n\n[[sections]]\nid = \"a\"\n\n[[sections]]\nid = \"b\"\n\n[[sections]]\nid = \"c\"\n";
  const std::vector<TomlEditRow> rows = {
      {"the middle entry: one empty line between the others", sections, "[[sections]]", 1, "", {},
       "title = \"B\"\n\n[[sections]]\nid = \"a\"\n\n[[sections]]\nid = \"c\"\n"},
      {"the last entry: the blank lines before it go too", sections, "[[sections]]", 2, "", {},
       "title = \"B\"\n\n[[sections]]\nid = \"a\"\n\n[[sections]]\nid = \"b\"\n"},
      {"the first entry", sections, "[[sections]]", 0, "", {},
       "title = \"B\"\n\n[[sections]]\nid = \"b\"\n\n[[sections]]\nid = \"c\"\n"},
      {"the only entry of a file", "[[pages]]\npath = \"a.md\"\n", "[[pages]]", 0, "", {}, ""},
      {"an entry that does not exist", sections, "[[pages]]", 0, "", {}, "error: zenip.toml has no [[pages]] entry 0"},
      {"without a final newline", "a = 1\n\n[[pages]]\npath = \"x\"\n\n[[sections]]\nid = \"s\"", "[[pages]]", 0, "", {},
       "a = 1\n\n[[sections]]\nid = \"s\""},
      {"CRLF", "a = 1\r\n\r\n[[pages]]\r\npath = \"x\"\r\n\r\n[[sections]]\r\nid = \"s\"\r\n", "[[pages]]", 0, "", {},
       "a = 1\r\n\r\n[[sections]]\r\nid = \"s\"\r\n"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(outcome_of(remove_book_toml_entry(row.text, row.header, row.n)), row.expected) << row.name;
}

// The header comes back without indentation, comment or line end, ready to compare with the
// `header` given to the edit functions. A trailing comment is accepted after a blank; directly
// after the bracket the line gives no header.
TEST(BookFileEdit, HeaderLines) {
  EXPECT_EQ(table_header_of("[[resources]]\n"), "[[resources]]");
  EXPECT_EQ(table_header_of("  [figma] # colours\r\n"), "[figma]");
  EXPECT_EQ(table_header_of("[figma]# no space"), std::nullopt);
  // Brackets inside a value do not count; the header has to be the first thing on the line after
  // blanks.
  EXPECT_EQ(table_header_of("title = \"[x]\""), std::nullopt);
  EXPECT_EQ(toml_key_line("edit", "true"), "edit = true\n");
  // An empty key is not a bare key in TOML, so it has to be written in quotes.
  EXPECT_EQ(toml_key_line("", "1"), "\"\" = 1\n");
}

// `value` is the part of a line after the `=`, with its leading space, and that space has to
// survive the rewrite.
struct PathRewriteRow {
  std::string value;
  // When set, keys of inline tables stay: `{ "docs" = "docs" }` then has one change instead of
  // two.
  bool values_only;
  std::string expected;
  // Brackets still open at the end of the text: ` ["docs",` gives 1, a closed array gives 0.
  int depth;
  std::size_t changes;
};

// A string matches as a whole path or by its leading folder, so `docs`, `./docs/` and `docs/api`
// change while `docs-old` and `mydocs` stay. Text after `#` and a string that is not closed are
// left as they are.
TEST(BookFileEdit, RewritesFolderPathsInValues) {
  const std::vector<PathRewriteRow> rows = {
      {" \"docs\"", false, " \"guide\"", 0, 1},
      {" \"./docs/\"", false, " \"./guide/\"", 0, 1},
      {" [\"docs/api\", 'docs/api', \"docs-old\", \"mydocs\"]", false,
       " [\"guide/api\", 'guide/api', \"docs-old\", \"mydocs\"]", 0, 2},
      {" { \"docs\" = \"docs\" }", true, " { \"docs\" = \"guide\" }", 0, 1},
      {" { \"docs\" = \"docs\" }", false, " { \"guide\" = \"guide\" }", 0, 2},
      {" \"docs\" # \"docs\" stays", false, " \"guide\" # \"docs\" stays", 0, 1},
      {" [\"docs\",", false, " [\"guide\",", 1, 1},
      {" 'docs/it''s'", false, " 'guide/it''s'", 0, 1},
      {" \"docs/a\\\"b\"", false, " \"guide/a\\\"b\"", 0, 1},
      {" \"unclosed docs", false, " \"unclosed docs", 0, 0},
  };
  for (const auto& row : rows) {
    // A fresh list for each row, so its size counts the changes of that row alone.
    std::vector<TomlPathChange> changes;
    auto result = rewrite_value_paths(row.value, 0, row.values_only, "order", "docs", "guide", changes);
    EXPECT_EQ(result.text, row.expected) << row.value;
    EXPECT_EQ(result.depth, row.depth) << row.value;
    EXPECT_EQ(changes.size(), row.changes) << row.value;
  }
  // A change records the key name passed in and the string before and after, without quotes; a
  // leading `./` and a trailing slash are part of both.
  std::vector<TomlPathChange> changes;
  rewrite_value_paths(" \"./docs/\"", 0, false, "ignore", "docs", "guide", changes);
  EXPECT_EQ(changes, (std::vector<TomlPathChange>{{"ignore", "./docs/", "./guide/"}}));
  // A single-quoted string whose new content holds a quote goes into double quotes.
  changes.clear();
  // Literal strings in TOML have no escapes, so `it's` cannot stay between single quotes.
  EXPECT_EQ(rewrite_value_paths(" 'docs'", 0, false, "k", "docs", "it's", changes).text, " \"it's\"");
}

// The check has two stages. The edit accepts a single TOML value whatever its type; the write then
// refuses a text that the book file's reader would not accept, and leaves the file alone.
TEST(BookFileEdit, WritesOnlyWhatReadsBack) {
  zenip::testing::TempDir dir;
  auto path = dir / "zenip.toml";
  const std::string old_text = "title = \"Book\"\n\n[[resources]]\npath = \"a.pdf\"\n";
  // The narrow mode makes a lost permission visible: a file replaced with wider default bits would
  // fail the mode check below.
  fs::write_file_atomic(path, old_text, 0600);

  auto edited = edit_book_toml_entry(old_text, "[[resources]]", 0, "edit", "true");
  ASSERT_TRUE(edited);
  write_book_file_edit(path, old_text, *edited);
  EXPECT_EQ(fs::read_file(path), *edited);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that `st_mode` also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file keeps its permission bits";

  // A value text that is no TOML, and a key the book file refuses: nothing is written.
  for (std::string_view bad : {"\"yes\"", "1"}) {
    // Both values are well-formed TOML, so the edit succeeds; they fail later because `edit` has
    // to be a boolean.
    auto broken = edit_book_toml_entry(*edited, "[[resources]]", 0, "edit", bad);
    ASSERT_TRUE(broken);
    try {
      // Caught by hand because the message is checked too. If nothing is thrown, the failure is
      // recorded and the loop goes on to compare the file.
      write_book_file_edit(path, *edited, *broken);
      ADD_FAILURE() << "an unreadable book file was written for " << bad;
    } catch (const Error& error) {
      EXPECT_TRUE(error.message().starts_with("this change would leave zenip.toml unreadable: ")) << error.message();
    }
    EXPECT_EQ(fs::read_file(path), *edited);
  }
  // The edit does not know which keys an entry may have, so `colour` passes here and is refused at
  // the write.
  auto unknown = edit_book_toml_entry(*edited, "[[resources]]", 0, "colour", "\"red\"");
  ASSERT_TRUE(unknown);
  EXPECT_THROW(write_book_file_edit(path, *edited, *unknown), Error);
  EXPECT_EQ(fs::read_file(path), *edited);
}

}  // namespace
}  // namespace zenip::book::testing
