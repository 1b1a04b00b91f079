/*
 * Pins down the line-based editing of TOML text: an assignment is found by table path and key, its
 * lines are replaced, added or removed, and the lines around it keep their text. The set and unset
 * tables compare whole texts before and after. The later tests take the parts one by one, from
 * header parsing and bracket counting to quoting and the search for sections. Everything runs on
 * strings, with no file or fixture.
 */
#include <gtest/gtest.h>

#include "settings/edit.hpp"

namespace zenip::settings {
namespace {

// An empty path means the top level, above the first header. The value is finished TOML, so a
// string brings its own quotes.
struct SetCase {
  const char* name;
  std::string text;
  TablePath path;
  std::string key;
  std::string value;
  std::string expected;
};

// A match is replaced from its first line to its last, trailing comment included. A new key goes
// below the last line of its section that is not blank: open_browser lands under port = 1, above
// the blank line before [git]. A table that does not exist is added at the end after exactly one
// blank line, however many the text ended with.
TEST(SetKeyInText, Cases) {
  // Bare and double-quoted keys match; single-quoted, dotted and commented ones do not. The edit
  // can therefore return a text that defines a key twice, as with 'port'. It does not judge the
  // result: set_setting is where a text that would not read is refused.
  const SetCase cases[] = {
      {"empty text", "", {"server"}, "port", "5000", "[server]\nport = 5000\n"},
      {"top level without final line feed", "a = 1", {}, "url", "\"u\"", "a = 1\nurl = \"u\"\n"},
      {"replace drops the old comment", "[server]\nport = 4488 # old\n", {"server"}, "port", "5000",
       "[server]\nport = 5000\n"},
      {"multi-line array replaced whole", "[gitlab]\nhosts = [\n  \"a\",\n]\nenabled = true\n", {"gitlab"},
       "hosts", "[\"b\"]", "[gitlab]\nhosts = [\"b\"]\nenabled = true\n"},
      {"new key before blank line", "[server]\nport = 1\n\n[git]\nmode = \"auto\"\n", {"server"}, "open_browser",
       "false", "[server]\nport = 1\nopen_browser = false\n\n[git]\nmode = \"auto\"\n"},
      {"header only section", "[server]\n\n\n[git]\n", {"server"}, "port", "1", "[server]\nport = 1\n\n\n[git]\n"},
      {"top level above first header", "[server]\nport = 1\n", {}, "url", "\"u\"",
       "url = \"u\"\n\n[server]\nport = 1\n"},
      {"top level after leading comment", "# mine\n\n[server]\n", {}, "url", "\"u\"",
       "# mine\nurl = \"u\"\n\n[server]\n"},
      {"top level into blank lines", "\n\n[server]\n", {}, "url", "\"u\"", "\nurl = \"u\"\n\n[server]\n"},
      {"new table after content", "url = \"u\"\n\n\n", {"server"}, "port", "1", "url = \"u\"\n\n[server]\nport = 1\n"},
      {"nested table path", "", {"agents", "claude"}, "command", "[\"claude\"]",
       "[agents.claude]\ncommand = [\"claude\"]\n"},
      {"quoted header part", "[\"server\"]\nport = 1\n", {"server"}, "port", "2", "[\"server\"]\nport = 2\n"},
      {"header with comment", "[server] # the server\nport = 1\n", {"server"}, "port", "2",
       "[server] # the server\nport = 2\n"},
      {"array of tables is not the table", "[[server]]\nport = 1\n", {"server"}, "port", "2",
       "[[server]]\nport = 1\n\n[server]\nport = 2\n"},
      {"quoted key matched", "[server]\n\"port\" = 1\n", {"server"}, "port", "2", "[server]\nport = 2\n"},
      {"single-quoted key not matched", "[server]\n'port' = 1\n", {"server"}, "port", "2",
       "[server]\n'port' = 1\nport = 2\n"},
      {"dotted top-level key not matched", "server.port = 1\n", {"server"}, "port", "2",
       "server.port = 1\n\n[server]\nport = 2\n"},
      {"comment naming the key not matched", "[server]\n# port = 1\n", {"server"}, "port", "2",
       "[server]\n# port = 1\nport = 2\n"},
      {"header-like line inside a multi-line string", "url = \"\"\"\n[server]\nport = 9\n\"\"\"\n", {"server"},
       "port", "2", "url = \"\"\"\n[server]\nport = 9\n\"\"\"\n\n[server]\nport = 2\n"},
      {"multi-line literal string replaced whole", "[git]\npath = '''\n/a\n'''\nmode = \"auto\"\n", {"git"}, "path",
       "\"/b\"", "[git]\npath = \"/b\"\nmode = \"auto\"\n"},
      {"one-line triple-quoted string", "[git]\npath = \"\"\"/a\"\"\"\nmode = \"auto\"\n", {"git"}, "path", "\"/b\"",
       "[git]\npath = \"/b\"\nmode = \"auto\"\n"},
      {"inline table spanning lines", "[agents]\nx = { command = [\n\"a\"] }\n", {"agents"}, "x", "1",
       "[agents]\nx = 1\n"},
      {"bracket in a string does not open", "[server]\nbrowser = \"[\"\nport = 1\n", {"server"}, "port", "2",
       "[server]\nbrowser = \"[\"\nport = 2\n"},
      {"comment opening a bracket spans one line", "[server]\n# ports = [\nport = 1\n[git]\n", {"server"}, "port",
       "2", "[server]\n# ports = [\nport = 2\n[git]\n"},
      {"comment opening a multi-line string hides no header", "# a = \"\"\"\n[server]\nport = 1\n", {"server"},
       "port", "2", "# a = \"\"\"\n[server]\nport = 2\n"},
      {"crlf kept on untouched lines", "# mine\r\n[server]\r\nport = 1\r\nopen_in = \"x\"\r\n", {"server"}, "port",
       "2", "# mine\r\n[server]\r\nport = 2\nopen_in = \"x\"\r\n"},
  };
  for (const auto& c : cases) {
    // Line endings are part of the comparison: the written line ends in a plain line feed, even
    // between CRLF lines.
    EXPECT_EQ(set_key_in_text(c.text, c.path, c.key, c.value), c.expected) << c.name;
  }
}

struct UnsetCase {
  const char* name;
  std::string text;
  TablePath path;
  std::string key;
  std::string expected;
};

// A header goes with its last key only if nothing but blank lines would remain below it. The gap
// then closes to a single blank line between the neighbours, or to none at the start or end of the
// text.
TEST(UnsetKeyInText, Cases) {
  // When the key is not found the text comes back exactly as given, even without a final line
  // feed, so a comparison shows that nothing changed. Removing the only content gives "\n", while
  // an empty input stays empty.
  const UnsetCase cases[] = {
      {"only key of only table", "[server]\nport = 5000\n", {"server"}, "port", "\n"},
      {"table between two tables", "[a]\nx = 1\n\n[server]\nport = 1\n\n[b]\ny = 2\n", {"server"}, "port",
       "[a]\nx = 1\n\n[b]\ny = 2\n"},
      {"last table goes with blank lines above", "url = \"u\"\n\n\n[server]\nport = 1\n", {"server"}, "port",
       "url = \"u\"\n"},
      {"first table at top", "\n[server]\nport = 1\n\n[b]\ny = 2\n", {"server"}, "port", "[b]\ny = 2\n"},
      {"a comment keeps the table", "[server]\n# keep\nport = 1\n", {"server"}, "port", "[server]\n# keep\n"},
      {"another key keeps the table", "[server]\nport = 1\nopen_in = \"x\"\n", {"server"}, "port",
       "[server]\nopen_in = \"x\"\n"},
      {"multi-line value removed whole", "[gitlab]\nhosts = [\n\"a\",\n]\nenabled = true\n", {"gitlab"}, "hosts",
       "[gitlab]\nenabled = true\n"},
      {"top-level key", "url = \"u\"\n# mine\n", {}, "url", "# mine\n"},
      {"missing key: text unchanged, no line feed added", "[server]\nport = 1", {"server"}, "open_in",
       "[server]\nport = 1"},
      {"missing table: unchanged", "# only a comment", {"server"}, "port", "# only a comment"},
      {"empty text: unchanged", "", {"server"}, "port", ""},
      {"crlf file", "# mine\r\n[server]\r\nport = 1\r\n\r\n[git]\r\nmode = \"auto\"\r\n", {"server"}, "port",
       "# mine\r\n\n[git]\r\nmode = \"auto\"\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unset_key_in_text(c.text, c.path, c.key), c.expected) << c.name;
  }
}

// The path is filled for a plain table only. [[server]] gives its own kind and an empty path, so
// it is not taken for [server]. A header without its closing bracket counts as none, and a #
// inside quotes starts no comment.
TEST(ParseTableHeader, Kinds) {
  using Kind = TableHeader::Kind;
  struct Case {
    std::string line;
    Kind kind;
    TablePath path;
  };
  const Case cases[] = {
      {"[server]", Kind::table, {"server"}},
      {"  [ agents . \"claude\" ]  # note", Kind::table, {"agents", "claude"}},
      {"[server]\r", Kind::table, {"server"}},
      {"[[server]]", Kind::array_of_tables, {}},
      {"[\"a#b\"]", Kind::table, {"a#b"}},
      {"# [server]", Kind::none, {}},
      {"port = [1]", Kind::none, {}},
      {"[", Kind::none, {}},
      {"[x", Kind::none, {}},
  };
  for (const auto& c : cases) {
    TableHeader header = parse_table_header(c.line);
    EXPECT_EQ(header.kind, c.kind) << c.line;
    EXPECT_EQ(header.path, c.path) << c.line;
  }
}

// The result is the net count for the given text, square brackets and braces alike, and may be
// negative. Added up over "[1, [2" and "]]" it returns to 0, which marks the end of a value spread
// over lines.
TEST(BracketDepth, IgnoresStringsAndComments) {
  EXPECT_EQ(bracket_depth("[1, [2"), 2);
  EXPECT_EQ(bracket_depth("]]"), -2);
  // The escaped quote does not end the string, so both square brackets lie inside it and only the
  // pair of braces counts.
  EXPECT_EQ(bracket_depth("{ a = \"[\\\"[\" }"), 0);
  // Only the outer pair counts: the other brackets are in a single-quoted string, a double-quoted
  // string and a comment.
  EXPECT_EQ(bracket_depth("['[', \"]\"] # ["), 0);
  EXPECT_EQ(bracket_depth("["), 1);
}

TEST(Lines, SplitAndJoin) {
  EXPECT_TRUE(split_lines("").empty());
  EXPECT_EQ(split_lines("a\n"), (std::vector<std::string_view>{"a"}));
  // The carriage return stays part of the line, which is how untouched CRLF lines survive an edit.
  EXPECT_EQ(split_lines("a\r\n\nb"), (std::vector<std::string_view>{"a\r", "", "b"}));
  // Joining ends each line with a line feed and turns no lines into "\n", so splitting and joining
  // does not give back an empty text.
  EXPECT_EQ(join_lines({}), "\n");
  EXPECT_EQ(join_lines({"a", "b"}), "a\nb\n");
  std::vector<std::string_view> lines{"a", "b", "c"};
  // The two numbers are a start and an end, not a start and a count: from 1 up to but not
  // including 2 removes "b" alone. The replacement may be longer than what it replaces.
  splice_lines(lines, 1, 2, {"x", "y"});
  EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "x", "y", "c"}));
}

TEST(TomlQuote, Escapes) {
  EXPECT_EQ(toml_quote("plain"), "\"plain\"");
  EXPECT_EQ(toml_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(toml_quote("\t\n\r"), "\"\\t\\n\\r\"");
  EXPECT_EQ(toml_quote(std::string("\b\x1f\x7f", 3)), "\"\\u0008\\u001F\\u007F\"");
  // Escaping goes by character and not by byte: C2 85 is the control character U+0085 and is
  // escaped, while C2 A0 and C3 A9 pass through as they are.
  EXPECT_EQ(toml_quote("\xC2\x85\xC2\xA0\xC3\xA9"), "\"\\u0085\xC2\xA0\xC3\xA9\"");
  // Each item is quoted on its own; the brackets and commas of the list are not part of the
  // result.
  EXPECT_EQ(quote_list_items({"a", "b\"c"}), (std::vector<std::string>{"\"a\"", "\"b\\\"c\""}));
}

TEST(FindAssignment, SectionBoundsAndSpans) {
  auto lines = split_lines("url = 1\n[server]\nport = [\n1]\n[git]\nport = 2\n");
  EXPECT_EQ(find_table_section(lines, {}), (LineRange{0, 1}));
  EXPECT_EQ(find_table_section(lines, {"server"}), (LineRange{1, 4}));
  EXPECT_EQ(find_table_section(lines, {"nope"}), std::nullopt);
  EXPECT_EQ(find_assignment(lines, {"server"}, "port"), (LineRange{2, 4}));
  EXPECT_EQ(find_assignment(lines, {"git"}, "port"), (LineRange{5, 6}));
  // The search at the top level stops at the first header, so the port keys of the two tables do
  // not count.
  EXPECT_EQ(find_assignment(lines, {}, "port"), std::nullopt);
}

}  // namespace
}  // namespace zenip::settings
