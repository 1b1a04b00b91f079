// The book file: a zenip.toml text in, the record or the exact error out.
#include <gtest/gtest.h>

#include "book/book_file.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "support/record_suite.hpp"

namespace zenip::book::testing {
namespace {

// What the file said: absent values, empty lists and empty tables left out.
json::value said(const json::value& v) {
  // Children are cleaned before their parent is judged, so emptiness travels upward: a table whose
  // members all vanish vanishes as well. The root has no parent to drop it, which is why an empty
  // file gives `{}`.
  if (v.is_object()) {
    json::object out;
    for (const auto& [key, item] : v.get_object()) {
      json::value kept = said(item);
      // Null, an empty list and an empty table count as empty. An empty string, `false` and 0 do
      // not, so `title = ""` still shows as `{"title":""}` and `edit` shows as `false`.
      bool empty = kept.is_null() || (kept.is_array() && kept.get_array().empty()) ||
                   (kept.is_object() && kept.get_object().empty());
      if (!empty) out[key] = std::move(kept);
    }
    return out;
  }
  if (v.is_array()) {
    json::array out;
    // Items are cleaned but not dropped, even when nothing is left of them, so the number and
    // order of entries stay visible.
    for (const auto& item : v.get_array()) out.push_back(said(item));
    return out;
  }
  return v;
}

std::string dump_extra(const std::map<std::string, toml::Value>& extra) {
  std::string out;
  // The map is sorted by key, which makes the dump independent of the order in the file: the empty
  // key comes first, and `Status` comes before `due` because capitals sort before small letters.
  for (const auto& [key, value] : extra) {
    out += " " + key + "=" + std::string(toml::kind_name(value.kind()));
    // Strings and date-times also show their text; other kinds show just their name. A key `due =
    // 2025-01-02` gives ` due=date-time:2025-01-02`, while an array under the empty key gives `
    // =array`.
    if (value.kind() == toml::Kind::string || value.kind() == toml::Kind::date_time) out += ":" + value.as_string();
  }
  return out;
}

// The record's dump (with the extra keys of `[[pages]]` entries), or "L:C message".
std::string outcome(std::string_view text) {
  auto config = parse_book_config(text);
  // Line and column count from one: the value in `title = 5` is at `1:9`.
  if (!config) return std::to_string(config.error().line) + ":" + std::to_string(config.error().column) + " " +
                      config.error().message;
  // The extra keys of a page do not appear in the record's JSON, so the loop below appends them
  // after it. Pages without extra keys add nothing, and the dump does not say which page a group
  // belongs to.
  std::string out = json::to_compact(said(record::to_value(*config)));
  for (const auto& page : config->pages) {
    if (!page.extra.empty()) out += " extra" + dump_extra(page.extra);
  }
  return out;
}

// `expected` is compared whole, as the compact JSON plus any extra keys or as position and
// message, so key order and wording both matter.
struct FileCase {
  std::string text;
  std::string expected;
};

// A mismatch does not stop the loop, and the input is printed with it, as the rows have no names.
void check_file_cases(const std::vector<FileCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

// The message lists the keys in a fixed order, so a new top-level key has to be added here at the
// same place. Two rows below end with this list.
const std::string top_keys =
    "one of `title`, `home`, `glossary`, `order`, `plugins`, `sections`, `ignore`, `resources`, `pages`, "
    "`properties`, `figma`, `repo`, `page_list`";

// Where an error points depends on its kind: an unknown key at the key, a wrong type at the value.
// In `order = ["a.md", 1]` that is the item itself, at column 18. Key names are case-sensitive
// here, so `Title` is unknown. Repeated list items are kept, while a repeated key or table is an
// error. A date-time in place of a string is reported as a map.
TEST(BookFile, TopLevel) {
  check_file_cases({
      {"", "{}"},
      {"title = \"Handbook\"\nhome = \"start.md\"\nglossary = 'terms.md'\nrepo = \"..\"\n",
       R"({"title":"Handbook","home":"start.md","glossary":"terms.md","repo":".."})"},
      {"title = \"\"", R"({"title":""})"},
      {"title = \"\"\"\nTwo\nlines\"\"\"", R"({"title":"Two\nlines"})"},
      {"order = [\"b.md\", \"a.md\"]\nplugins = ['p']\nignore = [\"drafts\", \"drafts\"]",
       R"({"order":["b.md","a.md"],"plugins":["p"],"ignore":["drafts","drafts"]})"},
      {"Title = \"x\"", "1:1 unknown field `Title`, expected " + top_keys},
      {"title = \"x\"\n\nversion = 2\n", "3:1 unknown field `version`, expected " + top_keys},
      {"order = \"a.md\"", "1:9 invalid type: string \"a.md\", expected a sequence"},
      {"order = [\"a.md\", 1]", "1:18 invalid type: integer `1`, expected a string"},
      {"title = 5", "1:9 invalid type: integer `5`, expected a string"},
      {"title = true", "1:9 invalid type: boolean `true`, expected a string"},
      {"title = 1979-05-27T07:32:00Z", "1:9 invalid type: map, expected a string"},
      {"title = \"a\"\ntitle = \"b\"", "2:9 Error while parsing key-value pair: cannot redefine existing string 'title'"},
      {"[figma]\nfile = 'x'\n[figma]\nfile = 'y'", "3:1 Error while parsing table header: cannot redefine existing table 'figma'"},
      {"title = ", "1:9 Error while parsing key-value pair: encountered end-of-file"},
      {"title = \"open", "1:14 Error while parsing string: encountered end-of-file"},
      // Header keys the parser's own assertions once aborted on.
      {"[,]", "1:2 Error while parsing key: expected bare key starting character or string delimiter, saw ','"},
      {"[[\x10" "ections]]",
       "1:3 Error while parsing key: expected bare key starting character or string delimiter, saw '\\u0010'"},
  });
}

// An entry may be a table or a list of values in field order. The list needs all three fields, so
// `["b", "B"]` fails with length 2, although a table may leave out `title` and `order`. A missing
// `id` is reported at the entry's header. `order` has to fit 64 signed bits: -9223372036854775808
// is read, one less is refused. The message drops digit separators but keeps the hexadecimal form.
TEST(BookFile, Sections) {
  check_file_cases({
      {"[[sections]]\nid = \"spec\"\ntitle = \"Spec\"\norder = -2\n\n[[sections]]\nid = \"spec/engine\"\n",
       R"({"sections":[{"id":"spec","title":"Spec","order":-2},{"id":"spec/engine"}]})"},
      {"sections = [{ id = \"a\" }, [\"b\", \"B\", 3]]",
       R"({"sections":[{"id":"a"},{"id":"b","title":"B","order":3}]})"},
      {"sections = [[\"b\", \"B\"]]", "1:13 invalid length 2, expected struct SectionConfig with 3 elements"},
      {"[[sections]]\ntitle = \"No id\"\n", "1:1 missing field `id`"},
      {"[[sections]]\nid = 'a'\norder = 1.5\n", "3:9 invalid type: floating point `1.5`, expected i64"},
      {"[[sections]]\nid = 'a'\nname = 'x'\n", "3:1 unknown field `name`, expected one of `id`, `title`, `order`"},
      {"sections = [1979-05-27]",
       "1:13 unknown field `$__toml_datetime`, expected one of `id`, `title`, `order`"},
      {"[[sections]]\nid = 'a'\norder = 9223372036854775808\n",
       "3:9 invalid value: integer `9223372036854775808`, expected i64"},
      {"[[sections]]\nid = 'a'\norder = 9_223_372_036_854_775_808\n",
       "3:9 invalid value: integer `9223372036854775808`, expected i64"},
      {"[[sections]]\nid = 'a'\norder = -9223372036854775809\n",
       "3:9 invalid value: integer `-9223372036854775809`, expected i64"},
      {"sections = [['a', 'A', 0x8000000000000000]]",
       "1:24 invalid value: integer `0x8000000000000000`, expected i64"},
      {"[[sections]]\nid = 'a'\norder = -9223372036854775808\n",
       R"({"sections":[{"id":"a","order":-9223372036854775808}]})"},
      {"[[sections]]\nid = 2025-01-02\n", "2:6 invalid type: map, expected a string"},
      {"sections = { id = 'a' }", "1:12 invalid type: map, expected a sequence"},
  });
}

// An empty `[page_list]` leaves `progress` unset, which differs from `false`, as the `[false]` row
// shows. In list form `figma` may stop after `file`, but an empty list is refused for both tables.
// The row with `Theme (Core)` needs the `x` delimiter on its raw string, because the text itself
// contains a closing parenthesis followed by a quote.
TEST(BookFile, PageListAndFigma) {
  check_file_cases({
      {"[page_list]\n", "{}"},
      {"[page_list]\nprogress = true\n", R"({"page_list":{"progress":true}})"},
      {"page_list = [false]", R"({"page_list":{"progress":false}})"},
      {"page_list = []", "1:13 invalid length 0, expected struct PageListConfig with 1 element"},
      {"[page_list]\nprogress = \"yes\"\n", "2:12 invalid type: string \"yes\", expected a boolean"},
      {"[page_list]\nshow = true\n", "2:1 unknown field `show`, expected `progress`"},
      {"[figma]\nfile = \"abc\"\nmodes = { \"Theme (Core)\" = \"Radio - Light\" }\n",
       R"x({"figma":{"file":"abc","modes":{"Theme (Core)":"Radio - Light"}}})x"},
      {"figma = [\"abc\"]", R"({"figma":{"file":"abc"}})"},
      {"figma = []", "1:9 invalid length 0, expected struct BookSettings with 2 elements"},
      {"[figma]\nmodes = { Theme = 1 }\n", "2:19 invalid type: integer `1`, expected a string"},
      {"[figma]\nmodes = 'dark'\n", "2:9 invalid type: string \"dark\", expected a map"},
      {"[figma]\nkey = 'x'\n", "2:1 unknown field `key`, expected `file` or `modes`"},
  });
}

// Linked pages are the open case: keys outside the known fields are kept as extras instead of
// being refused, with their case as written and even when the key is empty. Known fields are still
// checked for type, `path` is required, and the list form accepted for sections is refused here.
TEST(BookFile, LinkedPages) {
  check_file_cases({
      {"[[pages]]\npath = \"../notes/plan.md\"\ntitle = \"Plan\"\norder = 2\nsection = \"ops\"\nsummary = \"S\"\n",
       R"({"pages":[{"path":"../notes/plan.md","title":"Plan","order":2,"section":"ops","summary":"S"}]})"},
      {"[[pages]]\npath = \"a.md\"\nStatus = \"open\"\ndue = 2025-01-02\n\"\" = [1, { x = 2 }]\n",
       R"({"pages":[{"path":"a.md"}]} extra =array Status=string:open due=date-time:2025-01-02)"},
      {"[[pages]]\ntitle = \"x\"\n", "1:1 missing field `path`"},
      {"pages = [[\"a.md\"]]", "1:10 invalid type: sequence, expected struct LinkedConfig"},
      {"[[pages]]\npath = 3\n", "2:8 invalid type: integer `3`, expected a string"},
  });
}

// Defaults fill what is left out: a property without `type` is `text`, a resource without `edit`
// is `false`. In list form missing values at the end may be covered by defaults too, so `["When"]`
// is a property and four values make a resource, but three do not.
TEST(BookFile, PropertiesAndResources) {
  const std::string property_keys = "one of `name`, `type`, `options`, `file_into`";
  // These are the spellings accepted in the file, not the names dumped: `tags` is read as `multi`
  // and `conversation` as `thread`. The match is case-sensitive, so `Status` is refused although
  // `status` is listed.
  const std::string kinds =
      "one of `text`, `select`, `multi`, `multi-select`, `multi_select`, `tags`, `status`, `date`, "
      "`conversation`, `thread`, `agent`";
  check_file_cases({
      {"[[properties]]\nname = \"Status\"\n", R"({"properties":[{"name":"Status","type":"text"}]})"},
      {"[[properties]]\nname = \"Tags\"\ntype = \"tags\"\noptions = [\"a\", \"b\"]\n"
       "[properties.file_into]\ndone = \"archive/done\"\nshipped = \"archive/done\"\n",
       R"({"properties":[{"name":"Tags","type":"multi","options":["a","b"],)"
       R"("file_into":{"done":"archive/done","shipped":"archive/done"}}]})"},
      {"properties = [[\"Who\", \"conversation\"], [\"When\"]]",
       R"({"properties":[{"name":"Who","type":"thread"},{"name":"When","type":"text"}]})"},
      {"properties = [[]]", "1:15 invalid length 0, expected struct PropertyConfig with 4 elements"},
      {"[[properties]]\nname = \"S\"\ntype = \"Status\"\n", "3:8 unknown variant `Status`, expected " + kinds},
      {"[[properties]]\nname = \"S\"\nvalues = []\n", "3:1 unknown field `values`, expected " + property_keys},
      {"[[properties]]\ntype = \"select\"\n", "1:1 missing field `name`"},
      {"[[properties]]\nname = 'S'\nfile_into = { a = 1 }\n", "3:19 invalid type: integer `1`, expected a string"},
      {"[[resources]]\ntitle = \"Spec\"\npath = \"docs/spec.pdf\"\n\n[[resources]]\nurl = \"https://x.org\"\n"
       "note = \"n\"\nedit = true\n[[resources]]\n",
       R"({"resources":[{"title":"Spec","path":"docs/spec.pdf","edit":false},)"
       R"({"url":"https://x.org","note":"n","edit":true},{"edit":false}]})"},
      {"resources = [[\"T\", \"p\", \"u\", \"n\"]]",
       R"({"resources":[{"title":"T","path":"p","url":"u","note":"n","edit":false}]})"},
      {"resources = [[\"T\", \"p\", \"u\"]]", "1:14 invalid length 3, expected struct ResourceConfig with 5 elements"},
      {"[[resources]]\nTitle = \"x\"\n",
       "2:1 unknown field `Title`, expected one of `title`, `path`, `url`, `note`, `edit`"},
      {"[[resources]]\nedit = \"true\"\n", "2:8 invalid type: string \"true\", expected a boolean"},
      {"resources = [\"a.pdf\"]", "1:14 invalid type: string \"a.pdf\", expected struct ResourceConfig"},
  });
}

// `shown` is the form with the source line quoted, unlike the bare `message` used by the rows
// above. For a missing field the whole header is underlined: twelve carets for the twelve
// characters of `[[sections]]`.
TEST(BookFile, ErrorIsShownWithItsLine) {
  auto config = parse_book_config("title = \"x\"\n[[sections]]\ntitle = \"No id\"\n");
  // Must stop the test on success, since the next line reads the error.
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error().shown,
            "TOML parse error at line 2, column 1\n  |\n2 | [[sections]]\n  | ^^^^^^^^^^^^\nmissing field `id`");
}

// Reads one file that uses many tables together. The size checks stop the test before an index
// could run past a short list, and `at` throws on a missing key, which fails the test instead of
// adding an empty value.
TEST(BookFile, FixtureReadsWhole) {
  auto config = parse_book_config(test::read_fixture(std::string(ZENIP_FIXTURES_DIR) + "/book/zenip.toml"));
  ASSERT_TRUE(config) << config.error().shown;
  EXPECT_EQ(config->title, "Engine handbook");
  ASSERT_EQ(config->sections.size(), 2u);
  EXPECT_EQ(config->sections[1].order, -1);
  ASSERT_EQ(config->resources.size(), 2u);
  EXPECT_TRUE(config->resources[1].edit);
  ASSERT_EQ(config->properties.size(), 2u);
  EXPECT_EQ(config->properties[0].type, model::PropertyKind::status);
  EXPECT_EQ(config->properties[0].file_into.at("done"), "archive/done");
  EXPECT_EQ(config->figma.modes.at("Theme (Core)"), "Radio - Light");
  // Compared with `true` explicitly because the setting can also be unset; checking that it is
  // present would let `false` through.
  EXPECT_EQ(config->page_list.progress, true);
  ASSERT_EQ(config->pages.size(), 1u);
  EXPECT_EQ(config->pages[0].extra.at("due").kind(), toml::Kind::date_time);
  // Parsing the same text twice must give equal records. The second result is used without a check
  // because the assertion above has shown that this text parses.
  EXPECT_EQ(*config, *parse_book_config(test::read_fixture(std::string(ZENIP_FIXTURES_DIR) + "/book/zenip.toml")));
}

}  // namespace
}  // namespace zenip::book::testing
