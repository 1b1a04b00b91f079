// `zenip server run` serves the front door: the pages, RPC over HTTP and the guard, and
// the application shell connects in a real browser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/beast_client.hpp"
#include "support/browser_check.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "support/zenip_process.hpp"

namespace zenip::server::http::testing {
namespace {

// Each test starts a server process of its own and talks to it over its port. The first checks the
// page's headers, one RPC call, the refusals and the greeting on the page channel; the second has
// a Node script open the shell in a browser and reads the script's JSON report. Both allow for a
// build without web assets, which answers with a fixed sentence instead of the page.
TEST(ZenipServer, ServesThePagesAndTheMethods) {
  ZenipProcess server;
  auto page = send_request(server.port, "GET", "/");
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.header("content-type"), "text/html");
  EXPECT_EQ(page.header("cache-control"), "no-cache");
  EXPECT_EQ(page.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(page.header("content-security-policy"), "frame-ancestors 'self'");
  // The headers above are expected in either case; only the title needs the real page.
  if (page.body != "web assets are missing from this build") {
    EXPECT_NE(page.body.find("<title>zenip</title>"), std::string::npos);
  }

  auto status = send_request(server.port, "POST", "/api/rpc", {{"content-type", "application/json"}},
                             R"({"method":"status"})");
  EXPECT_EQ(status.status, 200u);
  EXPECT_EQ(json::parse(status.body).at("result").at("url").as_string(), server.url);
  EXPECT_EQ(send_request(server.port, "GET", "/api/rpc").status, 405u);
  EXPECT_EQ(send_request(server.port, "GET", "/", {{"host", "example.com"}}).status, 403u);
  EXPECT_EQ(send_request(server.port, "GET", "/", {{"origin", "https://example.com"}}).status, 403u);
  // A plain GET of this route is 405, as checked above. Here 403 is expected, so the guard has to
  // decide before the method is looked at.
  EXPECT_EQ(send_request(server.port, "GET", "/api/rpc", {{"sec-fetch-site", "cross-site"}}).status, 403u);

  PageClient channel(server.port);
  EXPECT_EQ(json::parse(channel.read()).at("type").as_string(), "hello");
}

TEST(ZenipServer, TheShellGreetsInABrowser) {
  if (auto missing = zenip::testing::browser_missing()) GTEST_SKIP() << *missing;
  const auto node = process::find_program("node");
  ZenipProcess server;
  auto shell = send_request(server.port, "GET", "/");
  if (shell.body == "web assets are missing from this build") GTEST_SKIP() << "this build has no web front end";

  process::Command command;
  command.argv = {node->string(), (std::filesystem::path(__FILE__).parent_path() / "browser_shell.mjs").string(),
                  zenip::testing::web_folder().string(), server.url + "/"};
  command.timeout = std::chrono::seconds(90);
  auto result = process::run(command);
  // Has to stop the test: after a failed run the output need not be JSON, and parsing it would
  // hide the script's own message.
  ASSERT_EQ(result.exit_code, 0) << result.stdout_text << result.stderr_text;
  auto seen = json::parse(result.stdout_text);
  EXPECT_EQ(seen.at("first").as_string(), "hello");
  EXPECT_EQ(seen.at("shown").as_string(), "live");
}

}  // namespace
}  // namespace zenip::server::http::testing
