// The human's edits of requests on the HTTP card in a real browser against a real
// `zenip server run` and a loopback target, at 1400, 900 and 390 px: method, URL,
// headers and body edited in the card's form are written into the page's block and
// into a `.http` file the book shows, the next send carries them, and a request is a
// part of the block a conversation is started on, with its number on the request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/http_target.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;
using zenip::testing::TargetRequest;

const std::vector<std::string> widths = {"1400", "900", "390"};

TEST(HttpEditsInTheBrowser, RequestsAreEditedOnTheCardSentAsEditedAndCommentedOn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  HttpTarget target;
  for (const auto& width : widths) {
    target.route("/echo-" + width, [](const TargetRequest&) { return TargetReply{200, {{"Content-Type", "text/plain"}}, "heard"}; });
  }
  WebServer server;
  const auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder);
  std::ofstream(book_folder / "index.md") << "# Requests\n";
  for (const auto& width : widths) {
    std::ofstream(book_folder / ("calls-" + width + ".md"))
        << "# Calls\n\n```http\n### Greet\n# @name greet\nGET " << target.url("/hello") << "\nAccept: text/html\n\n"
        << "### Other\nGET " << target.url("/other") << "\n```\n";
    std::ofstream(book_folder / ("api-" + width + ".http"))
        << "### Status\nGET " << target.url("/status") << "\n\n### Two\nGET " << target.url("/two") << "\n";
    std::ofstream(book_folder / ("api-" + width + ".md")) << "# API\n\n![The calls](api-" << width << ".http)\n";
  }
  const std::string book = server.open(book_folder, "http");
  auto seen = run_browser_script("http_edit.mjs", {server.url, book, book_folder.string(), target.url(""),
                                                   (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const auto& width : widths) {
    cases.push_back({"edited_" + width,
                     R"j({"fields":{"method":"GET","url":")j" + target.url("/hello") +
                         R"j(","headers":"Accept: text/html","body":""},"block":"```http\n### Greet\n# @name greet\nPOST )j" +
                         target.url("/echo-" + width) + R"j(\nAccept: text/plain\nX-Width: )j" + width +
                         R"j(\n\n{\"width\": )j" + width + R"j(}\n\n### Other\nGET )j" + target.url("/other") +
                         R"j(\n```"})j"});
    cases.push_back({"sent_" + width, R"j("200 OK")j"});
    cases.push_back({"commented_" + width,
                     R"j({"heading":"New conversation on part Greet","part":"req-greet","badge":true})j"});
    cases.push_back({"file_" + width, R"j("### Status\nGET )j" + target.url("/status-" + width) + R"j(\n\n### Two\nGET )j" +
                                          target.url("/two") + R"j(\n")j"});
    cases.push_back({"saved_while_drawn_again_" + width, R"j({"held":true,"closed":true})j"});
  }
  expect_steps(seen, cases);
  for (const auto& width : widths) {
    SCOPED_TRACE(width);
    const TargetRequest sent = target.last_to("/echo-" + width);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("x-width"), width);
    EXPECT_EQ(sent.header("accept"), "text/plain");
    EXPECT_EQ(sent.body, "{\"width\": " + width + "}");
  }
}

}  // namespace
}  // namespace zenip::web::testing
