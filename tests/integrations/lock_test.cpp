// Checks of one integration wait for each other; checks of different ones overlap.
#include <gtest/gtest.h>

#include <thread>

#include "integrations/support.hpp"
#include "integrations/check.hpp"
#include "integrations/secrets.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

using testing::ChecksTest;

std::size_t count(const std::string& text, std::string_view word) {
  std::size_t n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class IntegrationLockTest : public ChecksTest {
 protected:
  void SetUp() override {
    ChecksTest::SetUp();
    use_path({testing::fakes("checks-services")});
    log_ = root_ / "curl.log";
    env_.set("FAKE_CURL_LOG", log_.string());
    env_.set("FAKE_CURL_MEET", make_dir("meet").string());
    env_.set("FAKE_CURL_HOLD", "0.3");
    env_.set("FIGMA_TOKEN", "figd-good");
    env_.set("ZENIP_KEYCHAIN_DIR", (root_ / "keys").string());
    write_config("[figma]\nauth = \"bearer\"\n");  // one request per check
  }

  // Runs both checks at once and gives each reply's compact text.
  std::pair<std::string, std::string> run_both(const char* first, const char* second) {
    std::string a, b;
    IntegrationLocks locks;  // one server's
    const CheckNeighbours neighbours;
    std::thread one([&] { a = json::to_compact(integration_check(locks, neighbours, json::parse(first))); });
    std::thread two([&] { b = json::to_compact(integration_check(locks, neighbours, json::parse(second))); });
    one.join();
    two.join();
    return {a, b};
  }

  stdfs::path log_;
};

TEST_F(IntegrationLockTest, ChecksOfOneIntegrationRunOneAfterTheOther) {
  // Each call stays busy 0.3 s: had the checks overlapped, the second call would
  // have begun before the first one ended.
  env_.unset("FAKE_CURL_MEET");
  auto [a, b] = run_both(R"({"id":"figma","step":"me"})", R"({"id":"figma","step":"me"})");
  EXPECT_NE(a.find(R"("status":"ok")"), std::string::npos) << a;
  EXPECT_NE(b.find(R"("status":"ok")"), std::string::npos) << b;
  std::string log = testing::read_text(log_);
  ASSERT_EQ(count(log, "args: "), 2u) << log;
  EXPECT_LT(log.find("\nend\n"), log.rfind("args: ")) << log;
}

TEST_F(IntegrationLockTest, ChecksOfDifferentIntegrationsRunAlongside) {
  keychain_store("zenip-slack", "xoxb-good");
  auto [a, b] = run_both(R"({"id":"figma","step":"me"})", R"({"id":"slack","step":"test"})");
  EXPECT_NE(a.find(R"("status":"ok")"), std::string::npos) << a;
  EXPECT_NE(b.find(R"("status":"ok")"), std::string::npos) << b;
  std::string log = testing::read_text(log_);
  EXPECT_EQ(count(log, "met"), 2u) << log;
}

}  // namespace
}  // namespace zenip::integrations
