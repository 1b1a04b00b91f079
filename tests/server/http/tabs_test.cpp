// The tab registry and the messages pages send on their WebSocket.
#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>

#include "server/async/runtime.hpp"
#include "server/features.hpp"
#include "server/http/page_channel.hpp"
#include "server/tabs/tabs.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server::http {
namespace {

// The registry of the pages' tabs is tested here with the page channel that uses it.
using namespace ::zenip::server::tabs;

using std::chrono::seconds;
using std::chrono::steady_clock;

// A hand-driven clock: tests move `now` forward instead of sleeping. The function it hands out
// captures `this`, so the FakeClock must stay in place and outlive the Tabs using it, which is why
// it is declared first in each test.
struct FakeClock {
  steady_clock::time_point now = steady_clock::time_point(seconds(1000));
  Tabs::Clock clock() {
    return [this] { return now; };
  }
};

// Runs a coroutine on the runtime's context and blocks until it ends. An exception thrown inside
// the task comes out of get(). Call it from the test thread: a thread that drives the context
// would be waiting for itself.
template <class T>
T run(async::Runtime& runtime, async::Task<T> task) {
  return boost::asio::co_spawn(runtime.context(), std::move(task), boost::asio::use_future).get();
}

std::string document_of(const json::value& message) { return std::string(message.at("document_id").as_string()); }

TEST(Tabs, StartsOneTabAndWaitsForIt) {
  FakeClock time;
  Tabs tabs(time.clock());
  EXPECT_TRUE(std::holds_alternative<ShowStartOne>(tabs.show_in_tab("d1", true, true)));
  time.now += seconds(14);
  // At 14 s the start from d1 still counts, so no second tab is started; the foreground request
  // only replaces the pending document.
  EXPECT_TRUE(std::holds_alternative<ShowStarting>(tabs.show_in_tab("d2", true, true)));
  EXPECT_EQ(tabs.pending_document(), "d2");
  // A background request while a start is pending leaves the pending document.
  EXPECT_TRUE(std::holds_alternative<ShowStarting>(tabs.show_in_tab("d3", false, true)));
  EXPECT_EQ(tabs.pending_document(), "d2");
  time.now += seconds(2);
  // The wait is measured from the first start: 14 + 2 = 16 s after d1 it has lapsed, although d2
  // and d3 asked in between. Had they renewed it, this would still be ShowStarting.
  EXPECT_TRUE(std::holds_alternative<ShowStartOne>(tabs.show_in_tab("d4", true, true)));

  // The first page to connect gets the pending document, and the start ends.
  auto first = tabs.register_tab(std::nullopt, false);
  EXPECT_EQ(first.id, 1u);
  auto message = first.receiver.try_next();
  ASSERT_TRUE(message);
  // The pending document arrives without a request number, unlike a show sent to a tab that is
  // already connected.
  EXPECT_EQ(json::to_compact(*message), R"({"type":"show","document_id":"d4"})");
  EXPECT_FALSE(tabs.pending_document());
}

TEST(Tabs, NoTabWithoutLaunch) {
  FakeClock time;
  Tabs tabs(time.clock());
  EXPECT_TRUE(std::holds_alternative<ShowNoTab>(tabs.show_in_tab("d1", true, false)));
  // A background request does not start a tab even when launching is allowed.
  EXPECT_TRUE(std::holds_alternative<ShowNoTab>(tabs.show_in_tab("d1", false, true)));
  EXPECT_TRUE(std::holds_alternative<ShowStartOne>(tabs.show_in_tab("d1", true, true)));
  // While a start is pending, a request that may not launch still joins it and becomes the pending
  // document.
  EXPECT_TRUE(std::holds_alternative<ShowStarting>(tabs.show_in_tab("d5", true, false)));
  EXPECT_EQ(tabs.pending_document(), "d5");
  tabs.clear_pending_start();
  EXPECT_TRUE(std::holds_alternative<ShowNoTab>(tabs.show_in_tab("d6", true, false)));
  // Clearing the start leaves the pending document alone, and the refused d6 does not replace it.
  EXPECT_EQ(tabs.pending_document(), "d5");
}

TEST(Tabs, ChoosesTheMostPresentTab) {
  FakeClock time;
  Tabs tabs(time.clock());
  auto a = tabs.register_tab(std::nullopt, false);
  time.now += seconds(1);
  auto b = tabs.register_tab(Peer{"127.0.0.1", 5000}, false);
  // A background request answers with ShowFound, which names the chosen tab, so the same question
  // can be asked after each presence change.
  auto chosen = [&] { return std::get<ShowFound>(tabs.show_in_tab("d1", false, false)).tab; };
  EXPECT_EQ(chosen(), b.id);  // neither ever focused: the one that connected last
  tabs.set_presence(a.id, false, true);
  EXPECT_EQ(chosen(), a.id);  // visible beats not visible
  tabs.set_presence(b.id, true, false);
  EXPECT_EQ(chosen(), b.id);  // focused beats visible
  tabs.set_presence(b.id, false, false);
  tabs.set_presence(a.id, false, false);
  // Both tabs are now unfocused and hidden. b wins on its earlier focus, although a was visible
  // and had its presence set last.
  EXPECT_EQ(chosen(), b.id);  // once focused beats never focused
  EXPECT_EQ(tabs.presence(b.id), std::pair(false, false));
  EXPECT_EQ(std::get<ShowFound>(tabs.show_in_tab("d1", false, false)).peer, (Peer{"127.0.0.1", 5000}));
}

TEST(Tabs, ForegroundStartPassesBrowserTabsOver) {
  FakeClock time;
  Tabs tabs(time.clock());
  async::Runtime runtime(1, 1);
  auto browser = tabs.register_tab(std::nullopt, false);
  // A plain browser tab is connected, yet a foreground request that may launch asks for a new
  // start. Without permission to launch, as for d2 below, the browser tab is used.
  EXPECT_TRUE(std::holds_alternative<ShowStartOne>(tabs.show_in_tab("d1", true, true)));
  tabs.clear_pending_start();
  auto outcome = tabs.show_in_tab("d2", true, false);
  ASSERT_TRUE(std::holds_alternative<ShowSent>(outcome));
  // A reference into `outcome`, which has to stay in scope: a request whose confirmation is
  // dropped is forgotten.
  auto& sent = std::get<ShowSent>(outcome);
  EXPECT_EQ(sent.tab, browser.id);
  auto message = browser.receiver.try_next();
  ASSERT_TRUE(message);
  EXPECT_EQ(document_of(*message), "d2");
  EXPECT_EQ(message->at("request").as_uint64(), sent.confirmation.request());
  // Numbers begin at 1, and the d1 request that ended in ShowStartOne used none up.
  EXPECT_EQ(sent.confirmation.request(), 1u);

  auto app = tabs.register_tab(std::nullopt, true);
  EXPECT_TRUE(tabs.tab_is_app(app.id));
  EXPECT_FALSE(tabs.tab_is_app(browser.id));
  EXPECT_FALSE(tabs.tab_is_app(99));
  auto to_app = tabs.show_in_tab("d3", true, true);
  // The arguments are those of d1 above, but with an app tab connected the document is sent there
  // instead of starting another.
  EXPECT_EQ(std::get<ShowSent>(to_app).tab, app.id);

  // Any page may confirm any number; a confirmed one is gone.
  tabs.confirm_shown(sent.confirmation.request());
  // The confirmation came before the wait began and is still seen.
  EXPECT_TRUE(run(runtime, sent.confirmation.wait()));
  tabs.confirm_shown(sent.confirmation.request());
  tabs.confirm_shown(12345);
}

TEST(Tabs, ShowRequestsEndWithTheirCallerOrTheirConnection) {
  FakeClock time;
  Tabs tabs(time.clock());
  async::Runtime runtime(1, 1);
  auto tab = tabs.register_tab(std::nullopt, false);
  {
    auto outcome = tabs.show_in_tab("d1", true, false);
    EXPECT_EQ(tabs.waiting_requests(), 1u);
    // Nobody confirms, so the wait ends with false after 20 ms. The fake clock stands still here,
    // so this timeout does not depend on it.
    EXPECT_FALSE(run(runtime, std::get<ShowSent>(outcome).confirmation.wait_for(std::chrono::milliseconds(20))));
  }
  // The caller stopped waiting: the unconfirmed request is forgotten.
  EXPECT_EQ(tabs.waiting_requests(), 0u);

  // A tab whose connection is ending: the receiver fails at once, nothing is kept.
  tab.receiver = TabReceiver(nullptr);
  auto outcome = tabs.show_in_tab("d2", true, false);
  ASSERT_TRUE(std::holds_alternative<ShowSent>(outcome));
  EXPECT_EQ(tabs.waiting_requests(), 0u);
  EXPECT_FALSE(run(runtime, std::get<ShowSent>(outcome).confirmation.wait()));
  // The failed send used up number 2, so a later request cannot be mistaken for it.
  EXPECT_EQ(std::get<ShowSent>(outcome).confirmation.request(), 2u);
}

TEST(Tabs, IdsAreNeverGivenTwiceAndHoldersStay) {
  Tabs tabs;
  auto one = tabs.register_tab(std::nullopt, false);
  tabs.remove_tab(one.id);
  auto two = tabs.register_tab(std::nullopt, false);
  EXPECT_EQ(two.id, 2u);
  EXPECT_FALSE(tabs.tab_holder(two.id));
  tabs.set_tab_holder(two.id, KnownBrowser{"Chromium", "chromium", 1});
  EXPECT_EQ(tabs.tab_holder(two.id), TabHolder(KnownBrowser{"Chromium", "chromium", 1}));
  // Setting a holder for a removed tab has no effect: it is neither stored nor does it bring the
  // tab back, as the count of 1 shows.
  tabs.set_tab_holder(one.id, UnidentifiedBrowser{});
  EXPECT_FALSE(tabs.tab_holder(one.id));
  EXPECT_EQ(tabs.tab_count(), 1u);
}

TEST(Tabs, QueueClosesWhenTheTabGoes) {
  Tabs tabs;
  async::Runtime runtime(1, 1);
  auto tab = tabs.register_tab(std::nullopt, false);
  tabs.remove_tab(tab.id);
  // Waiting on a removed tab's queue ends with an empty result instead of blocking forever.
  EXPECT_FALSE(run(runtime, tab.receiver.next()));
}

// Member order matters: the directory exists and ZENIP_HOME points to it before the state is
// created, and destruction runs in reverse. Each test gets a fresh fixture, so tab ids and request
// numbers start at 1 again.
class PageMessages : public ::testing::Test {
 protected:
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv env{"ZENIP_HOME", home.path().string()};
  std::shared_ptr<ServerState> state = new_server_state(home / "state.json");
};

TEST_F(PageMessages, ShownConfirmsOnlyAWholeNumber) {
  auto tab = state->features().tabs.register_tab(std::nullopt, false);
  auto outcome = state->features().tabs.show_in_tab("d1", true, false);
  auto& sent = std::get<ShowSent>(outcome);
  // Each entry breaks one rule: a number given as text, missing, negative or fractional, a type in
  // the wrong case, text that is not JSON, JSON that is not an object, and a type that is not a
  // string. Request 1 must survive them all.
  for (const char* ignored : {R"({"type":"shown","request":"1"})", R"({"type":"shown"})",
                              R"({"type":"shown","request":-1})", R"({"type":"shown","request":1.5})",
                              R"({"type":"Shown","request":1})", "not json", "[1]", R"({"type":7})"}) {
    handle_page_message(*state, tab.id, ignored);
    EXPECT_EQ(state->features().tabs.waiting_requests(), 1u) << ignored;
  }
  handle_page_message(*state, tab.id, R"({"type":"shown","request":1})");
  EXPECT_EQ(state->features().tabs.waiting_requests(), 0u);
  (void)sent;
}

TEST_F(PageMessages, PresenceReplacesBothFlags) {
  auto tab = state->features().tabs.register_tab(std::nullopt, false);
  handle_page_message(*state, tab.id, R"({"type":"presence","focused":true,"visible":true})");
  EXPECT_EQ(state->features().tabs.presence(tab.id), std::pair(true, true));
  // A flag that is not a boolean voids the whole message, so both old values stay.
  handle_page_message(*state, tab.id, R"({"type":"presence","focused":1})");
  EXPECT_EQ(state->features().tabs.presence(tab.id), std::pair(true, true));
  // A missing flag counts as false rather than keeping its old value: visible drops from true to
  // false.
  handle_page_message(*state, tab.id, R"({"type":"presence","focused":true})");
  EXPECT_EQ(state->features().tabs.presence(tab.id), std::pair(true, false));
  handle_page_message(*state, tab.id, R"({"type":"presence"})");
  EXPECT_EQ(state->features().tabs.presence(tab.id), std::pair(false, false));
}

TEST(Upgrade, HandshakeChecksAndTheAppsUserAgent) {
  HttpRequest request;
  request.method = "GET";
  request.target = "/api/ws";
  // Connection is a list in which Upgrade is one entry, and the Upgrade value is matched
  // regardless of case.
  request.headers = {{"Connection", "keep-alive, Upgrade"},
                     {"Upgrade", "WebSocket"},
                     {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                     {"Sec-WebSocket-Version", "13"}};
  auto accepted = handle_ws_upgrade(request);
  EXPECT_EQ(accepted.status, 101u);
  EXPECT_EQ(accepted.upgrade_is_app, false);
  // Works on a copy, so each case lacks exactly one header. The name must be spelled as in the
  // list above, because the comparison is exact.
  auto without = [&](const char* name) {
    HttpRequest changed = request;
    std::erase_if(changed.headers, [&](const Header& h) { return h.first == name; });
    return handle_ws_upgrade(changed).status;
  };
  EXPECT_EQ(without("Sec-WebSocket-Version"), 400u);
  EXPECT_EQ(without("Sec-WebSocket-Key"), 400u);
  EXPECT_EQ(without("Upgrade"), 400u);
  EXPECT_EQ(without("Connection"), 400u);
  HttpRequest post = request;
  post.method = "POST";
  // All headers are present here, so the method alone causes the 405.
  EXPECT_EQ(handle_ws_upgrade(post).status, 405u);

  EXPECT_TRUE(is_app_user_agent("Mozilla/5.0 (X11; Linux) AppleWebKit/605.1.15 zenip-app/0.7.1"));
  // The name must be followed directly by a slash; a space does not count.
  EXPECT_FALSE(is_app_user_agent("Mozilla/5.0 zenip-app 0.7.1"));
  // Holds the right name and version, but bytes outside ASCII rule out the whole value.
  EXPECT_FALSE(is_app_user_agent("Mozilla/5.0 zenip-app/0.7.1 caf\xc3\xa9"));
  EXPECT_FALSE(is_app_user_agent(std::nullopt));
}

}  // namespace
}  // namespace zenip::server::http
