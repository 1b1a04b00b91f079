// The real zenip_app under Xvfb updating from an HTTPS server of the test on 127.0.0.1
// (its endpoint, key and certificate given through ZENIP_TEST_UPDATE_*), driven over
// app.sock: no update, an update signed with another key, and a good one, which the
// app checks and cannot install here.
#include <gtest/gtest.h>

#include <string>

#include "app_harness.hpp"
#include "core/json.hpp"
#include "desktop/channel_client.hpp"
#include "desktop/update_site.hpp"

namespace zenip::desktop::testing {
namespace {

class AppUpdates : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_FALSE(site.port.empty());
    scenario("");
    auto env = app_env();
    env["ZENIP_TEST_UPDATE_ENDPOINT"] = site.url("/latest.json");
    env["ZENIP_TEST_UPDATE_PUBKEY"] = key.pubkey();
    env["ZENIP_TEST_UPDATE_CA"] = site.ca_file().string();
    app_ = start_app(env);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(home() / "app.sock"); })) << log();
    std::string text = zenip::testing::read_text(home() / "app.sock");
    channel_port_ = static_cast<std::uint16_t>(std::stoi(text.substr(0, text.find(' '))));
    token_ = text.substr(text.find(' ') + 1, 64);
  }

  // The update state the app answers to `{"update": word}`.
  json::value update(const std::string& word) {
    ChannelClient client(channel_port_);
    client.send(token_ + "\n{\"update\":\"" + word + "\"}\n");
    json::value answer = json::parse_or_null(client.read_line().value_or(""));
    const json::object* object = answer.if_object();
    return object != nullptr && object->contains("state") ? object->at("state") : json::value(nullptr);
  }
  // Waits until the app's update phase is `phase`; the state then.
  json::value phase_becomes(const std::string& phase) {
    json::value state;
    eventually([&] {
      state = update("state");
      return state.is_object() && state.at("phase") == json::value(phase);
    });
    return state;
  }

  UpdateSite site;
  SigningKey key;

 private:
  Child app_;
  std::uint16_t channel_port_ = 0;
  std::string token_;
};

TEST_F(AppUpdates, ChecksAndInstallsFromTheSignedManifest) {
  site.serve("latest.json.status", "204");
  update("check");
  EXPECT_EQ(phase_becomes("current").at("phase"), "current") << log();

  const std::string installer(4096, 'p');
  site.serve("zenip.deb", installer);
  std::filesystem::remove(site.dir.path() / "www" / "latest.json.status");
  site.offer("0.8.0", "/zenip.deb", SigningKey().sign(installer));
  update("check");
  EXPECT_EQ(phase_becomes("available").at("version"), "0.8.0") << log();
  update("install");
  EXPECT_EQ(phase_becomes("failed").at("error"), "The signature was created with a different key than the one provided")
      << log();

  site.offer("0.8.0", "/zenip.deb", key.sign(installer));
  update("check");
  ASSERT_EQ(phase_becomes("available").at("phase"), "available") << log();
  update("install");
  json::value failed = phase_becomes("failed");
  EXPECT_EQ(failed.at("error"), "invalid updater binary format") << log();
  EXPECT_EQ(failed.at("downloaded").to_number<std::uint64_t>(), installer.size());
  // Every request went to the test's server, as the updater.
  EXPECT_NE(site.requests().find("/zenip.deb"), std::string::npos);
}

}  // namespace
}  // namespace zenip::desktop::testing
