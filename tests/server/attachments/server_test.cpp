// Attachments through a real server on loopback: the upload route of the pages and
// `attachment.add` over /api/rpc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/beast_client.hpp"
#include "support/front_server.hpp"
#include "support/scoped.hpp"

namespace zenip::server::http::testing {
namespace {

using zenip::testing::read_text;
using zenip::testing::write_text;

// Sends the body as it is, with no form around it: the name travels in the query and the media
// type in the headers.
Reply upload(const FrontServer& server, const std::string& target, const std::string& body, Headers headers = {}) {
  return send_request(server.port(), "POST", target, headers, body);
}

// Returns the whole answer, `result` or `error`, so that callers can test for either.
json::value rpc(const FrontServer& server, const std::string& method, json::value params) {
  json::object request{{"method", method}, {"params", std::move(params)}};
  auto reply = send_request(server.port(), "POST", "/api/rpc", {{"content-type", "application/json"}},
                            json::to_compact(request));
  auto answer = json::parse(reply.body);
  // Ties the HTTP status to the body on each call: 400 with an `error`, 200 without. It has to be
  // an expectation, since a fatal assertion of GoogleTest cannot be used in a function that
  // returns a value.
  EXPECT_EQ(reply.status, answer.as_object().contains("error") ? 400u : 200u);
  return answer;
}

// Follows one name through three uploads: stored, repeated, and used again for other bytes.
TEST(AttachmentUpload, StoresTheCleanNameAndRepeatsTheIdForTheSameBytes) {
  FrontServer server;
  // The slashes are percent-encoded here and plain in the repeat below. Both must decode before
  // the name is cleaned, or the two uploads would not end in the same record.
  auto first = upload(server, "/api/attachments?name=..%2F..%2Fetc%2Fpasswd", "root:x:0:0");
  ASSERT_EQ(first.status, 200u) << first.body;
  EXPECT_EQ(first.header("content-type"), "application/json");
  auto answer = json::parse(first.body).as_object();
  ASSERT_EQ(answer.size(), 1u);
  const auto& record = answer.at("result").as_object();
  std::vector<std::string> keys;
  for (const auto& member : record) keys.emplace_back(member.key());
  // Compares the order of the members as well as their names, so adding or moving a field of the
  // record fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "path", "mime", "size"}));
  EXPECT_EQ(record.at("id").as_string(), "a1");
  EXPECT_EQ(record.at("name").as_string(), "passwd");
  EXPECT_EQ(record.at("mime").as_string(), "application/octet-stream");
  EXPECT_EQ(record.at("size").to_number<std::uint64_t>(), 10u);
  const std::filesystem::path stored(std::string(record.at("path").as_string()));
  // The folder is checked too: the `..` parts of the name must not move the file out of
  // `attachments`.
  EXPECT_EQ(stored.parent_path(), server.home() / "attachments");
  EXPECT_EQ(read_text(stored), "root:x:0:0");

  auto again = upload(server, "/api/attachments?name=../../etc/passwd", "root:x:0:0");
  ASSERT_EQ(again.status, 200u);
  EXPECT_EQ(json::parse(again.body).at("result"), answer.at("result"));

  // Other bytes under the same name: a second file, the first one kept as it was.
  auto other = upload(server, "/api/attachments?name=passwd", "other bytes");
  ASSERT_EQ(other.status, 200u);
  auto other_record = json::parse(other.body).at("result");
  EXPECT_EQ(other_record.at("id").as_string(), "a2");
  EXPECT_NE(other_record.at("path"), record.at("path"));
  EXPECT_EQ(read_text(stored), "root:x:0:0");
}

// The stored type comes back as the content type, here the one found from the `.png` ending at
// upload.
TEST(AttachmentFile, ServesTheStoredCopyByIdAndNothingElse) {
  FrontServer server;
  auto stored = upload(server, "/api/attachments?name=shot.png", "picture bytes");
  ASSERT_EQ(stored.status, 200u) << stored.body;
  const std::string id(json::parse(stored.body).at("result").at("id").as_string());

  auto file = send_request(server.port(), "GET", "/api/attachments/" + id);
  EXPECT_EQ(file.status, 200u);
  EXPECT_EQ(file.body, "picture bytes");
  EXPECT_EQ(file.header("content-type"), "image/png");

  // An unknown id, a path to another file of the home and a plain name all get the same answer, so
  // a reply does not tell whether such a file exists.
  for (const char* target : {"/api/attachments/a99", "/api/attachments/..%2Fstate.json", "/api/attachments/passwd"}) {
    SCOPED_TRACE(target);
    auto missing = send_request(server.port(), "GET", target);
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(missing.body, "no such attachment");
  }
}

TEST(AttachmentUpload, TakesTheMediaTypeTheQueryAndTheHeaderGive) {
  FrontServer server;
  struct Case {
    std::string target;
    Headers headers;
    std::string name;
    std::string mime;
  };
  // A `+` in the query is a space, which the cleaning turns into `-`. The type
  // `application/octet-stream` says nothing about the content, so the ending `.png` decides; any
  // more exact type from the header wins over the ending and keeps its charset. An empty name is
  // accepted and becomes `file`, unlike a missing one.
  const std::vector<Case> cases = {
      {"/api/attachments?name=Screen+Shot.png", {}, "Screen-Shot.png", "image/png"},
      {"/api/attachments?x=1&name=pasted.png", {{"content-type", "application/octet-stream"}}, "pasted.png",
       "image/png"},
      {"/api/attachments?name=a.png", {{"content-type", "text/plain; charset=utf-8"}}, "a.png",
       "text/plain; charset=utf-8"},
      {"/api/attachments?name=", {}, "file", "application/octet-stream"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto reply = upload(server, c.target, "bytes " + std::to_string(++n), c.headers);
    ASSERT_EQ(reply.status, 200u) << reply.body;
    auto record = json::parse(reply.body).at("result");
    EXPECT_EQ(record.at("name").as_string(), c.name);
    EXPECT_EQ(record.at("mime").as_string(), c.mime);
  }
}

// The name must be given exactly once: no query, another key and a repeated `name` are all
// refused. These replies are plain text, not the JSON error of a failed store.
TEST(AttachmentUpload, RefusesABadQueryBeforeTheBody) {
  FrontServer server;
  for (const char* target : {"/api/attachments", "/api/attachments?file=a.png", "/api/attachments?name=a&name=b"}) {
    SCOPED_TRACE(target);
    auto reply = upload(server, target, "bytes");
    EXPECT_EQ(reply.status, 400u);
    EXPECT_EQ(reply.header("content-type"), "text/plain; charset=utf-8");
  }
  EXPECT_EQ(send_request(server.port(), "GET", "/api/attachments").header("allow"), "POST");
  // The folder is made when the first attachment is stored, so its absence shows that no refused
  // request got that far.
  EXPECT_FALSE(std::filesystem::exists(server.home() / "attachments"));
}

TEST(AttachmentUpload, AFailureToStoreIsAnUploadError) {
  FrontServer server;
  // A regular file with the folder's name makes creating the folder fail, whatever rights the test
  // runs with.
  write_text(server.home() / "attachments", "a file where the folder belongs");
  auto reply = upload(server, "/api/attachments?name=a.txt", "bytes");
  EXPECT_EQ(reply.status, 500u);
  auto error = json::parse(reply.body).at("error").as_object();
  std::vector<std::string> keys;
  for (const auto& member : error) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"code", "message"}));
  EXPECT_EQ(error.at("code").as_string(), "upload");
  // Only the start is compared, because the rest of the message is the system's own wording.
  EXPECT_TRUE(std::string(error.at("message").as_string()).starts_with("creating " + (server.home() / "attachments").string() + ": "));
}

// The file lies outside the server's home, and the record's path is read back to show that a copy
// was made. The repeat passes the path in an array, so parameters by position must work like those
// by name.
TEST(AttachmentAdd, OverRpcStoresAFileNamedByAnAbsolutePath) {
  FrontServer server;
  zenip::testing::TempDir files;
  write_text(files / "notes.md", "# Notes\n");
  auto answer = rpc(server, "attachment.add", json::object{{"path", (files / "notes.md").string()}});
  const auto& record = answer.at("result");
  EXPECT_EQ(record.at("id").as_string(), "a1");
  EXPECT_EQ(record.at("name").as_string(), "notes.md");
  EXPECT_EQ(read_text(std::string(record.at("path").as_string())), "# Notes\n");

  // The same file again gives the same record.
  EXPECT_EQ(rpc(server, "attachment.add", json::array{(files / "notes.md").string()}).at("result"), record);
}

// Each refusal must come from the request or the kind of file. `/dev/zero` matters most: it has no
// end, so a server that simply read it would never answer.
TEST(AttachmentAdd, OverRpcRefusesWhatItMustNotRead) {
  FrontServer server;
  struct Case {
    json::value params;
    std::string code;
    std::string message;
  };
  // An empty message means that only the code is compared.
  const std::vector<Case> cases = {
      {json::object{{"path", "notes.md"}}, "invalid_request",
       "notes.md is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
       "directory it runs in"},
      {json::object{{"path", "/dev/zero"}}, "invalid_request", "reading /dev/zero: it is no regular file"},
      {json::object{}, "invalid_params", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(json::to_compact(c.params));
    auto answer = rpc(server, "attachment.add", c.params);
    ASSERT_TRUE(answer.as_object().contains("error")) << json::to_compact(answer);
    EXPECT_EQ(answer.at("error").at("code").as_string(), c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(answer.at("error").at("message").as_string(), c.message);
    }
  }
}

TEST(AttachmentAdd, APathHoldingNulIsRefusedByTheReader) {
  FrontServer server;
  zenip::testing::TempDir files;
  write_text(files / "exact.bin", "secret");
  // The length is given because a literal would otherwise stop at its first NUL. System calls stop
  // there too: they would see only the part up to `exact.bin`, a file that exists, and attach it
  // under a path the caller did not write.
  const std::string held = (files / "exact.bin").string() + std::string("\0x", 2);
  // Both shapes of parameters are tried, as each has to pass the same check on the path.
  for (const json::value& params : {json::value(json::object{{"path", held}}), json::value(json::array{held})}) {
    SCOPED_TRACE(json::to_compact(params));
    auto answer = rpc(server, "attachment.add", params);
    ASSERT_TRUE(answer.as_object().contains("error")) << json::to_compact(answer);
    EXPECT_EQ(answer.at("error").at("code").as_string(), "invalid_params");
    const std::string message(answer.at("error").at("message").as_string());
    EXPECT_NE(message.find("expected a path without NUL characters"), std::string::npos) << message;
  }
  EXPECT_FALSE(std::filesystem::exists(server.home() / "attachments")) << "nothing was attached";
}

}  // namespace
}  // namespace zenip::server::http::testing
