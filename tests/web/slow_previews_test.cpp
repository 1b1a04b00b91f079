// A book whose pages hold thirty links to an outside host that accepts and never
// answers, read with link previews on, in a real browser against a real `zenip server
// run` that is led to that host on 127.0.0.1: the pages show and move while every
// preview is unanswered, and a preview that comes later is drawn where its link is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "support/loopback_http.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"
#include "support/eventually.hpp"

namespace zenip::web::testing {
namespace {

// Thirty links to the silent host, each its own address, after a paragraph of text.
std::string page_text(const std::string& title, const std::string& silent, const std::string& first_link) {
  std::string text = "# " + title + "\n\n" + title + " starts here.\n\n" + first_link;
  for (int n = 0; n < 30; ++n) text += "- <" + silent + "/" + title + "/" + std::to_string(n) + ">\n";
  return text;
}

TEST(SlowPreviewsInTheBrowser, PagesShowAndMoveWhileEveryPreviewIsUnanswered) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const zenip::testing::TempDir flags;
  const auto release = flags.path() / "release-late";
  // Holds every request until the test ends; /late is answered once the script says.
  zenip::testing::LoopbackHttp host([&](const zenip::testing::LoopbackRequest& request, zenip::testing::LoopbackReply& reply) {
    const bool late = request.target() == "/late";
    zenip::testing::eventually([&] { return reply.stopping() || (late && std::filesystem::exists(release)); },
                               std::chrono::hours(1));
    if (late && !reply.stopping()) {
      reply.send(zenip::testing::http_answer(200, "Content-Type: text/html\r\n",
                                             "<html><head><title>The late page</title></head><body></body></html>"));
    }
  });
  const std::string port = std::to_string(host.port());
  // Previews wait on the host for longer than the script runs: no answer is given to
  // the pages by the server's own time limit while they are watched.
  const std::map<std::string, std::optional<std::string>> env = {
      {"ZENIP_LINK_HOSTS", "silent.example.com=127.0.0.1,late.example.com=127.0.0.1"},
      {"ZENIP_LOOKUP_ANSWER_MS", "120000"}};
  WebServer server(env);
  std::ofstream(server.home() / "config.toml") << "migrated = 1\n";
  const auto book_folder = server.folder("previews");
  std::filesystem::create_directories(book_folder);
  const std::string silent = "http://silent.example.com:" + port;
  const std::string late = "http://late.example.com:" + port + "/late";
  std::ofstream(book_folder / "index.md") << page_text("Home", silent, "See <" + late + "> first.\n\n");
  std::ofstream(book_folder / "two.md") << page_text("Two", silent, "");
  std::ofstream(book_folder / "three.md") << page_text("Three", silent, "");
  const std::string book = server.open(book_folder, "previews");
  std::filesystem::create_directories(build_folder() / "screenshots");

  auto seen = run_browser_script("slow_previews.mjs", {server.url, book, late, release.string(),
                                                       (build_folder() / "screenshots").string()});
  const std::string unanswered = R"({"text":true,"links":30,"answered":0,"asked":true})";
  expect_steps(seen, {
      {"first_page", R"({"text":true,"links":31,"answered":0,"asked":true})"},
      {"late_preview_in_place", R"({"chip":"ready","text":"The late page","in_its_item":true})"},
      {"move_to_two", unanswered},
      {"move_to_three", unanswered},
      {"waiting_page_still_1400", "0"},
      {"waiting_page_still_900", "0"},
      {"waiting_page_still_390", "0"},
      {"at_most_two_asked_at_once", "2"},
  });
}

// The pages' calls while thirty previews wait, each call answered "pending" after a
// short wait: a move's page is asked for before any further preview, each link is asked
// a bounded number of times with pauses between, and the links of a page left are not
// asked at all.
TEST(SlowPreviewsInTheBrowser, AMoveIsSentBeforeFurtherPreviewsAndPreviewsWaitTheirTurn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::LoopbackHttp host([](const zenip::testing::LoopbackRequest&, zenip::testing::LoopbackReply& reply) {
    reply.wait_until_stopping();
  });
  const std::map<std::string, std::optional<std::string>> env = {
      {"ZENIP_LINK_HOSTS", "silent.example.com=127.0.0.1"}, {"ZENIP_LOOKUP_ANSWER_MS", "50"}};
  WebServer server(env);
  std::ofstream(server.home() / "config.toml") << "migrated = 1\n";
  const auto book_folder = server.folder("previews");
  std::filesystem::create_directories(book_folder);
  const std::string silent = "http://silent.example.com:" + std::to_string(host.port());
  std::ofstream(book_folder / "index.md") << page_text("index", silent, "");
  // Pages between, so that the far page is no neighbour fetched ahead of the move.
  std::ofstream(book_folder / "one.md") << "# One\n\nA page between.\n";
  std::ofstream(book_folder / "two.md") << "# Two\n\nAnother page between.\n";
  std::ofstream(book_folder / "zfar.md") << page_text("zfar", silent, "");
  const std::string book = server.open(book_folder, "previews");

  auto seen = run_browser_script("preview_order.mjs", {server.url, book});
  expect_steps(seen, {
      {"first_page_pending", R"({"pending":30,"asking":true})"},
      {"move_sent_first", R"({"page_get_sent":true,"previews_before_it":0,"previews_while_it_is_on_its_way":0})"},
      {"far_page_gives_up", R"({"for_the_page_left":0,"at_most_four_for_a_link":true})"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
