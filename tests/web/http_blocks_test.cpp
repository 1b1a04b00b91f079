// Request blocks as the server fills them, in a real browser against a real
// `zenip server run` and a target on 127.0.0.1: a page's card titles its requests by the
// server's parts and lists the findings on them; the same card inside an embed and
// under a message sends its request and draws the answer; a request sent without the
// cookie jar says that the answer's Set-Cookie was not stored.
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

TEST(HttpBlocksInTheBrowser, CardsShowPartsAndFindingsInPagesEmbedsAndMessages) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  HttpTarget target;
  target.route("/ping", [](const TargetRequest&) { return TargetReply{200, {{"Content-Type", "text/plain"}}, "pong"}; });
  target.route("/pong", [](const TargetRequest&) { return TargetReply{201, {{"Content-Type", "text/plain"}}, "ok"}; });
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "calls.md") << "# Calls\n\n## Requests\n\n```http\n### Ping it\n# @name ping\nGET "
                                          << target.url("/ping")
                                          << "\n\n### Odd one\nFETCH http://example.test/x\n\n"
                                             "### Lost\nGET http://example.test/{{nothing}}\n```\n";
  target.route("/login", [](const TargetRequest&) {
    return TargetReply{200, {{"Content-Type", "text/plain"}, {"Set-Cookie", "sid=42; Path=/"}}, "in"};
  });
  std::ofstream(book_folder / "cookies.md") << "# Cookies\n\n```http\n### Jarless\n# @name jarless\n# @no-cookie-jar\nGET "
                                            << target.url("/login") << "\n\n### Kept\n# @name kept\nGET "
                                            << target.url("/login") << "\n```\n";
  std::ofstream(book_folder / "front.md") << "# Front\n\n```embed\nsrc: calls.md#requests\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("http_blocks.mjs",
                                 {server.url, book, target.url("/pong"), (build_folder() / "screenshots").string()});
  const std::string cookies = R"j({"jarless":[{"text":"Set-Cookie headers were not stored","inside":true}],)j"
                              R"j("kept":[{"text":"cookies: sid","inside":true}]})j";
  expect_steps(seen, {
      {"page_card", R"j({"titles":["Ping it","Odd one","Lost"],"keys":["ping","2","3"],)j"
                    R"j("findings":["line 6: unknown method FETCH","line 9: {{nothing}} is set neither in the block nor in an environment"]})j"},
      {"embedded_card", R"j({"titles":["Ping it","Odd one","Lost"],"status":"200 OK"})j"},
      {"message_card", R"j({"titles":["Request 1"],"status":"201 Created"})j"},
      {"cookies_1400", cookies},
      {"cookies_900", cookies},
      {"cookies_390", cookies},
  });
  EXPECT_EQ(target.requests_to("/ping").size(), 1u);
  EXPECT_EQ(target.requests_to("/pong").size(), 1u);
}

}  // namespace
}  // namespace zenip::web::testing
