// The agents' animation modules: Codex's read out of an Electron archive built here,
// Claude's found by its export in a folder; lengths the archive states past the caps,
// and random archives, give nothing rather than a huge allocation or a crash. On this
// system the apps are not installed, so the route answers 404.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "agent/animation_assets.hpp"
#include "server/settings_feature/settings_server.hpp"
#include "support/scoped.hpp"

namespace zenip::agent {
namespace {

using testing::TempDir;
using testing::write_text;

std::string le32(std::uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

// An archive whose header lists `assets` (name -> entry JSON) under webview/assets and
// whose data area is `data`.
std::string archive_of(const std::string& assets, const std::string& data, std::optional<std::uint32_t> json_length = {}) {
  const std::string header = R"({"files":{"webview":{"files":{"assets":{"files":)" + assets + "}}}}}";
  const std::uint32_t length = static_cast<std::uint32_t>(header.size());
  const std::uint32_t header_size = 8 + length;  // the payload's size field, its length field and the text
  return le32(4) + le32(header_size) + le32(length + 4) + le32(json_length.value_or(length)) + header + data;
}

TEST(CodexAnimation, TheFirstMatchingArchivedFileIsTheAsset) {
  TempDir dir;
  const std::string data = "AAAAexport default {thinking:1}BBBBexport default {other:2}";
  const std::string assets =
      R"({"readme.md":{"size":4,"offset":"0"},)"
      R"("thinking_animation-x1.css":{"size":4,"offset":"0"},)"
      R"("thinking_animation-x2.js":{"size":27,"offset":"4"},)"
      R"("thinking_animation-x3.js":{"size":24,"offset":"35"},)"
      R"("local_context_animation-y.js":{"size":24,"offset":"35","unpacked":true},)"
      R"("huge_animation-z.js":{"size":4000000000,"offset":"0"},)"
      R"("odd_animation-z.js":{"size":4,"offset":"12x"}})";
  write_text(dir / "app.asar", archive_of(assets, data));
  struct Case {
    std::string stem;
    std::optional<std::string> asset;
  };
  const std::vector<Case> cases = {
      {"thinking", "export default {thinking:1}"},
      {"local_context", std::nullopt},  // stored outside the archive
      {"huge", std::nullopt},           // past the size cap
      {"odd", std::nullopt},            // an offset that is no number
      {"missing", std::nullopt},
      {"Thinking", std::nullopt},       // stems are lower case letters and "_"
      {"", std::nullopt},
      {"../x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_codex_animation(dir / "app.asar", c.stem), c.asset) << c.stem;
  EXPECT_EQ(read_codex_animation(dir / "none.asar", "thinking"), std::nullopt);
}

TEST(CodexAnimation, AHeaderLengthPastTheCapIsNotRead) {
  TempDir dir;
  write_text(dir / "big.asar", archive_of("{}", "", 0xfffffff0u));
  EXPECT_EQ(read_codex_animation(dir / "big.asar", "thinking"), std::nullopt);
  write_text(dir / "short.asar", archive_of("{}", "").substr(0, 10));
  EXPECT_EQ(read_codex_animation(dir / "short.asar", "thinking"), std::nullopt);
}

TEST(CodexAnimation, RandomArchivesGiveNothingOrBytesNeverACrash) {
  TempDir dir;
  std::mt19937 random(61);
  const std::string good = archive_of(R"({"a_animation-1.js":{"size":3,"offset":"0"}})", "abc");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int runs = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::string bytes = good;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    write_text(dir / "fuzz.asar", bytes);
    auto asset = read_codex_animation(dir / "fuzz.asar", "a");
    if (asset) {
      EXPECT_LE(asset->size(), animation_size_limit);
    }
    ++runs;
  }
  EXPECT_GT(runs, 10);
}

TEST(ClaudeAnimation, TheModuleThatExportsTheSpriteSheets) {
  TempDir dir;
  write_text(dir / "a-index.js", "export{x as other}");
  write_text(dir / "b-spark.js", std::string(500, ' ') + "const e=1;export{e as mainSparkSheets}");
  write_text(dir / "c-spark.js", "export{e as mainSparkSheets}");
  write_text(dir / "d.css", "export{e as mainSparkSheets}");
  EXPECT_EQ(read_claude_animation(dir.path(), "spark"), std::string(500, ' ') + "const e=1;export{e as mainSparkSheets}");
  EXPECT_EQ(read_claude_animation(dir.path(), "other"), std::nullopt);
  EXPECT_EQ(read_claude_animation(dir / "missing", "spark"), std::nullopt);
}

// Without places (as on Linux, where neither app is made) every agent answers nothing;
// with a place the answer is read once and kept.
TEST(AnimationAssetCache, ReadsOnlyFromItsPlacesAndKeepsTheAnswer) {
  TempDir dir;
  write_text(dir / "assets" / "sheets.js", "const e=1;export{e as mainSparkSheets}");
  EXPECT_EQ(AnimationAssetCache().read("claude", "spark"), std::nullopt);
  AnimationAssetCache cache(AnimationPlaces{std::nullopt, dir / "assets"});
  EXPECT_EQ(cache.read("claude", "spark"), "const e=1;export{e as mainSparkSheets}");
  EXPECT_EQ(cache.read("codex", "spark"), std::nullopt);
  std::filesystem::remove_all(dir / "assets");
  EXPECT_EQ(cache.read("claude", "spark"), "const e=1;export{e as mainSparkSheets}");
}

TEST(AssetStem, DropsEveryTrailingJs) {
  EXPECT_EQ(asset_stem("spark.js"), "spark");
  EXPECT_EQ(asset_stem("spark.js.js"), "spark");
  EXPECT_EQ(asset_stem("spark"), "spark");
}

TEST(AgentAssetRoute, AnswersNotInstalledWhereTheAppsAreMissing) {
  testing::SettingsServer server;
  for (std::string path : {"/api/agent-assets/claude/spark.js", "/api/agent-assets/codex/local_context.js",
                           "/api/agent-assets/other/x.js"}) {
    auto reply = server::http::testing::send_request(server.http_port, "GET", path);
    EXPECT_EQ(reply.status, 404U) << path;
    EXPECT_EQ(reply.body, "this agent's animation is not installed") << path;
    EXPECT_EQ(reply.header("content-type"), std::optional<std::string>("text/plain; charset=utf-8")) << path;
  }
}

}  // namespace
}  // namespace zenip::agent
