// The real zenip_app under Xvfb: its first window leaves the built-in page for the
// server's pages, pages call the app's commands with the checks of the calling page,
// tab views are made, reused and kept to five, the channel opens windows, a second
// start hands over to the first, and a missing server is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>


#include "app_harness.hpp"
#include "keyboard.hpp"
#include "core/json.hpp"
#include "desktop/channel_client.hpp"
#include "support/patterns.hpp"
#include "support/server_harness.hpp"

namespace zenip::desktop::testing {
namespace {

// Every page reports where it is, its user agent and whether it lives in a tab view;
// `extra` runs after, with `call(name, args)` answering {ok} or {err}.
std::string page_script(const std::string& extra) {
  return R"JS(
const report = (o) => fetch('/report', { method: 'POST',
  body: JSON.stringify(Object.assign({ at: location.pathname + location.search }, o)) });
const call = async (cmd, args) => {
  try { return { ok: await window.zenipApp.invoke(cmd, args) }; } catch (e) { return { err: String(e.message) }; }
};
(async () => {
  await report({ ua: navigator.userAgent, tabViews: window.zenipTabViews === true, bridge: !!window.zenipApp });
)JS" + extra + "\n})();\n";
}

std::string channel_answer(std::uint16_t port, const std::string& token, const std::string& message) {
  ChannelClient client(port);
  client.send(token + "\n" + message + "\n");
  return client.read_line().value_or("<closed>");
}

std::pair<std::uint16_t, std::string> read_app_sock(const std::filesystem::path& path) {
  std::string text = zenip::testing::read_text(path);
  auto space = text.find(' ');
  return {static_cast<std::uint16_t>(std::stoi(text.substr(0, space))), text.substr(space + 1, 64)};
}

TEST_F(AppTest, TheFirstWindowGoesToTheWelcomePageWithTheAppsUserAgent) {
  scenario(page_script(""));
  Child app = start_app(app_env());
  auto first = report_with(R"("at":"/welcome")");
  ASSERT_TRUE(first) << log();
  EXPECT_NE(first->find("zenip-app/0.7.1"), std::string::npos) << *first;
  EXPECT_NE(first->find(R"("tabViews":true)"), std::string::npos) << *first;
  EXPECT_NE(first->find(R"("bridge":true)"), std::string::npos) << *first;
  EXPECT_TRUE(std::filesystem::exists(home() / "app-started"));

  // app.sock: port and token, mode 0600; `open` makes a new window on the server.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(home() / "app.sock"); }));
  std::string text = zenip::testing::read_text(home() / "app.sock");
  EXPECT_TRUE(zenip::testing::matches_whole(text, "^[0-9]+ [0-9a-f]{64}\n$")) << text;
  struct stat info {};
  ::stat((home() / "app.sock").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto [port, token] = read_app_sock(home() / "app.sock");
  EXPECT_EQ(channel_answer(port, token, R"({"open":"http://localhost:1/d/doc-1?x=1"})"), R"({"ok":true})");
  EXPECT_TRUE(report_with(R"("at":"/d/doc-1?x=1")"));
  EXPECT_EQ(channel_answer(port, token, R"({"raise":"true"})"), R"({"error":"expected open or raise","ok":false})");
  EXPECT_EQ(channel_answer(port, token, R"({"info":true})"),
            R"({"cli":")" + cli_beside_app().string() + R"(","ok":true})");
  std::string state = channel_answer(port, token, R"({"update":"state"})");
  EXPECT_TRUE(state.starts_with(R"({"ok":true,"state":{"changelog":)")) << state;

  // At exit the app removes its channel file.
  app.stop();
  EXPECT_FALSE(std::filesystem::exists(home() / "app.sock"));
}

// Help › Take the Tour, chosen from the keyboard as a person without a mouse would:
// F10 opens the menu bar's first menu, Left goes round to Help, its last, Down to the
// item and Return takes it. Not the first start, so only the menu leads to /welcome.
TEST_F(AppTest, HelpTakeTheTourGoesToTheWelcomePage) {
  scenario(page_script(""));
  std::filesystem::create_directories(home());
  zenip::testing::write_text(home() / "app-started", "");
  auto env = app_env();
  env["ZENIP_APP_BEHIND"] = std::nullopt;  // a window that takes the keyboard
  Child app = start_app(env);
  ASSERT_TRUE(report_with(R"("at":"/")")) << log();
  EXPECT_FALSE(requested("/welcome"));
  bool reached = false;
  // The window maps under the pointer at the screen's corner; until it has the keyboard
  // a press may go nowhere, so the keys are pressed again until the page moves.
  for (int round = 0; round < 10 && !reached; ++round) {
    ASSERT_TRUE(press_keys(display(), 200, 200, {"Escape", "F10", "Left", "Down", "Return"}));
    reached = eventually([&] { return requested("/welcome"); }, 1500ms);
  }
  EXPECT_TRUE(reached) << log();
  EXPECT_TRUE(report_with(R"("at":"/welcome")")) << log();
}

TEST_F(AppTest, PagesCallCommandsAsTheirOriginAllows) {
  scenario(page_script(R"JS(
  if (location.pathname !== '/welcome') return;
  await report({ step: 'calls',
    retry: await call('server_retry'),
    badCount: await call('set_attention', { count: 1.5 }),
    count: await call('set_attention', { count: 3 }),
    fullScreen: await call('window_full_screen'),
    phase: (await call('update_state')).ok.phase,
    unknown: await call('open_devtools'),
    notServers: await call('tab_view_show', { tab: 'd:x', address: 'http://localhost:' + location.port + '/x', close: false }),
    relative: await call('tab_view_show', { tab: 'd:x', address: '/d/1', close: false }) });
  const frame = document.createElement('iframe');
  frame.srcdoc = '<script>parent.postMessage(String(!!window.zenipApp), "*")<\/script>';
  window.addEventListener('message', (e) => report({ step: 'frame', bridge: e.data }));
  document.body.appendChild(frame);
)JS"));
  Child app = start_app(app_env());
  auto calls = report_with(R"("step":"calls")");
  ASSERT_TRUE(calls) << log();
  json::value got = json::parse(*calls);
  EXPECT_EQ(got.at("retry").at("err"), "Command server_retry not allowed by ACL");
  EXPECT_TRUE(got.at("badCount").as_object().contains("err"));
  EXPECT_TRUE(got.at("count").at("ok").is_null());
  EXPECT_EQ(got.at("fullScreen").at("ok"), false);
  EXPECT_EQ(got.at("unknown").at("err"), "Command open_devtools not allowed by ACL");
  EXPECT_EQ(got.at("notServers").at("err"), "only the server's pages show as tabs");
  EXPECT_EQ(got.at("relative").at("err"), "/d/1: relative URL without a base");
  auto frame = report_with(R"("step":"frame")");
  ASSERT_TRUE(frame);
  EXPECT_NE(frame->find(R"("bridge":"false")"), std::string::npos) << *frame;
}

TEST_F(AppTest, TabViewsAreMadeReusedAndKeptToFive) {
  // /welcome shows d:1 twice (one view), then each /d/N?chain shows the next up to 6;
  // /d/6 then asks again for d:1 (evicted: made anew) and d:5 (kept: no new load).
  scenario(page_script(R"JS(
  const show = (tab, path, close = false) =>
    call('tab_view_show', { tab, address: location.origin + path, close });
  if (location.pathname === '/welcome') {
    await call('tab_view_own', { tab: 's:home' });
    const first = await show('d:1', '/d/1?chain');
    const again = await show('d:1', '/d/1?other');
    await report({ step: 'shown', first, again });
  }
  const n = Number(location.pathname.split('/')[2]);
  if (location.search === '?chain' && n < 6) await show('d:' + (n + 1), '/d/' + (n + 1) + '?chain');
  if (location.search === '?chain' && n === 6) {
    await show('d:1', '/d/1?again');
    await show('d:5', '/d/5?again');
    await report({ step: 'done' });
  }
)JS"));
  Child app = start_app(app_env());
  auto shown = report_with(R"("step":"shown")");
  ASSERT_TRUE(shown) << log();
  EXPECT_NE(shown->find(R"("first":{"ok":null},"again":{"ok":null})"), std::string::npos) << *shown;
  ASSERT_TRUE(report_with(R"("step":"done")")) << log();
  EXPECT_TRUE(eventually([&] { return requested("/d/1?again"); }));
  // A real span, the thing tested: a page wrongly loaded asks for itself within it, and
  // the app tells nothing when it loads none.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(requested("/d/1?other"));
  EXPECT_FALSE(requested("/d/5?again"));
  for (int n = 1; n <= 6; ++n) {
    std::string page = "/d/" + std::to_string(n) + "?chain";
    EXPECT_TRUE(report_with(R"("at":")" + page + R"(","ua")")) << page;
  }
}

TEST_F(AppTest, WithoutAServerTheFailureIsShownAndReported) {
  Child app = start_app(app_env(false));
  std::string expected = "zenip: " + cli_beside_app().string() +
                         ": the server's status named no address\n";
  EXPECT_TRUE(eventually([&] { return log().find(expected) != std::string::npos; })) << log();
  // A real span, the thing tested: a page wrongly asked for comes within it.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(requests().empty());
}

TEST_F(AppTest, ASecondStartRaisesTheFirstAndEnds) {
  scenario(page_script(""));
  auto env = app_env();
  env["ZENIP_HOME"] = std::nullopt;  // one app per user only without ZENIP_HOME
  std::filesystem::path default_home = root.path() / "user" / ".config" / "zenip";
  Child first = start_app(env);
  ASSERT_TRUE(report_with(R"("at":"/welcome")")) << log();
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(default_home / "app.sock"); }));
  Child second = start_app(env, "second.log");
  EXPECT_EQ(second.wait_exit(zenip::testing::patience), 0) << log("second.log");
  // Raising with one window open opens nothing new: a real span, the thing tested, in
  // which a new window would report its page.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(reports().size(), 1u);
}

}  // namespace
}  // namespace zenip::desktop::testing

namespace zenip::desktop::testing {
namespace {

// A real `zenip server run` in the app's home: its socket hands the app key to the
// program zenip_app beside it, and to nobody else.
class WithRealServer : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (IsSkipped()) return;
    // It may start the app: the desktop is not switched off. It must end well (server_harness).
    server_ = std::make_unique<zenip::testing::ServerProcess>(
        home(), std::map<std::string, std::string>{{"ZENIP_NO_DESKTOP", ""}},
        std::vector<std::string>{"server", "run", "--port", "0"}, cli_beside_app());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(home() / "zenip.sock"); })) << server_->log();
  }
  std::unique_ptr<zenip::testing::ServerProcess> server_;
};

TEST_F(WithRealServer, TheServersPagesGetTheKeyAndNoOtherOrigin) {
  scenario(page_script(R"JS(
  if (location.pathname === '/welcome') {
    await report({ step: 'key', key: await call('app_key') });
    location.assign('http://localhost:' + location.port + '/by-name');
  }
  if (location.pathname === '/by-name') await report({ step: 'by-name', key: await call('app_key') });
)JS"));
  Child app = start_app(app_env());
  auto key = report_with(R"("step":"key")");
  ASSERT_TRUE(key) << log();
  EXPECT_TRUE(zenip::testing::contains_match(*key, R"("key":\{"ok":"[0-9a-f]{64}"\})")) << *key;
  auto by_name = report_with(R"("step":"by-name")");
  ASSERT_TRUE(by_name) << log();
  EXPECT_NE(by_name->find(R"("err":"only the server's pages get the key")"), std::string::npos) << *by_name;
  // The server's first key made it require the key from now on.
  EXPECT_TRUE(std::filesystem::exists(home() / "app-key-required"));
  EXPECT_EQ(log().find("the server's key"), std::string::npos) << log();
}

}  // namespace
}  // namespace zenip::desktop::testing

namespace zenip::desktop::testing {
namespace {

TEST_F(AppTest, TryAgainOnTheStartPageFindsTheServerOnceItRuns) {
  scenario(page_script(""));
  zenip::testing::write_text(pages_dir() / "down", "");
  auto env = app_env();
  env["ZENIP_APP_BEHIND"] = std::nullopt;  // a window that takes the keyboard
  Child app = start_app(env);
  ASSERT_TRUE(eventually([&] { return log().find("the stand-in server is down") != std::string::npos; })) << log();
  EXPECT_NE(log().find("zenip: " + std::string(ZENIP_FAKES_DIR) + "/app-status-cli: the stand-in server is down\n\n" +
                       cli_beside_app().string() + ": the server's status named no address\n"),
            std::string::npos)
      << log();
  std::filesystem::remove(pages_dir() / "down");
  // "Try again" sits under the failure, in the middle of the window (which, without a
  // window manager, lies at the screen's corner): clicks down the middle find it. The
  // first start was the failed one, so the pages open at the server's address, not
  // the tour.
  bool shown = false;
  for (int y = 380; y < 700 && !shown; y += 6) {
    ASSERT_TRUE(click_at(display(), 640, y));
    shown = eventually([&] { return requested("/"); }, 150ms);
  }
  shown = shown || eventually([&] { return requested("/"); });
  EXPECT_TRUE(shown) << log();
  EXPECT_FALSE(requested("/welcome"));
}

}  // namespace
}  // namespace zenip::desktop::testing

namespace zenip::desktop::testing {
namespace {

TEST_F(WithRealServer, ZenipOpenShowsTheDocumentInANewAppWindow) {
  scenario(page_script(""));
  Child app = start_app(app_env());
  ASSERT_TRUE(report_with(R"("at":"/welcome")")) << log();
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(home() / "app.sock"); }));
  zenip::testing::write_text(root.path() / "notes.md", "# Notes\n");
  process::Command open;
  open.argv = {ZENIP_BINARY, "open", (root.path() / "notes.md").string()};
  open.env = {{"ZENIP_HOME", home().string()}, {"ZENIP_NO_DESKTOP", std::nullopt}, {"ZENIP_NO_BROWSER", std::nullopt}};
  process::Result opened = process::run(open);
  ASSERT_TRUE(opened.success()) << opened.stderr_text;
  json::value answer = json::parse(opened.stdout_text);
  std::string document(answer.at("id").as_string());
  EXPECT_EQ(answer.at("browser").at("browser"), "zenip app") << opened.stdout_text;
  // The app opens the server's page for it, moved onto the address the app uses.
  auto shown = report_with(R"("at":"/d/)" + document);
  ASSERT_TRUE(shown) << log();
  EXPECT_NE(shown->find("zenip-app/0.7.1"), std::string::npos);
}

}  // namespace
}  // namespace zenip::desktop::testing
