// Request cards in a real browser against a real `zenip server run` and a loopback
// target: the card's requests and environments, Send with the exchange drawn, an
// agent's send from the command line arriving live with its name, and Run all stopping
// at the first failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/http_target.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;
using zenip::testing::TargetRequest;

TEST(RequestsInTheBrowser, TheCardSendsRunsAndFollowsAgents) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  HttpTarget target;
  target.route("/login", [](const TargetRequest&) {
    return TargetReply{200, {{"Content-Type", "application/json"}, {"Set-Cookie", "sid=s1"}}, R"({"token":"tk"})"};
  });
  target.route("/me", [](const TargetRequest&) { return TargetReply{200, {{"Content-Type", "text/plain"}}, "ada"}; });
  target.route("/gone", [](const TargetRequest&) { return TargetReply{404, {}, "no"}; });
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "http-client.env.json") << R"({"dev": {"base": ")" << target.url("") << R"("}})";
  std::ofstream(book_folder / "http-client.private.env.json") << R"({"dev": {"key": "secret-key"}})";
  std::ofstream(book_folder / "requests.md")
      << "# Requests\n\n```http\n### Log in\n# @name login\nPOST {{base}}/login?k={{key}}\n\n"
         "> {%\n  client.global.set('token', response.body.token);\n  client.test('ok', () => response.status === 200);\n%}\n\n"
         "### Me\n# @name me\nGET {{base}}/me\nAuthorization: Bearer {{token}}\n\n"
         "### Gone\n# @name gone\nGET {{base}}/gone\n\n### Never\n# @name never\nGET {{base}}/me\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("requests.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                  (book_folder / "requests.md").string()});
  expect_steps(seen, {
      {"card", R"j({"titles":["Log in","Me","Gone","Never"],"envs":["","dev"]})j"},
      {"sent", R"j({"globals":["token"],"status":"200 OK","tests":"✓ ok","url_blanked":true,"private":"private: key"})j"},
      {"agent", R"j({"by":" sent by agent","status":"200 OK"})j"},
      {"run_all", R"j({"gone":"404 Not Found","never":0})j"},
  });
  EXPECT_EQ(target.last_to("/me").header("authorization"), "Bearer tk");
}

}  // namespace
}  // namespace zenip::web::testing
