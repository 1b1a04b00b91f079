// link.unfurl and the GitHub extension against a real server, with the link
// stand-ins (tests/fakes/links) first on its PATH.
#include <gtest/gtest.h>

#include <thread>

#include "core/text.hpp"
#include "support/eventually.hpp"
#include "server/settings_feature/settings_server.hpp"

namespace zenip::testing {
namespace {

using server::http::testing::send_request;

// Shared by several tests, and asking for the same link again is what shows whether an answer was
// kept.
const std::string pull_link = "https://github.com/o/r/pull/12";
// This is a whole config.toml. It has no [privacy] section, so link previews are left at their
// default, and LinkKinds relies on that to get "page" for a plain link.
const std::string github_on = "migrated = 1\n[github]\nenabled = true\n";

std::map<std::string, std::string> link_env(const TempDir& dir, std::map<std::string, std::string> more = {}) {
  std::map<std::string, std::string> env = {
      {"PATH", std::string(ZENIP_FAKES_DIR) + "/links:/usr/bin:/bin"},
      {"ZENIP_FAKE_LOG", (dir / "calls.log").string()},
  };
  // Assignment replaces an entry of the same name, so a test can override PATH or the log as well
  // as add variables.
  for (auto& [name, value] : more) env[name] = value;
  return env;
}

// Reads the log anew at each call and returns the gh lines in the order they were written. The
// count runs from the start of the test, so a later check expects the earlier calls too.
std::vector<std::string> gh_calls(const TempDir& dir) {
  std::vector<std::string> out;
  std::string log = read_text(dir / "calls.log");
  for (auto line : text::split_lines(log, text::LineEnds::final_feed_ends)) {
    // The tab belongs to the match: it ends the program's name, so a longer name that begins with
    // gh is not counted.
    if (line.starts_with("gh\t")) out.emplace_back(line);
  }
  return out;
}

// Returns the whole reply, not just its result, so that a test can look at a refusal through
// outcome() as well as at a card. An explicit fresh is sent even when it is false.
json::value unfurl(SettingsServer& server, const std::string& url, bool fresh = false) {
  return server.socket_call("link.unfurl", json::object{{"url", url}, {"fresh", fresh}});
}

TEST(LinkUnfurl, AGithubPullBecomesItsCardAndIsKept) {
  TempDir calls;
  SettingsServer server(link_env(calls));
  write_text(server.home / "config.toml", github_on);
  auto reply = unfurl(server, pull_link);
  // Stops here on an error reply, which would have no result for the lines below to read.
  ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
  EXPECT_EQ(json::to_compact(reply.at("result")),
            R"({"title":"Add the topic","state":"open","card":{"place":"o/r","tone":"open","facts":[)"
            R"({"kind":"person","text":"mona"},{"kind":"branch","text":"topic → main"},{"kind":"diff","text":"+12 −3"}]}})");
  EXPECT_EQ(unfurl(server, pull_link).at("result"), reply.at("result"));
  EXPECT_EQ(gh_calls(calls).size(), 1u);
  // fresh forgets the kept answer: gh is asked again.
  EXPECT_EQ(unfurl(server, pull_link, true).at("result"), reply.at("result"));
  EXPECT_EQ(gh_calls(calls).size(), 2u);
  // A failed lookup is kept as its error.
  auto failed = unfurl(server, "https://github.com/o/r/pull/404");
  // The failure comes back inside the result, as a lone error member. The call itself does not
  // fail, unlike for a link that is refused.
  EXPECT_EQ(json::to_compact(failed.at("result")), R"({"error":"gh failed: HTTP 404: Not Found"})");
}

// Four callers ask for one link that is not kept yet. They must all get the same card from a
// single run of gh.
TEST(LinkUnfurl, CallsAtOnceShareOneLookup) {
  TempDir calls;
  SettingsServer server(link_env(calls));
  write_text(server.home / "config.toml", github_on);
  // Sized before the threads start and not resized after, so the references they hold stay valid.
  // Each thread writes its own element, which is why no lock is needed.
  std::vector<json::value> replies(4);
  std::vector<std::thread> callers;
  for (auto& reply : replies) {
    // reply is itself a reference to one element, so the capture stays with that element when the
    // loop moves on to the next.
    callers.emplace_back([&] { reply = unfurl(server, "https://github.com/o/r/pull/13"); });
  }
  // The replies may be read only after all the joins, as until then a thread may still be writing
  // its element.
  for (auto& caller : callers) caller.join();
  for (const auto& reply : replies) {
    EXPECT_EQ(json::to_compact(reply.at("result")), R"({"title":"Slow","state":"merged","card":{"place":"o/r","tone":"merged"}})");
  }
  // Comparing the whole list checks two things at once: gh ran once, and with exactly these
  // arguments, which the log separates by tabs.
  EXPECT_EQ(gh_calls(calls), std::vector<std::string>{"gh\tapi\trepos/o/r/pulls/13"});
}

// With a wait of 0 ms the call answers before the lookup is done, and the lookup goes on without
// it. Later calls pick up its outcome.
TEST(LinkUnfurl, WithoutAnAnswerTimeTheFirstCallIsPending) {
  TempDir calls;
  SettingsServer server(link_env(calls, {{"ZENIP_LOOKUP_ANSWER_MS", "0"}}));
  write_text(server.home / "config.toml", github_on);
  EXPECT_EQ(json::to_compact(unfurl(server, pull_link).at("result")), R"({"pending":true})");
  json::value last;
  // Polls with the same link until the answer is no longer pending. last lives outside the lambda
  // so that the final reply can be checked. If time runs out, it still holds the pending reply,
  // and the title check below fails.
  eventually([&] {
    last = unfurl(server, pull_link).at("result");
    return !last.as_object().contains("pending");
  });
  EXPECT_EQ(last.at("title"), "Add the topic");
  // However many polls it took, gh ran once: a poll joins the running lookup or reads the kept
  // answer, and starts nothing.
  EXPECT_EQ(gh_calls(calls).size(), 1u);
}

// A refusal is an error reply with one message for all causes, and it must come before any program
// is run.
TEST(LinkUnfurl, RefusesLinksOfNoKindOrOfAKindSwitchedOff) {
  TempDir calls;
  SettingsServer server(link_env(calls));
  write_text(server.home / "config.toml", "migrated = 1\n");
  const std::string message =
      "only Jira issues and GitHub pull requests, issues, commits, runs and releases are looked up, while their "
      "integration is on";
  for (std::string url : {pull_link, std::string("http://localhost:8080/"), std::string("http://10.0.0.1/"),
                           std::string("http://[::ffff:127.0.0.1]/"), std::string("not a link")}) {
    auto reply = unfurl(server, url);
    EXPECT_EQ(outcome(reply), (std::pair<std::string, std::string>{"unsupported_link", message})) << url;
  }
  // With previews off, even an ordinary public page is refused.
  write_text(server.home / "config.toml", "migrated = 1\n[privacy]\nlink_previews = false\n");
  EXPECT_EQ(outcome(unfurl(server, "https://example.com/")).first, "unsupported_link");
  EXPECT_TRUE(gh_calls(calls).empty());
  // A null fresh is not the same as leaving it out. The link would be refused here too, so the
  // code shows that the parameters are checked before the link.
  auto bad = server.socket_call("link.unfurl", json::object{{"url", pull_link}, {"fresh", nullptr}});
  EXPECT_EQ(outcome(bad).first, "invalid_params");
}

// link.kinds names, for each link in order, what link.unfurl would look it up as, and
// null for the links link.unfurl refuses (those of the test above): the pages ask for
// no other. A GitHub link that names no pull request or issue is an ordinary page.
TEST(LinkKinds, NamesTheLinksUnfurlLooksUpAndNoOther) {
  TempDir calls;
  SettingsServer server(link_env(calls));
  // The replies are compared by position: a pull request, an issue, a repository's own page, a
  // local address and text that is no link.
  const json::array urls = {json::value(pull_link), json::value("https://github.com/o/r/issues/3"),
                            json::value("https://github.com/o/r"), json::value("http://localhost:8080/"),
                            json::value("not a link")};
  // Asks the same running server each time, so the two answers below differ only through the
  // config file written in between.
  auto kinds = [&] {
    auto reply = server.socket_call("link.kinds", json::object{{"urls", urls}});
    return json::to_compact(reply.at("result"));
  };
  write_text(server.home / "config.toml", "migrated = 1\n[privacy]\nlink_previews = false\n");
  EXPECT_EQ(kinds(), R"({"kinds":[null,null,null,null,null]})");
  write_text(server.home / "config.toml", github_on);
  EXPECT_EQ(kinds(), R"({"kinds":["github_pull","github_issue","page",null,null]})");
  auto bad = server.socket_call("link.kinds", json::object{{"urls", "one"}});
  EXPECT_EQ(outcome(bad).first, "invalid_params");
}

// One server is taken through its states in order: flag off, flag on but unpaired, paired,
// unpaired again. The steps build on each other and cannot be reordered.
TEST(GithubExtension, PairsOnlyForTheHumanAndGuardsItsRoutes) {
  TempDir calls;
  SettingsServer server(link_env(calls));
  // Sends a plain HTTP request, as the extension would. Without headers it carries neither a key
  // nor a content type.
  auto post = [&](const std::string& route, server::http::testing::Headers headers, const std::string& body = {}) {
    return send_request(server.http_port, "POST", "/api/github-extension/" + route, headers, body);
  };
  // The flag is off: the routes are "off", pairing is refused.
  auto off = post("status", {});
  EXPECT_EQ(off.status, 404u);
  EXPECT_EQ(json::parse(off.body).at("error").at("code"), "off");
  EXPECT_EQ(outcome(server.page_call("github_extension.pair")).first, "invalid_request");
  write_text(server.home / "config.toml", "migrated = 1\n[flags]\ngithub_extension = true\n");
  auto unpaired = post("status", {{"x-zenip-extension-key", "anything"}});
  EXPECT_EQ(unpaired.status, 401u);
  EXPECT_EQ(json::parse(unpaired.body).at("error").at("message"),
            "zenip is paired with no extension. Pair it under Settings › Experimental › Questions from GitHub.");
  // The same method is refused over the socket and allowed to a page, so a program on the socket
  // cannot get itself a key.
  EXPECT_EQ(outcome(server.socket_call("github_extension.pair")).first, "forbidden");
  auto paired = server.page_call("github_extension.pair");
  ASSERT_EQ(outcome(paired).first, "ok") << json::to_compact(paired);
  // The pairing reply carries the key in clear text. The test holds on to it, as the file written
  // by the server does not contain it.
  std::string key(paired.at("result").at("key").as_string());
  EXPECT_EQ(key.size(), 64u);
  // Only the digest is kept.
  EXPECT_EQ(read_text(server.home / "github-extension-key").find(key), std::string::npos);
  struct Case {
    std::string key;
    unsigned status;
  };
  std::string wrong = key;
  // Picks a first character that surely differs: a key starting with a gets b, any other gets a.
  // The wrong key keeps the right length.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  // Blanks around the right key are ignored, while one changed character or an empty key gives
  // 401.
  for (const auto& c : std::vector<Case>{{"  " + key + " ", 200}, {wrong, 401}, {"", 401}}) {
    auto reply = post("status", {{"x-zenip-extension-key", c.key}});
    EXPECT_EQ(reply.status, c.status) << c.key << " " << reply.body;
  }
  auto ok = post("status", {{"x-zenip-extension-key", key}});
  EXPECT_EQ(json::parse(ok.body).at("paired"), true);
  // A body is read before the key: no content type is 415 even without a key.
  EXPECT_EQ(post("ask", {}, "{}").status, 415u);
  // Broken JSON gives 400. Sound JSON that does not fit the expected shape gives 422, below, with
  // the offending value named.
  EXPECT_EQ(post("ask", {{"content-type", "application/json"}}, "{").status, 400u);
  auto misfit = post("ask", {{"content-type", "application/json"}}, R"({"pull":"x","side":"left","start":1,"end":2,"text":"q"})");
  EXPECT_EQ(misfit.status, 422u);
  EXPECT_TRUE(misfit.body.starts_with("Failed to deserialize the JSON body into the target type: ")) << misfit.body;
  EXPECT_NE(misfit.body.find("unknown variant `left`"), std::string::npos) << misfit.body;
  // paired_at is a time while a key is valid and null after unpairing. From then on the key that
  // worked above is refused.
  auto status = server.page_call("github_extension.status");
  EXPECT_TRUE(status.at("result").at("paired_at").is_string());
  EXPECT_EQ(json::to_compact(server.page_call("github_extension.unpair").at("result")), R"({"paired_at":null})");
  EXPECT_EQ(post("status", {{"x-zenip-extension-key", key}}).status, 401u);
}

// The picture is put straight into the cache folder, so no lookup is needed. An SVG can carry
// scripts: the sandbox policy keeps them from running when the picture is opened by itself, and
// nosniff holds the browser to the declared type.
TEST(LinkImages, ServesOnlyCachedPictureNamesSandboxed) {
  TempDir calls;
  SettingsServer server(link_env(calls));
  write_text(server.home / "cache" / "links" / "0123456789abcdef.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  write_text(server.home / "secret.txt", "no");
  auto picture = send_request(server.http_port, "GET", "/api/link-image/0123456789abcdef.svg");
  EXPECT_EQ(picture.status, 200u);
  EXPECT_EQ(picture.header("content-security-policy"), "sandbox");
  EXPECT_EQ(picture.header("x-content-type-options"), "nosniff");
  // A well-formed name with no file behind it, a name with an encoded slash, and the right name
  // with another ending. All get the same 404 and text, so the reply does not tell the cases
  // apart.
  for (std::string name : {"0123456789abcdee.svg", "..%2Fsecret.txt", "0123456789abcdef.txt"}) {
    auto reply = send_request(server.http_port, "GET", "/api/link-image/" + name);
    EXPECT_EQ(reply.status, 404u) << name;
    EXPECT_EQ(reply.body, "no such picture");
  }
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// Disabling one integration drops the kept answers of the others too: Slack is switched, and the
// GitHub card is looked up again.
TEST(LinkUnfurl, SwitchingAnIntegrationForgetsTheKeptAnswers) {
  TempDir calls;
  SettingsServer server(link_env(calls));
  write_text(server.home / "config.toml", github_on);
  ASSERT_EQ(outcome(unfurl(server, pull_link)).first, "ok");
  auto disabled = server.page_call("integration.disable", json::object{{"id", "slack"}});
  ASSERT_EQ(outcome(disabled).first, "ok") << json::to_compact(disabled);
  // Writes the config whole again, so that GitHub is on for the second lookup whatever the switch
  // left in the file.
  write_text(server.home / "config.toml", github_on);
  ASSERT_EQ(outcome(unfurl(server, pull_link)).first, "ok");
  // The second unfurl did not ask for fresh, so a second gh call can only mean that the kept card
  // was gone.
  EXPECT_EQ(gh_calls(calls).size(), 2u);
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// Counts the views of a work item alone, so other acli commands in the log do not disturb the
// numbers. Like gh_calls, it counts from the start of the test.
std::size_t workitem_views(const TempDir& dir) {
  std::size_t count = 0;
  for (auto line : text::split_lines(read_text(dir / "calls.log"), text::LineEnds::final_feed_ends)) {
    if (line.starts_with("acli\tjira\tworkitem\tview")) ++count;
  }
  return count;
}

// The settings page switches through settings.integration.*: its switch must reach
// the kept previews as the agent's integration.* does.
TEST(LinkUnfurl, TheSettingsPagesSwitchForgetsAJiraCard) {
  const std::string jira_on = "migrated = 1\n[jira]\nenabled = true\n";
  const std::string issue_link = "https://acme.atlassian.net/browse/ABC-1";
  TempDir calls;
  SettingsServer server(link_env(calls));
  write_text(server.home / "config.toml", jira_on);
  auto card = unfurl(server, issue_link);
  ASSERT_EQ(outcome(card).first, "ok") << json::to_compact(card);
  // An ok outcome is not enough, since a failed lookup is also an ok reply with an error in its
  // result. Without a card here, the check after the switch would pass for nothing.
  ASSERT_TRUE(card.at("result").as_object().contains("card")) << json::to_compact(card);
  ASSERT_EQ(workitem_views(calls), 1u);

  auto off = server.page_call("settings.integration.disable", json::object{{"id", "jira"}});
  ASSERT_EQ(outcome(off).first, "ok") << json::to_compact(off);
  auto after = unfurl(server, issue_link);
  // Both a refusal without a result and a result without a card will do. contains() is asked first
  // because a refusal has no result to read.
  EXPECT_FALSE(after.as_object().contains("result") && after.at("result").as_object().contains("card")) << json::to_compact(after);

  // Back on (written by hand, as the agent's setup does): the card is looked up anew,
  // not served from before the switch.
  write_text(server.home / "config.toml", jira_on);
  auto again = unfurl(server, issue_link);
  ASSERT_EQ(outcome(again).first, "ok") << json::to_compact(again);
  // The count goes from 1 to 2 over two more unfurls, so the one made while Jira was off ran no
  // view, and the last one ran its own.
  EXPECT_EQ(workitem_views(calls), 2u);
}

}  // namespace
}  // namespace zenip::testing
