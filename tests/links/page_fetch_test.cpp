// Fetches of preview pages against a server of the test on 127.0.0.1, reached through
// a made-up name that a stand-in resolver leads there; only that address and port
// are allowed, as the open web would be.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "links/page_fetch.hpp"
#include "links/page_server.hpp"
#include "support/loopback_http.hpp"
#include "support/eventually.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zenip::links {
namespace {

using testing::http_answer;
using testing::PageServer;

// The port is a parameter because the absolute redirects must name the server's own port, which is
// known only once it listens.
std::string answer_for(const std::string& path, std::uint16_t port) {
  std::string base = "http://page.example.test:" + std::to_string(port);
  if (path == "/page") return http_answer(200, "Content-Type: Text/HTML; charset=UTF-8\r\n", "<title>Hi</title>");
  // /hop/N takes N redirects to arrive: /hop/2 leads to /hop/1, then to /hop/0, which answers 200.
  // The Location is a bare path, so the fetch must resolve it against the current address.
  if (path.starts_with("/hop/")) {
    int left = std::stoi(path.substr(5));
    if (left == 0) return http_answer(200, "Content-Type: text/plain\r\n", "arrived");
    return http_answer(302, "Location: /hop/" + std::to_string(left - 1) + "\r\n", "");
  }
  // A redirect without a Location header.
  if (path == "/nowhere") return http_answer(301, "", "");
  if (path == "/to-loopback") return http_answer(302, "Location: http://127.0.0.1:" + std::to_string(port) + "/page\r\n", "");
  if (path == "/to-private-name") return http_answer(302, "Location: http://inside.example.test:" + std::to_string(port) + "/page\r\n", "");
  if (path == "/big") return http_answer(200, "Content-Type: text/html\r\n", std::string(2 * 1024 * 1024, 'a'));
  // Exactly picture_limit bytes, so the test shows that reaching the limit is already too much.
  if (path == "/picture-big") return http_answer(200, "Content-Type: image/png\r\n", std::string(picture_limit, 'p'));
  if (path == "/missing") return http_answer(404, "", "gone");
  (void)base;
  // A path not listed above ends in a 500, so a mistyped one fails its test. /endless does not get
  // here, as PageServer answers it itself.
  return http_answer(500, "", "");
}

class PageFetch : public ::testing::Test {
 protected:
  // The port is read when a request arrives, not while server is being built, when it would not be
  // ready yet.
  PageServer server{[this](const std::string& path) { return answer_for(path, server.port()); }};
  FetchNetwork network{
      [](const std::string& host) -> std::vector<IpAddress> {
        if (host == "page.example.test") return {*read_ip_address("127.0.0.1")};
        if (host == "inside.example.test") return {*read_ip_address("10.0.0.7")};
        throw Error(host + " is unknown here");
      },
      [this](const IpAddress& address, std::uint16_t port) {
        return address == *read_ip_address("127.0.0.1") && port == server.port();
      },
  };
  std::string at(std::string_view path) {
    return "http://page.example.test:" + std::to_string(server.port()) + std::string(path);
  }
};

TEST_F(PageFetch, AnswersThePageWithItsTypeInLowerCase) {
  auto page = fetch_link_preview(at("/page"), page_limit, network);
  ASSERT_TRUE(page) << page.error();
  // The server sent "Text/HTML; charset=UTF-8"; the parameter is lowered along with the type.
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(page->body, "<title>Hi</title>");
  EXPECT_EQ(page->address, at("/page"));
  auto head = server.heads().front();
  EXPECT_NE(head.find("User-Agent: Mozilla/5.0 (compatible; zenip/"), std::string::npos) << head;
  EXPECT_NE(head.find("Accept: text/html,application/xhtml+xml,image/*;q=0.9,*/*;q=0.5"), std::string::npos);
}

TEST_F(PageFetch, FollowsFiveRedirectsButNotSix) {
  auto five = fetch_link_preview(at("/hop/5"), page_limit, network);
  ASSERT_TRUE(five) << five.error();
  // The answer carries the address of the last hop, not the one asked for.
  EXPECT_EQ(five->address, at("/hop/0"));
  EXPECT_EQ(five->body, "arrived");
  auto six = fetch_link_preview(at("/hop/6"), page_limit, network);
  ASSERT_FALSE(six);
  // The error, in contrast, names the address asked for and not the hop where the fetch gave up.
  EXPECT_EQ(six.error(), at("/hop/6") + " sent on more than 5 times");
}

TEST_F(PageFetch, RefusesEveryHopOffTheOpenWeb) {
  struct Case {
    std::string address;
    std::string error;
  };
  // network.allow would accept this very address and port, so its refusal below shows that a host
  // written in the link is judged separately from the addresses a name leads to.
  std::string loopback = "http://127.0.0.1:" + std::to_string(server.port()) + "/page";
  std::string inside = "http://inside.example.test:" + std::to_string(server.port()) + "/page";
  // For a refused redirect the error names the target, since that is the address not allowed;
  // /nowhere has no target and names itself.
  const std::vector<Case> cases = {
      {at("/to-loopback"), loopback + " is not on the open web"},
      {at("/to-private-name"), inside + " is not on the open web"},
      {at("/nowhere"), at("/nowhere") + " sent on to nowhere"},
      {at("/missing"), at("/missing") + " answered 404 Not Found"},
      {loopback, loopback + " is not on the open web"},
      {"http://localhost:" + std::to_string(server.port()) + "/page",
       "http://localhost:" + std::to_string(server.port()) + "/page is not on the open web"},
  };
  for (const auto& c : cases) {
    auto got = fetch_link_preview(c.address, page_limit, network);
    ASSERT_FALSE(got) << c.address;
    EXPECT_EQ(got.error(), c.error);
  }
  // None of the refused addresses was asked for.
  for (const auto& path : server.paths()) EXPECT_NE(path, "/page") << path;
}

TEST_F(PageFetch, TheOpenWebPolicyRefusesANameLeadingToLoopback) {
  // Keeps the test's resolver but takes the real policy. The name itself looks public, so only the
  // address it leads to can cause the refusal, and it must come before any request is sent.
  FetchNetwork open = network;
  open.allow = open_web().allow;
  auto got = fetch_link_preview(at("/page"), page_limit, open);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), at("/page") + " is not on the open web");
  EXPECT_TRUE(server.paths().empty());
  // The system's own resolver reads "127.1" as loopback too.
  auto short_form = fetch_link_preview("http://127.1:" + std::to_string(server.port()) + "/page", page_limit);
  ASSERT_FALSE(short_form);
  EXPECT_NE(short_form.error().find("is not on the open web"), std::string::npos);
}

TEST_F(PageFetch, CutsPagesAtTheLimitAndRefusesPicturesThatReachIt) {
  // The body is 2 MiB; a page cut at the limit still counts as a success.
  auto big = fetch_link_preview(at("/big"), page_limit, network);
  ASSERT_TRUE(big) << big.error();
  EXPECT_EQ(big->body.size(), page_limit);
  // The server goes on sending until the client leaves, so the fetch has to stop reading by itself
  // at the limit, or this call would not return.
  auto endless = fetch_link_preview(at("/endless"), page_limit, network);
  ASSERT_TRUE(endless) << endless.error();
  EXPECT_EQ(endless->body.size(), page_limit);
  // A picture is of no use when cut, so here the limit is an error: 8388608 is 8 × 1024 × 1024,
  // exactly the size served.
  auto picture = fetch_link_preview(at("/picture-big"), picture_limit, network);
  ASSERT_FALSE(picture);
  EXPECT_EQ(picture.error(), at("/picture-big") + " is larger than 8388608 bytes");
}

TEST_F(PageFetch, AnUnknownNameIsTheTransfersError) {
  auto got = fetch_link_preview("http://nobody.example.test/", page_limit, network);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "http://nobody.example.test/: nobody.example.test is unknown here");
}

// A host that takes the request and never answers holds a fetch only until the server
// stops: stop_fetches ends it.
TEST(PageFetchStopping, AFetchWaitingOnASilentHostEndsWhenTheServerStops) {
  std::mutex mutex;
  std::condition_variable asked;
  bool arrived = false;
  // Sends nothing and keeps the connection open until this host is told to stop. The hour is far
  // beyond the test's own waits, so the fetch cannot end because the host gave up.
  zenip::testing::LoopbackHttp silent([&](const zenip::testing::LoopbackRequest&, zenip::testing::LoopbackReply& reply) {
    {
      std::lock_guard guard(mutex);
      arrived = true;
    }
    asked.notify_all();
    zenip::testing::eventually([&] { return reply.stopping(); }, std::chrono::hours(1));
  });
  FetchNetwork network{
      [](const std::string&) { return std::vector{*read_ip_address("127.0.0.1")}; },
      [&](const IpAddress& address, std::uint16_t port) {
        return address == *read_ip_address("127.0.0.1") && port == silent.port();
      },
  };
  const std::string address = "http://silent.example.test:" + std::to_string(silent.port()) + "/page";
  // Written by the fetch thread and read only after join, so it needs no lock.
  std::expected<FetchedPage, std::string> got = std::unexpected("not yet");
  std::thread fetch([&] { got = fetch_link_preview(address, page_limit, network); });
  bool reached = false;
  {
    std::unique_lock lock(mutex);
    // The predicate covers a request that arrived before this wait began, whose notification would
    // otherwise be missed. The result is kept for later because a failed ASSERT here would leave
    // the test with the thread still joinable, and its destructor would end the whole process.
    reached = asked.wait_for(lock, std::chrono::seconds(15), [&] { return arrived; });
  }
  // Called even when the request did not arrive, so that join can return. In the good case the
  // fetch is by now waiting for an answer, which is the state this test is about.
  stop_fetches();
  fetch.join();
  ASSERT_TRUE(reached) << "waited for the request to reach the silent host";
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), address + ": the server is stopping");
}

}  // namespace
}  // namespace zenip::links
