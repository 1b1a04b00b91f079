/*
 * Sends real requests to a local HttpTarget and checks what transfer_request makes of the replies:
 * the answer, the redirect hops, stored cookies, progress, failures and where the body went.
 * Depending on its type and length a body is given in the answer, kept in memory beside it or
 * written to a spool file, and the tests pin down which. Each test sets its routes first, sends
 * through one helper and then looks at both the result and what the target received. Redirect
 * rules and the text helpers are also called directly, without a network.
 */
#include "requests/transfer.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "requests/cookie_jar.hpp"
#include "support/http_target.hpp"
#include "support/scoped.hpp"

namespace zenip::requests {
namespace {

using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;
using zenip::testing::TargetRequest;

// The two functions hold a pointer to this object, so a Jar has to stay where it was made: in a
// copy they would still work on the cookies of the original.
struct Jar {
  CookieList cookies;
  JarAccess access{[this](std::string_view url) { return cookie_header(cookies, url); },
                   [this](std::string_view header, std::string_view url) { return store_set_cookie(cookies, header, url); }};
};

struct Run {
  TransferResult result;
  std::vector<Progress> reports;
};

// The defaults stand for a transfer without a jar and without a place to spool to; the empty
// opener is a valid argument.
Run send(HttpClient& client, Outgoing request, Jar* jar = nullptr, const SpoolOpener& open_spool = {}) {
  Run run;
  run.result = transfer_request(client, std::move(request), jar ? &jar->access : nullptr,
                                [&](const Progress& p) { run.reports.push_back(p); }, open_spool);
  return run;
}

// The bytes a transfer spooled, once named.
std::string spooled_bytes(BodySpool& spool, const std::filesystem::path& as) {
  // Naming comes first, since the bytes are read back by path.
  spool.keep_as(as);
  return fs::read_file(as);
}

Outgoing get(std::string url, std::vector<model::http::Header> headers = {}) {
  return {"GET", std::move(url), std::move(headers), std::nullopt};
}

class Transfer : public ::testing::Test {
 protected:
  HttpTarget target;
  // The client must not follow redirects by itself: the hops, the cookies stored on the way and
  // the dropped headers checked below are the work of transfer_request.
  HttpClient client{HttpClient::Redirects::none};
};

TEST_F(Transfer, ACookieOnARedirectReachesTheNextRequest) {
  target.route("/login", [&](const TargetRequest&) {
    // The cookie comes with the redirect itself, so it has to be stored before the next request is
    // built.
    return TargetReply{302, {{"Set-Cookie", "sid=abc; Path=/"}, {"Location", "/home"}}, "moved"};
  });
  target.route("/home", [](const TargetRequest&) { return TargetReply{200, {{"Content-Type", "text/plain"}}, "hi"}; });
  Jar jar;
  auto run = send(client, {"POST", target.url("/login"), {{"Content-Type", "text/plain", false}}, "u=1"}, &jar);
  ASSERT_TRUE(run.result.answer) << run.result.failure.value_or("");
  EXPECT_EQ(run.result.answer->status, 200);
  EXPECT_EQ(run.result.answer->status_text, "OK");
  EXPECT_EQ(run.result.answer->body, "hi");
  ASSERT_EQ(run.result.hops.size(), 1u);
  EXPECT_EQ(run.result.hops[0].status, 302);
  // A hop pairs the status of the redirect with the address it leads to, here made absolute from
  // "/home".
  EXPECT_EQ(run.result.hops[0].url, target.url("/home"));
  EXPECT_EQ(run.result.stored, (std::vector<std::string>{"sid"}));
  // first_sent keeps the request as it began, although the last one sent was a GET.
  EXPECT_EQ(run.result.first_sent.method, "POST");
  const auto home = target.requests_to("/home");
  ASSERT_EQ(home.size(), 1u);
  // A 302 turns the POST into a GET, so the body goes, and with it the Content-Type that described
  // it.
  EXPECT_EQ(home[0].method, "GET");
  EXPECT_EQ(home[0].header("cookie"), "sid=abc");
  EXPECT_EQ(home[0].header("content-type"), std::nullopt);
  EXPECT_EQ(home[0].body, "");
  EXPECT_EQ(home[0].header("user-agent"), "zenip/0.7.1");
}

TEST_F(Transfer, AnotherOriginLosesCredentialsAndTheSameKeepsThem) {
  // The same server under another host name: that alone makes it another origin, though the port
  // is the same. 307 keeps the method, so only the headers are in question.
  target.route("/a", [&](const TargetRequest&) { return TargetReply{307, {{"Location", target.url("/b", "localhost")}}, ""}; });
  target.route("/b", [&](const TargetRequest&) { return TargetReply{307, {{"Location", "/c"}}, ""}; });
  target.route("/c", [](const TargetRequest&) { return TargetReply{200, {}, "ok"}; });
  auto run = send(client, get(target.url("/a"), {{"Authorization", "Bearer t", false}, {"Cookie", "own=1", false},
                                                 {"X-Keep", "k", false}}));
  ASSERT_TRUE(run.result.answer);
  EXPECT_EQ(run.result.hops.size(), 2u);
  EXPECT_EQ(target.first_to("/a").header("authorization"), "Bearer t");
  const auto b = target.requests_to("/b");
  ASSERT_EQ(b.size(), 1u);
  // Both credentials are gone, even the Cookie header the caller wrote, while an ordinary header
  // goes along.
  EXPECT_EQ(b[0].header("authorization"), std::nullopt);
  EXPECT_EQ(b[0].header("cookie"), std::nullopt);
  EXPECT_EQ(b[0].header("x-keep"), "k");
}

TEST(Redirects, ASchemeChangeIsAnotherOrigin) {
  const Outgoing request{"GET", "https://h.test/a", {{"Authorization", "t", false}, {"Cookie", "c", false}, {"X", "1", false}}, {}};
  struct Case {
    std::string from, to;
    bool keeps;
  };
  // A port that is the default of its scheme counts the same as none, 443 for https and 80 for
  // http. Another scheme, port or host makes another origin.
  const Case cases[] = {
      {"https://h.test/a", "http://h.test/b", false},  // a downgrade must not carry credentials in clear
      {"https://h.test/a", "https://h.test:443/b", true},
      {"http://h.test/a", "http://h.test:80/b", true},
      {"http://h.test/a", "http://h.test:8080/b", false},
      {"http://h.test/a", "http://other.test/b", false},
  };
  for (const auto& c : cases) {
    const auto next = redirected_request(request, c.from, c.to, 302);
    // Either all three headers stay, or only X is left once Authorization and Cookie are taken
    // out.
    EXPECT_EQ(next.headers.size(), c.keeps ? 3u : 1u) << c.from << " -> " << c.to;
  }
  const Outgoing post{"POST", "http://h.test/", {{"Content-Type", "a/b", false}, {"Cookie", "j", true}}, "body"};
  EXPECT_EQ(redirected_request(post, post.url, "http://h.test/x", 307).body, "body");
  // The Cookie header marked true is dropped even within one origin, whereas those marked false
  // stayed above. Content-Type stays because 307 keeps the body.
  EXPECT_EQ(redirected_request(post, post.url, "http://h.test/x", 307).headers.size(), 1u);
  EXPECT_EQ(redirected_request(post, post.url, "http://h.test/x", 303).method, "GET");
  // Only the 302 after a POST becomes a GET; another method stays, spelled as it was given.
  EXPECT_EQ(redirected_request({"put", "http://h.test/", {}, "b"}, "http://h.test/", "http://h.test/x", 302).method, "put");
}

TEST_F(Transfer, BodiesAreClassifiedAndBounded) {
  const std::string json_piece = R"({"k":"é"},)";
  // The piece is 11 bytes, as é takes two, so 285975 pieces make 3145725 bytes, just under 3 MiB.
  const std::size_t json_pieces = 3 * 1024 * 1024 / json_piece.size();
  target.route("/json", [&](const TargetRequest&) {
    // The last value is how many times the target sends the piece.
    return TargetReply{200, {{"Content-Type", "application/json"}}, json_piece, json_pieces};
  });
  target.route("/png", [](const TargetRequest&) {
    // The length is given because the signature is raw bytes, not text: 8 and 292 make the 300
    // checked below.
    return TargetReply{200, {{"Content-Type", "image/png"}}, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(292, 'p')};
  });
  target.route("/latin1", [](const TargetRequest&) {
    // A lone 0xE9 is not valid UTF-8, so this body cannot be given as text, whatever its type
    // says.
    return TargetReply{200, {{"Content-Type", "text/plain; charset=latin1"}}, "caf\xe9"};
  });
  target.route("/big", [](const TargetRequest&) { return TargetReply{200, {{"Content-Type", "text/plain"}}, std::string(1 << 20, 'a'), 60}; });
  zenip::testing::TempDir dir;
  // Each call opens a new spool in the same folder, which lets the end of the test count what was
  // left there.
  const SpoolOpener open_spool = [&] { return BodySpool::open(dir.path()); };

  // A long body goes to the spool whole; the answer gives its start.
  auto json = send(client, get(target.url("/json")), nullptr, open_spool);
  ASSERT_TRUE(json.result.answer) << json.result.failure.value_or("");
  EXPECT_LE(json.result.answer->body.size(), text_body_given);
  // The cut must not split a character. A UTF-8 character has at most four bytes, so no more than
  // three are given up to end on a whole one.
  EXPECT_GT(json.result.answer->body.size(), text_body_given - 4);
  EXPECT_TRUE(json.result.answer->apart);
  EXPECT_FALSE(json.result.answer->base64);
  EXPECT_FALSE(json.result.answer->truncated);
  // A body is either in memory or in a file, never in both.
  EXPECT_FALSE(json.result.body);
  ASSERT_TRUE(json.result.body_file);
  std::string whole;
  for (std::size_t i = 0; i < json_pieces; ++i) whole += json_piece;
  EXPECT_EQ(spooled_bytes(*json.result.body_file, dir / "json"), whole);
  // The answer's part is the plain start of the spooled body, with nothing added at the cut.
  EXPECT_EQ(whole.substr(0, json.result.answer->body.size()), json.result.answer->body);
  EXPECT_FALSE(json.reports.empty());

  // Short bodies kept apart stay in memory.
  auto png = send(client, get(target.url("/png")), nullptr, open_spool);
  ASSERT_TRUE(png.result.answer);
  EXPECT_TRUE(png.result.answer->base64 && png.result.answer->apart);
  EXPECT_EQ(png.result.answer->size, 300u);
  ASSERT_TRUE(png.result.body);
  EXPECT_EQ(png.result.body->size(), 300u);
  EXPECT_FALSE(png.result.body_file);

  auto latin1 = send(client, get(target.url("/latin1")), nullptr, open_spool);
  ASSERT_TRUE(latin1.result.answer);
  EXPECT_TRUE(latin1.result.answer->base64 && latin1.result.answer->apart);
  // The bytes are kept as they came; the base64 mark does not mean that this copy is encoded.
  EXPECT_EQ(*latin1.result.body, "caf\xe9");

  auto big = send(client, get(target.url("/big")), nullptr, open_spool);
  ASSERT_TRUE(big.result.answer) << big.result.failure.value_or("");
  EXPECT_TRUE(big.result.answer->truncated);
  ASSERT_TRUE(big.result.body_file);
  // The file stops at the limit, while the answer's size still counts all 60 MiB.
  EXPECT_EQ(big.result.body_file->size(), body_bytes_kept);
  EXPECT_EQ(spooled_bytes(*big.result.body_file, dir / "big"), std::string(body_bytes_kept, 'a'));
  EXPECT_EQ(big.result.answer->size, 60u << 20);

  // Only the named bodies are left in the folder: a spool not kept leaves nothing.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  // These are json and big; the two short bodies never got a file.
  EXPECT_EQ(entries, 2u);
}

TEST_F(Transfer, ALongBodyWithoutASpoolIsReadButNotKept) {
  target.route("/long", [](const TargetRequest&) {
    return TargetReply{200, {{"Content-Type", "text/plain"}}, std::string(1 << 20, 'a'), 3};
  });
  // A spool that cannot be opened must not fail the transfer: both rounds expect the same answer.
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "the spool fails to open" : "no spool given");
    // The return type is spelled out because a lambda that only throws would otherwise return void
    // and not fit SpoolOpener.
    const SpoolOpener open_spool = failing ? SpoolOpener([]() -> BodySpool { throw Error("no room"); }) : SpoolOpener();
    auto run = send(client, get(target.url("/long")), nullptr, open_spool);
    ASSERT_TRUE(run.result.answer) << run.result.failure.value_or("");
    EXPECT_TRUE(run.result.answer->apart);
    EXPECT_EQ(run.result.answer->body, std::string(text_body_given, 'a'));
    // The rest is still read and counted to its end, so the size is the full 3 MiB and the answer
    // is not marked as truncated.
    EXPECT_EQ(run.result.answer->size, 3u << 20);
    EXPECT_FALSE(run.result.answer->truncated);
    EXPECT_FALSE(run.result.body);
    EXPECT_FALSE(run.result.body_file);
  }
}

// A binary body is given only apart: past the head it reaches its file whole whether
// its length was announced or not, up to the limit; one that breaks off mid-body
// leaves no file behind.
TEST_F(Transfer, ALongBinaryBodyReachesItsFileWholeOrNotAtAll) {
  // An odd length, so buffers of the spool never line up with the pieces.
  std::string piece(1'000'003, '\0');
  // The values repeat every 251 bytes, which fits no power of two, so a buffer that is moved, lost
  // or written twice changes the result.
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((i * 131) % 251);
  struct Case {
    const char* name;
    std::size_t pieces;
    bool announced;
    std::optional<std::size_t> cut_after;
  };
  // Both cuts fall inside the third piece. With an announced length the missing bytes are noticed;
  // without one the close is the only sign of the end, so 2500000 bytes count as a whole body.
  const Case cases[] = {
      {"announced", 3, true, std::nullopt},
      {"not announced", 3, false, std::nullopt},
      {"past the limit", 55, true, std::nullopt},
      {"cut off before its announced end", 3, true, 2'500'000},
      {"ended by the close, unannounced", 3, false, 2'500'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The route is set anew in each round, and its handler reads the current case by reference;
    // the send below finishes before the round ends.
    target.route("/bin", [&](const TargetRequest&) {
      TargetReply reply{200, {{"Content-Type", "application/octet-stream"}}, piece, c.pieces};
      reply.announce_length = c.announced;
      reply.cut_after = c.cut_after;
      return reply;
    });
    zenip::testing::TempDir dir;
    const SpoolOpener open_spool = [&] { return BodySpool::open(dir.path()); };
    auto run = send(client, get(target.url("/bin")), nullptr, open_spool);
    const std::size_t sent = c.cut_after.value_or(piece.size() * c.pieces);
    // A body that breaks off gives a failure instead of an answer, and the part already spooled
    // must be gone from the folder too.
    if (c.cut_after && c.announced) {
      ASSERT_TRUE(run.result.failure);
      EXPECT_TRUE(run.result.failure->starts_with("the body broke off after")) << *run.result.failure;
      EXPECT_FALSE(run.result.answer);
      EXPECT_FALSE(run.result.body_file);
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
      continue;
    }
    ASSERT_TRUE(run.result.answer) << run.result.failure.value_or("");
    EXPECT_TRUE(run.result.answer->base64 && run.result.answer->apart);
    EXPECT_EQ(run.result.answer->truncated, sent > body_bytes_kept);
    EXPECT_FALSE(run.result.body);
    ASSERT_TRUE(run.result.body_file);
    const std::size_t kept = std::min<std::size_t>(sent, body_bytes_kept);
    EXPECT_EQ(run.result.body_file->size(), kept);
    std::string expected;
    while (expected.size() < kept) expected += piece;
    // Whole pieces overshoot and are then cut: for 2500000 bytes three pieces give 3000009 first.
    expected.resize(kept);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of bytes.
    EXPECT_TRUE(spooled_bytes(*run.result.body_file, dir / "bin") == expected);
  }
}

TEST_F(Transfer, AudioIsLeftToThePlayerUnlessARangeIsAsked) {
  target.route("/song", [](const TargetRequest& request) {
    // With a Range header the target answers 206 with just those 100 bytes, otherwise 200 with 5
    // MiB.
    if (auto range = request.header("range")) {
      return TargetReply{206, {{"Content-Type", "audio/mpeg"}, {"Content-Range", "bytes 0-99/5000000"}}, std::string(100, 'm')};
    }
    return TargetReply{200, {{"Content-Type", "audio/mpeg"}}, std::string(1 << 20, 'm'), 5};
  });
  auto whole = send(client, get(target.url("/song")));
  ASSERT_TRUE(whole.result.answer) << whole.result.failure.value_or("");
  // The answer stands without its body having been read: no bytes are handed over and no progress
  // is reported, though the full size is known.
  EXPECT_TRUE(whole.result.answer->streamed);
  EXPECT_TRUE(whole.result.answer->base64);
  EXPECT_EQ(whole.result.answer->size, 5u << 20);
  EXPECT_FALSE(whole.result.body);
  EXPECT_TRUE(whole.reports.empty());
  auto part = send(client, get(target.url("/song"), {{"Range", "bytes=0-99", false}}));
  ASSERT_TRUE(part.result.answer);
  // Whoever asks for a range wants those bytes, so the same media type is now read like any other
  // body.
  EXPECT_FALSE(part.result.answer->streamed);
  EXPECT_EQ(part.result.answer->size, 100u);
}

TEST_F(Transfer, StallsSilenceAndBadRequestsFailWithTheirTexts) {
  // The head limit covers the wait for a response to begin, the piece limit each wait between
  // parts of a body. Both are cut to one second to keep the test short.
  TransferLimits shortened;
  shortened.head = std::chrono::milliseconds(1000);
  shortened.piece = std::chrono::milliseconds(1000);
  HttpClient impatient{HttpClient::Redirects::none, shortened};
  target.route("/stall", [](const TargetRequest&) {
    TargetReply reply{200, {{"Content-Type", "text/plain"}}, std::string(3 << 19, 's')};
    // 3 << 19 is 1572864 bytes, or 1.5 MB in steps of 1024. Sent twice it would be 3.0 MB, but the
    // target stops after the first, which gives both figures of the message.
    reply.repeat = 2;
    reply.stall_after = 3 << 19;
    return reply;
  });
  target.route("/silent", [](const TargetRequest&) {
    TargetReply reply;
    reply.silent = true;
    return reply;
  });
  auto stalled = send(impatient, get(target.url("/stall")));
  auto silent = send(impatient, get(target.url("/silent")));
  EXPECT_EQ(stalled.result.failure, "the body stalled after 1.5 MB of 3.0 MB: nothing came for 1 s");
  // A stalled body gives no partial answer, even though its status and headers had arrived.
  EXPECT_FALSE(stalled.result.answer);
  EXPECT_EQ(silent.result.failure, "no response within 1 s");

  const std::string url = target.url("/x");
  // None of these can be sent, and each message names the part at fault: method, URL, header name
  // or header value. The value itself is not repeated.
  const std::pair<Outgoing, std::string> bad[] = {
      {{"GE T", url, {}, {}}, "GE T is no HTTP method"},
      {get("ftp://h.test/f"), "ftp://h.test/f is no http or https URL"},
      {get(url, {{"Bad Name", "v", false}}), "`Bad Name` is no header name"},
      {get(url, {{"X", "a\nb", false}}), "the value of X cannot go into a header"},
  };
  for (const auto& [request, text] : bad) EXPECT_EQ(send(client, request).result.failure, text);
  // A tab is allowed inside a header value, unlike the line break above. The path has no route,
  // but whatever status comes back is an answer and not a failure.
  EXPECT_FALSE(send(client, get(url, {{"X", "a\tb", false}})).result.failure);
  // Port 1 on the loopback is expected to have no listener, so the connection is refused at once.
  // Only the start of the text is checked, as the rest may differ between systems.
  auto refused = send(client, get("http://127.0.0.1:1/"));
  ASSERT_TRUE(refused.result.failure);
  EXPECT_TRUE(refused.result.failure->starts_with("could not connect")) << *refused.result.failure;
}

TEST_F(Transfer, TheEleventhRedirectEndsTheTransfer) {
  // The page redirects to itself, so only the count can end the transfer.
  target.route("/loop", [](const TargetRequest&) { return TargetReply{302, {{"Location", "/loop"}}, ""}; });
  auto run = send(client, get(target.url("/loop")));
  EXPECT_EQ(run.result.failure, "more than 10 redirects");
  // Ten redirects are followed and recorded. The eleventh makes the failure and adds no hop, and
  // the recorded ones stay in the result.
  EXPECT_EQ(run.result.hops.size(), 10u);
}

TEST(ResponseReading, SizesAndTypes) {
  // The unit changes exactly at 1024, so 1023 is still given in bytes. 1048576 is 1024 * 1024, and
  // the total is named only when it is known.
  EXPECT_EQ(progress_size_text({0, "", {}, 1023, {}}), "1023 B");
  EXPECT_EQ(progress_size_text({0, "", {}, 1024, {}}), "1.0 kB");
  EXPECT_EQ(progress_size_text({0, "", {}, 1048576, 3145728}), "1.0 MB of 3.0 MB");
  // Case and the parameters after the semicolon do not matter to the type.
  EXPECT_TRUE(is_binary_media_type("Image/PNG; q=1"));
  EXPECT_TRUE(is_binary_media_type("font/woff2"));
  EXPECT_TRUE(is_binary_media_type("application/pdf"));
  EXPECT_FALSE(is_binary_media_type("application/json"));
  // Judged by its type alone this is text; that such a body came back as base64 above was due to
  // its bytes.
  EXPECT_FALSE(is_binary_media_type("text/plain; charset=latin1"));
}

}  // namespace
}  // namespace zenip::requests
