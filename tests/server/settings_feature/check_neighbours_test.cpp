// The check steps that reach into other parts of zenip through the server: the Jev
// client (against a stand-in Jev on 127.0.0.1) and dictation's reading of the
// Superwhisper recordings folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/settings_feature/settings_server.hpp"
#include "support/jev_stand_in.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

json::value check_params(std::string_view id, std::optional<std::string_view> step, json::object inputs = {}) {
  json::object params;
  params["id"] = id;
  if (step) params["step"] = *step;
  if (!inputs.empty()) params["inputs"] = std::move(inputs);
  return params;
}

// "status fail: out" of every result of a check's answer, one a line.
std::string results_of(const json::value& reply) {
  std::string lines;
  for (const auto& result : reply.at("result").at("results").as_array()) {
    const auto& object = result.as_object();
    lines += std::string(object.at("step").as_string()) + " " + std::string(object.at("status").as_string());
    if (const auto* fail = object.if_contains("fail"); fail && fail->is_string()) {
      lines += " " + std::string(fail->as_string());
    }
    lines += ": " + std::string(object.at("out").as_string()) + "\n";
  }
  return lines;
}

class JevCheck : public ::testing::Test {
 protected:
  JevStandIn jev{[this](const JevRequest&) { return std::pair<int, std::string>(status, body); }};
  // Jev is reached through the system's curl.
  SettingsServer server{{{"ZENIP_JEV_URL", jev.url()}, {"ZENIP_JEV_KEY", ""}, {"PATH", "/usr/bin:/bin"}}};
  int status = 200;
  std::string body = R"({"answers":{"ping":{"noul":1}}})";
};

// The key typed in is stored, and the test step asks Jev with it: the fixed question,
// the key as the bearer, the answer's content not looked at.
TEST_F(JevCheck, TheTestStepAsksJevWithTheStoredKey) {
  json::object inputs;
  inputs["key"] = " jev-key-123 ";
  json::value reply = server.socket_call("integration.check", check_params("jev", std::nullopt, inputs));
  ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
  EXPECT_EQ(results_of(reply),
            "key ok: 11 characters, never shown again\n"
            "keychain ok: stored in the login keychain as zenip-jev\n"
            "test ok: 200  model jev-latest\n");
  auto requests = jev.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].folded_head().find("authorization: bearer jev-key-123\r\n"), std::string::npos)
      << requests[0].head;
  EXPECT_EQ(json::parse(requests[0].body),
            json::parse(R"({"model":"jev-latest","state":{"text":"ping"},)"
                        R"("questions":{"ping":{"type":"noul","instructions":"Is `text` the word ping?"}}})"));

  // With the key kept, an agent's enable passes the checks and stops only at the
  // human's consent for what Jev receives.
  json::object params;
  params["id"] = "jev";
  auto [code, message] = outcome(server.socket_call("integration.enable", params));
  EXPECT_EQ(code, "permission_needed") << message;
  EXPECT_NE(message.find("jev.app"), std::string::npos) << message;
  EXPECT_EQ(jev.requests().size(), 2u);
}

TEST_F(JevCheck, AJevThatRefusesTheKeyFailsTheTestStep) {
  status = 401;
  body = R"({"error":"bad key"})";
  json::value reply = server.socket_call("integration.check", check_params("jev", "test"));
  ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
  const std::string results = results_of(reply);
  EXPECT_TRUE(results.starts_with("test failed invalid: Jev refused: ")) << results;
  EXPECT_NE(results.find("bad key"), std::string::npos) << results;

  json::object params;
  params["id"] = "jev";
  auto [code, message] = outcome(server.socket_call("integration.enable", params));
  EXPECT_EQ(code, "check_failed") << message;
  EXPECT_TRUE(message.starts_with("jev failed at ")) << message;
}

// Without a typed folder, `recent` counts the recordings of the configured folder.
TEST(SuperwhisperCheck, RecentReadsTheConfiguredRecordingsFolder) {
  SettingsServer server{{{"ZENIP_SUPERWHISPER_DIR", ""}}};
  const stdfs::path recordings = server.user / "Documents" / "superwhisper" / "recordings";
  for (const char* name : {"1700000000", "1700000100"}) write_text(recordings / name / "meta.json", "{}");
  stdfs::create_directories(recordings / "1700000200");  // no meta.json: no recording
  write_text(server.home / "config.toml", "[superwhisper]\nenabled = true\n");
  json::value reply = server.socket_call("integration.check", check_params("superwhisper", "recent"));
  ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
  EXPECT_EQ(results_of(reply), "recent ok: 2 recordings\n");

  // The setting names another folder: that one is read, "~/" expanded.
  write_text(server.home / "config.toml", "[superwhisper]\nenabled = true\nrecordings = \"~/elsewhere\"\n");
  stdfs::create_directories(server.user / "elsewhere");
  reply = server.socket_call("integration.check", check_params("superwhisper", "recent"));
  EXPECT_EQ(results_of(reply), "recent failed empty: no recordings in " + (server.user / "elsewhere").string() + "\n");
}

}  // namespace
}  // namespace zenip::testing
