/*
 * Checks how TOML text becomes a tree of values with byte ranges, and how a failed read becomes a
 * readable message. parse gives either a document or a ReadError; keys are looked up with find,
 * and ranges are cut back out of the text for comparison. For errors the order matters: the range
 * is set, finish_error takes the error together with the source text, and display then renders
 * from the error alone.
 */
#include <gtest/gtest.h>

#include "config/toml.hpp"

namespace zenip::toml {
namespace {

// The end of a Range is exclusive. The result is a view, valid only as long as the text behind it.
std::string_view slice(std::string_view text, Range range) {
  return text.substr(range.begin, range.end - range.begin);
}

// Uses EXPECT because ASSERT needs a function returning void. After a failed parse the caller
// therefore goes on with a default Value. error() is read only in the failed case, where it has a
// meaning.
Value parsed(std::string_view text) {
  auto document = parse(text);
  EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message);
  return document ? *document : Value();
}

TEST(Toml, KindsAndByteRanges) {
  // Non-ASCII text before a value: the parser counts columns in characters, ranges are bytes.
  std::string_view text = "a = \"héllo\"\nb = 'é' # ü\nc = [1, 2.5, true]\nd = 1979-05-27\n[t]\ne = 07:32:00\n";
  auto document = parse(text);
  ASSERT_TRUE(document.has_value());
  const Value& root = *document;
  EXPECT_EQ(root.range(), (Range{0, text.size()}));
  struct Case {
    std::string key;
    Kind kind;
    std::string written;
  };
  for (const auto& c : std::vector<Case>{{"a", Kind::string, "\"héllo\""},
                                         {"b", Kind::string, "'é'"},
                                         {"c", Kind::array, "[1, 2.5, true]"},
                                         {"d", Kind::date_time, "1979-05-27"},
                                         {"t", Kind::table, "[t]"}}) {
    // A string's range includes its quotes, which as_string leaves out; a table written with a
    // header has the range of that header only.
    const Value* value = root.find(c.key);
    ASSERT_NE(value, nullptr) << c.key;
    EXPECT_EQ(value->kind(), c.kind) << c.key;
    EXPECT_EQ(slice(text, value->range()), c.written) << c.key;
  }
  EXPECT_EQ(root.find("a")->as_string(), "héllo");
  EXPECT_EQ(root.find("d")->as_string(), "1979-05-27");
  const auto& c = root.find("c")->as_array();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].kind(), Kind::integer);
  EXPECT_EQ(c[1].kind(), Kind::floating);
  EXPECT_EQ(c[2].kind(), Kind::boolean);
  EXPECT_EQ(slice(text, c[1].range()), "2.5");
  const Value* e = root.find("t")->find("e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind(), Kind::date_time);
  EXPECT_EQ(e->as_string(), "07:32:00");
  const auto& entries = root.as_table();
  EXPECT_EQ(slice(text, entries[1].key_range), "b");
}

TEST(Toml, TableEntriesInByteOrderOfKeys) {
  std::string_view text = "\"é\" = 1\n\"É\" = 2\nz = 3\nZ = 4\na-b = 5\nab = 6\na = 7\nB = 8\n";
  Value root = parsed(text);
  std::vector<std::string> keys;
  for (const auto& entry : root.as_table()) keys.push_back(entry.key);
  // `-` is byte 0x2D and sorts before `b` at 0x62, so `a-b` precedes `ab`. É (C3 89) and é (C3 A9)
  // come after the ASCII letters.
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "Z", "a", "a-b", "ab", "z", "É", "é"}));
  // The last entry in sorted order is the first in the text, so this shows that a range stays with
  // its key through the sorting.
  EXPECT_EQ(slice(text, root.as_table()[7].key_range), "\"é\"");
}

TEST(Toml, TablesOfEveryFormAreTables) {
  for (std::string_view text : {"[s]\nenabled = true\n", "s = { enabled = true }\n", "s.enabled = true\n"}) {
    Value root = parsed(text);
    const Value* s = root.find("s");
    ASSERT_NE(s, nullptr) << text;
    EXPECT_EQ(s->kind(), Kind::table) << text;
    ASSERT_NE(s->find("enabled"), nullptr) << text;
    EXPECT_TRUE(s->find("enabled")->as_boolean()) << text;
  }
}

TEST(Toml, NewerSyntaxIsAccepted) {
  Value root = parsed("t = {\n  a = 1,\n  b = 2,\n}\ne = \"\\e\\x41\"\nclock = 07:32\n");
  EXPECT_EQ(root.find("t")->as_table().size(), 2u);
  // The literal is split because `A` is a hex digit and would otherwise be read as part of the \x
  // escape.
  EXPECT_EQ(root.find("e")->as_string(), "\x1b" "A");
  EXPECT_EQ(root.find("clock")->kind(), Kind::date_time);
}

TEST(Toml, IntegerRange) {
  Value root = parsed("a = 9223372036854775807\nb = -9223372036854775808\nc = 0x3c\nd = 0b101\ne = 1_000\n");
  EXPECT_EQ(root.find("a")->as_integer(), INT64_MAX);
  EXPECT_EQ(root.find("b")->as_integer(), INT64_MIN);
  EXPECT_EQ(root.find("c")->as_integer(), 60);
  EXPECT_EQ(root.find("d")->as_integer(), 5);
  EXPECT_EQ(root.find("e")->as_integer(), 1000);
  // This is 2^64, which must fail the whole parse instead of wrapping to 0.
  EXPECT_FALSE(parse("a = 18446744073709551616\n").has_value());
}

TEST(Toml, SyntaxErrorsCarryTheirPosition) {
  struct Case {
    std::string text;
    std::size_t line, column;
  };
  // The repeated `a` is reported at its second value, not at its key. The open string is reported
  // at column 7, one past its six characters. In the third text the stray `1` has nine characters
  // up to and including it but ten bytes, as é takes two. The byte order mark takes three bytes
  // and no column, so `b` is still at column 7.
  for (const auto& c : std::vector<Case>{{"a = 1\na = 2\n", 2, 5},
                                         {"a = 'x", 1, 7},
                                         {"x = 'é' 1\n", 1, 9},
                                         {"\xEF\xBB\xBF" "a = 1 b\n", 1, 7}}) {
    auto document = parse(c.text);
    ASSERT_FALSE(document.has_value()) << c.text;
    const ReadError& error = document.error();
    EXPECT_FALSE(error.message.empty());
    ASSERT_TRUE(error.range.has_value());
    Position position = position_of(c.text, error.range->begin);
    EXPECT_EQ(position.line, c.line) << c.text;
    EXPECT_EQ(position.column, c.column) << c.text;
  }
}

TEST(Toml, DisplayWithRange) {
  ReadError error{"invalid type: integer `12`, expected a boolean", {"slack", "enabled"}, Range{}, {}, {}};
  std::string text = "# Grüße\nslack = { \"é\" = 'ü', enabled = 12 }\n";
  std::size_t at = text.find("12");
  error.range = Range{at, at + 2};
  // display gets no source text, so the line it shows and the position have to be put into the
  // error here first.
  finish_error(error, text);
  EXPECT_EQ(display(error),
            "TOML parse error at line 2, column 32\n"
            "  |\n"
            "2 | slack = { \"é\" = 'ü', enabled = 12 }\n"
            "  |                                ^^\n"
            "invalid type: integer `12`, expected a boolean");
}

TEST(Toml, DisplayMarksWholeRangeOnItsFirstLine) {
  std::string text = "a = 1\n\n\n\n\n\n\n\n\nsl = [\n  1,\n]\n";
  std::size_t at = text.find('[');
  ReadError error{"m", {"sl"}, Range{at, text.size() - 1}, {}, {}};
  finish_error(error, text);
  EXPECT_EQ(display(error),
            "TOML parse error at line 10, column 6\n"
            "   |\n"
            "10 | sl = [\n"
            "   |      ^\n"
            "m");
}

TEST(Toml, DisplayWithoutRangeGivesKeyPath) {
  // Without a range there is no line to show, so display needs no finish_error and names the place
  // by its dotted key path, if there is one.
  ReadError error{"missing field `command`", {"agents", "a", "command"}, std::nullopt, {}, {}};
  EXPECT_EQ(display(error), "missing field `command`\nin `agents.a.command`");
  error.key_path.clear();
  EXPECT_EQ(display(error), "missing field `command`");
}

TEST(Toml, SecretKeys) {
  using Path = std::vector<std::string>;
  EXPECT_TRUE(is_secret_key(Path{"dictation", "jev_key"}));
  EXPECT_TRUE(is_secret_key(Path{"github", "token"}));
  EXPECT_TRUE(is_secret_key(Path{"figma", "API_KEY"}));
  EXPECT_TRUE(is_secret_key(Path{"x", "password"}));
  EXPECT_FALSE(is_secret_key(Path{"dictation", "jira_site"}));
  EXPECT_FALSE(is_secret_key(Path{"shortcuts", "review_find_file"}));
  EXPECT_FALSE(is_secret_key(Path{}));
  EXPECT_TRUE(may_hold_secret(Path{"dictation"}));
  EXPECT_FALSE(may_hold_secret(Path{"server"}));
}

TEST(Toml, SecretValueIsHiddenInTheShownLineAndMessage) {
  std::string text = "dictation = { jev_key = 12345678, cleanup = 'yes' }\n";
  std::size_t at = text.find("'yes'");
  // The last initializer is a byte range in the message, not in the text: 21 to 26 is `"yes"` with
  // its quotes. It marks the quoted value, which stays readable here because `cleanup` is not a
  // secret key.
  ReadError error{"invalid type: string \"yes\", expected a boolean", {"dictation", "cleanup"},
                  Range{at, at + 5}, {}, Range{21, 26}};
  finish_error(error, text);
  EXPECT_EQ(error.message, "invalid type: string \"yes\", expected a boolean");
  // Column 45 is counted in the source. The carets follow the shown line, where eight digits have
  // shrunk to one `…`, so they sit seven places further left. The secret is hidden although the
  // error concerns its neighbour.
  EXPECT_EQ(display(error),
            "TOML parse error at line 1, column 45\n"
            "  |\n"
            "1 | dictation = { jev_key = …, cleanup = 'yes' }\n"
            "  |                                      ^^^^^\n"
            "invalid type: string \"yes\", expected a boolean\n"
            "the value of `dictation.jev_key` is a secret and is not shown");

  at = text.find("12345678");
  ReadError secret{"invalid type: integer `12345678`, expected a string", {"dictation", "jev_key"},
                   Range{at, at + 8}, {}, Range{23, 31}};
  // Bytes 23 to 31 of the message are the eight digits. finish_error replaces them in
  // error.message itself, so the hiding does not depend on display.
  finish_error(secret, text);
  EXPECT_EQ(secret.message, "invalid type: integer `…`, expected a string");
  std::string shown = display(secret);
  EXPECT_EQ(shown.find("12345678"), std::string::npos) << shown;
  EXPECT_EQ(shown,
            "TOML parse error at line 1, column 25\n"
            "  |\n"
            "1 | dictation = { jev_key = …, cleanup = 'yes' }\n"
            "  |                         ^\n"
            "invalid type: integer `…`, expected a string\n"
            "the value of `dictation.jev_key` is a secret and is not shown");
}

TEST(Toml, SecretOnALineThatDoesNotParseIsHidden) {
  std::string text = "[dictation]\njev_key = \"sk-abcdef\" trailing\n";
  auto document = parse(text);
  ASSERT_FALSE(document.has_value());
  ReadError error = document.error();
  finish_error(error, text);
  std::string shown = display(error);
  EXPECT_EQ(shown.find("sk-abcdef"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("trailing"), std::string::npos) << shown;
  // Everything after `jev_key = ` is replaced, `trailing` included, because a line that does not
  // parse gives no reliable end of the secret.
  EXPECT_NE(shown.find("2 | jev_key = …\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("the value of `jev_key` is a secret and is not shown"), std::string::npos) << shown;
}

}  // namespace
}  // namespace zenip::toml
