// What the pages get of an `http` block over POST /api/rpc before anything is sent: one
// part per request keyed as the runner keys it, and the findings on its requests with the
// environments searched from the page's folder; the same in an embedded part and in a
// message, whose part key sends the request to a target on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/beast_client.hpp"
#include "support/front_server.hpp"
#include "support/http_target.hpp"
#include "support/scoped.hpp"

namespace zenip::server::http::testing {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;
using zenip::testing::TargetRequest;
using zenip::testing::TempDir;
using zenip::testing::write_text;

const std::string calls_page =
    "# Calls\n\n"
    "## Requests\n\n"
    "```http\n"
    "### List items\n"
    "# @name list\n"
    "GET http://{{host}}/items\n"
    "\n"
    "### Fetch one\n"
    "FETCH http://{{host}}/one\n"
    "\n"
    "### Again\n"
    "# @name list\n"
    "GET http://{{host}}/{{missing}}\n"
    "```\n";

class HttpBlockFill : public ::testing::Test {
 protected:
  void SetUp() override {
    target.route("/ping", [](const TargetRequest&) { return TargetReply{200, {{"Content-Type", "text/plain"}}, "pong"}; });
    const stdfs::path book = dir.path() / "book";
    stdfs::create_directories(book / "api");
    // The environment lives beside the requests' page, not at the book's top.
    write_text(book / "api" / "http-client.env.json", R"({"dev": {"host": "example.test"}})");
    write_text(book / "api" / "calls.md", calls_page);
    write_text(book / "index.md",
               "# Index\n\n```http\nGET http://{{host}}/top\n```\n\n```embed\nsrc: api/calls.md#requests\n```\n");
    const auto opened = call("document.open", json::object{{"path", book.string()}});
    ASSERT_TRUE(opened.as_object().contains("result")) << json::to_compact(opened);
    document = std::string(opened.at_pointer("/result/id").as_string());
  }

  json::value call(std::string_view method, json::value params) {
    json::object request{{"method", method}, {"params", std::move(params)}};
    auto reply = send_request(server.port(), "POST", "/api/rpc", {{"content-type", "application/json"}},
                              json::to_compact(request));
    return json::parse(reply.body);
  }
  json::value result(std::string_view method, json::object params) {
    const auto reply = call(method, params);
    EXPECT_TRUE(reply.as_object().contains("result")) << method << ": " << json::to_compact(reply);
    return reply.as_object().contains("result") ? reply.at("result") : json::value();
  }

  // The plugin records of the blocks whose plugin is `kind`, in order.
  static std::vector<json::value> plugins_of(const json::value& blocks, std::string_view kind) {
    std::vector<json::value> found;
    for (const auto& block : blocks.as_array()) {
      const auto* plugin = block.as_object().if_contains("plugin");
      if (plugin != nullptr && plugin->at("plugin").as_string() == kind) found.push_back(*plugin);
    }
    return found;
  }
  static std::string parts_of(const json::value& plugin) {
    const auto* parts = plugin.as_object().if_contains("parts");
    return parts == nullptr ? "[]" : json::to_compact(*parts);
  }
  // Each diagnostic as "severity line: message".
  static std::vector<std::string> findings_of(const json::value& plugin) {
    std::vector<std::string> found;
    const auto* list = plugin.as_object().if_contains("diagnostics");
    if (list == nullptr) return found;
    for (const auto& d : list->as_array()) {
      found.push_back(std::string(d.at("severity").as_string()) + " " + json::to_compact(d.at("line")) + ": " +
                      std::string(d.at("message").as_string()));
    }
    return found;
  }

  TempDir dir;
  FrontServer server;
  HttpTarget target;
  std::string document;
};

const std::string calls_parts =
    R"([{"key":"req-list","label":"List items"},{"key":"req-2","label":"Fetch one"},{"key":"req-list","label":"Again"}])";
const std::vector<std::string> calls_findings = {
    "warning 6: unknown method FETCH",
    "error 8: two requests are named `list`",
    "warning 10: {{missing}} is set neither in the block nor in an environment",
};

TEST_F(HttpBlockFill, APagesBlockGetsItsRequestsAsPartsAndTheirFindings) {
  const auto page = result("page.get", {{"document", document}, {"page", "api/calls"}});
  const auto blocks = plugins_of(page.at("blocks"), "http");
  ASSERT_EQ(blocks.size(), 1u) << json::to_compact(page);
  EXPECT_EQ(parts_of(blocks[0]), calls_parts);
  // `host` is set by the environment beside the page, so only `missing` is reported.
  EXPECT_EQ(findings_of(blocks[0]), calls_findings) << json::to_compact(blocks[0]);
}

TEST_F(HttpBlockFill, TheSearchStartsAtThePagesFolderAndAnEmbeddedPartStartsAtItsOwn) {
  const auto page = result("page.get", {{"document", document}, {"page", "index"}});
  const auto top = plugins_of(page.at("blocks"), "http");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(parts_of(top[0]), R"([{"key":"req-1","label":"Request 1"}])");
  // The environment in api/ is below the index page's folder: not found from there.
  EXPECT_EQ(findings_of(top[0]),
            std::vector<std::string>{"warning 1: {{host}} is set neither in the block nor in an environment"});

  const auto embeds = plugins_of(page.at("blocks"), "embed");
  ASSERT_EQ(embeds.size(), 1u);
  const auto inner = plugins_of(embeds[0].at("data").at("blocks"), "http");
  ASSERT_EQ(inner.size(), 1u) << json::to_compact(embeds[0]);
  EXPECT_EQ(parts_of(inner[0]), calls_parts);
  EXPECT_EQ(findings_of(inner[0]), calls_findings);
}

TEST_F(HttpBlockFill, AMessagesBlockIsFilledAgainstTheBookAndItsPartKeySends) {
  const std::string body = "Try this:\n\n```http\n### Ping it\n# @name ping\nGET " + target.url("/ping") +
                           "\n\n### Elsewhere\nGET http://{{host}}/x\n```\n";
  const auto added = result("comment.add", {{"document", document}, {"body", body}, {"author", "user"}, {"page", "index"}});
  const std::string thread(added.at("id").as_string());
  const auto blocks = result("message.blocks", {{"comment", thread}, {"message", thread}});
  ASSERT_EQ(blocks.as_array().size(), 1u) << json::to_compact(blocks);
  const auto& plugin = blocks.at(0).at("plugin");
  EXPECT_EQ(parts_of(plugin), R"([{"key":"req-ping","label":"Ping it"},{"key":"req-2","label":"Elsewhere"}])");
  // A message has no page folder: the environment in api/ is not seen.
  EXPECT_EQ(findings_of(plugin),
            std::vector<std::string>{"warning 6: {{host}} is set neither in the block nor in an environment"});

  // The key after "req-" is the request the runner sends.
  const std::string key = std::string(plugin.at("parts").at(0).at("key").as_string()).substr(4);
  const auto exchange = result("http.send", {{"document", document},
                                             {"page", ""},
                                             {"thread", thread},
                                             {"message", thread},
                                             {"block", "0"},
                                             {"source", blocks.at(0).at("source")},
                                             {"request", key}});
  EXPECT_EQ(exchange.at_pointer("/response/status").to_number<int>(), 200) << json::to_compact(exchange);
  EXPECT_EQ(target.requests_to("/ping").size(), 1u);
}

}  // namespace
}  // namespace zenip::server::http::testing
