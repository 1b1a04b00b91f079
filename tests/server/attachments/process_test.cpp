// Attachments through a real `zenip server run` process on a fresh home.
#include <gtest/gtest.h>

#include <string>

#include "core/json.hpp"
#include "support/beast_client.hpp"
#include "support/zenip_process.hpp"

namespace zenip::server::http::testing {
namespace {

// Both uploads go to one running process, so the second meets the record the first one left. The
// name `../../etc/passwd` is cut to its last component, and that is why a later upload named
// plainly `passwd` with the same bytes gives back an equal record.
TEST(AttachmentProcess, UploadsAndAttachesThroughTheRunningServer) {
  ZenipProcess server;
  auto first = send_request(server.port, "POST", "/api/attachments?name=../../etc/passwd", {}, "not a password");
  ASSERT_EQ(first.status, 200u) << first.body;
  auto record = json::parse(first.body).at("result");
  EXPECT_EQ(record.at("name").as_string(), "passwd");
  auto again = send_request(server.port, "POST", "/api/attachments?name=passwd", {}, "not a password");
  EXPECT_EQ(json::parse(again.body).at("result"), record);

  // The path is refused for being relative, so the test needs no `notes.md` on disk. The refusal
  // arrives as a JSON body with `error` in place of `result`.
  auto reply = send_request(server.port, "POST", "/api/rpc", {{"content-type", "application/json"}},
                            R"({"method":"attachment.add","params":{"path":"notes.md"}})");
  auto error = json::parse(reply.body).at("error");
  EXPECT_EQ(error.at("code").as_string(), "invalid_request");
  EXPECT_EQ(error.at("message").as_string(),
            "notes.md is relative. The server needs an absolute path; the zenip CLI resolves relative paths against "
            "the directory it runs in");
}

}  // namespace
}  // namespace zenip::server::http::testing
