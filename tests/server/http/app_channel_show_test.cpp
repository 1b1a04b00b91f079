// `ui.show` and the running desktop app: with no tab the server asks the app to open
// the document's page, and once an app tab has switched to the document it asks the
// app to come to the front. A stand-in app channel (the app's own, on loopback, with
// actions that only record) answers where the real app would.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app_client/client.hpp"
#include "core/json.hpp"
#include "desktop/channel.hpp"
#include "server/features.hpp"
#include "server/state/commit.hpp"
#include "support/beast_client.hpp"
#include "support/eventually.hpp"
#include "support/front_server.hpp"

namespace zenip::server::http::testing {
namespace {

class RecordingApp : public desktop::ChannelActions {
 public:
  std::string cli_path() override { return "/opt/zenip/zenip"; }
  json::value update(std::string_view) override { return json::object{{"phase", "idle"}}; }
  std::optional<desktop::Url> known_server_url() override { return std::nullopt; }
  std::optional<std::string> post_open(const desktop::Url& address) override {
    std::lock_guard guard(lock);
    calls.push_back("open " + std::string(address.buffer()));
    return std::nullopt;
  }
  std::optional<std::string> post_raise() override {
    std::lock_guard guard(lock);
    calls.push_back("raise");
    return std::nullopt;
  }
  std::vector<std::string> taken() {
    std::lock_guard guard(lock);
    return calls;
  }

 private:
  std::mutex lock;
  std::vector<std::string> calls;
};

json::value ui_show_call(const FrontServer& server, const std::string& params) {
  auto reply = send_request(server.port(), "POST", "/api/rpc", {{"content-type", "application/json"}},
                            R"({"method":"ui.show","params":)" + params + "}");
  return json::parse(reply.body);
}

struct AppShowCase {
  std::string name;
  bool app_tab = false;  // an app tab is connected when the show is asked for
  std::string answer;
  std::vector<std::string> calls;  // what the app was asked, `<url>` for the server's address
};

TEST(ShowInTheApp, TheAppOpensThePageOrComesToTheFront) {
  const std::vector<AppShowCase> cases = {
      {"no tab", false, R"({"result":{"tab":"opened","shown":true,"raised":"tab","browser":"zenip app"}})",
       {"open <url>/d/d1"}},
      {"an app tab", true, R"({"result":{"tab":"reused","shown":true,"raised":"tab","browser":"zenip app"}})",
       {"raise"}},
  };
  for (const AppShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    zenip::testing::ScopedEnv desktop_on("ZENIP_NO_DESKTOP", nullptr);
    FrontServer server;
    commit_state_events(*server.state, [&](Store& store, ChangeList&) {
      model::Document document;
      document.id = "d1";
      document.path = server.home() / "flow.mmd";
      document.title = "Flow";
      document.format = "mermaid";
      store.documents.push_back(document);
    });
    RecordingApp actions;
    desktop::AppChannel channel(app_client::app_socket_path(), actions);

    json::value answer;
    if (c.app_tab) {
      PageClient page(server.port(), {{"user-agent", "Mozilla/5.0 zenip-app/1.0"}});
      json::parse(page.read());  // hello
      ASSERT_TRUE(zenip::testing::eventually([&] { return server.state->features().tabs.tab_count() == 1; }));
      auto asked = std::async(std::launch::async, [&] { return ui_show_call(server, R"({"document":"d1"})"); });
      auto request = json::parse(page.read());
      ASSERT_EQ(request.at("type").as_string(), "show");
      page.send(R"({"type":"shown","request":)" + std::to_string(request.at("request").as_uint64()) + "}");
      answer = asked.get();
    } else {
      answer = ui_show_call(server, R"({"document":"d1"})");
    }
    EXPECT_EQ(json::to_compact(answer), c.answer);
    std::vector<std::string> expected;
    for (std::string call : c.calls) {
      if (auto at = call.find("<url>"); at != std::string::npos) call.replace(at, 5, server.url);
      expected.push_back(call);
    }
    EXPECT_EQ(actions.taken(), expected);
  }
}

}  // namespace
}  // namespace zenip::server::http::testing
