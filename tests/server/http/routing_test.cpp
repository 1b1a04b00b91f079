// The rules of the front door that need no socket: path templates and the router's
// own answers, the guard, content types, the asset table, ranges and the RPC helpers.
#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>
#include <variant>

#include "core/content_type.hpp"
#include "server/http/file_response.hpp"
#include "server/http/guard.hpp"
#include "server/http/json_body.hpp"
#include "server/http/response_head.hpp"
#include "server/http/router.hpp"
#include "server/http/rpc_route.hpp"
#include "server/http/web_assets.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server::http {
namespace {

// Hands the front door's rule functions made-up input and compares what they return, with no
// server listening. Many tests walk a table and name the row in the trace or the message, so a
// failure tells which case it was. route_table() gives the router tests their routes,
// request_with() and asset() build requests for the guard and the web assets, and plan_text()
// turns a range plan into text that a table can hold. Only the test that follows the server's
// addresses makes a server state. The routes share one empty handler, which the tests compare with
// null and never run.
async::Task<HttpResponse> no_answer(RouteCall) { co_return HttpResponse{}; }

// Each path is added for one method, so asking with another one brings out the 405. Attachments
// alone pass a body limit of their own; the other routes and the fallback are left with the
// router's default, which BodyLimitsPerRoute measures.
Router route_table() {
  Router router;
  router.add("POST", "/api/rpc", no_answer);
  router.add("GET", "/api/ws", no_answer);
  router.add("GET", "/api/file/{document}/{*path}", no_answer);
  router.add("GET", "/api/resource/{document}/{index}/{*name}", no_answer);
  router.add("POST", "/api/attachments", no_answer, upload_body_limit);
  router.set_fallback(no_answer);
  return router;
}

TEST(Router, ChoosesByTemplateThenMethod) {
  struct Case {
    const char* method;
    const char* path;
    bool handled;
    const char* allow;  // for a 405
  };
  // HEAD goes wherever GET does, so a GET route's Allow says "GET, HEAD" and a POST route's says
  // "POST" alone. The fallback counts as a GET route: an unknown path is handled for GET but gives
  // 405, not 404, for POST or DELETE.
  const Case cases[] = {
      {"POST", "/api/rpc", true, ""},
      {"GET", "/api/rpc", false, "POST"},
      {"POST", "/api/ws", false, "GET, HEAD"},
      {"HEAD", "/api/ws", true, ""},
      {"GET", "/", true, ""},
      {"POST", "/", false, "GET, HEAD"},
      {"POST", "/api/nothing-here", false, "GET, HEAD"},
      {"GET", "/api/nothing-here", true, ""},
      {"POST", "/api/rpc/", false, "GET, HEAD"},  // a trailing slash names no route
      {"GET", "/api/rpc/", true, ""},
      {"DELETE", "/s/s1", false, "GET, HEAD"},
  };
  Router router = route_table();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    auto choice = router.choose(c.method, c.path);
    EXPECT_EQ(choice.handler != nullptr, c.handled);
    if (!c.handled) {
      // An assertion rather than an expectation, because the next lines look inside the refusal.
      ASSERT_TRUE(choice.refusal);
      EXPECT_EQ(choice.refusal->status, 405u);
      EXPECT_EQ(choice.refusal->header("allow"), std::optional<std::string_view>(c.allow));
    }
  }
}

TEST(Router, HandsParametersDecodedAndTheRestWithSlashes) {
  Router router = route_table();
  auto choice = router.choose("GET", "/api/file/d3/images/a%20b/plan.png");
  ASSERT_TRUE(choice.handler);
  EXPECT_EQ(choice.params.at("document"), "d3");
  EXPECT_EQ(choice.params.at("path"), "images/a b/plan.png");
  // The router decodes the rest and hands it on as it comes out, even when it climbs with "..".
  // Keeping a path inside the book is left to the route that gets it.
  auto traversal = router.choose("GET", "/api/file/d3/%2E%2E%2Foutside.txt");
  EXPECT_EQ(traversal.params.at("path"), "../outside.txt");
  // Nothing left for the rest: the fallback takes it.
  auto empty_rest = router.choose("GET", "/api/file/d3/");
  ASSERT_TRUE(empty_rest.handler);
  // A non-null handler alone would not tell the two apart, as they share one. The file route would
  // have filled in "document", so empty parameters show that the fallback was chosen.
  EXPECT_TRUE(empty_rest.params.empty());
  // The index arrives as text, "0", not as a number. Reading it as a number is the route's work.
  auto resource = router.choose("GET", "/api/resource/d3/0/any/name.pdf");
  EXPECT_EQ(resource.params.at("index"), "0");
  EXPECT_EQ(resource.params.at("name"), "any/name.pdf");
}

TEST(Router, BodyLimitsPerRoute) {
  Router router = route_table();
  // 2 * 1024 * 1024 bytes, the limit of a route that names none.
  EXPECT_EQ(router.choose("POST", "/api/rpc").body_limit, 2'097'152u);
  // 64 * 1024 * 1024 bytes, from the limit given when the route was added.
  EXPECT_EQ(router.choose("POST", "/api/attachments").body_limit, 67'108'864u);
  EXPECT_EQ(router.choose("GET", "/").body_limit, 2'097'152u);
}

TEST(Router, PercentDecoding) {
  EXPECT_EQ(percent_decode("a%2Fb%2e%2E"), "a/b..");
  EXPECT_EQ(percent_decode("100%"), "100%");
  // A "%" is decoded only with two hexadecimal digits behind it. "zz" are no such digits and "4"
  // is just one, so both escapes stay as written instead of failing the request.
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}

// The target is always "/". refusal_reason() takes the path as an argument of its own, so a case
// with another path does not need it in the request.
HttpRequest request_with(std::vector<Header> headers) {
  HttpRequest request;
  request.method = "GET";
  request.target = "/";
  request.headers = std::move(headers);
  return request;
}

TEST(Guard, AllowedSourcesFromTheTwoUrls) {
  // A loopback address also allows "localhost" on the same port. The two URLs are equal here, and
  // the lists still hold each source once.
  auto allowed = allowed_hosts("http://127.0.0.1:4488", "http://127.0.0.1:4488");
  EXPECT_EQ(allowed.hosts, (std::vector<std::string>{"127.0.0.1:4488", "localhost:4488"}));
  EXPECT_EQ(allowed.origins, (std::vector<std::string>{"http://127.0.0.1:4488", "http://localhost:4488"}));
  // The host is put in lower case and the closing slash is dropped. The server's own name comes
  // first, then the pair that the local URL gives.
  auto own = allowed_hosts("https://Studio.Local:9000/", "http://127.0.0.1:4488");
  EXPECT_EQ(own.hosts, (std::vector<std::string>{"studio.local:9000", "127.0.0.1:4488", "localhost:4488"}));
  EXPECT_TRUE(allowed_hosts("no scheme", "").hosts.empty());
}

TEST(Guard, RefusalsInOrder) {
  const auto allowed = allowed_hosts("http://127.0.0.1:4488", "http://127.0.0.1:4488");
  const std::string extension(extension_origin);
  struct Case {
    const char* name;
    std::string path;
    std::vector<Header> headers;
    // No value means that the request may pass.
    std::optional<std::string_view> reason;
  };
  // A header that is absent does not refuse, but one that is present and empty does, as the last
  // row shows. Hosts are compared without regard to case and with their port, origins letter by
  // letter. The extension's origin counts on its own route only. A navigation from another site
  // may open a page, while the same navigation is refused below /api/ and /plugins/. "same-site"
  // is treated like "cross-site", because another port or subdomain is not this server.
  const std::vector<Case> cases = {
      {"no headers", "/", {}, std::nullopt},
      {"own host", "/api/rpc", {{"Host", "127.0.0.1:4488"}}, std::nullopt},
      {"host in capitals", "/", {{"host", "LOCALHOST:4488"}}, std::nullopt},
      {"host without port", "/", {{"host", "localhost"}}, host_refusal},
      {"other port", "/", {{"host", "127.0.0.1:4489"}}, host_refusal},
      {"rebound name", "/", {{"host", "evil.example:4488"}}, host_refusal},
      {"host not ASCII counts as absent", "/", {{"host", "caf\xc3\xa9:4488"}}, std::nullopt},
      {"own origin", "/api/rpc", {{"origin", "http://localhost:4488"}}, std::nullopt},
      {"null origin", "/", {{"origin", "null"}}, site_refusal},
      {"origin on other port", "/", {{"origin", "http://localhost:4489"}}, site_refusal},
      {"extension on its route", "/api/github-extension/ask", {{"origin", extension}}, std::nullopt},
      {"extension elsewhere", "/api/rpc", {{"origin", extension}}, site_refusal},
      {"extension in capitals", "/api/github-extension/ask", {{"origin", "CHROME-EXTENSION://" + extension.substr(19)}},
       site_refusal},
      {"cross-site navigation to a page", "/", {{"sec-fetch-site", "cross-site"}, {"sec-fetch-mode", "navigate"}},
       std::nullopt},
      {"cross-site navigation to the API", "/api/attachments/a1",
       {{"sec-fetch-site", "cross-site"}, {"sec-fetch-mode", "navigate"}}, site_refusal},
      {"cross-site navigation to a plugin file", "/plugins/p/x.js",
       {{"sec-fetch-site", "cross-site"}, {"sec-fetch-mode", "navigate"}}, site_refusal},
      {"cross-site fetch of a page", "/", {{"sec-fetch-site", "cross-site"}, {"sec-fetch-mode", "cors"}}, site_refusal},
      {"same-site counts as another site", "/api/rpc", {{"sec-fetch-site", "same-site"}}, site_refusal},
      {"same-origin", "/api/rpc", {{"sec-fetch-site", "same-origin"}, {"sec-fetch-mode", "cors"}}, std::nullopt},
      {"none", "/api/rpc", {{"sec-fetch-site", "none"}}, std::nullopt},
      {"empty fetch site", "/", {{"sec-fetch-site", ""}}, site_refusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal_reason(allowed, c.path, request_with(c.headers)), c.reason);
  }
}

// The guard keeps the sources it built from the server's addresses until they change:
// a change of either URL, and another state made where a freed one was, must be seen.
TEST(Guard, FollowsTheServersAddresses) {
  zenip::testing::TempDir dir;
  const auto host = [](const char* value) { return request_with({{"host", value}}); };
  {
    // The inner block frees this state before the loop makes the next one, which may then land at
    // the same address. Sources remembered by address alone would still be those of the freed
    // state.
    auto state = new_server_state(dir / "first.json");
    state->set_server_url("http://127.0.0.1:4488");
    EXPECT_FALSE(guard_refusal(*state, host("127.0.0.1:4488")));
    // The request that passed a moment ago must now be refused: the new URL replaces the old one
    // and is not added to it.
    state->set_server_url("http://127.0.0.1:5599");
    EXPECT_TRUE(guard_refusal(*state, host("127.0.0.1:4488")));
    EXPECT_FALSE(guard_refusal(*state, host("127.0.0.1:5599")));
    // The local URL is watched as well, and brings its "localhost" name with it.
    state->set_local_url("http://127.0.0.1:6600");
    EXPECT_FALSE(guard_refusal(*state, host("localhost:6600")));
  }
  for (const char* port : {"7001", "7002"}) {
    SCOPED_TRACE(port);
    auto state = new_server_state(dir / (std::string(port) + ".json"));
    state->set_server_url(std::string("http://127.0.0.1:") + port);
    EXPECT_FALSE(guard_refusal(*state, host((std::string("127.0.0.1:") + port).c_str())));
    // Port 5599 belonged to the first state only. If it passed here, the guard would be using
    // sources kept from that state.
    EXPECT_TRUE(guard_refusal(*state, host("127.0.0.1:5599")));
  }
}

TEST(Guard, HeadersOnAnswersThatPassed) {
  // The two headers follow different rules. "nosniff" replaces whatever the answer carried, but a
  // content security policy that a route has set is left alone. That is how the stricter sandbox
  // policy of a book file reaches the browser.
  HttpResponse plain = text_response(404, "no");
  plain.add_header("X-Content-Type-Options", "other");
  add_guard_headers(plain);
  EXPECT_EQ(plain.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(plain.header("content-security-policy"), "frame-ancestors 'self'");
  HttpResponse own;
  own.add_header("content-security-policy", "sandbox; frame-ancestors 'self'");
  add_guard_headers(own);
  EXPECT_EQ(own.header("content-security-policy"), "sandbox; frame-ancestors 'self'");
}

TEST(ContentType, ByTheLastExtension) {
  // The extension is what follows the last dot of the last path part, in any case. So "REPORT.PDF"
  // is a PDF, while the dot that opens ".hidden" and the one in the directory "d.ir" give no
  // extension. A name that is not valid UTF-8 gets the general type even though it ends in ".png".
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html"},       {"a/b/main-B-dSjj0o.js", "text/javascript"},
      {"x.css", "text/css"},             {"f.woff", "application/font-woff"},
      {"f.woff2", "font/woff2"},         {"REPORT.PDF", "application/pdf"},
      {"clip.mp4", "video/mp4"},         {"pic.svg", "image/svg+xml"},
      {".hidden", "application/octet-stream"}, {"noext", "application/octet-stream"},
      {"req.http", "application/octet-stream"}, {"d.ir/file", "application/octet-stream"},
      {"bad\xff.png", "application/octet-stream"}, {"song.m4a", "audio/m4a"},
      {"f.otf", "application/font-sfnt"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(content_type::guess_content_type(name), type) << name;
}

// Kept in ascending order of names, as the real table is. A new entry goes in its sorted place.
const data::EmbeddedFile fake_assets[] = {
    {"assets/main-B-dSjj0o.js", "console.log(1)"},
    {"index.html", "<html>app</html>"},
    {"render.html", "<html>render</html>"},
};

HttpResponse asset(std::string target) {
  HttpRequest request;
  request.method = "GET";
  request.target = std::move(target);
  return serve_web_assets(fake_assets, request);
}

TEST(WebAssets, EveryPathNamingNoAssetGetsTheApplication) {
  struct Case {
    const char* target;
    const char* body;
    const char* type;
    const char* cache;
  };
  const char* page = "no-cache";
  // 31,536,000 seconds are 365 days. Files under assets/ carry a stamp in their name, so they can
  // be kept that long; the pages keep one name and must be asked for anew.
  const char* year = "public, max-age=31536000, immutable";
  // The query is cut off and extra leading slashes are ignored, but the name is neither decoded
  // nor matched in another case, so "%2D" in place of "-" names no asset. A path that names none
  // still answers 200 with the application, even below /api/, so the status does not show a
  // mistyped GET.
  const Case cases[] = {
      {"/", "<html>app</html>", "text/html", page},
      {"/index.html", "<html>app</html>", "text/html", page},
      {"/render.html", "<html>render</html>", "text/html", page},
      {"/s/s1", "<html>app</html>", "text/html", page},
      {"/api/nothing-here", "<html>app</html>", "text/html", page},
      {"/favicon.ico", "<html>app</html>", "text/html", page},
      {"/Index.html", "<html>app</html>", "text/html", page},
      {"/assets/main-B-dSjj0o.js?v=2", "console.log(1)", "text/javascript", year},
      {"//assets/main-B-dSjj0o.js", "console.log(1)", "text/javascript", year},
      {"/assets/main-B%2DdSjj0o.js", "<html>app</html>", "text/html", page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto response = asset(c.target);
    EXPECT_EQ(response.status, 200u);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.header("content-type"), c.type);
    EXPECT_EQ(response.header("cache-control"), c.cache);
  }
  HttpRequest request;
  request.method = "GET";
  request.target = "/";
  // With an empty table there is no index.html to fall back to, so this is where the 404 comes
  // from.
  auto missing = serve_web_assets({}, request);
  EXPECT_EQ(missing.status, 404u);
  EXPECT_EQ(missing.body, "web assets are missing from this build");
}

TEST(WebAssets, TheBuildCarriesTheShellSorted) {
  auto table = web_asset_table();
  if (table.empty()) GTEST_SKIP() << "this build was made without the web front end (npm missing)";
  // Strictly less, so the check covers duplicate names as well as the order.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name);
  for (const char* page : {"index.html", "render.html", "update.html"}) {
    EXPECT_TRUE(find_web_asset(table, page)) << page;
  }
  for (const auto& file : table) {
    std::string_view name = file.name;
    if (!name.starts_with("assets/")) continue;
    // name-XXXXXXXX.ext: an eight-character stamp before the extension
    auto dot = name.rfind('.');
    ASSERT_GT(dot, 9u) << name;
    // Counts back from the dot, since a stamp may hold a dash itself. In "assets/main-B-dSjj0o.js"
    // the dot is at 20, and 20 - 9 = 11 is the dash before "B-dSjj0o".
    EXPECT_EQ(name[dot - 9], '-') << name;
  }
}

// Written as status and range so that the tables can compare plain text. Both ends are inclusive:
// "206 0-49" is fifty bytes.
std::string plan_text(const RangePlan& plan) {
  if (std::holds_alternative<WholeFile>(plan)) return "200";
  if (std::holds_alternative<Unsatisfiable>(plan)) return "416";
  const auto& part = std::get<PartOfFile>(plan);
  return "206 " + std::to_string(part.first) + "-" + std::to_string(part.last);
}

TEST(Ranges, OneRangeOfBytesOrTheWholeFile) {
  // All for a file of 50 bytes, 0 to 49. An end past the file is cut to 49, and a suffix counts
  // from the end, so "-10" starts at 50 - 10 = 40. "-0" asks for nothing and "50-" starts behind
  // the last byte: both are 416. Headers that are malformed, reversed, of another unit, with
  // several ranges or with a number too large are ignored, and the whole file is sent.
  const std::pair<const char*, const char*> fifty[] = {
      {"bytes=0-99", "206 0-49"},   {"bytes=-10", "206 40-49"},   {"bytes=-80", "206 0-49"},
      {"bytes=-0", "416"},          {"bytes=50-", "416"},         {"bytes=10-5", "200"},
      {"bytes=0-1,5-6", "200"},     {"bytes=5", "200"},           {"Bytes=0-5", "200"},
      {"items=0-5", "200"},         {"bytes= 3 - 7", "206 3-7"},  {"bytes=+3-7", "206 3-7"},
      {"  bytes=3-7  ", "206 3-7"}, {"bytes=-", "200"},           {"bytes=a-5", "200"},
      {"bytes=3-+", "200"},         {"bytes=--3", "200"},         {"bytes=\xc3\xa9-3", "200"},
      {"bytes=99999999999999999999-", "200"},
  };
  for (const auto& [header, expected] : fifty) EXPECT_EQ(plan_text(plan_range(header, 50)), expected) << header;
  EXPECT_EQ(plan_text(plan_range(std::nullopt, 50)), "200");
  // An empty file has no byte to send, so a well-formed range cannot be met, while a request
  // without one is still a plain 200.
  EXPECT_EQ(plan_text(plan_range("bytes=0-", 0)), "416");
  EXPECT_EQ(plan_text(plan_range("bytes=-5", 0)), "416");
  EXPECT_EQ(plan_text(plan_range(std::nullopt, 0)), "200");
  // One part is at most 4 MiB: 4,194,304 bytes from 0 end at 4,194,303. The client has to ask
  // again for what follows.
  EXPECT_EQ(plan_text(plan_range("bytes=0-", 10'485'760)), "206 0-4194303");
  // A suffix as long as the file starts at 0. The cap shortens its end and does not move its
  // start.
  EXPECT_EQ(plan_text(plan_range("bytes=-10485760", 10'485'760)), "206 0-4194303");
}

TEST(FilePolicy, FramedOnlyForPdfAudioAndVideo) {
  EXPECT_EQ(file_security_policy("application/pdf"), "frame-ancestors 'self'");
  EXPECT_EQ(file_security_policy("video/mp4"), "frame-ancestors 'self'");
  EXPECT_EQ(file_security_policy("audio/mpeg"), "frame-ancestors 'self'");
  // HTML and SVG can carry scripts, so they are sandboxed when opened by themselves.
  EXPECT_EQ(file_security_policy("text/html"), "sandbox; frame-ancestors 'self'");
  EXPECT_EQ(file_security_policy("image/svg+xml"), "sandbox; frame-ancestors 'self'");
}

TEST(Rpc, ContentTypesStatusesAndKeys) {
  for (const char* type : {"application/json", "Application/JSON; charset=utf-8", "application/vnd.x+json"}) {
    EXPECT_TRUE(names_json(type)) << type;
  }
  // The suffix form needs something before "+json", and a longer subtype such as "jsonx" is not
  // JSON.
  for (const char* type : {"text/plain", "application/jsonx", "application/+json", "json", ""}) {
    EXPECT_FALSE(names_json(type)) << type;
  }
  EXPECT_EQ(status_of_error_code("invalid_request"), 400u);
  EXPECT_EQ(status_of_error_code("invalid_params"), 400u);
  EXPECT_EQ(status_of_error_code("unknown_method"), 404u);
  EXPECT_EQ(status_of_error_code("not_found"), 404u);
  EXPECT_EQ(status_of_error_code("does_not_render"), 500u);
  EXPECT_TRUE(key_matches("abc", "abc"));
  EXPECT_FALSE(key_matches("abd", "abc"));
  // A key that merely begins with the right one does not match.
  EXPECT_FALSE(key_matches("abcd", "abc"));
}

TEST(ResponseHead, StatusLineHeadersInOrderThenConnectionAndLength) {
  HttpResponse answer;
  answer.status = 404;
  answer.add_header("content-type", "text/plain");
  answer.add_header("x-b", "2");
  answer.add_header("x-a", "1");
  // The length comes from the argument, not from the body, which is empty here. HTTP/1.1 keeps a
  // connection by default, so staying open adds no line and only closing is announced. The
  // answer's own headers keep the order they were added in.
  EXPECT_EQ(response_head(answer, "Not Found", {.version = 11, .keep_alive = true, .content_length = 7}),
            "HTTP/1.1 404 Not Found\r\ncontent-type: text/plain\r\nx-b: 2\r\nx-a: 1\r\nContent-Length: 7\r\n\r\n");
  EXPECT_EQ(response_head(answer, "Not Found", {.version = 11, .keep_alive = false, .content_length = 0}),
            "HTTP/1.1 404 Not Found\r\ncontent-type: text/plain\r\nx-b: 2\r\nx-a: 1\r\nConnection: close\r\n"
            "Content-Length: 0\r\n\r\n");
  HttpResponse bare;
  // HTTP/1.0 closes by default, so here it is keep-alive that has to be said, and closing that
  // goes without a line.
  EXPECT_EQ(response_head(bare, "OK", {.version = 10, .keep_alive = true, .content_length = 12}),
            "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 12\r\n\r\n");
  EXPECT_EQ(response_head(bare, "OK", {.version = 10, .keep_alive = false, .content_length = 12}),
            "HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n");
}

TEST(ResponseHead, ALineBreakInAHeaderAddsNoHeader) {
  HttpResponse answer;
  // The carriage return and the line feed each become one space, which is why two stand before
  // "set-cookie" in the expected head. Left as they are, they would end the line, and the client
  // would read a cookie header that the server never set.
  answer.add_header("content-disposition", "attachment; filename=\"a\r\nset-cookie: x=1.txt\"");
  answer.add_header("x-name\nx-other", "v");
  const std::string head = response_head(answer, "OK", {.version = 11, .keep_alive = true, .content_length = 0});
  EXPECT_EQ(head,
            "HTTP/1.1 200 OK\r\ncontent-disposition: attachment; filename=\"a  set-cookie: x=1.txt\"\r\n"
            "x-name x-other: v\r\nContent-Length: 0\r\n\r\n");
}

}  // namespace
}  // namespace zenip::server::http
