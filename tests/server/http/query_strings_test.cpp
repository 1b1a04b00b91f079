// The query strings of the routes that take keys there, sent to a real server: the
// uploads of pictures and attachments and the runner's kept bodies and streams read
// their keys alike, decoded as form data, and refuse a query that does not read in
// the record reader's words.
#include <gtest/gtest.h>

#include <random>

#include "server/http/attachment_upload.hpp"
#include "server/http/http_runner_routes.hpp"
#include "server/http/image_upload.hpp"
#include "server/http/query_record.hpp"
#include "server/http_runner/http_runner.hpp"
#include "server/state/commit.hpp"
#include "support/beast_client.hpp"
#include "support/front_server.hpp"
#include "support/http_target.hpp"
#include "support/scoped.hpp"
#include "support/text_mutator.hpp"

namespace zenip::server::http::testing {
namespace {

using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;

const std::string refused = "Failed to deserialize query string: ";

class QueryStrings : public ::testing::Test {
 protected:
  FrontServer server;
  zenip::testing::TempDir book;
  HttpTarget target;
  std::string picture;  // an exchange whose body the store kept apart
  std::string song;     // an exchange of an audio answer, sent again by the stream route

  void SetUp() override {
    zenip::testing::write_text(book / "plan.md", "# Plan\n");
    zenip::testing::write_text(book / "sub" / "page.md", "# Page\n");
    target.route("/plan.png", [](const auto&) {
      return TargetReply{200, {{"Content-Type", "image/png"}}, std::string("\x89PNG\r\n\x1a\n", 8) + "pixels"};
    });
    target.route("/song", [](const auto&) { return TargetReply{200, {{"Content-Type", "audio/mpeg"}}, "notes"}; });
    commit_state_events(*server.state, [&](Store& store, ChangeList&) {
      model::Document document;
      document.id = "d1";
      document.path = book.path();
      document.format = "book";
      store.documents.push_back(document);
      // A message thread of the book whose id needs the query's decoding.
      model::Comment thread;
      thread.id = "t 1";
      thread.document_id = "d1";
      store.comments.push_back(thread);
    });
    picture = send("/plan.png");
    song = send("/song");
  }

  std::string send(const std::string& path) {
    model::HttpSendParams params;
    params.document = "d1";
    params.page = "plan";
    params.block = "b1";
    params.source = "GET " + target.url(path) + "\n";
    params.request = "1";
    return handle_http_send(*server.state, params).id;
  }
};

TEST_F(QueryStrings, EachRouteReadsItsKeysOrRefusesInTheReadersWords) {
  ASSERT_FALSE(picture.empty());
  ASSERT_FALSE(song.empty());
  const std::string body = "/api/http-body/d1/" + picture;
  const std::string stream = "/api/http-stream/d1/" + song;
  const std::string no_body = "no such response body";
  const std::string stream_gone = "the server no longer has this request, send it again";
  struct Case {
    const char* name;
    std::string method;
    std::string target;
    unsigned status;
    // A refusal's whole text; else a piece of what the route answered with the keys it read.
    std::string shows;
  };
  const std::vector<Case> cases = {
      // Pictures: `page` and `name`, both required, `page` named first.
      {"picture without name", "POST", "/api/images/d1?page=plan", 400, refused + "missing field `name`"},
      {"picture without keys", "POST", "/api/images/d1", 400, refused + "missing field `page`"},
      {"picture of other keys only", "POST", "/api/images/d1?name=a.png&x=1", 400, refused + "missing field `page`"},
      {"picture page twice", "POST", "/api/images/d1?page=plan&page=plan&name=a.png", 400,
       refused + "duplicate field `page`"},
      {"picture name twice, the second without a value", "POST", "/api/images/d1?page=plan&name=a.png&name", 400,
       refused + "duplicate field `name`"},
      {"picture name of a plus and escapes", "POST", "/api/images/d1?page=sub%2Fpage&name=Shot+1%2Epng", 200,
       R"("src":"images/shot-1.png")"},
      {"picture keys escaped, an unknown key and empty pairs", "POST", "/api/images/d1?&pa%67e=plan&&x=y&n%61me=b.png&",
       200, R"("src":"images/b.png")"},
      // Attachments: `name`, required.
      {"attachment without name", "POST", "/api/attachments", 400, refused + "missing field `name`"},
      {"attachment of another key", "POST", "/api/attachments?file=a.png", 400, refused + "missing field `name`"},
      {"attachment name twice", "POST", "/api/attachments?name=a&name=b", 400, refused + "duplicate field `name`"},
      {"attachment name once escaped, once plain", "POST", "/api/attachments?n%61me=a&name=b", 400,
       refused + "duplicate field `name`"},
      {"attachment name of a plus", "POST", "/api/attachments?name=Screen+Shot.png", 200,
       R"("name":"Screen-Shot.png")"},
      {"attachment name without a value", "POST", "/api/attachments?&&name", 200, R"("name":"file")"},
      // The runner's body: `thread`, optional. Given, even empty, it names a thread.
      {"body without thread", "GET", body, 200, "pixels"},
      {"body of an unknown key and empty pairs", "GET", body + "?&x=1&&", 200, "pixels"},
      {"body of a thread with a plus", "GET", body + "?thread=t+1", 200, "pixels"},
      {"body of a thread with an escape", "GET", body + "?thread=t%201", 200, "pixels"},
      {"body of an empty thread", "GET", body + "?thread=", 404, no_body},
      {"body of a thread without a value", "GET", body + "?thread", 404, no_body},
      {"body of thread twice", "GET", body + "?thread=t+1&thread=t+1", 400, refused + "duplicate field `thread`"},
      // The runner's stream reads the same key.
      {"stream without thread", "GET", stream, 200, "notes"},
      {"stream of a thread with a plus", "GET", stream + "?x&thread=t+1", 200, "notes"},
      {"stream of an empty thread", "GET", stream + "?thread=", 404, stream_gone},
      {"stream of thread twice", "GET", stream + "?thread&thread=t+1", 400, refused + "duplicate field `thread`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool upload = c.method == "POST";
    auto reply = upload ? send_request(server.port(), c.method, c.target, {{"content-type", "image/png"}}, "bytes")
                        : send_request(server.port(), c.method, c.target);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (c.status == 200) {
      EXPECT_NE(reply.body.find(c.shows), std::string::npos) << reply.body;
    } else {
      EXPECT_EQ(reply.body, c.shows);
      EXPECT_EQ(reply.header("content-type"), std::string(plain_text_type));
    }
  }
}

TEST(QueryRecords, ReadsKeepWhatTheQueryGives) {
  auto image = [](std::string_view query) {
    auto read = read_query<ImageUploadQuery>(query);
    EXPECT_TRUE(std::holds_alternative<ImageUploadQuery>(read)) << query;
    return std::holds_alternative<ImageUploadQuery>(read) ? std::get<ImageUploadQuery>(read) : ImageUploadQuery{};
  };
  EXPECT_EQ(image("page=a%2Fb&name=Shot+1.png&other=x"), (ImageUploadQuery{"a/b", "Shot 1.png"}));
  // Split at the first "=" only; an escaped plus stays a plus; a "%" without two
  // hexadecimal digits stays as it is.
  EXPECT_EQ(image("name=a=b&page=c%2Bd"), (ImageUploadQuery{"c+d", "a=b"}));
  EXPECT_EQ(image("page=100%&name=%zz%4"), (ImageUploadQuery{"100%", "%zz%4"}));
  EXPECT_EQ(image("page&name="), (ImageUploadQuery{"", ""}));

  auto thread = [](std::string_view query) {
    auto read = read_query<RunnerBodyQuery>(query);
    EXPECT_TRUE(std::holds_alternative<RunnerBodyQuery>(read)) << query;
    return std::holds_alternative<RunnerBodyQuery>(read) ? std::get<RunnerBodyQuery>(read).thread
                                                         : std::optional<std::string>("(refused)");
  };
  EXPECT_EQ(thread(""), std::nullopt);
  EXPECT_EQ(thread("&&"), std::nullopt);
  EXPECT_EQ(thread("thread="), "");
  EXPECT_EQ(thread("=thread&Thread=x"), std::nullopt);
  EXPECT_EQ(thread("thread=c%31+2"), "c1 2");

  auto upload = read_query<UploadQuery>("name=%E2%9C%93.txt");
  ASSERT_TRUE(std::holds_alternative<UploadQuery>(upload));
  EXPECT_EQ(std::get<UploadQuery>(upload).name, "\u2713.txt");
}

// Any query: read, or refused with 400 and the missing-field or duplicate-field error
// of one of the record's keys, never a place in a text and never a crash.
TEST(QueryRecords, FuzzedQueriesAreReadOrRefused) {
  std::mt19937 random(20270102);
  const std::vector<std::string> seeds = {"page=a%2Fb&name=Shot+1.png", "name=x&other=1", "thread=c1", "&&thread=&"};
  const std::vector<std::string> pieces = {"&", "=", "%", "%2", "%41", "+", "page", "name", "thread", "%26", "%3D"};
  auto check = [](const auto& read, const std::vector<std::string>& keys) {
    const auto* refusal = std::get_if<HttpResponse>(&read);
    if (refusal == nullptr) return;
    EXPECT_EQ(refusal->status, 400u);
    bool known = false;
    for (const auto& key : keys) {
      known = known || refusal->body == refused + "missing field `" + key + "`" ||
              refusal->body == refused + "duplicate field `" + key + "`";
    }
    EXPECT_TRUE(known) << refusal->body;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string query = zenip::testing::mutate_text(seeds[round % seeds.size()], random, pieces, 4);
    check(read_query<ImageUploadQuery>(query), {"page", "name"});
    check(read_query<UploadQuery>(query), {"name"});
    const auto thread = read_query<RunnerBodyQuery>(query);
    check(thread, {"thread"});
    // The one key is optional: only a key given twice is refused.
    if (auto* refusal = std::get_if<HttpResponse>(&thread)) {
      EXPECT_EQ(refusal->body, refused + "duplicate field `thread`");
    }
  }
}

}  // namespace
}  // namespace zenip::server::http::testing
