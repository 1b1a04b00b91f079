/*
 * Parses the text of view blocks and checks the settings and diagnostics it yields. Both are
 * turned into strings first, the settings as compact JSON and the diagnostics as one line, so that
 * a case can be a row of plain literals. The defaults and one full block are compared whole, the
 * table of cases looks for a part of the JSON. The remaining tests call the helpers for page
 * names, quotes and operators directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/record.hpp"
#include "render/view_reader.hpp"

namespace zenip::render {
namespace {

std::string spec_json(const model::ViewSpec& spec) {
  std::string out;
  record::write_compact(out, spec);
  return out;
}

// Each diagnostic becomes its severity letter, line, message and a semicolon, for example `W1
// unknown key ...;`. They are joined in the order the parser left them, so the order is tested
// too.
std::string diagnostics_of(const model::ViewSpec& spec) {
  std::string out;
  for (const auto& d : spec.diagnostics) {
    // The line is read without a check, so every diagnostic from the parser has to carry one.
    out += (d.severity == model::Severity::error ? "E" : "W") + std::to_string(*d.line) + " " + d.message + ";";
  }
  return out;
}

// An empty block and one of comments are valid and mean the same. Settings without a value are
// written as null and not left out, so this string shows the full set of keys and their order.
TEST(ViewSpec, DefaultsAndTheirJson) {
  for (const char* source : {"", "# only a comment\n\n"}) {
    auto spec = parse_view_spec(source);
    EXPECT_EQ(spec_json(spec),
              R"({"layout":"table","from":{"kind":"children"},"group":null,"show":[],"filter":[],)"
              R"("sort":{"key":"rank","descending":false},"done":null,"template":null,"empty":true,)"
              R"("card":["progress","threads","agent"],"hide_done":false,"wrap":false,"widths":{},"limit":null})");
    EXPECT_TRUE(spec.diagnostics.empty());
  }
}

// The values are given in their less usual forms: the slashes around `docs` go away, `- Due` sorts
// descending despite the blank after the minus, `yes` and `on` are true, and numbers may have a
// plus sign. With `in` the items go to `values` and `value` stays empty. Widths come out ordered
// by name, Due before Title, although written the other way round.
TEST(ViewSpec, FullSpecJson) {
  auto spec = parse_view_spec(
      "from: folder /docs/\nlayout: board\ngroup: Status\nshow: [Ticket, Tags]\n"
      "filter: Status in [a, \"b c\"] and Due < 2026-01-01\nsort: - Due\ndone: Done\ntemplate: ticket\n"
      "empty: hide\ncard: [progress]\nhide_done: yes\nwrap: on\nwidths:\n  Title: 200\n  Due: +0\nlimit: +7\n");
  EXPECT_EQ(spec_json(spec),
            R"({"layout":"board","from":{"kind":"folder","path":"docs"},"group":"Status","show":["Ticket","Tags"],)"
            R"("filter":[{"property":"Status","op":"in","value":"","values":["a","b c"]},)"
            R"({"property":"Due","op":"<","value":"2026-01-01"}],"sort":{"key":"Due","descending":true},)"
            R"("done":"Done","template":"ticket","empty":false,"card":["progress"],"hide_done":true,"wrap":true,)"
            R"("widths":{"Due":0,"Title":200},"limit":7})");
  EXPECT_EQ(diagnostics_of(spec), "");
}

// One source with what it must give. An empty `diagnostics` means that none may appear.
struct SpecCase {
  const char* name;
  const char* source;
  const char* json_part;  // a part the written settings must hold
  const char* diagnostics;
};

TEST(ViewSpec, Cases) {
  // A key may be repeated, and the rows fix what that does. A later valid value replaces the
  // earlier one, as with `show`, while filters add up. A bad or empty value leaves the earlier
  // one: `layout: board` then `layout: grid` stays board, and the limits 0, -3 and `5 cards` each
  // warn and leave 4. `limit: none` is valid and clears it. A filter clause splits at its first
  // operator, so `title ~ a = b` compares title with `a = b`; a clause that cannot be read is
  // dropped with an error.
  const SpecCase cases[] = {
      {"a list holds no settings", "- from: book\n", R"("from":{"kind":"children"})",
       "E1 the block is YAML, `from`, `layout` and the like;"},
      {"folder without a path", "from: folder\n", R"("from":{"kind":"children"})",
       "E1 `from: folder` is no source, it is children, folder <path>, book or a list of pages;"},
      {"sources compare exactly", "layout: list\nfrom: Book\n", R"("from":{"kind":"children"})",
       "E2 `from: Book` is no source, it is children, folder <path>, book or a list of pages;"},
      {"folder of the root", "from: folder /\n", R"("from":{"kind":"folder","path":""})", ""},
      {"no source given", "from:\n", R"("from":{"kind":"children"})", ""},
      {"empty page list", "from: []\n", R"("from":{"kind":"pages","pages":[]})", ""},
      {"page list as written", "from: [a.md, ../b.md]\n", R"("pages":["a.md","../b.md"])", ""},
      {"bad layout keeps the layout", "layout: board\nlayout: grid\n", R"("layout":"board")",
       "E2 `layout: grid` is no layout, it is board, list or table;"},
      {"group none in any case", "group: NONE\n", R"("group":null)", ""},
      {"group nobody", "group: nobody\n", R"("group":"nobody")", ""},
      {"lone minus keeps the sort", "sort: title\nsort: -\n", R"("sort":{"key":"title","descending":false})", ""},
      {"empty sort keeps the sort", "sort: -Due\nsort:\n", R"("sort":{"key":"Due","descending":true})", ""},
      {"limits that warn", "limit: 4\nlimit: 0\nlimit: -3\nlimit: 5 cards\n", R"("limit":4)",
       "W2 `limit: 0` is a number of cards from 1, or none;W3 `limit: -3` is a number of cards from 1, or none;"
       "W4 `limit: 5 cards` is a number of cards from 1, or none;"},
      {"limit none after a limit", "limit: 4\nlimit: none\n", R"("limit":null)", ""},
      {"widths with a bad entry", "widths:\n  Title: 200\n  title: 120px\n", R"("widths":{"Title":200})",
       "W3 the width of `title` is a number of pixels;"},
      {"widths as a single value", "widths: 200\n", R"("widths":{})",
       "W1 `widths` names a property and its width on each line below it;"},
      {"empty quoted value and a second clause", "filter: Status = \"\" and Tags !has urgent\n",
       R"("filter":[{"property":"Status","op":"=","value":""},{"property":"Tags","op":"!has","value":"urgent"}])", ""},
      {"and inside quotes", "filter: title ~ \"cats and dogs\"\n",
       R"("filter":[{"property":"title","op":"~","value":"cats and dogs"}])", ""},
      {"the earliest operator wins", "filter: title ~ a = b\n", R"({"property":"title","op":"~","value":"a = b"})",
       ""},
      {"in without a list", "filter: Status in a, b\n", R"("filter":[])",
       "E1 `Status in a, b`: `in` takes a list, `in [a, b]`;"},
      {"in with an empty list", "filter: Status in []\n", R"({"property":"Status","op":"in","value":""})", ""},
      {"has without a value", "filter: Tags has\n", R"("filter":[])",
       "E1 `Tags has` is no condition, write it `<property> <op> <value>` with = != in has !has ~ < >;"},
      {"has with an empty quote", "filter: Tags has ''\n", R"("filter":[])", "E1 `Tags has ''` compares with nothing;"},
      {"an operator needs a space before it", "filter: = x\n", R"("filter":[])",
       "E1 `= x` is no condition, write it `<property> <op> <value>` with = != in has !has ~ < >;"},
      {"two filters add up", "filter: a = 1\nfilter: b = 2\n",
       R"("filter":[{"property":"a","op":"=","value":"1"},{"property":"b","op":"=","value":"2"}])", ""},
      {"filters as a list", "filter:\n  - a = 1\n  - b != 2\n",
       R"("filter":[{"property":"a","op":"=","value":"1"},{"property":"b","op":"!=","value":"2"}])", ""},
      {"second show wins", "show: [a]\nshow: [b, c]\n", R"("show":["b","c"])", ""},
      {"unknown card item is kept", "card: [progress, stars]\n", R"("card":["progress","stars"])",
       "W1 a card shows progress, threads and agent, not `stars`;"},
      {"card without a value", "card:\n", R"("card":[])", ""},
      {"flags", "wrap: yes\nhide_done:\n", R"("hide_done":false,"wrap":true)", ""},
      {"flags compare exactly", "wrap: True\n", R"("wrap":false)", "W1 `True` is true or false;"},
      {"empty must be show or hide", "empty: maybe\n", R"("empty":true)", "E1 `empty: maybe` is show or hide;"},
      {"keys compare exactly", "Layout: board\n", R"("layout":"table")",
       "W1 unknown key `Layout`, a view block knows from, layout, group, show, filter, sort, done, template, empty, "
       "card, hide_done, wrap, widths, limit;"},
      {"yaml errors come first", "a/b: 1\nlayout: nope\n", R"("layout":"table")",
       "E1 a line here is `key: value`;E2 `layout: nope` is no layout, it is board, list or table;"},
  };
  for (const auto& c : cases) {
    auto spec = parse_view_spec(c.source);
    // Just a part is searched for, so a row says nothing about the other settings; a failure
    // prints them all.
    EXPECT_NE(spec_json(spec).find(c.json_part), std::string::npos) << c.name << ": " << spec_json(spec);
    // Compared whole, so one diagnostic too many fails the row as well.
    EXPECT_EQ(diagnostics_of(spec), c.diagnostics) << c.name;
  }
}

// The result is a page id: relative to the root and without the extension. Relative names start
// from the folder of the asking page, so `../b.md` from `docs/a.md` is `b`. Blanks around a name
// are ignored, and a full path inside the book is cut down to its part below the root.
TEST(ViewSpec, ResolvePage) {
  EXPECT_EQ(resolve_view_page("../b.md", "/book", "/book/docs/a.md"), "b");
  EXPECT_EQ(resolve_view_page(" ./x/c.md ", "/book", "/book/docs/a.md"), "docs/x/c");
  EXPECT_EQ(resolve_view_page("/book/z.markdown", "/book", "/book/docs/a.md"), "z");
}

TEST(ViewSpec, Operators) {
  // The ` and ` inside the quotes, at offset 4, is skipped; the one found starts with the blank
  // right after the closing quote, at 11.
  EXPECT_EQ(find_outside_quotes("a 'x and y' and b", " and "), 11u);
  // A quote that is never closed reaches to the end of the text, so nothing after it is found.
  EXPECT_FALSE(find_outside_quotes("a \"open and", " and "));
  auto op = find_first_operator("Tags !has x");
  ASSERT_TRUE(op);
  // The longer operator is reported, not the `has` inside it.
  EXPECT_EQ(op->first, "!has");
  // Without blanks around it the sign is part of the word and no operator.
  EXPECT_FALSE(find_first_operator("Status=done"));
}

}  // namespace
}  // namespace zenip::render
