#pragma once
// A real server on a stored state: session s1 ("work") with the lead "claude" (pane
// w1:p1, reached through a herdr channel) and the book d1, on a fixed clock in UTC.
// Its notifier ticks every 2 real seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "support/book_store.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {

inline constexpr const char* waits_now = "2026-12-17T18:00:00Z";

class WaitsServer : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace stdfs = std::filesystem;
    stdfs::create_directories(dir_.path() / "home");
    stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "documents" / "book", book(), stdfs::copy_options::recursive);
    server::Store store = stored_state();
    adjust(store);
    server::persist::write_file_atomically(dir_.path() / "home" / "state.json", server::persist::write_store(store));
    std::map<std::string, std::string> env{{"ZENIP_NOW", waits_now}, {"TZ", "UTC"}};
    prepare(env);
    server_ = std::make_unique<ServerProcess>(dir_.path() / "home", env,
                                              std::vector<std::string>{"server", "run", "--port", "0"});
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(dir_.path() / "home"));
  }

  // A change to the stored state before the server starts.
  virtual void adjust(server::Store&) {}
  // More for the server before it starts: files in its home, its environment.
  virtual void prepare(std::map<std::string, std::string>&) {}

  server::Store stored_state() {
    model::Session session;
    model::Collaborator lead;
    lead.name = "claude";
    lead.role = model::Role::lead;
    lead.agent.pane = "w1:p1";
    lead.agent.kind = "claude";
    model::Notifier channel;
    channel.target = "w1:p1";
    channel.agent = lead.agent;
    lead.channel = channel;
    lead.state = model::AgentState::done;
    session.notifier = channel;
    session.collaborators.push_back(lead);
    return store_with_book(book(), std::move(session));
  }

  std::filesystem::path book() const { return dir_.path() / "book"; }
  std::filesystem::path home() const { return dir_.path() / "home"; }

  json::value answer(std::string_view method, const json::value& p) { return client_->call(method, p); }
  json::value call(std::string_view method, const json::value& p) {
    json::value reply = answer(method, p);
    EXPECT_TRUE(reply.as_object().contains("result")) << method << ": " << reply;
    return reply.as_object().contains("result") ? reply.at("result") : json::value(nullptr);
  }
  void advance(std::string_view by) { call("clock.advance", params({{"by", json::value(by)}})); }

  // Polls until `done` holds (the notifier ticks every 2 s).
  bool eventually(const std::function<bool()>& done) { return zenip::testing::eventually(done); }

  // The logged events of a kind after `since`.
  std::vector<json::value> events_of(std::string_view kind, std::uint64_t since = 0) {
    json::value answer = call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}));
    std::vector<json::value> found;
    for (const auto& event : answer.at("events").as_array()) {
      if (event.at("kind") == json::value(kind)) found.push_back(event);
    }
    return found;
  }

  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
};

inline json::value lead_identity() { return json::object{{"pane", "w1:p1"}, {"kind", "claude"}}; }

}  // namespace zenip::testing
