/*
 * Checks the one-line summary taken from a tool's JSON input and the fingerprint computed over a
 * JSON value.
 */
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "integrations/tool_summary.hpp"

namespace zenip::integrations {
namespace {

TEST(ToolSummary, Table) {
  struct Case {
    const char* tool;
    const char* input;
    std::optional<std::string> summary;
  };
  // A known tool looks only at its own fields, so Bash with an empty command does not fall back to
  // path. For Edit, an empty file_path is passed over and filePath comes before path, giving /f.
  // Unknown names try a general list in which pattern precedes query. Case matters: `MultiEdit` is
  // known and ignores url, while `multiedit` falls to the general list and finds it.
  const std::vector<Case> cases{
      {"Bash", R"({"command":"ls -la"})", "ls -la"},
      {"Bash", R"({"command":"","path":"/x"})", std::nullopt},
      {"bash", R"({"command":5,"path":"/x"})", std::nullopt},
      {"Edit", R"({"notebook_path":"/n.ipynb"})", "/n.ipynb"},
      {"Edit", R"({"file_path":"","filePath":"/f","path":"/p"})", "/f"},
      {"Read", R"({"path":"/p","file_path":"/f"})", "/f"},
      {"Custom", R"({"notebook_path":"/n.ipynb"})", std::nullopt},
      {"multiedit", R"({"url":"https://x"})", "https://x"},
      {"MultiEdit", R"({"url":"https://x"})", std::nullopt},
      {"Grep", R"({"pattern":"TODO","path":"/src"})", "TODO"},
      {"Glob", R"({"path":"/src"})", std::nullopt},
      {"WebFetch", R"({"url":"https://a"})", "https://a"},
      {"webfetch", R"({"query":"q"})", std::nullopt},
      {"WebSearch", R"({"query":"q"})", "q"},
      {"Other", R"({"query":"q","pattern":"p"})", "p"},
      {"Other", R"({"x":null,"query":"q"})", "q"},
      {"Bash", R"(["ls"])", std::nullopt},
      {"Bash", R"("ls")", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tool_summary(c.tool, json::parse(c.input)), c.summary) << c.tool << " " << c.input;
  }
}

TEST(JsonFingerprint, StableAndOrderSensitive) {
  EXPECT_EQ(json_fingerprint(json::object{}), "08f44b07b5901a25");
  // Spacing is lost in parsing, so it cannot affect the result; key order survives and does.
  EXPECT_EQ(json_fingerprint(json::parse(R"({"a":1,"b":2})")), json_fingerprint(json::parse(R"({ "a": 1, "b": 2 })")));
  EXPECT_NE(json_fingerprint(json::parse(R"({"a":1,"b":2})")), json_fingerprint(json::parse(R"({"b":2,"a":1})")));
  EXPECT_EQ(json_fingerprint(json::parse("null")).size(), 16u);
  EXPECT_EQ(json_fingerprint(json::parse("1")), "af63ac4c86019afc");  // FNV-1a 64 of "1"
}

}  // namespace
}  // namespace zenip::integrations
