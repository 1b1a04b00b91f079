// Variables read from Figma's answer, and token values in chosen modes.
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "core/record.hpp"
#include "figma/tokens.hpp"
#include "figma/variables.hpp"

namespace zenip::figma {
namespace {

// One collection "Theme" (Light default, Dark, "Dark high contrast") and one variable
// per case, each with the given type, scopes and values by mode.
FigmaFile file_of(const std::string& variables) {
  // `variables` is a bare list of JSON members without braces. The three braces at the end close
  // the variables, `meta` and the whole answer. The collection `O` is there so that `C` is not the
  // only one.
  const std::string text = R"({"meta":{"variableCollections":{"C":{"name":"Theme","defaultModeId":"L","modes":[)"
                           R"({"modeId":"L","name":"Light"},{"modeId":"D","name":"Dark"},)"
                           R"({"modeId":"H","name":"Dark high contrast"}]},)"
                           R"("O":{"name":"Other","defaultModeId":"o1","modes":[{"modeId":"o1","name":"One"},)"
                           R"({"modeId":"o2","name":"Two"}]}},"variables":{)" +
                           variables + "}}}";
  auto file = read_figma_variables("K", json::parse(text));
  EXPECT_TRUE(file.has_value());
  return *file;
}

// Name and values go into the JSON unescaped, so a test must pass text that is already valid
// there. `more` has to begin with its own comma.
std::string variable(const std::string& id, const std::string& name, const std::string& type,
                     const std::string& values, const std::string& more = "") {
  return "\"" + id + "\":{\"name\":\"" + name + "\",\"variableCollectionId\":\"C\",\"resolvedType\":\"" + type +
         "\",\"valuesByMode\":" + values + more + "}";
}

// A variable can claim two names, one from its web syntax and one from its plain name. A and B
// share the plain name, and A keeps it because it comes first; B is still found through its web
// syntax.
TEST(FigmaVariables, CssNamesComeFromWebSyntaxThenNamesFirstClaimWins) {
  const auto file = file_of(
      variable("A", "color/primary", "COLOR", "{}", R"j(,"codeSyntax":{"WEB":"var(--color-primary, #fff)"})j") + "," +
      variable("B", "color/primary", "COLOR", "{}", R"j(,"codeSyntax":{"WEB":"var(--space\\.5)"})j") + "," +
      variable("R", "remote/x", "COLOR", "{}", R"(,"remote":true)") + "," +
      variable("S", "str/remote", "COLOR", "[]", R"(,"remote":"true")") + "," +
      variable("T", "bare", "COLOR", "[]", R"(,"codeSyntax":{"WEB":"12px"})"));
  EXPECT_EQ(file.css_names.at("--color-primary"), "A");
  EXPECT_EQ(file.css_names.at("--color/primary"), "A");
  // JSON turns the doubled backslash into one, and the CSS escape `\.` then stands for a plain
  // dot.
  EXPECT_EQ(file.css_names.at("--space.5"), "B");
  // A remote variable claims no CSS name but stays in the table, where it can still be found by
  // id. Only the boolean counts as remote; the string `"true"` does not.
  EXPECT_FALSE(file.css_names.contains("--remote/x"));
  EXPECT_TRUE(file.variables.contains("R"));
  // `12px` is no `var(...)` reference, so only the variable's own name is used.
  EXPECT_EQ(file.css_names.at("--bare"), "T");
  EXPECT_EQ(file.css_names.at("--str/remote"), "S");
  EXPECT_TRUE(file.variables.at("T").values_by_mode.empty());
  EXPECT_EQ(file.collections.at("C").modes.size(), 3u);
}

// What matters is whether `meta` is there at all: missing, or an answer that is an array, fails,
// while null reads as a file without variables.
TEST(FigmaVariables, AnAnswerWithoutMetaFailsANullMetaHoldsNothing) {
  EXPECT_EQ(read_figma_variables("K", json::parse("{}")).error(), "the variables of K have no `meta`");
  EXPECT_EQ(read_figma_variables("K", json::parse("[1]")).error(), "the variables of K have no `meta`");
  auto empty = read_figma_variables("K", json::parse(R"({"meta":null})"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->variables.empty());
}

TEST(FigmaTokens, ValuesTurnIntoCssByTypeAndScopes) {
  const auto file = file_of(
      variable("1", "c/orange", "COLOR", R"({"L":{"r":1,"g":0.5,"b":0}})") + "," +
      variable("2", "c/glass", "COLOR", R"({"L":{"r":1,"g":0.5,"b":0,"a":0.25}})") + "," +
      variable("3", "c/clear", "COLOR", R"({"L":{"r":1,"g":0.5,"b":0,"a":0}})") + "," +
      variable("4", "n/plain", "FLOAT", R"({"L":16})") + "," +
      variable("5", "n/frac", "FLOAT", R"({"L":1.23456})") + "," +
      variable("6", "n/opacity", "FLOAT", R"({"L":50})", R"(,"scopes":["OPACITY"])") + "," +
      variable("7", "n/weight", "FLOAT", R"({"L":600})", R"(,"scopes":["OPACITY","FONT_WEIGHT"])") + "," +
      variable("8", "s/semi", "STRING", R"({"L":"Semi Bold"})") + "," +
      variable("9", "s/inter", "STRING", R"({"L":"In\"ter"})") + "," +
      variable("10", "s/light", "STRING", R"({"L":"Extra-Light"})") + "," +
      variable("11", "b/on", "BOOLEAN", R"({"L":true})"));
  struct Case {
    const char* name;
    const char* value;
    const char* shown;
    const char* kind;
  };
  // `value` is what goes into CSS and `shown` is what a reader sees. Channels are scaled to 255
  // and rounded, so 0.5 gives 127.5, then 128, or `80` in hex. Any alpha below 1, even 0, switches
  // to `rgba`. Opacity is a percentage, so 50 becomes 0.5, and the font weight scope wins over
  // opacity. Weight names such as `Semi Bold` turn into numbers; other strings are quoted.
  const Case cases[] = {
      {"--c/orange", "#ff8000", "#ff8000", "color"},
      {"--c/glass", "rgba(255, 128, 0, 0.25)", "rgba(255, 128, 0, 0.25)", "color"},
      {"--c/clear", "rgba(255, 128, 0, 0)", "rgba(255, 128, 0, 0)", "color"},
      {"--n/plain", "16px", "16", "float"},
      {"--n/frac", "1.235px", "1.235", "float"},
      {"--n/opacity", "0.5", "50", "float"},
      {"--n/weight", "600", "600", "float"},
      {"--s/semi", "600", "Semi Bold", "string"},
      {"--s/inter", "\"In\\\"ter\"", "In\"ter", "string"},
      {"--s/light", "200", "Extra-Light", "string"},
      {"--b/on", "true", "true", "boolean"},
      {"--c\\/orange", "#ff8000", "#ff8000", "color"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No modes are chosen here, so the collection's default applies, hence `Light` for each token.
    auto token = resolve_figma_token(file, c.name, {});
    ASSERT_TRUE(token);
    EXPECT_EQ(token->value, c.value);
    EXPECT_EQ(token->shown, c.shown);
    EXPECT_EQ(token->kind, c.kind);
    EXPECT_EQ(token->mode, "Light");
  }
  EXPECT_FALSE(resolve_figma_token(file, "--nothing", {}));
}

TEST(FigmaTokens, ModesAreFoundByNameCaseOrPrefixAndFallBackToTheDefault) {
  const auto file = file_of(variable("1", "c", "FLOAT", R"({"L":1,"D":2,"H":3})"));
  struct Case {
    const char* chosen;
    const char* value;
    const char* mode;
  };
  // An exact name is preferred, then one that differs only in case, then one that starts with the
  // text. `dark` must therefore give `Dark`, although `Dark high contrast` starts the same way. An
  // unknown name falls back to the default without an error.
  const Case cases[] = {{"dark", "2px", "Dark"}, {"Dark high", "3px", "Dark high contrast"}, {"Dark", "2px", "Dark"},
                        {"Nope", "1px", "Light"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    auto token = resolve_figma_token(file, "--c", {{"Theme", c.chosen}});
    ASSERT_TRUE(token);
    EXPECT_EQ(token->value, c.value);
    EXPECT_EQ(token->mode, c.mode);
  }
  // With no mode called `Dark`, the prefix match is all that is left, and blanks around the wanted
  // name are ignored.
  FigmaCollection only_long{"X", {{"a", "Dark high contrast"}}, "a", false};
  ASSERT_TRUE(find_mode_by_name(only_long, " Dark "));
  EXPECT_EQ(find_mode_by_name(only_long, "Dark")->name, "Dark high contrast");
}

TEST(FigmaTokens, AliasesAreFollowedForAtMost32Variables) {
  // A chain of n aliases from "v0" to "v<n>", the last holding a value.
  const auto chain = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      out += variable("v" + std::to_string(i), "n" + std::to_string(i), "COLOR",
                      R"({"L":{"type":"VARIABLE_ALIAS","id":"v)" + std::to_string(i + 1) + "\"}}") + ",";
    }
    return out + variable("v" + std::to_string(n), "last", "FLOAT", R"({"L":4})");
  };
  // 31 aliases and the value at the end make 32 variables, which is the limit. The chain holds the
  // 31 variables after the first, whose name the token itself carries. The kind comes from the end
  // of the chain.
  auto ok = resolve_figma_token(file_of(chain(31)), "--n0", {});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->chain.size(), 31u);
  EXPECT_EQ(ok->kind, "float");
  EXPECT_EQ(ok->name, "n0");
  EXPECT_EQ(ok->chain.back().name, "last");
  // One alias more makes 33 variables, and the token is not resolved at all, not even in part.
  EXPECT_FALSE(resolve_figma_token(file_of(chain(32)), "--n0", {}));
  // Two variables that point at each other never reach a value; the lookup has to end and give
  // nothing.
  const auto cycle = file_of(variable("a", "a", "COLOR", R"({"L":{"type":"VARIABLE_ALIAS","id":"b"}})") + "," +
                             variable("b", "b", "COLOR", R"({"L":{"type":"VARIABLE_ALIAS","id":"a"}})"));
  EXPECT_FALSE(resolve_figma_token(cycle, "--a", {}));
}

TEST(FigmaTokens, RowsLeaveOutEmptyChainScopesAndDescription) {
  // The chain, the scopes and the description are written only when they hold something. The other
  // six fields come first, in a fixed order that the compact text pins.
  FigmaToken token{"n", "C", "M", "float", "1px", "1", {}, {}, ""};
  EXPECT_EQ(record::to_compact(token),
            R"({"name":"n","collection":"C","mode":"M","kind":"float","value":"1px","shown":"1"})");
  token.chain = {{"a", "B", "c"}};
  token.scopes = {"GAP"};
  token.description = "d";
  EXPECT_EQ(record::to_compact(token),
            R"({"name":"n","collection":"C","mode":"M","kind":"float","value":"1px","shown":"1",)"
            R"("chain":[{"name":"a","collection":"B","mode":"c"}],"scopes":["GAP"],"description":"d"})");
}

// Values are rounded to three decimals and trailing zeros are dropped, so 23.99999 becomes `24`
// without a decimal point. The last case is the letter spacing that the API server in these tests
// sends.
TEST(FigmaTokens, NumbersKeepThreeDecimals) {
  EXPECT_EQ(format_number_3(16), "16");
  EXPECT_EQ(format_number_3(-2), "-2");
  EXPECT_EQ(format_number_3(0.5), "0.5");
  EXPECT_EQ(format_number_3(1.3333), "1.333");
  EXPECT_EQ(format_number_3(23.99999), "24");
  EXPECT_EQ(format_number_3(-0.4800000190734863), "-0.48");
}

}  // namespace
}  // namespace zenip::figma
