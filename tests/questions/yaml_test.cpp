/*
 * Checks the YAML reader by flattening each parsed tree and its diagnostics into short strings and
 * comparing these with a table of expected ones. Lines in the tree count from 0, while those in
 * diagnostics count from 1, so the same source line shows up with two different numbers. Further
 * tests look at what the flattened form leaves out: comments, the line where an entry ends, and
 * the reading of a node as a list of strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "questions/yaml.hpp"

namespace zenip::questions {
namespace {

// A short text form of a tree: scalars quoted, lists in [], maps in {} with key@line.
std::string dump(const YamlNode& node) {
  // Quoting keeps an empty scalar, shown as '', apart from a node without a value, which falls
  // through to ~ at the end.
  if (const auto* scalar = node.scalar()) return "'" + *scalar + "'";
  if (const auto* list = node.list()) {
    std::string out = "[";
    // The string starts with its bracket, so a size above 1 means an item is already there and a
    // comma is due. The map branch does the same.
    for (const auto& item : *list) out += (out.size() > 1 ? "," : "") + dump(item.node);
    return out + "]";
  }
  if (const auto* map = node.map()) {
    std::string out = "{";
    for (const auto& entry : *map) {
      // The key is printed unquoted and untrimmed, which is how the case `a b : 1` can show that
      // the space before the colon stays in the key.
      out += (out.size() > 1 ? "," : "") + entry.key + "@" + std::to_string(entry.line) + ":" + dump(entry.value);
    }
    return out + "}";
  }
  return "~";
}

std::string errors(const YamlDocument& doc) {
  std::string out;
  // The line is dereferenced without a check, so each diagnostic from the parser must carry one.
  for (const auto& d : doc.diagnostics) out += std::to_string(*d.line) + " " + d.message + ";";
  return out;
}

struct YamlCase {
  const char* name;
  const char* text;
  const char* tree;
  // A row that leaves this out expects no diagnostics, since the empty string is compared like any
  // other.
  const char* errors = "";
};

TEST(Yaml, Cases) {
  // Two kinds of bad line behave differently. One that is no `key: value` is skipped and reading
  // goes on: after `b:c`, the entry d is still found. One that fits no open indentation ends the
  // reading: in the misfit row `c` stands at 2 between levels 0 and 4, and even `d`, which would
  // fit at 0, is reported. A deeper line right after a plain value joins it with a space, but a
  // blank line in between ends the value and makes the deeper line a misfit.
  const YamlCase cases[] = {
      {"empty", "", "~"},
      {"blank and comments only", "\n  \n# a\n   # b\n", "~"},
      {"final line feed adds no line", "a: 1\n", "{a@0:'1'}"},
      {"carriage returns", "a: 1\r\nb: 2\r\n", "{a@0:'1',b@1:'2'}"},
      {"list at its key's indentation", "questions:\n- a\n- b\n", "{questions@0:['a','b']}"},
      {"item map under its first key", "- id: 1\n  question: why\n", "[{id@0:'1',question@1:'why'}]"},
      {"deeper line continues the value", "- id: 1\n   question: why\n", "[{id@0:'1 question: why'}]"},
      {"shallower line does not fit", "- id: 1\n question: why\n", "[{id@0:'1'}]",
       "2 this line does not fit the indentation above it;"},
      {"literal block", "context: |\n    one\n      two\nnext: x\n", "{context@0:'one\ntwo',next@3:'x'}"},
      {"folded block", "context: >\n    one\n    two\n\n    three\n", "{context@0:'one two\nthree'}"},
      {"block marks", "a: |-\n  x\n", "{a@0:'x'}"},
      {"pipe with a digit is plain", "a: |2\n", "{a@0:'|2'}"},
      {"flow list with a quoted comma", "tags: [plain, \"a, b\"] # note\n", "{tags@0:['plain','a, b']}"},
      {"trailing comment cut", "a: value # note\n", "{a@0:'value'}"},
      {"quoted keeps the hash", "a: \"value # note\"\n", "{a@0:'value # note'}"},
      {"hash before a letter stays", "a: C #1 x#y\n", "{a@0:'C #1 x#y'}"},
      {"continuation", "a: one\n  two\n", "{a@0:'one two'}"},
      {"blank line ends the value", "a: one\n\n  two\n", "{a@0:'one'}",
       "3 this line does not fit the indentation above it;"},
      {"tab counts one", "a:\n\tb: 1\n", "{a@0:{b@1:'1'}}"},
      {"colon without a space", "a: 1\nb:c\nd: 2\n", "{a@0:'1',d@2:'2'}", "2 a line here is `key: value`;"},
      {"time of day in a value", "at: 17:45\n", "{at@0:'17:45'}"},
      {"key keeps its trailing space", "a b : 1\n", "{a b @0:'1'}"},
      {"nested map", "a:\n  b:\n    c: 1\n  d: 2\n", "{a@0:{b@1:{c@2:'1'},d@3:'2'}}"},
      {"no value", "a:\nb: 1\n", "{a@0:~,b@1:'1'}"},
      {"lone dash item", "-\n  a: 1\n- x\n", "[{a@1:'1'},'x']"},
      {"everything after a misfit is reported", "a:\n    b: 1\n  c: 2\nd: 3\n", "{a@0:{b@1:'1'}}",
       "3 this line does not fit the indentation above it;4 this line does not fit the indentation above it;"},
      {"punctuation in a key refuses the line", "a/b: 1\n", "{}", "1 a line here is `key: value`;"},
      {"letters of any script in keys", "größe: 2\n", "{größe@0:'2'}"},
  };
  for (const auto& c : cases) {
    auto doc = parse_yaml(c.text);
    // Tree and errors are compared for each row, so a row with a bad line also fixes what is kept
    // of the text before it.
    EXPECT_EQ(dump(doc.root), c.tree) << c.name;
    EXPECT_EQ(errors(doc), c.errors) << c.name;
  }
}

TEST(Yaml, CommentsAndEntryEnds) {
  auto doc = parse_yaml("a: x # one\nb: |\n  l1\n  l2\n\nc: y\n");
  ASSERT_EQ(doc.comments.size(), 1u);
  EXPECT_EQ(doc.comments[0].text, "# one");
  EXPECT_EQ(doc.comments[0].line, 0u);
  // A reference into the document's own tree, so `doc` has to outlive it.
  const auto& map = *doc.root.map();
  EXPECT_EQ(map[0].end, 1u);
  EXPECT_EQ(map[1].end, 4u);  // the trailing blank line is not the block's
  EXPECT_EQ(map[2].end, 6u);
}

TEST(Yaml, StringList) {
  auto doc = parse_yaml("a: one\nb: [x, y]\nc:\n  - p\n  - q: 1\nd:\n  k: v\n");
  const auto& map = *doc.root.map();
  // A lone scalar counts as a list of one, so a key may hold either form. In a real list the items
  // that are no scalars are left out, as `q: 1` is here, and a map gives an empty list rather than
  // an error.
  EXPECT_EQ(yaml_string_list(map[0].value), (std::vector<std::string>{"one"}));
  EXPECT_EQ(yaml_string_list(map[1].value), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(yaml_string_list(map[2].value), (std::vector<std::string>{"p"}));
  EXPECT_TRUE(yaml_string_list(map[3].value).empty());
}

// Arbitrary bytes never make the reader fail or loop.
TEST(Yaml, FuzzNeverFails) {
  std::uint64_t seed = 42;
  const std::string alphabet = "ab: -|>[]\"'#\n\t ,";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::size_t size = (seed >> 7) % 80;
    for (std::size_t i = 0; i < size; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      text += alphabet[(seed >> 33) % alphabet.size()];
    }
    auto doc = parse_yaml(text);
    for (const auto& d : doc.diagnostics) EXPECT_GE(*d.line, 1u);
  }
}

}  // namespace
}  // namespace zenip::questions
