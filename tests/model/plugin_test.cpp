/*
 * Checks the JSON written for plugins, their rendered blocks and the plugin list, and reads two
 * smaller records: plugin parts from JSON and block entries from TOML. Builder functions give
 * sparse and full records, which the golden files and inline tables share. The two reading
 * directions differ in strictness: JSON parts ignore an unknown key, while a TOML entry with one
 * is rejected.
 */
#include <gtest/gtest.h>

#include "config/toml_source.hpp"
#include "model/shared/plugin.hpp"
#include "read_cases.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

using cases::wrote;

PluginInfo builtin_mermaid() {
  return {.id = "mermaid",
          .name = "Mermaid",
          .fences = {"mermaid"},
          .extensions = {"mmd"},
          .builtin = true,
          .server = false,
          .blocks = {BlockSpec{.fence = "mermaid"}}};
}

// Used alone for the max plugin fixture and again as the installed entry of the max list, so an
// edit here changes both.
PluginInfo full_plugin() {
  return {.id = "graphviz",
          .name = "Graphviz",
          .version = "1.2.0",
          .description = "Draws dot graphs",
          .fences = {"dot", "graphviz"},
          .extensions = {"dot", "gv"},
          .builtin = false,
          .module = "web/graphviz.js",
          .style = "web/graphviz.css",
          .server = true,
          .dir = "/home/ana/.zenip/plugins/graphviz",
          .blocks = {BlockSpec{.fence = "dot",
                               .title = "Graph",
                               .summary = "A directed graph.",
                               .usage = "Write dot statements.",
                               .example = "a -> b"}}};
}

// Holds `html` and `error` together so that one fixture shows both. `data` contains a null, which
// has to stay because the plugin's data is passed on untouched.
PluginRender full_render() {
  return {.plugin = "graphviz",
          .lang = "dot",
          .source = "a -> b",
          .html = "<svg></svg>",
          .data = json::parse(R"({"nodes":["a","b"],"hint":null})"),
          .parts = {PluginPart{"a", "node a"}},
          .diagnostics = {Diagnostic{Severity::warning, "unused node", 1}},
          .module = "web/graphviz.js",
          .error = "the plugin timed out",
          .trust = "trust the book's plugins to draw this block"};
}

TEST(PluginRecords, PartGenericRules) {
  // Both keys are required in either form, so this record has no shorter array.
  test::check_record<PluginPart>(
      {.name = "PluginPart", .keys = {"key", "label"}, .required = {"key", "label"}, .array_required = {"key", "label"}},
      PluginPart{"lane-2", "Lane 2"});
  cases::check<PluginPart>({
      {R"({"key":"a","label":"A","extra":[1]})", wrote(R"({"key":"a","label":"A"})")},
      {R"(["a"])", "invalid length 1, expected struct PluginPart with 2 elements"},
      {R"({"key":"a"})", "missing field `label`"},
  });
  // An element's error comes through the list as it is, without naming which element failed: here
  // the second part lacks its label.
  cases::check<std::vector<PluginPart>>({
      {R"([{"key":"a","label":"A"},{"key":"b"}])", "missing field `label`"},
  });
}

// Leaves `server` unset, relying on its default of false.
PluginInfo bare_builtin() { return {.id = "mermaid", .name = "Mermaid", .builtin = true}; }

TEST(PluginRecords, GoldenFiles) {
  test::expect_written_golden(bare_builtin(), test::fixture("plugin_info.min.json"));
  test::expect_written_golden(full_plugin(), test::fixture("plugin_info.max.json"));
  test::expect_written_golden(PluginRender{.plugin = "graphviz", .lang = "dot", .source = "a -> b"},
                              test::fixture("plugin_render.min.json"));
  test::expect_written_golden(full_render(), test::fixture("plugin_render.max.json"));
  // The empty list still has a fixture, because `plugins` is written even with nothing in it.
  test::expect_written_golden(PluginList{}, test::fixture("plugin_list.min.json"));
  test::expect_written_golden(
      PluginList{{{PluginOrigin::builtin, bare_builtin()}, {PluginOrigin::installed, full_plugin()}},
                 {Diagnostic{Severity::error, "plugin `broken` has no manifest", std::nullopt}}},
      test::fixture("plugin_list.max.json"));
}

TEST(PluginRecords, Writing) {
  PluginInfo bare{.id = "x", .name = "X", .builtin = true};
  // `builtin` and `server` are written even when false, so a false flag is not confused with a
  // missing one. Empty texts and lists are left out, which is why the bare plugin shrinks to four
  // keys.
  test::check_writes<PluginInfo>({
      {bare, R"({"id":"x","name":"X","builtin":true,"server":false})"},
      {builtin_mermaid(),
       R"({"id":"mermaid","name":"Mermaid","fences":["mermaid"],"extensions":["mmd"],"builtin":true,"server":false,)"
       R"("blocks":[{"fence":"mermaid"}]})"},
  });
  // In `plugin.list` the same keys follow `origin`.
  test::check_writes<PluginListEntry>({
      {{PluginOrigin::builtin, bare}, R"({"origin":"builtin","id":"x","name":"X","builtin":true,"server":false})"},
      {{PluginOrigin::book, bare}, R"({"origin":"book","id":"x","name":"X","builtin":true,"server":false})"},
  });
  // `plugins` is always present, but `problems` appears only when there are some.
  test::check_writes<PluginList>({
      {{}, R"({"plugins":[]})"},
      {{{{PluginOrigin::installed, bare}}, {Diagnostic{Severity::error, "bad manifest", 2}}},
       R"({"plugins":[{"origin":"installed","id":"x","name":"X","builtin":true,"server":false}],)"
       R"("problems":[{"severity":"error","message":"bad manifest","line":2}]})"},
  });
  test::check_writes<BlockSpec>({{{.fence = "dot"}, R"({"fence":"dot"})"}});
  // `source` is written even when empty. `data` is decided by being set, not by its value: the
  // number 0 is written, whereas the first row, which sets none, has no `data` key.
  test::check_writes<PluginRender>({
      {{.plugin = "graphviz", .lang = "dot", .source = "a ->", .error = "syntax error"},
       R"({"plugin":"graphviz","lang":"dot","source":"a ->","error":"syntax error"})"},
      // The plugin's data is passed on as it came, nulls and key order inside included.
      {{.plugin = "p", .lang = "l", .source = "", .data = json::parse(R"({"z":null,"a":[1,{"b":false}]})")},
       R"({"plugin":"p","lang":"l","source":"","data":{"z":null,"a":[1,{"b":false}]}})"},
      {{.plugin = "p", .lang = "l", .source = "", .data = json::value(0)},
       R"({"plugin":"p","lang":"l","source":"","data":0})"},
  });
}

// A manifest's `[[blocks]]` entry, read from TOML.
std::string read_manifest_block(const std::string& text) {
  auto parsed = toml::parse(text);
  // The prefix keeps a TOML syntax error apart from a record error, so a mistyped table row cannot
  // pass for a refused entry.
  if (!parsed) return "parse: " + parsed.error().message;
  // The entry's keys are read from the top level of the text, so the rows need no `[[blocks]]`
  // header.
  auto block = toml::read_record<BlockSpec>(*parsed);
  if (!block) return block.error().message;
  // Writing the entry back as JSON lets one string comparison cover both success and failure.
  return "wrote " + record::to_compact(*block);
}

// The unknown-key error lists the accepted fields in order, so adding or moving a member of the
// block record changes the last row.
TEST(PluginRecords, ManifestBlockEntries) {
  const std::pair<std::string, std::string> table[] = {
      {"fence = \"dot\"\ntitle = \"Graph\"\n", R"(wrote {"fence":"dot","title":"Graph"})"},
      {"title = \"Graph\"\n", "missing field `fence`"},
      {"fence = \"dot\"\ncolour = \"red\"\n",
       "unknown field `colour`, expected one of `fence`, `title`, `summary`, `usage`, `example`"},
  };
  for (const auto& [text, expected] : table) EXPECT_EQ(read_manifest_block(text), expected) << text;
}

}  // namespace
}  // namespace zenip::model
