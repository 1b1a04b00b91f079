// The front matter reader: block texts in, entries with their lines out; pages in,
// fields and body out.
#include <gtest/gtest.h>

#include "markdown/front_matter.hpp"
#include "book/support.hpp"

namespace zenip::book::testing {
namespace {

// Exercises the front matter reader from its smallest parts up to whole pages, mostly as tables of
// input and expected result. Block text is first split into entries that carry a key, a value and
// a line range; these then become page fields and properties, and the split of a page into block
// and body sits on top. Results with several parts are compared as dumped text, so one string
// shows the values, their kinds and their order.
struct Case {
  std::string input;
  std::string expected;
};

// The dump gives each entry as key=value@first-end, counted from 0 with the end line excluded: "a:
// 1\na: 2" gives a="1"@0-1 | a="2"@1-2.
std::string entries_of(std::string_view block) { return dump(markdown::parse_front_matter_entries(content_lines(block))); }

TEST(FrontMatterEntries, KeysAndScalars) {
  // A plain key needs a blank or the line's end after its colon, so "a:b:c" gives no entry; after
  // a quoted key the colon alone is enough. An empty key counts only when quoted. Lines skipped
  // before the first key still count in the range, hence @2-3 after a comment and an item. In
  // double quotes an unknown escape keeps its character: "\x" reads as "x".
  const std::vector<Case> cases = {
      {"title: Hello", R"(title="Hello"@0-1)"},
      {"title: Hello\r", R"(title="Hello"@0-1)"},
      {"a:\tb", R"(a="b"@0-1)"},
      {"Title : x", R"(Title="x"@0-1)"},
      // The key ends at the first colon a blank follows: an address stays whole.
      {"url: https://example.com/a:b", R"(url="https://example.com/a:b"@0-1)"},
      {"a:b: c", R"(a:b="c"@0-1)"},
      {"a:b:c", ""},
      {": value", ""},
      {"  indented: no", ""},
      {"\"a: b\": x", R"(a: b="x"@0-1)"},
      {"'it''s': y", R"(it's="y"@0-1)"},
      {"\"k\":v", R"(k="v"@0-1)"},
      {"\"\": empty key", R"(="empty key"@0-1)"},
      {"\"abc: x", ""},
      {"\"abc\" x: y", ""},
      {"# comment\n- item\nkey: v", R"(key="v"@2-3)"},
      {"say: \"he said \\\"hi\\\"\"", R"(say="he said \"hi\""@0-1)"},
      {"esc: \"a\\nb\\tc\\\\d\\x\"", R"(esc="a\nb\tc\\dx"@0-1)"},
      {"raw: 'a\\nb'", R"(raw="a\\nb"@0-1)"},
      {"q: \"quoted\" and more", R"(q="quoted"@0-1)"},
      // Not YAML: " #" starts no comment, an unclosed quote is kept.
      {"note: a #b c", R"(note="a #b c"@0-1)"},
      {"q: \"unclosed", R"(q="\"unclosed"@0-1)"},
      {"q: \"ends in backslash\\", R"(q="\"ends in backslash\\"@0-1)"},
      {"owner:", R"(owner=""@0-1)"},
      {"a: 1\na: 2", R"(a="1"@0-1 | a="2"@1-2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(entries_of(c.input), c.expected) << text::debug_quoted(c.input);
}

TEST(FrontMatterEntries, ListsBlocksAndContinuations) {
  // Empty list items are dropped, even quoted ones. Continuation lines are joined with one space
  // each, so a blank line in between leaves two: "x", "" and "y" make "x  y". A "- y" line
  // continues a key that already has text but starts a list under a key that has none. Block text
  // loses the indent of each line separately, so "deep" and "shallow" come out level. "|+" is no
  // known marker and is read as plain text.
  const std::vector<Case> cases = {
      {"tags: [a, \"b, c\", , '', d]", R"(tags=["a","b, c","d"]@0-1)"},
      {"tags: []", "tags=[]@0-1"},
      {"tags: [ , ]", "tags=[]@0-1"},
      {"tags: [[a, b]]", R"(tags=["a","b]"]@0-1)"},
      {"tags: [\"a, b", R"(tags=["\"a, b"]@0-1)"},
      {"tags: [a]\n  b", R"(tags=["a"]@0-2)"},
      {"tags:\n  - a\n  -\n  - b", R"(tags=["a","b"]@0-4)"},
      {"tags:\n- a\n-   'b'", R"(tags=["a","b"]@0-3)"},
      {"meta:\n  owner: x\n  team: y", "meta=none@0-3"},
      {"meta:\n  b\n  - c", "meta=none@0-3"},
      {"summary: first\n  second", R"(summary="first second"@0-2)"},
      {"a: x\n- y", R"(a="x - y"@0-2)"},
      {"a: x\n  \n  y", R"(a="x  y"@0-3)"},
      {"body: |\n  one\n\n  two", R"(body="one\n\ntwo"@0-4)"},
      {"body: >\n  one\n\n  two", R"(body="one  two"@0-4)"},
      {"body: >-\n  one\n  two", R"(body="one two"@0-3)"},
      {"body: |-\n    deep\n  shallow", R"(body="deep\nshallow"@0-3)"},
      {"body: |+\n  x", R"(body="|+ x"@0-2)"},
      {"body: |\nnext: x", R"(body=""@0-1 | next="x"@1-2)"},
      // Trailing blank lines are not the entry's; a blank line before a key or a "-"
      // line ends it.
      {"a: x\n  y\n\n\nb: z", R"(a="x y"@0-2 | b="z"@4-5)"},
      {"a:\n  - x\n\n- y", R"(a=["x"]@0-2)"},
      {"a:\n  - x\n\n  - y\nb: 1", R"(a=["x","y"]@0-4 | b="1"@4-5)"},
      {"a: x\n# note\n  y", R"(a="x"@0-1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(entries_of(c.input), c.expected) << text::debug_quoted(c.input);
}

TEST(FrontMatterScalars, QuotedAndPlain) {
  // The expected pair holds the unescaped text and the offset just past the closing quote, where
  // the caller can go on reading. There is no result when the text does not start with the quote
  // or never closes it.
  struct Quoted {
    std::string text;
    char quote;
    std::optional<std::pair<std::string, std::size_t>> expected;
  };
  // In "'a''b'" the doubled quote stands for one, so the text is a'b while the offset counts all 6
  // characters. In the fourth row the backslash is the last character and no closing quote
  // follows.
  const std::vector<Quoted> quoted = {
      {"\"ab\" rest", '"', std::pair<std::string, std::size_t>{"ab", 4}},
      {"'a''b'", '\'', std::pair<std::string, std::size_t>{"a'b", 6}},
      {"\"a\\\"b\"", '"', std::pair<std::string, std::size_t>{"a\"b", 6}},
      {"\"ab\\", '"', std::nullopt},
      {"'ab", '\'', std::nullopt},
      {"''", '\'', std::pair<std::string, std::size_t>{"", 2}},
      {"", '"', std::nullopt},
      {"x\"", '"', std::nullopt},
  };
  for (const auto& q : quoted) EXPECT_EQ(markdown::parse_quoted_scalar(q.text, q.quote), q.expected) << q.text;

  // Text after the closing quote is dropped. An unclosed quote makes the value plain: the quote
  // stays and just the outer blanks go.
  EXPECT_EQ(markdown::parse_yaml_scalar("  \"x\" trailing "), "x");
  EXPECT_EQ(markdown::parse_yaml_scalar("'unclosed  "), "'unclosed");
  EXPECT_EQ(markdown::parse_yaml_scalar(" \t "), "");
  EXPECT_EQ(markdown::parse_yaml_scalar("a #b"), "a #b");
  EXPECT_EQ(markdown::parse_flow_list(" [a, b] "), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(markdown::parse_flow_list("[,]"), std::vector<std::string>{});
  // Both the bare "-" and the quoted empty item are left out, so four lines give two items.
  EXPECT_EQ(markdown::parse_block_list_items({"- a", "-", "- ''", "-  \"b\""}), (std::vector<std::string>{"a", "b"}));
}

TEST(FrontMatterKeys, ReservedAndSwitchWords) {
  // Outer blanks and letter case are ignored, but a blank inside the word makes it another key, as
  // "tit le" shows below.
  for (std::string_view key : {"title", " Title ", "ORDER", "file", "Parent", "summary", "progress", "Description"}) {
    EXPECT_TRUE(markdown::is_reserved_front_matter_key(key)) << key;
  }
  // "TİTLE" lower-cases fully to "ti̇tle", which is no reserved key.
  for (std::string_view key : {"titles", "", "status", "T\xC4\xB0TLE", "tit le"}) {
    EXPECT_FALSE(markdown::is_reserved_front_matter_key(key)) << key;
  }
  // No value means the word is neither yes nor no, which callers can tell apart from false; "1" is
  // such a word.
  const std::vector<std::pair<std::string, std::optional<bool>>> words = {
      {"yes", true}, {" On ", true}, {"TRUE", true}, {"no", false}, {"Off", false},
      {"false", false}, {"maybe", std::nullopt}, {"1", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [word, expected] : words) {
    EXPECT_EQ(markdown::parse_yes_no(word), expected) << word;
    // Both readers are held to the same table, so a word added to one has to be added to the
    // other.
    EXPECT_EQ(markdown::parse_switch_word(word), expected) << word;
  }
}

TEST(FrontMatterFields, PageKeysAndProperties) {
  // In the dump "=" marks a page field and ":" a property. An empty or list title leaves the
  // earlier one standing, but a bad `order` or `progress` clears the earlier value. `summary` and
  // `description` fill one field, and the later line wins. An order that does not fit 64 signed
  // bits is dropped and not clamped: 9223372036854775807 is kept, one more is not. An empty
  // property stays as empty text, and names that differ in case stay two properties.
  const std::vector<Case> cases = {
      {"title: Login-Fehler\nStatus: In progress", R"(title="Login-Fehler" Status:"In progress")"},
      {"Title: X", R"(title="X")"},
      {"title: A\ntitle:\ntitle: \"\"\ntitle: [a, b]", R"(title="A")"},
      {"title:", ""},
      {"Owner:", R"(Owner:"")"},
      {"order: +5", "order=5"},
      {"order: -3", "order=-3"},
      {"order: 007", "order=7"},
      {"order: 1.5", ""},
      {"order: -", ""},
      {"order: +-5", ""},
      {"order: 9223372036854775807", "order=9223372036854775807"},
      {"order: -9223372036854775808", "order=-9223372036854775808"},
      {"order: 9223372036854775808", ""},
      {"order: 99999999999999999999", ""},
      {"order: 3\norder: x", ""},
      {"order: ' 4 '", "order=4"},
      {"progress: On", "progress=yes"},
      {"progress: off", "progress=no"},
      {"progress: maybe", ""},
      {"progress: yes\nprogress: maybe", ""},
      {"summary: A\ndescription: B", R"(summary="B")"},
      {"description: B\nsummary: A", R"(summary="A")"},
      {"tags: [a, b]", R"(tags:["a","b"])"},
      {"Status: x\nstatus: y", R"(Status:"x" status:"y")"},
      {"file:  ../x.md  ", R"(file="../x.md")"},
      {"parent: ../up", R"(parent="../up")"},
      {"meta:\n  a: b\nkind: note", R"(kind:"note")"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(markdown::parse_front_matter(c.input)), c.expected) << c.input;
}

TEST(FrontMatterSplit, FindsTheBlockAndKeepsTheBody) {
  // `block` is the text between the markers without its last "\n", so under CRLF it still ends in
  // "\r". `found` is needed beside it because a page with an empty block and a page with none both
  // give an empty text.
  struct SplitCase {
    std::string text;
    bool found;
    std::string block;
    std::string fields;
    std::string body;
  };
  // A byte order mark ahead of the first marker means that the page has no block.
  const std::string bom = "\xEF\xBB\xBF";
  // A marker has to start its line, but blanks may follow it, and "..." closes as well as "---".
  // When the opening marker is missing or never closed, the whole text comes back as the body and
  // nothing is lost.
  const std::vector<SplitCase> cases = {
      {"---\r\ntitle: Login-Fehler\r\nStatus: In progress\r\n---\r\nText", true,
       "title: Login-Fehler\r\nStatus: In progress\r", R"(title="Login-Fehler" Status:"In progress")", "Text"},
      {"---\ntitle: A\n...\nbody", true, "title: A", R"(title="A")", "body"},
      {"---  \r\ntitle: A\r\n...\t\r\nx\r\n", true, "title: A\r", R"(title="A")", "x\r\n"},
      {"---\n---\nbody\n", true, "", "", "body\n"},
      {"---\ntitle: A\n---", true, "title: A", R"(title="A")", ""},
      {"---\ntitle: A\n---\n", true, "title: A", R"(title="A")", ""},
      // An indented marker never closes: it continues the title.
      {"---\ntitle: A\n  ---\nb: c\n---\nx", true, "title: A\n  ---\nb: c", R"(title="A ---" b:"c")", "x"},
      {"---", false, "", "", "---"},
      {" ---\ntitle: A\n---\n", false, "", "", " ---\ntitle: A\n---\n"},
      {bom + "---\ntitle: A\n---\nx", false, "", "", bom + "---\ntitle: A\n---\nx"},
      {"---\ntitle: A\n", false, "", "", "---\ntitle: A\n"},
      {"", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::debug_quoted(c.text));
    markdown::SplitPage page = markdown::split_front_matter(c.text);
    EXPECT_EQ(page.has_front_matter, c.found);
    EXPECT_EQ(page.block_text, c.block);
    EXPECT_EQ(dump(page.front_matter), c.fields);
    EXPECT_EQ(page.body, c.body);
    // The block alone, read only as far as its closing marker, is the same.
    auto block = markdown::front_matter_block(c.text);
    // An empty block is still a block: "---\n---\nbody\n" gives a value that holds no text, not a
    // missing value.
    EXPECT_EQ(block.has_value(), c.found);
    if (block) {
      EXPECT_EQ(*block, c.block);
    }
  }
}

TEST(FrontMatterSplit, TheFileAPageShows) {
  struct Case {
    std::string text;
    std::optional<std::string> file;
  };
  // The whole key has to match once its escapes are resolved, so "fi\le" counts as `file` and
  // "profile" does not. A `file:` line in the body is not read.
  const std::vector<Case> cases = {
      {"---\nfile: a.md\n---\n", "a.md"},
      {"---\nFile :  a.md \n---\n", "a.md"},
      {"---\n\"fi\\le\": a.md\n---\n", "a.md"},  // an escape inside a quoted key
      {"---\nfile: a.md\nfile: '   '\n---\n", "a.md"},  // a blank one does not clear it
      {"---\nfile: \n---\n", std::nullopt},
      {"---\nprofile: a.md\n---\n", std::nullopt},
      {"# No block\nfile: a.md\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(markdown::front_matter_file(c.text), c.file) << c.text;
}

TEST(FrontMatterSplit, FindsTheBlockInLinesWithoutEndings) {
  // The closing line is an index into the lines passed in, opening marker included, so the third
  // line is 2.
  EXPECT_EQ(markdown::find_front_matter({"---", "a: b", "..."}).closing_line, 2u);
  EXPECT_TRUE(markdown::find_front_matter({"---\r", "---\r"}).found);
  EXPECT_FALSE(markdown::find_front_matter({"---"}).found);
  EXPECT_FALSE(markdown::find_front_matter({"---", " ---"}).found);
  // A final newline yields one more, empty line; code that counts or joins lines has to allow for
  // it.
  EXPECT_EQ(text::split_lines("a\nb\n"), (std::vector<std::string_view>{"a", "b", ""}));
}

TEST(FrontMatterPairs, LeaveOutNestedValues) {
  // `meta` holds nested keys and has no value to give, so three keys make two pairs. The "\r"
  // endings do not reach the values.
  auto pairs = markdown::read_front_matter_pairs("a: 1\r\nmeta:\r\n  x: y\r\nb: [c]\r\n");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, "a");
  // The value stays text; nothing turns "1" into a number at this level.
  EXPECT_EQ(pairs[0].second, model::PropertyValue(std::string("1")));
  EXPECT_EQ(pairs[1].first, "b");
  EXPECT_EQ(pairs[1].second, model::PropertyValue(std::vector<std::string>{"c"}));
}

}  // namespace
}  // namespace zenip::book::testing
