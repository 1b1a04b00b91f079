// The pages' routes to the runner's bodies on a real front door: a picture kept apart
// served from the store, and an audio answer played through the stream route with
// the player's Range passed on.
#include <gtest/gtest.h>

#include "server/http_runner/http_runner.hpp"
#include "server/state/commit.hpp"
#include "support/beast_client.hpp"
#include "support/front_server.hpp"
#include "support/http_target.hpp"

namespace zenip::server::http::testing {
namespace {

using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;
using zenip::testing::TargetRequest;

// The byte at offset i is the letter i % 26 places after 'a', so offset 100 holds 'w' (100 % 26 =
// 22) and a slice taken from the wrong place differs from the expected one. At 5,000,000 bytes the
// song is also longer than the largest part the stream route hands out.
const std::string song = [] {
  std::string bytes(5'000'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}();

// Without a Range the whole song goes out with 200. With one, the header must read
// "bytes=first-last": the six characters "bytes=" are cut off and both ends are parsed by
// std::stoul, which throws on an empty end.
TargetReply song_part(const TargetRequest& request) {
  auto range = request.header("range");
  if (!range) return TargetReply{200, {{"Content-Type", "audio/mpeg"}}, song};
  const auto spec = range->substr(6);
  const std::size_t first = std::stoul(spec.substr(0, spec.find('-')));
  std::size_t last = std::stoul(spec.substr(spec.find('-') + 1));
  // An end past the song is pulled back to its last byte: 4999990-5000100 becomes 4999990-4999999,
  // ten bytes, since both ends are inclusive.
  last = std::min(last, song.size() - 1);
  return TargetReply{206,
                     {{"Content-Type", "audio/mpeg"},
                      {"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                            std::to_string(song.size())},
                      {"Set-Cookie", "leak=1"}},
                     song.substr(first, last - first + 1)};
}

class RunnerRoutes : public ::testing::Test {
 protected:
  FrontServer server;
  zenip::testing::TempDir book;
  HttpTarget target;

  void SetUp() override {
    target.route("/song", song_part);
    target.route("/plan.png", [](const TargetRequest&) {
      return TargetReply{200, {{"Content-Type", "image/png"}}, std::string("\x89PNG\r\n\x1a\n", 8) + "pixels"};
    });
    commit_state_events(*server.state, [&](Store& store, ChangeList&) {
      model::Document document;
      document.id = "d1";
      document.path = book.path();
      document.format = "book";
      store.documents.push_back(document);
    });
  }

  // Sends straight through the runner, not over HTTP, but on the state the front server serves
  // from, so the exchange id it returns can be used in the routes' paths. The request has no name
  // and is chosen by its number.
  model::http::Exchange send(const std::string& path) {
    model::HttpSendParams params;
    params.document = "d1";
    params.page = "intro";
    params.block = "b1";
    params.source = "GET " + target.url(path) + "\n";
    params.request = "1";
    return handle_http_send(*server.state, params);
  }

  Reply get(const std::string& target_path, const Headers& headers = {}) {
    return send_request(server.port(), "GET", target_path, headers);
  }
};

TEST_F(RunnerRoutes, AStoredBodyIsServed) {
  auto exchange = send("/plan.png");
  ASSERT_TRUE(exchange.response && exchange.response->apart);
  auto reply = get("/api/http-body/d1/" + exchange.id);
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, std::string("\x89PNG\r\n\x1a\n", 8) + "pixels");
  // The first id is well formed but belongs to no exchange here; the others break the form, with
  // no digits, a trailing letter or another first letter. All get the same 404.
  for (std::string id : {"x1", "x", "x1a", "y12"}) {
    auto missing = get("/api/http-body/d1/" + id);
    EXPECT_EQ(missing.status, 404u) << id;
  }
  EXPECT_EQ(get("/api/http-body/d1/x1").body, "no such response body");
}

TEST_F(RunnerRoutes, AudioPlaysThroughTheStreamWithItsRange) {
  auto exchange = send("/song");
  ASSERT_TRUE(exchange.response);
  EXPECT_TRUE(exchange.response->streamed);
  auto part = get("/api/http-stream/d1/" + exchange.id, {{"range", "bytes=100-199"}});
  EXPECT_EQ(part.status, 206u);
  EXPECT_EQ(part.body, song.substr(100, 100));
  EXPECT_EQ(part.header("content-type"), "audio/mpeg");
  EXPECT_EQ(part.header("content-range"), "bytes 100-199/5000000");
  // The target sets a cookie on each ranged answer, so this shows that the route does not copy
  // every header through.
  EXPECT_FALSE(part.header("set-cookie"));
  EXPECT_EQ(target.last_to("/song").header("range"), "bytes=100-199");
  // A player asking for everything gets one bounded part.
  auto open = get("/api/http-stream/d1/" + exchange.id);
  EXPECT_EQ(open.status, 206u);
  // 4 MiB, less than the song's 5,000,000 bytes, so the answer is a part although the player named
  // no range.
  EXPECT_EQ(open.body.size(), 4'194'304u);
  auto gone = get("/api/http-stream/d1/x42");
  EXPECT_EQ(gone.status, 404u);
  EXPECT_EQ(gone.body, "the server no longer has this request, send it again");
}

}  // namespace
}  // namespace zenip::server::http::testing
