// Outside input the front door reads before any handler: random and mutated paths,
// headers, ranges and page messages must never crash it or give an out-of-range answer.
#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>
#include <random>
#include <variant>

#include "server/features.hpp"
#include "server/http/file_response.hpp"
#include "server/http/guard.hpp"
#include "server/http/page_channel.hpp"
#include "server/http/router.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server::http {
namespace {

// Only fills the handler slot of each route: the test asks the router for its choice and never
// calls what it gets.
async::Task<HttpResponse> nothing(RouteCall) { co_return HttpResponse{}; }

// Works on its own copy and makes one to six edits, each an insertion, a removal or an overwrite.
// A removal or overwrite drawn at the end of the text is skipped, so the seed can come back
// unchanged.
std::string mutate(std::mt19937& random, std::string text) {
  // Letters are drawn byte by byte, so \xc3 can land without \xa9 and leave malformed UTF-8.
  static const std::string alphabet = "/{}*%2eE.-+=, \t0123456789abytesBYTES\"{}:[]\x7f\xc3\xa9";
  std::uniform_int_distribution<int> edits(1, 6);
  for (int n = edits(random); n > 0; --n) {
    // Rebuilt on each pass because the length changes. The upper bound is the size itself, so an
    // insertion can append, and an emptied text still has the valid place 0.
    std::uniform_int_distribution<std::size_t> place(0, text.size());
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::size_t at = place(random);
    switch (random() % 3) {
      case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), alphabet[letter(random)]); break;
      case 1: if (at < text.size()) text.erase(at, 1); break;
      default: if (at < text.size()) text[at] = alphabet[letter(random)]; break;
    }
  }
  return text;
}

TEST(FrontDoorFuzz, RoutesGuardRangesAndPageMessages) {
  // The fixed seed gives the same number sequence on each run, so a failing round can be repeated.
  std::mt19937 random(20261217);
  Router router;
  router.add("POST", "/api/rpc", nothing);
  router.add("GET", "/api/file/{document}/{*path}", nothing);
  router.add("GET", "/api/resource/{document}/{index}/{*name}", nothing);
  router.set_fallback(nothing);
  const auto allowed = allowed_hosts("http://127.0.0.1:4488", "http://127.0.0.1:4488");

  zenip::testing::TempDir home;
  // Set before the state is built, and restored only after the state handle below is gone, since
  // locals are destroyed in reverse order.
  zenip::testing::ScopedEnv env("ZENIP_HOME", home.path().string());
  auto state = new_server_state(home / "state.json");
  auto tab = state->features().tabs.register_tab(std::nullopt, false);

  const std::vector<std::string> paths = {"/api/file/d3/a/b.png", "/api/resource/d3/0/x", "/api/rpc", "/"};
  const std::vector<std::string> ranges = {"bytes=0-99", "bytes=-10", "bytes= 3 - 7", "bytes=5-"};
  const std::vector<std::string> messages = {R"({"type":"shown","request":1})",
                                             R"({"type":"presence","focused":true,"visible":false})"};
  for (int round = 0; round < 20000; ++round) {
    std::string path = mutate(random, paths[round % paths.size()]);
    auto choice = router.choose(round % 2 ? "GET" : "POST", path);
    // A mutated path may match or not, so the test asks only that the choice is never empty.
    EXPECT_TRUE(choice.handler || choice.refusal);

    HttpRequest request;
    request.method = "GET";
    request.target = path;
    request.headers = {{"host", mutate(random, "127.0.0.1:4488")}, {"origin", mutate(random, "http://localhost:4488")},
                       {"sec-fetch-site", mutate(random, "same-origin")}};
    auto reason = refusal_reason(allowed, request.path(), request);
    if (reason) {
      EXPECT_TRUE(*reason == host_refusal || *reason == site_refusal);
    }

    // Runs from 0 to 99. With size 50, "bytes=0-99" may give a part ending at 49 at most; with
    // size 0 no part can pass.
    const std::uint64_t size = random() % 100;
    auto plan = plan_range(mutate(random, ranges[round % ranges.size()]), size);
    if (const auto* part = std::get_if<PartOfFile>(&plan)) {
      EXPECT_LE(part->first, part->last);
      EXPECT_LT(part->last, size);
    }

    // State and tab are shared by all rounds, so each message meets whatever earlier ones left
    // behind.
    handle_page_message(*state, tab.id, mutate(random, messages[round % messages.size()]));
    (void)percent_decode(path);
  }
}

}  // namespace
}  // namespace zenip::server::http
