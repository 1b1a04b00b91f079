/*
 * Checks the helpers that read text from the environment, ask a herdr program for JSON, pick a
 * text field from an object and cut an app bundle's path out of a longer one. The herdr tests run
 * fake programs from folders below `fakes`, reached through PATH or by a full path. Unusable input
 * gives an empty optional throughout, so a caller sees one kind of failure whatever the cause.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "agent/probe.hpp"
#include "core/json.hpp"
#include "support/scoped.hpp"

namespace zenip::agent {
namespace {

const std::string fakes = ZENIP_FAKES_DIR;

using testing::ScopedEnv;

// The fake's folder comes first so that its herdr wins over an installed one. The old PATH stays
// behind it, so a fake can still find the system's tools.
std::string path_with(const std::string& fake_dir) {
  const char* path = std::getenv("PATH");
  return fakes + "/" + fake_dir + ":" + (path ? path : "/usr/bin:/bin");
}

TEST(EnvText, SetEmptyUnsetAndInvalid) {
  const std::string name = "ZENIP_PROBE_TEST_VALUE";
  {
    ScopedEnv env(name, "claude-opus");
    EXPECT_EQ(env_text(name), "claude-opus");
  }
  {
    ScopedEnv env(name, "");
    EXPECT_EQ(env_text(name), std::nullopt);
  }
  {
    ScopedEnv env(name, nullptr);
    EXPECT_EQ(env_text(name), std::nullopt);
  }
  {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "b" of "bytes" would become part of it.
    ScopedEnv env(name, "bad\xFF" "bytes");
    EXPECT_EQ(env_text(name), std::nullopt);
  }
}

TEST(HerdrJson, OnPathAnswersJsonWithArgumentsInOrder) {
  ScopedEnv path("PATH", path_with("herdr-json").c_str());
  const auto answer = herdr_json("herdr", {"pane", "get", "--json"});
  ASSERT_TRUE(answer);
  // The fake reports its arguments joined by spaces, which shows that they arrive complete and in
  // order.
  EXPECT_EQ(*answer, json::parse(R"({"pane":"p-7","args":"pane get --json"})"));
}

TEST(HerdrJson, ConfiguredPath) {
  const auto answer = herdr_json(fakes + "/herdr-json/herdr", {"whoami"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->at("args"), "whoami");
}

TEST(HerdrJson, NothingWhenTheAnswerIsUnusable) {
  for (const std::string dir : {"herdr-not-json", "herdr-fails"}) {
    EXPECT_EQ(herdr_json(fakes + "/" + dir + "/herdr", {"pane", "get"}), std::nullopt) << dir;
  }
  EXPECT_EQ(herdr_json(fakes + "/no-such-folder/herdr", {}), std::nullopt);
}

// Switched off, the probe gives nothing even with a working herdr on PATH.
TEST(HerdrJson, SwitchedOffStartsNothing) {
  ScopedEnv path("PATH", path_with("herdr-json").c_str());
  // This call proves that the fake answers, so the empty result below comes from the program name
  // alone.
  ASSERT_TRUE(herdr_json("herdr", {"pane", "get"}));
  EXPECT_EQ(herdr_json(std::string(herdr_off_program), {"pane", "get"}), std::nullopt);
}

// A herdr that never answers is killed at the time limit.
TEST(HerdrJson, HangingHerdrGivesNothing) {
  // The short limit of 300 ms keeps the test quick.
  EXPECT_EQ(herdr_json(fakes + "/herdr-hangs/herdr", {"pane", "get"}, std::chrono::milliseconds(300)),
            std::nullopt);
}

TEST(JsonTextField, OnlyNonEmptyText) {
  const auto object = json::parse(
                          R"({"name":"ghostty","number":5,"empty":"","null":null,"list":["x"],"flag":true})")
                          .as_object();
  EXPECT_EQ(json_text_field(object, "name"), "ghostty");
  // Other kinds are not turned into text: the number 5 does not become "5".
  for (const char* key : {"number", "empty", "null", "list", "flag", "missing"}) {
    EXPECT_EQ(json_text_field(object, key), std::nullopt) << key;
  }
}

TEST(AppBundlePath, Cases) {
  struct Case {
    std::string value;
    std::string needle;
    std::optional<std::filesystem::path> expected;
  };
  // The path is cut after the first match, so "/a/Ghostty.app/b/Ghostty.app/c" gives
  // "/a/Ghostty.app". A match at the very start gives nothing, and case must agree.
  const Case cases[] = {
      {"/Applications/Ghostty.app/Contents/MacOS/ghostty", "Ghostty.app", "/Applications/Ghostty.app"},
      {"/Applications/Ghostty.app", "Ghostty.app", "/Applications/Ghostty.app"},
      {"/a/Ghostty.app/b/Ghostty.app/c", "Ghostty.app", "/a/Ghostty.app"},
      {"Ghostty.app", "Ghostty.app", std::nullopt},
      {"Ghostty.app/Contents/MacOS/ghostty", "Ghostty.app", std::nullopt},
      {"/Applications/ghostty.app/Contents", "Ghostty.app", std::nullopt},
      {"/usr/bin/zsh", "Ghostty.app", std::nullopt},
      {"", "Ghostty.app", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_bundle_path(c.value, c.needle), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace zenip::agent
