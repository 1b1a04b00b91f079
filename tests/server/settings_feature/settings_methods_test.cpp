// The settings methods against a real server: what an agent may change on its own
// over the local socket, what the settings page changes over /api/rpc, and what each
// answers and leaves in config.toml.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "server/settings_feature/settings_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// A null `value` leaves the member out altogether, so the same helper builds the params of get and
// unset, which take a key alone, and of set. It cannot build a set that carries an explicit null.
json::value params_of(std::string_view key, json::value value = nullptr) {
  json::object params;
  params["key"] = key;
  if (!value.is_null()) params["value"] = std::move(value);
  return params;
}

// The script does nothing but succeed; what counts is that a file of that name exists and its
// owner may run it. The permissions replace those the file was created with.
void write_program(const stdfs::path& path) {
  write_text(path, "#!/bin/sh\nexit 0\n");
  stdfs::permissions(path, stdfs::perms::owner_all);
}

TEST(ConfigGet, AnswersTheEntryOrSaysWhatIsWrong) {
  SettingsServer server;
  // Written after the server has started, so the `wide` with source `file` expected below also
  // shows that a running server picks up an edit made by hand.
  write_text(server.home / "config.toml", "[appearance]\npage_width = \"wide\"\n");
  struct Case {
    json::value params;
    std::string code;
    std::string text;  // the whole message, or a part of the entry's compact JSON
  };
  // The optional members of an entry show in these texts: `env` for server.port, which a variable
  // can set, and `sends` for github.enabled, whose data leaves the machine. The two agent keys
  // differ in their refusal: `claude` could be an agent's name but none is configured, while `my
  // agent`, with its space, does not make a setting key at all.
  const std::vector<Case> cases = {
      {params_of("server.port"), "ok", R"({"key":"server.port","value":4488,"source":"default","env":"ZENIP_PORT"})"},
      {params_of("appearance.page_width"), "ok", R"({"key":"appearance.page_width","value":"wide","source":"file"})"},
      {params_of("github.enabled"), "ok",
       R"({"key":"github.enabled","value":false,"source":"default","sends":"GitHub"})"},
      {params_of("no.such"), "invalid_request", "there is no setting no.such; `zenip config list` shows them all"},
      {params_of("agents.claude.command"), "invalid_request",
       "there is no agent claude, `zenip config agents` lists the ones found"},
      {params_of("agents.my agent.command"), "invalid_request",
       "there is no setting agents.my agent.command; `zenip config list` shows them all"},
      {params_of("conversations.floating_opacity"), "invalid_request",
       "conversations.floating_opacity belongs to the experimental feature"},
      {json::object{}, "invalid_params", "missing field `key`"},
      {json::array{"server.port"}, "ok", R"("key":"server.port")"},
  };
  for (const auto& c : cases) {
    json::value reply = server.socket_call("config.get", c.params);
    auto [code, message] = outcome(reply);
    EXPECT_EQ(code, c.code) << json::to_compact(c.params) << " " << message;
    if (code == "ok") {
      // Looked for as a part, not compared whole, so that the case given by place can name just
      // the start of the entry.
      EXPECT_NE(json::to_compact(reply.at("result")).find(c.text), std::string::npos) << json::to_compact(reply);
    } else {
      EXPECT_NE(message.find(c.text), std::string::npos) << message;
    }
  }
  // The experimental text names the command that turns the feature on.
  auto [code, message] = outcome(server.socket_call("config.get", params_of("conversations.floating_opacity")));
  EXPECT_NE(message.find("`zenip config set flags.see_through_floating true` turns it on"), std::string::npos)
      << message;
}

// An agent turns nothing on that sends data away without the human; outside a
// session it is told to ask in a session or use the settings page.
TEST(ConfigSet, AnAgentOutsideASessionNeedsPermissionForWhatSendsDataAway) {
  SettingsServer server;
  struct Case {
    std::string key;
    json::value value;
    std::string code;
    std::string party;
  };
  // What decides is the value as well as the key: github.enabled needs permission for true and not
  // for false, external_images for `load` and not for `ask`. Text is read by the setting's kind
  // first, so "yes" asks just as "true" does, and "+4488" is stored as the number 4488. A value
  // that does not fit, such as port -1, is refused as invalid_request. The cases share one server
  // and run in order, so each starts from the file the earlier ones left.
  const std::vector<Case> cases = {
      {"github.enabled", "true", "permission_needed", "GitHub"},
      {"github.enabled", false, "ok", ""},
      {"privacy.external_images", "ask", "ok", ""},
      {"privacy.external_images", "load", "permission_needed", "the hosts of images in pages"},
      {"jira.enabled", "yes", "permission_needed", "Atlassian"},
      {"appearance.page_width", "wide", "ok", ""},
      {"server.port", "+4488", "ok", ""},
      {"server.port", "-1", "invalid_request", ""},
      {"appearance.page_width", "huge", "invalid_request", ""},
  };
  for (const auto& c : cases) {
    // A config.toml that does not exist yet counts as empty text, which lets the comparison after
    // a refusal work before anything has been written.
    std::string before = stdfs::exists(server.home / "config.toml") ? server.config_text() : "";
    auto [code, message] = outcome(server.socket_call("config.set", params_of(c.key, c.value)));
    EXPECT_EQ(code, c.code) << c.key << " " << message;
    if (c.code == "permission_needed") {
      EXPECT_EQ(message, c.key + " sends to " + c.party +
                             "; an agent turns it on only with the human's permission, which it asks for in its "
                             "thread of a zenip session. Outside a session, set it in the settings page.");
    }
    if (c.code != "ok") {
      EXPECT_EQ(server.config_text(), before) << c.key << ": nothing changes when refused";
    }
  }
  // Both lines come from accepted cases that a refused one followed: 4488 then -1, `ask` then
  // `load`. Finding them at the end shows that the later refusals did not disturb them.
  EXPECT_NE(server.config_text().find("port = 4488"), std::string::npos) << server.config_text();
  EXPECT_NE(server.config_text().find("external_images = \"ask\""), std::string::npos) << server.config_text();
}

// Inside a live session the human is asked in the agent's thread: the change files a
// permission request and waits; Deny refuses it, Allow lets it through. Outside one
// it is refused at once, with nothing filed.
TEST(ConfigSet, WhoCountsAsAnAgentOfALiveSession) {
  // The state covers each way a caller can match or fail to. In the open session s1 the lead is
  // known by its pane, the helper by its tool's session, and the third has a `left_at`. Session s2
  // is marked closed though its lead never left.
  const std::string state = R"({"sessions":[
    {"id":"s1","name":"work","cwd":"/work","created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-01T10:00:00Z",
     "collaborators":[
       {"name":"lead","role":"lead","color":"#DC2626","joined_at":"2024-05-01T10:00:00Z","agent":{"pane":"w1:p9"}},
       {"name":"helper","role":"delegate","color":"#EA580C","joined_at":"2024-05-01T10:00:00Z","agent":{"session":"abc"}},
       {"name":"gone","role":"delegate","color":"#CA8A04","joined_at":"2024-05-01T10:00:00Z",
        "left_at":"2024-05-01T11:00:00Z","agent":{"pane":"w1:p3"}}]},
    {"id":"s2","name":"old","cwd":"/work","created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-01T10:00:00Z",
     "closed":true,
     "collaborators":[
       {"name":"lead","role":"lead","color":"#DC2626","joined_at":"2024-05-01T10:00:00Z","agent":{"pane":"w2:p1"}}]}],
   "documents":[],"comments":[],"events":[],"cursor":0,"counters":{"session":2}})";
  SettingsServer server({}, state);
  struct Case {
    std::string caller;
    std::string code;
    std::string collaborator;  // who the request is filed for, when one is
  };
  // A case with a collaborator gets a request that the loop denies, hence permission_denied. A
  // case without one is refused with permission_needed and must not leave a request behind, since
  // that would shift the ids checked below.
  const std::vector<Case> cases = {
      {"{}", "permission_needed", ""},
      {R"({"pane":"w1:p9"})", "permission_denied", "lead"},
      {R"({"session":"abc"})", "permission_denied", "helper"},
      {R"({"pane":"w9:p9","session":"abc"})", "permission_denied", "helper"},  // the tool's session when no pane matches
      {R"({"pane":"w1:p3"})", "permission_needed", ""},                        // that agent left
      {R"({"pane":"w2:p1"})", "permission_needed", ""},                        // its session is closed
  };
  // Request ids count up from p1, so this counter predicts the next one. The three cases with a
  // collaborator use p1 to p3; the refused callers take no number.
  int filed = 0;
  for (const auto& c : cases) {
    json::value params = params_of("github.enabled", true);
    params.as_object()["caller"] = json::parse(c.caller);
    // config.set does not answer until the human has decided, so it runs on a thread of its own
    // while this one plays the human. The lambda holds `params` by reference. A future from
    // std::async waits for its task when destroyed, and `asked` goes before `params`, so the
    // object outlives the call that reads it even if an assertion leaves the test early.
    auto asked = std::async(std::launch::async, [&] { return server.socket_call("config.set", params); });
    if (!c.collaborator.empty()) {
      const std::string id = "p" + std::to_string(++filed);
      json::value request;
      // The other thread's call reaches the server at no fixed moment, so the open requests are
      // polled. `request` stays null until one is found, which the assertion after it relies on.
      // Taking the first entry works because the request of the case before has been decided and
      // is off the list.
      eventually([&] {
        json::value open = server.socket_call("permission.list", json::object{{"session", "work"}}).at("result");
        if (open.at("permissions").as_array().empty()) return false;
        request = open.at("permissions").at(0);
        return true;
      });
      ASSERT_TRUE(request.is_object()) << c.caller;
      EXPECT_EQ(request.at("id").as_string(), id);
      EXPECT_EQ(request.at("collaborator").as_string(), c.collaborator);
      EXPECT_EQ(request.at("tool").as_string(), "zenip config set");
      EXPECT_EQ(request.at("summary").as_string(), "github.enabled = true, sends to GitHub");
      // The input holds the key and value of the change and leaves out the caller, which the
      // request shows as its collaborator instead.
      EXPECT_EQ(json::to_compact(request.at("input")), R"({"key":"github.enabled","value":true})");
      EXPECT_EQ(json::to_compact(request.at("options")),
                R"([{"id":"once","label":"Allow","behavior":"allow"},{"id":"deny","label":"Deny","behavior":"deny"}])");
      // The decision has to come before `asked.get()`: the pending config.set returns once it is
      // made, and waiting for the reply first would leave both sides waiting.
      server.page_call("permission.decide", json::object{{"id", id}, {"option", "deny"}});
    }
    auto [code, message] = outcome(asked.get());
    EXPECT_EQ(code, c.code) << c.caller << " " << message;
    if (code == "permission_denied") {
      EXPECT_EQ(message, "the human did not allow github.enabled = true");
    }
  }
  // None of the six cases was allowed, so the file must not have gained a github table.
  EXPECT_EQ(server.config_text().find("[github]"), std::string::npos) << server.config_text();

  // Allowed, the change goes through.
  json::value params = params_of("github.enabled", true);
  params.as_object()["caller"] = json::parse(R"({"pane":"w1:p9"})");
  auto asked = std::async(std::launch::async, [&] { return server.socket_call("config.set", params); });
  // The decision names the request by id, so it must not be sent before the request has been
  // filed.
  eventually([&] {
    json::value open = server.socket_call("permission.list", json::object{{"session", "work"}}).at("result");
    return !open.at("permissions").as_array().empty();
  });
  // p1 to p3 went to the denied requests above, so this one is p4. Adding a case with a
  // collaborator to the table moves this number. `once` is the id of the Allow option.
  server.page_call("permission.decide", json::object{{"id", "p4"}, {"option", "once"}});
  EXPECT_EQ(outcome(asked.get()).first, "ok");
  EXPECT_NE(server.config_text().find("[github]"), std::string::npos) << server.config_text();
}

TEST(ConfigSet, TheSettingsPageChangesWhatSendsDataAwayWithoutAsking) {
  SettingsServer server;
  json::value reply = server.page_call("settings.set", params_of("github.enabled", true));
  ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
  // The answer is the entry as it reads after the change, in the form config.get gives, so the
  // source has moved from `default` to `file`.
  EXPECT_EQ(json::to_compact(reply.at("result")),
            R"({"key":"github.enabled","value":true,"source":"file","sends":"GitHub"})");
  // The local socket never takes the page's form.
  EXPECT_EQ(outcome(server.socket_call("settings.set", params_of("github.enabled", false))).first, "forbidden");
}

TEST(ConfigUnset, BothFormsAnswerTheSameAndNeitherAsks) {
  SettingsServer server;
  // Both values send data away. Going back to the default asks nothing even where the default
  // sends too, as it does for external_images.
  write_text(server.home / "config.toml", "[github]\nenabled = true\n\n[privacy]\nexternal_images = \"load\"\n");
  json::value agent = server.socket_call("config.unset", params_of("github.enabled"));
  json::value page = server.page_call("settings.unset", params_of("privacy.external_images"));
  ASSERT_EQ(outcome(agent).first, "ok") << json::to_compact(agent);
  ASSERT_EQ(outcome(page).first, "ok") << json::to_compact(page);
  EXPECT_EQ(json::to_compact(agent.at("result")),
            R"({"key":"github.enabled","value":false,"source":"default","sends":"GitHub"})");
  // The default is also `load`, so the value is the same before and after; the source going from
  // `file` to `default` is what shows that the line was removed.
  EXPECT_EQ(json::to_compact(page.at("result")),
            R"({"key":"privacy.external_images","value":"load","source":"default","sends":"the hosts of images in pages"})");
  // The key is no longer in the file. Unsetting it again is not an error and answers the same
  // entry, this time over the page's form after the agent's form removed it.
  json::value again = server.page_call("settings.unset", params_of("github.enabled"));
  EXPECT_EQ(again.at("result"), agent.at("result"));
  EXPECT_EQ(server.config_text().find("enabled"), std::string::npos) << server.config_text();
}

TEST(ConfigSet, StartAtLoginWritesAndRemovesTheAutostartEntry) {
  SettingsServer server;
  const stdfs::path item = server.launch_agents / "zenip.server.desktop";
  // Setting the key has to create the folder as well as the entry, so the test first makes sure
  // that the folder is not there.
  ASSERT_FALSE(stdfs::exists(server.launch_agents));
  auto [set_code, set_message] = outcome(server.socket_call("config.set", params_of("server.start_at_login", "true")));
  ASSERT_EQ(set_code, "ok") << set_message;
  ASSERT_TRUE(stdfs::exists(item));
  std::string text = read_text(item);
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  // The entry carries this server's home, so a start at login opens the same home and not the
  // default one. The program is given by its canonical path, with symbolic links resolved. The
  // line breaks at both ends make this a match of the whole line, so an extra argument would fail
  // it.
  EXPECT_NE(text.find("\nExec=env ZENIP_HOME=" + server.home.string() + " ZENIP_NO_BROWSER=1 " +
                      stdfs::canonical(ZENIP_BINARY).string() + "\n"),
            std::string::npos)
      << text;
  // The first round removes the entry and the second finds none, which must still answer ok.
  for (int i = 0; i < 2; ++i) {
    auto [code, message] = outcome(server.socket_call("config.unset", params_of("server.start_at_login")));
    EXPECT_EQ(code, "ok") << message;
    EXPECT_FALSE(stdfs::exists(item));
  }
}

// With Claude Code installed, the offers name its two models; choosing one for the
// clean-up adds it under [agents] with the offer's command.
TEST(ConfigAgents, OffersTheInstalledToolsAndAddsTheChosenOne) {
  SettingsServer server;
  // The server's PATH is this one folder, so claude is the one tool it can find, whatever the
  // machine running the test has installed. The program is added after the start, so the search
  // has to happen when the agents are asked for.
  write_program(server.bin / "claude");
  json::value agents = server.socket_call("config.agents").at("result");
  ASSERT_EQ(agents.at("offers").as_array().size(), 2u) << json::to_compact(agents);
  const auto& haiku = agents.at("offers").at(0);
  EXPECT_EQ(haiku.at("name").as_string(), "claude-haiku");
  EXPECT_EQ(haiku.at("label").as_string(), "Claude Code (Haiku)");
  EXPECT_EQ(haiku.at("provider").as_string(), "Anthropic");
  EXPECT_EQ(agents.at("offers").at(1).at("name").as_string(), "claude-sonnet");
  EXPECT_EQ(agents.at("agents").at(0).at("path").as_string(), (server.bin / "claude").string());
  // A tool not found has no `path`, one without a configured command no `configured`.
  EXPECT_FALSE(agents.at("agents").at(1).as_object().contains("path")) << json::to_compact(agents);
  // Nothing is in config.toml yet, so `configured` is left out for the tool that was found as well
  // as for those that were not.
  for (const auto& agent : agents.at("agents").as_array()) {
    EXPECT_FALSE(agent.as_object().contains("configured")) << json::to_compact(agent);
  }
  EXPECT_EQ(json::to_compact(agents.at("agents").at(0).at("command")),
            R"(["claude","-p","--model","haiku","--tools","","--no-session-persistence","--setting-sources","","--strict-mcp-config","--system-prompt"])");

  // The agent's form asks, naming who receives the text; the page's form writes both.
  auto [code, message] = outcome(server.socket_call("config.set", params_of("dictation.cleanup_agent", "claude-haiku")));
  EXPECT_EQ(code, "permission_needed");
  EXPECT_TRUE(message.starts_with("dictation.cleanup_agent sends to Anthropic;")) << message;
  // One change writes two things: the chosen name as the clean-up agent and, because no agent of
  // that name exists yet, its command under [agents]. The config.get below reads the second back.
  json::value page = server.page_call("settings.set", params_of("dictation.cleanup_agent", "claude-haiku"));
  ASSERT_EQ(outcome(page).first, "ok") << json::to_compact(page);
  json::value command = server.socket_call("config.get", params_of("agents.claude-haiku.command")).at("result");
  // The command begins `claude`, `-p`, `--model`, `haiku`, so the model is at index 3.
  EXPECT_EQ(command.at("value").at(3).as_string(), "haiku");
  EXPECT_EQ(command.at("source").as_string(), "file");
  json::value after = server.socket_call("config.agents").at("result");
  EXPECT_EQ(after.at("offers").as_array().size(), 2u);
  // The added agent is called claude-haiku and the tool's entry `claude`. They are separate names,
  // so the tool still has no configured command, and both offers are still made.
  EXPECT_FALSE(after.at("agents").at(0).as_object().contains("configured")) << json::to_compact(after);
}

TEST(ConfigList, ListsEverythingInItsOrder) {
  SettingsServer server;
  json::value list = server.socket_call("config.list").at("result");
  std::vector<std::string> keys;
  // The keys are gathered as the object lists them and compared as a vector, so a member that is
  // added, missing or moved fails the test.
  for (const auto& member : list.as_object()) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"settings", "flags", "agents", "offers", "pending", "path", "git"}));
  EXPECT_EQ(list.at("path").as_string(), (server.home / "config.toml").string());
  EXPECT_EQ(list.at("pending"), json::value(false));
  EXPECT_EQ(list.at("settings").at(0).at("key").as_string(), "url");
  // The first flag alone is looked at, for its member names and their order.
  const auto& flag = list.at("flags").at(0).as_object();
  std::vector<std::string> flag_keys;
  for (const auto& member : flag) flag_keys.emplace_back(member.key());
  EXPECT_EQ(flag_keys, (std::vector<std::string>{"name", "title", "description", "default"}));
}

// The entry of a key in a listing, or null.
json::value listed(const json::value& list, std::string_view key) {
  for (const auto& entry : list.at("settings").as_array()) {
    if (entry.at("key").as_string() == key) return entry;
  }
  return nullptr;
}

// A file that reads as TOML is listed even where the settings record refuses it, with
// the agents that do read; only a file that cannot be read at all fails the listing.
TEST(ConfigList, ListsAFileTheSettingsRecordRefuses) {
  SettingsServer server;
  // Two things here do not fit the settings record: the flag is the text "true" and not a boolean,
  // and the claude table has no command. The page width and the codex command are well formed and
  // must come through unharmed.
  write_text(server.home / "config.toml",
             "[flags]\nwait_conditions = \"true\"\n\n[appearance]\npage_width = \"wide\"\n\n"
             "[agents.claude]\n\n[agents.codex]\ncommand = [\"codex\", \"exec\"]\n");
  json::value reply = server.socket_call("config.list");
  ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
  const json::value& list = reply.at("result");
  EXPECT_EQ(json::to_compact(listed(list, "agents.claude.command")),
            R"({"key":"agents.claude.command","value":null,"source":"file"})");
  EXPECT_EQ(json::to_compact(listed(list, "agents.codex.command")),
            R"({"key":"agents.codex.command","value":["codex","exec"],"source":"file"})");
  EXPECT_EQ(listed(list, "appearance.page_width").at("value"), json::value("wide"));
  EXPECT_EQ(json::to_compact(listed(list, "flags.wait_conditions")),
            R"({"key":"flags.wait_conditions","value":"true","source":"file"})");
  // A flag written as text is off: the settings it gates are left out.
  EXPECT_TRUE(listed(list, "conversations.check_ins").is_null());
  EXPECT_TRUE(listed(list, "conversations.check_in_minutes").is_null());
  // The agent tools: Claude Code has no command the file gives; Codex has its own.
  const auto& agents = list.at("agents").as_array();
  ASSERT_EQ(agents.size(), 3u);
  EXPECT_EQ(agents.at(0).at("name"), json::value("claude"));
  // `at` throws for a member that is not there, so this also checks that `configured` is present
  // and null. That is how a table without a command differs from no table at all, where the member
  // is left out.
  EXPECT_TRUE(agents.at(0).at("configured").is_null());
  EXPECT_EQ(agents.at(1).at("name"), json::value("codex"));
  EXPECT_EQ(json::to_compact(agents.at(1).at("configured")), R"(["codex","exec"])");

  // This replaces the whole file under the same running server, and the next listing has to read
  // it anew. `[[broken` never closes its brackets, so it is not TOML and there is nothing to list.
  write_text(server.home / "config.toml", "[[broken\n");
  auto [code, message] = outcome(server.socket_call("config.list"));
  EXPECT_EQ(code, "invalid_request");
  // The start of the message, with the file's path, is fixed here; what follows is the reason and
  // is not compared.
  EXPECT_TRUE(message.starts_with("reading " + (server.home / "config.toml").string() + ": ")) << message;
}

// A change tells the open pages to read the settings again.
TEST(ConfigSet, AChangeIsBroadcastToThePages) {
  SettingsServer server;
  server::http::testing::PageClient page(server.http_port);
  // Reading the greeting has two uses: the page is known to be subscribed before the change is
  // made, so the event cannot be missed, and the greeting is out of the way, so the next message
  // read is the event.
  ASSERT_EQ(json::parse(page.read()).at("type").as_string(), "hello");  // subscribed from here on
  json::value change = server.socket_call("config.set", params_of("appearance.page_width", "wide"));
  ASSERT_EQ(outcome(change).first, "ok") << json::to_compact(change);
  json::value pushed = json::parse(page.read());
  EXPECT_EQ(pushed.at("type").as_string(), "event");
  EXPECT_NE(json::to_compact(pushed).find("settings_changed"), std::string::npos) << json::to_compact(pushed);
}

TEST(PluginsTrust, AddsAFolderOnceAndOnlyForTheHuman) {
  SettingsServer server;
  json::object params;
  params["folder"] = "/books/plugins";
  // The folder is one the page may add, as the loop shows, so this refusal is about who calls and
  // not about the params.
  EXPECT_EQ(outcome(server.socket_call("plugins.trust", params)).first, "forbidden");
  // The second round trusts a folder that is already in the list and must answer the same as the
  // first.
  for (int i = 0; i < 2; ++i) {
    json::value reply = server.page_call("plugins.trust", params);
    ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
    EXPECT_EQ(json::to_compact(reply.at("result")), R"({"trusted":"/books/plugins"})");
  }
  // The closing bracket right after the folder is what proves it was added once: a second entry
  // would put a comma there and the text would not be found.
  EXPECT_NE(server.config_text().find("trusted = [\"/books/plugins\"]"), std::string::npos) << server.config_text();
}

}  // namespace
}  // namespace zenip::testing
