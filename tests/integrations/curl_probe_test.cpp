/*
 * Checks curl_probe piece by piece and then whole. curl_probe_config turns an address, headers and
 * an optional body into curl's config text, and read_probe_output splits what curl printed into
 * body and status; both are tested on plain strings. The fixture tests then run real curl against
 * a loopback server and compare the requests it recorded with what was passed in.
 */
#include "integrations/curl_probe.hpp"

#include <gtest/gtest.h>

#include "integrations/loopback_server.hpp"
#include "integrations/support.hpp"

namespace zenip::integrations {
namespace {

using testing::ChecksTest;
using testing::LoopbackServer;

class CurlProbeTest : public ChecksTest {};

TEST(CurlProbeConfig, QuotesEveryValueSoNoneEndsItsLine) {
  // In the raw string, \n is a backslash and a letter, which must come out as two backslashes and
  // n. The body's real line feed comes out as one backslash and n, so the two stay distinct.
  auto config = curl_probe_config("http://h/a?b=\"c\"", {R"(X-A: say "hi" \n)"}, std::string("line1\nline2 \\ \"q\"\r"));
  ASSERT_TRUE(config);
  EXPECT_EQ(*config,
            "url = \"http://h/a?b=\\\"c\\\"\"\n"
            "header = \"X-A: say \\\"hi\\\" \\\\n\"\n"
            "data = \"line1\\nline2 \\\\ \\\"q\\\"\\r\"\n");
}

TEST(CurlProbeConfig, RefusesALineBreakInTheAddressOrAHeader) {
  EXPECT_FALSE(curl_probe_config("http://h/\nheader = \"X: y\"", {}, std::nullopt));
  EXPECT_FALSE(curl_probe_config("http://h/", {"X-Token: a\r\nX-Other: b"}, std::nullopt));
  EXPECT_FALSE(curl_probe_config("http://h/", {"X-Token: a\n"}, std::nullopt));
  // A line break is fine in the body, where it is escaped; only the address and the headers refuse
  // one, even at their very end.
  EXPECT_TRUE(curl_probe_config("http://h/", {"X-Token: a"}, std::string("a\nb")));
}

TEST(ReadProbeOutput, SplitsAtTheLastLineFeed) {
  struct Case {
    std::string out, err;
    ProbeReply reply;
  };
  // When no usable status is read, the reply has status 0 and carries the trimmed error text in
  // place of the body: "x\n70000" with "big" gives {0, "big"}. An invalid UTF-8 byte in a body
  // becomes the replacement character.
  for (const auto& c : std::vector<Case>{
           {"hello\n\n200", "", {200, "hello\n"}},
           {"a\nb\nc\n404", "", {404, "a\nb\nc"}},
           {"\n+201", "", {201, ""}},
           {"body\n 200 \n", "", {0, ""}},  // the text after the last line feed is empty
           {"\n000", "  curl: (7) Failed to connect\n", {0, "curl: (7) Failed to connect"}},
           {"200", "", {200, ""}},  // no line feed: the whole output is the status text, and no body
           {"000", "curl: (28) timed out", {0, "curl: (28) timed out"}},
           {"x\n70000", "big", {0, "big"}},
           {"x\nabc", "", {0, ""}},
           {"\xff\n200", "", {200, "\xEF\xBF\xBD"}},
       }) {
    EXPECT_EQ(read_probe_output(c.out, c.err), c.reply) << c.out;
  }
}

TEST_F(CurlProbeTest, BodyKeepsItsLineEndsAndTheStatusComesAfterTheLastOne) {
  LoopbackServer server(200, "first\nsecond\n");
  // The body ends in a line feed of its own. Splitting at the last one removes only the separator
  // before the status, so this one survives.
  EXPECT_EQ(curl_probe(server.url("/me"), {}), (ProbeReply{200, "first\nsecond\n"}));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].head.starts_with("GET /me HTTP/1.1")) << server.requests()[0].head;
}

TEST_F(CurlProbeTest, AnHttpErrorStatusComesBackWithTheServicesBody) {
  LoopbackServer server(404, R"({"err":"Not found"})");
  EXPECT_EQ(curl_probe(server.url(), {}), (ProbeReply{404, R"({"err":"Not found"})"}));
}

TEST_F(CurlProbeTest, HeadersAndDataReachTheServerExactly) {
  LoopbackServer server(200, "{}");
  std::string data = "{\"a\":\"b\\\\c \\\"d\\\"\"}\nsecond line";
  auto reply = curl_probe(server.url("/graphql"), {"X-Quote: say \"hi\"", "X-Slash: a\\nb"}, data);
  EXPECT_EQ(reply.status, 200);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].head.starts_with("POST /graphql")) << requests[0].head;
  EXPECT_NE(requests[0].head.find("\r\nX-Quote: say \"hi\"\r\n"), std::string::npos) << requests[0].head;
  // A backslash and n stay two characters: they neither break the line nor add a header.
  EXPECT_NE(requests[0].head.find("\r\nX-Slash: a\\nb\r\n"), std::string::npos) << requests[0].head;
  EXPECT_EQ(requests[0].body, data);
}

TEST_F(CurlProbeTest, AnEmptyBodyStillMakesAPost) {
  LoopbackServer server(200, "ok");
  // An empty string is still a body and makes a POST; leaving the argument out makes a GET.
  curl_probe(server.url(), {"Authorization: Bearer t"}, std::string());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].head.starts_with("POST / ")) << server.requests()[0].head;
}

TEST_F(CurlProbeTest, ALineBreakInAHeaderIsRefusedBeforeAnythingIsSent) {
  LoopbackServer server(200, "ok");
  auto reply = curl_probe(server.url(), {"X-Token: a\nX-Injected: yes"});
  EXPECT_EQ(reply, (ProbeReply{0, std::string(probe_refused_text)}));
  // The second address tries to add a config line of its own, which would send curl elsewhere.
  auto url_reply = curl_probe(server.url() + "\nurl = \"http://elsewhere/\"", {});
  EXPECT_EQ(url_reply.status, 0);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlProbeTest, NoAnswerGivesStatusZeroWithCurlsMessage) {
  std::string url;
  {
    // The server lives only long enough to supply an address. Once the scope ends nothing listens
    // there, and curl reports error 7, a failed connection.
    LoopbackServer closed(200, "");
    url = closed.url();
  }
  auto reply = curl_probe(url, {});
  EXPECT_EQ(reply.status, 0);
  EXPECT_TRUE(reply.body.starts_with("curl: (7)")) << reply.body;
}

TEST_F(CurlProbeTest, MissingCurlCannotStart) {
  // PATH holds only an empty folder, so the failure is in starting curl, and the text is the
  // probe's own instead of curl's.
  env_.set("PATH", make_dir("empty").string());
  EXPECT_EQ(curl_probe("http://127.0.0.1:1/", {}), (ProbeReply{0, "curl could not start"}));
}

}  // namespace
}  // namespace zenip::integrations
