// How links look in a page, in a real browser against a real `zenip server run` whose
// PATH starts with the link stand-ins of tests/fakes/links: a link to a missing page and
// one to a missing file look broken and say why, a good link does not, and a chip ends
// at the full stop that follows it. At the three widths the pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_http.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(LinkLooksInTheBrowser, BrokenLinksLookBrokenAndAChipHugsItsFullStop) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ScopedEnv path("PATH", std::string(ZENIP_FAKES_DIR) + "/links:" + std::getenv("PATH"));
  zenip::testing::ScopedEnv only("ZENIP_PATH_ONLY", "1");
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "migrated = 1\n[github]\nenabled = true\n";
  const auto book_folder = server.folder("links");
  std::filesystem::create_directories(book_folder / "guide");
  std::ofstream(book_folder / "index.md")
      << "# Links\n\nRead [the guide](guide/setup.md), [the missing page](guide/gone.md) and "
         "[the missing file](files/none.txt).\n\nAs [the pull request](https://github.com/o/r/pull/12). says.\n";
  std::ofstream(book_folder / "guide" / "setup.md") << "# Setup\n\nThe steps.\n";
  const std::string book = server.open(book_folder, "links");
  auto seen = run_browser_script("link_looks.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"links_" + width,
                        R"j({"good":{"broken":false,"title":"","looks_like_the_text_links":true},)j"
                        R"j("page":{"broken":true,"title":"there is no page `guide/gone.md` in the book","looks_like_the_text_links":false},)j"
                        R"j("file":{"broken":true,"title":"there is no file `files/none.txt` in the book","looks_like_the_text_links":false},)j"
                        R"j("chip":{"text":"the pull request","stop_hugs_it":true,"stop_outside_chip":true}})j"});
  }
  expect_steps(seen, expected);
}

// A book whose outside links all fail to be looked up (their host answers 404), read
// with link previews on: each link whose preview failed stays a readable plain link in
// both themes at every width, a link around inline code no pill either.
TEST(LinkLooksInTheBrowser, ALinkWhosePreviewFailedStaysAReadableLink) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::LoopbackHttp host([](const zenip::testing::LoopbackRequest&, zenip::testing::LoopbackReply& reply) {
    reply.send(zenip::testing::http_answer(404, "Content-Type: text/plain\r\n", "none here"));
  });
  const std::map<std::string, std::optional<std::string>> env = {{"ZENIP_LINK_HOSTS", "offline.example.com=127.0.0.1"}};
  WebServer server(env);
  std::ofstream(server.home() / "config.toml") << "migrated = 1\n";
  const auto book_folder = server.folder("offline");
  std::filesystem::create_directories(book_folder);
  const std::string host_url = "http://offline.example.com:" + std::to_string(host.port());
  std::ofstream(book_folder / "index.md")
      << "# Offline\n\nRead [the guide](guide.md), then [the offline page](" << host_url
      << "/offline) and the parts of a crate, [`rustc_ast::ast::{Crate, Expr, Pat}`](" << host_url
      << "/coded), which `rustc_ast` holds.\n";
  std::ofstream(book_folder / "guide.md") << "# Guide\n\nThe steps.\n";
  const std::string book = server.open(book_folder, "offline");
  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("failed_previews.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    for (const std::string scheme : {"light", "dark"}) {
      expected.push_back({"failed_" + width + "_" + scheme,
                          R"({"link":{"contrast_at_least_4_5":true,"colour_of_the_good_link":true,"pill":false,)"
                          R"("reason_on_hover":true},"code_link":{"contrast_at_least_4_5":true,"pill":false,)"
                          R"("code_as_elsewhere":true}})"});
    }
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
