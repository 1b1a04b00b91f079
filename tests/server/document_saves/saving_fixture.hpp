#pragma once
// A front door on loopback inside the test process, on a fresh ZENIP_HOME, with one
// book of real files open: the saving methods are called through POST /api/rpc, and
// the test plays the agent by writing the files between a read and a save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "server/state/server_state.hpp"
#include "support/beast_client.hpp"
#include "support/front_server.hpp"
#include "support/scoped.hpp"

namespace zenip::server::document_saves::testing {

namespace stdfs = std::filesystem;
using zenip::testing::read_text;
using zenip::testing::TempDir;
using zenip::testing::write_text;

class SavingFixture : public ::testing::Test {
 protected:
  // A JSON string's text; anything else as compact JSON.
  static std::string str(const json::value& value) {
    return value.is_string() ? std::string(value.get_string()) : json::to_compact(value);
  }
  stdfs::path book() const { return dir_ / "book"; }
  stdfs::path page_file(const std::string& key) const { return book() / (key + ".md"); }

  // Writes the pages and opens the book.
  void open_book(const std::map<std::string, std::string>& pages) {
    stdfs::create_directories(book());
    for (const auto& [key, text] : pages) write_text(page_file(key), text);
    const auto opened = call("document.open", json::object{{"path", book().string()}});
    ASSERT_TRUE(opened.as_object().contains("result")) << json::to_compact(opened);
    document_ = std::string(opened.at_pointer("/result/id").as_string());
  }

  json::value call(std::string_view method, json::value params) {
    json::object request{{"method", method}, {"params", std::move(params)}};
    auto reply = http::testing::send_request(server_.port(), "POST", "/api/rpc",
                                             {{"content-type", "application/json"}}, json::to_compact(request));
    return json::parse(reply.body);
  }
  json::value result(std::string_view method, json::object params) {
    if (!params.contains("document")) params["document"] = document_;
    const auto reply = call(method, params);
    EXPECT_TRUE(reply.as_object().contains("result")) << method << ": " << json::to_compact(reply);
    return reply.as_object().contains("result") ? reply.at("result") : json::value();
  }
  std::string error(std::string_view method, json::object params) {
    if (!params.contains("document")) params["document"] = document_;
    const auto reply = call(method, params);
    if (!reply.as_object().contains("error")) return "(no error) " + json::to_compact(reply);
    return std::string(reply.at_pointer("/error/message").as_string());
  }

  std::uint64_t cursor() { return call("status", nullptr).at_pointer("/result/cursor").to_number<std::uint64_t>(); }
  // The events of these kinds since the cursor, as compact JSON.
  std::vector<std::string> events_since(std::uint64_t since, std::initializer_list<std::string_view> kinds) {
    auto reply = call("events.wait", json::object{{"since", since}, {"timeout_ms", 0}, {"announce", false}});
    std::vector<std::string> kept;
    for (const auto& event : reply.at_pointer("/result/events").as_array()) {
      const std::string kind(event.at("kind").as_string());
      for (auto wanted : kinds) {
        if (kind == wanted) kept.push_back(json::to_compact(event));
      }
    }
    return kept;
  }
  std::vector<std::string> event_kinds_since(std::uint64_t since) {
    auto reply = call("events.wait", json::object{{"since", since}, {"timeout_ms", 0}, {"announce", false}});
    std::vector<std::string> kinds;
    for (const auto& event : reply.at_pointer("/result/events").as_array())
      kinds.emplace_back(event.at("kind").as_string());
    return kinds;
  }

  // The key of the first block of the page whose text holds `words`.
  std::string block_with(const std::string& page, std::string_view words) {
    const auto view = result("page.get", {{"page", page}});
    for (const auto& block : view.at("blocks").as_array()) {
      if (std::string_view(block.at("text").as_string()).find(words) != std::string_view::npos)
        return std::string(block.at("key").as_string());
    }
    ADD_FAILURE() << "no block holds " << words << ": " << json::to_compact(view);
    return {};
  }

  TempDir dir_;
  http::testing::FrontServer server_;
  std::string document_;
};

}  // namespace zenip::server::document_saves::testing
