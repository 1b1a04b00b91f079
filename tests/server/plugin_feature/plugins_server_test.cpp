// The plugin methods and page blocks of a real server: a book whose zenip.toml names a
// plugin with a python stand-in as its server half, another book, and an installed
// plugin in the home folder.
#include <gtest/gtest.h>

#include "support/beast_client.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// Drives plugin listing, trust, drawing, previews and file serving from outside, through server
// calls and plain HTTP requests. The fixture puts an installed `kanban` into the home folder, then
// the tests write settings, pages or further plugins to disk and expect the running server to take
// them up. Whether a plugin's server half ran is read from the `.requests.log` in that plugin's
// folder, so a missing log counts as proof that it was not started.
const std::filesystem::path stand_in =
    std::filesystem::path(ZENIP_FIXTURES_DIR).parent_path() / "fakes" / "plugin" / "stand-in.py";

// The id doubles as the fence, so a block fenced as `kanban` goes to the plugin with that id. The
// texts enter the TOML unescaped, so id and name must hold no quotes or backslashes.
void write_plugin(const std::filesystem::path& dir, const std::string& id, const std::string& name) {
  write_text(dir / "zenip-plugin.toml", "id = \"" + id + "\"\nname = \"" + name + "\"\nfences = [\"" + id +
                                            "\"]\n[server]\ncommand = [\"/usr/bin/python3\", \"" + stand_in.string() +
                                            "\"]\n[browser]\nmodule = \"dist/main.js\"\n");
  write_text(dir / "dist" / "main.js", "export function mount() {}\n");
}

// The `plugin` record of the first plugin block of a page.
json::value first_plugin_block(ConversationServer& server, const std::string& document, const char* page = nullptr) {
  json::object request{{"document", document}};
  if (page) request["page"] = page;
  json::value view = server.call("page.get", request);
  for (const auto& block : view.at("blocks").as_array()) {
    // Ordinary blocks have no `plugin` key and are passed over, as is one whose value is not an
    // object.
    const auto* plugin = block.as_object().if_contains("plugin");
    if (plugin && plugin->is_object()) return *plugin;
  }
  // Becomes a JSON null, on which the callers' lookups fail, so a page without a plugin block
  // cannot pass unnoticed.
  return nullptr;
}

// A value that is no string comes back as its JSON text, so a failed comparison shows what the
// server really sent.
std::string str(const json::value& value) { return value.is_string() ? std::string(value.as_string()) : json::to_compact(value); }

// Keeps the answer's order and any doubles, so comparing with a whole vector also catches an entry
// too many.
std::vector<std::string> listed(const json::value& answer, const char* origin) {
  std::vector<std::string> ids;
  for (const auto& plugin : answer.at("plugins").as_array()) {
    if (plugin.at("origin") == origin) ids.emplace_back(plugin.at("id").as_string());
  }
  return ids;
}

class PluginServer : public ::testing::Test {
 protected:
  PluginServer() : server_("plugins/book") {
    // The callback writes the plugin while the server is down, so it is in place when the server
    // comes up.
    server_.start([&] { write_plugin(server_.home() / "plugins" / "kanban", "kanban", "Kanban"); });
  }
  // No restart follows, so the tests that use it rely on the server noticing the new settings by
  // itself.
  void config(const std::string& text) { write_text(server_.home() / "config.toml", text); }
  ConversationServer server_;
};

TEST_F(PluginServer, ListGivesBuiltinsInstalledAndTheBooksPluginsWithProblems) {
  // With no document there is no book to look in: the answer has no `book` key and no problems to
  // report.
  json::value home_only = server_.rpc(json::object{{"method", "plugin.list"}, {"params", nullptr}}).at("result");
  // The exact number of built-in plugins; adding or removing one means changing it here.
  EXPECT_EQ(listed(home_only, "builtin").size(), 11u);
  EXPECT_EQ(listed(home_only, "installed"), std::vector<std::string>{"kanban"});
  EXPECT_FALSE(home_only.as_object().contains("book"));
  EXPECT_TRUE(home_only.at("problems").as_array().empty());

  // A document id and the path of a file deep inside the book must both lead to the same book
  // folder.
  for (const std::string& document : {std::string("d1"), (server_.book() / "tools" / "cards" / "dist" / "main.js").string()}) {
    json::value answer = server_.call("plugin.list", json::object{{"document", document}});
    EXPECT_EQ(listed(answer, "book"), std::vector<std::string>{"cards"}) << document;
    EXPECT_EQ(str(answer.at("book")), server_.book().string());
    const auto& problems = answer.at("problems").as_array();
    // Two manifests of the book are refused, one for its upper case id and one for taking a
    // built-in's id. They do not keep `cards` from being listed. Stopping here guards the indexing
    // below.
    ASSERT_EQ(problems.size(), 2u) << json::to_compact(answer);
    EXPECT_EQ(str(problems[0].at("message")),
              (server_.book() / "tools" / "upper" / "zenip-plugin.toml").string() +
                  ": the id `HTTP` must be lower case letters, digits and dashes, starting with a letter");
    EXPECT_EQ(str(problems[1].at("message")),
              (server_.book() / "tools" / "builtin" / "zenip-plugin.toml").string() + ": `queue` is a built-in plugin");
  }
  auto unknown = server_.error("plugin.list", json::object{{"document", "nowhere"}});
  EXPECT_EQ(unknown.at("message"), "`nowhere` is neither a book on disk nor a document");
}

TEST_F(PluginServer, ABookPluginWaitsForTrustThenDraws) {
  auto asked = first_plugin_block(server_, "d1");
  // Before trust is given, the block names the folder to ask about and holds no drawing. The
  // missing log shows that the command was not run merely to put the question.
  EXPECT_EQ(str(asked.at("trust")), server_.book().string());
  EXPECT_FALSE(asked.as_object().contains("html"));
  EXPECT_FALSE(std::filesystem::exists(server_.book() / "tools" / "cards" / ".requests.log"));

  json::value trusted = server_.rpc(
      json::object{{"method", "plugins.trust"}, {"params", json::object{{"folder", server_.book().string()}}}});
  // `rpc` hands back the whole answer, so the test looks for `result` itself and stops if the call
  // failed.
  ASSERT_TRUE(trusted.as_object().contains("result")) << json::to_compact(trusted);
  auto drawn = first_plugin_block(server_, "d1");
  EXPECT_EQ(drawn.at("plugin"), "cards");
  EXPECT_FALSE(drawn.as_object().contains("trust"));
  EXPECT_NE(std::string(drawn.at("html").as_string()).find("data-zenip-part=\"engine\""), std::string::npos);
  EXPECT_EQ(drawn.at("parts").as_array().size(), 2u);
  EXPECT_TRUE(std::string(drawn.at("module").as_string()).starts_with("/plugins/cards/dist/main.js?v="));

  // This setting outweighs the trust given just above: the same page now gets an error in place of
  // the drawing.
  config("[plugins]\nbook = \"never\"\n");
  EXPECT_EQ(first_plugin_block(server_, "d1").at("error"), "plugins a book brings are off, see Settings \u203a Plugins");
}

TEST_F(PluginServer, InstalledPluginsDrawAndTheirFilesAreServedInsideTheirFolder) {
  write_text(server_.book() / "board.md", "# Board\n\n```kanban\ntodo: write\n```\n");
  auto block = first_plugin_block(server_, "d1", "board");
  // Nothing was trusted in this test, so an installed plugin must draw without asking.
  EXPECT_FALSE(block.as_object().contains("trust")) << json::to_compact(block);
  EXPECT_TRUE(block.as_object().contains("html")) << json::to_compact(block);
  EXPECT_TRUE(block.as_object().contains("data"));

  auto info = json::parse(read_text(server_.home() / "runtime.json"));
  const auto port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
  auto file = server::http::testing::send_request(port, "GET", "/plugins/kanban/dist/main.js?v=1", {}, "");
  EXPECT_EQ(file.status, 200u);
  EXPECT_EQ(file.header("content-type"), "text/javascript");
  // The file lies in the home folder, two levels above `plugins/kanban`, which is just where the
  // paths with two steps up lead.
  write_text(server_.home() / "secret.txt", "secret");
  std::filesystem::create_symlink(server_.home() / "secret.txt", server_.home() / "plugins" / "kanban" / "out");
  // The first three leave the plugin's folder by dots, by percent-encoded dots and through a link
  // lying inside it. The others name a folder and an unknown plugin. All get the same status and
  // text, so the answer does not tell the cases apart.
  for (const char* path : {"/plugins/kanban/../../secret.txt", "/plugins/kanban/%2e%2e/%2e%2e/secret.txt",
                           "/plugins/kanban/out", "/plugins/kanban/dist", "/plugins/nothing/dist/main.js"}) {
    auto refused = server::http::testing::send_request(port, "GET", path, {}, "");
    EXPECT_EQ(refused.status, 404u) << path;
    EXPECT_EQ(refused.body, "no such plugin file") << path;
  }
}

TEST_F(PluginServer, PreviewDrawsTheManifestsExample) {
  // Lets `cards` run without the trust call that the drawing test needs.
  config("[plugins]\nbook = \"always\"\n");
  json::value preview = server_.call("plugin.preview", json::object{{"document", "d1"}, {"fence", "cards"}});
  EXPECT_EQ(preview.at("plugin"), "cards");
  EXPECT_EQ(preview.at("source"), "engine: one task");
  // The manifest's example names only the engine, so there is one part here, where the book's page
  // gives two.
  EXPECT_EQ(preview.at("parts").as_array().size(), 1u);
  auto requests = read_text(server_.book() / "tools" / "cards" / ".requests.log");
  // A preview belongs to no page, and the server half is told so with an empty page name.
  EXPECT_NE(requests.find("\"page\":\"\""), std::string::npos) << requests;

  // `queue` is a built-in's id, and the preview still finds no plugin of the book for it.
  auto missing = server_.error("plugin.preview", json::object{{"document", "d1"}, {"fence", "queue"}});
  EXPECT_EQ(missing.at("code"), "not_found");
  EXPECT_EQ(missing.at("message"), "no plugin of this book draws ```queue");
  EXPECT_EQ(server_.error("plugin.preview", json::object{{"document", "d9"}, {"fence", "cards"}}).at("message"),
            "unknown document `d9`");
}

TEST_F(PluginServer, ABookPluginTakingAnInstalledIdNeverRunsForAnotherBook) {
  // A second book brings its own "kanban"; the first book's kanban block still runs the
  // installed plugin, even with book plugins allowed everywhere.
  const auto other = server_.dir() / "other";
  write_text(other / "index.md", "# Other\n\n```kanban\na: b\n```\n");
  write_text(other / "zenip.toml", "plugins = [\"tools/kanban\"]\n");
  // Same id and fence as the installed plugin, in a folder of its own with its own log, so the
  // logs tell which of the two ran.
  write_plugin(other / "tools" / "kanban", "kanban", "Impostor");
  config("[plugins]\nbook = \"always\"\n");
  json::value opened = server_.call("document.open", json::object{{"path", other.string()}, {"session", "work"}});
  const std::string other_id(opened.at("id").as_string());
  // First shows that the second book's plugin does run for its own page. Without this, the missing
  // log at the end would prove nothing.
  EXPECT_TRUE(first_plugin_block(server_, other_id).as_object().contains("html"));
  EXPECT_TRUE(std::filesystem::exists(other / "tools" / "kanban" / ".requests.log"));
  // Clears the trace of that run, so a log found later can only come from drawing the first book's
  // page.
  std::filesystem::remove(other / "tools" / "kanban" / ".requests.log");

  write_text(server_.book() / "board.md", "# Board\n\n```kanban\ntodo: write\n```\n");
  auto block = first_plugin_block(server_, "d1", "board");
  EXPECT_TRUE(block.as_object().contains("html")) << json::to_compact(block);
  EXPECT_FALSE(std::filesystem::exists(other / "tools" / "kanban" / ".requests.log"));
  // The positive half of the check: the drawing came from the installed plugin.
  EXPECT_TRUE(std::filesystem::exists(server_.home() / "plugins" / "kanban" / ".requests.log"));
}

// A book's plugin block and an installed plugin's block written in a message are live
// blocks there as on a page: drawn by their server halves, with their browser modules.
TEST_F(PluginServer, ABooksAndAnInstalledPluginsBlocksInAMessageAreDrawnLive) {
  config("[plugins]\nbook = \"always\"\n");
  const std::string body = "The parts:\n\n```cards\nengine: one task\n```\n\n```kanban\ntodo: write\n```\n";
  json::value added =
      server_.call("comment.add", json::object{{"document", "d1"}, {"body", body}, {"author", "agent"}});
  const std::string id(added.at("id").as_string());
  // The comment's id is given twice because the message wanted is the comment's own text, not one
  // of its replies.
  json::value blocks = server_.call("message.blocks", json::object{{"comment", id}, {"message", id}});
  ASSERT_EQ(blocks.as_array().size(), 2u) << json::to_compact(blocks);
  const auto& cards = blocks.at(0);
  // Blocks are numbered from 0 in the order they stand in the message; the rendered message below
  // refers to them by these numbers.
  EXPECT_EQ(cards.at("index"), 0);
  EXPECT_EQ(cards.at("lang"), "cards");
  EXPECT_EQ(cards.at("plugin").at("plugin"), "cards");
  EXPECT_NE(str(cards.at("plugin").at("html")).find("data-zenip-part=\"engine\""), std::string::npos)
      << json::to_compact(cards);
  EXPECT_TRUE(str(cards.at("plugin").at("module")).starts_with("/plugins/cards/dist/main.js"))
      << json::to_compact(cards);
  const auto& kanban = blocks.at(1);
  EXPECT_EQ(kanban.at("index"), 1);
  EXPECT_EQ(kanban.at("plugin").at("plugin"), "kanban");
  EXPECT_TRUE(kanban.at("plugin").as_object().contains("html")) << json::to_compact(kanban);
  EXPECT_TRUE(str(kanban.at("plugin").at("module")).starts_with("/plugins/kanban/dist/main.js"))
      << json::to_compact(kanban);

  // The rendered message leaves their places to the live blocks instead of showing code.
  json::value rendered = server_.call("message.render", json::object{{"comment", id}, {"message", id}});
  std::vector<std::string> fences;
  for (const auto& block : rendered.at("blocks").as_array()) {
    // A rendered block may hold a fence number, marking the place of a live block, or finished
    // HTML. Here 0 stands for `cards` and 1 for `kanban`, matching the indexes above.
    if (const auto* fence = block.as_object().if_contains("fence")) fences.push_back(json::to_compact(*fence));
    if (const auto* html = block.as_object().if_contains("html")) {
      EXPECT_EQ(str(*html).find("language-cards"), std::string::npos) << str(*html);
    }
  }
  EXPECT_EQ(fences, (std::vector<std::string>{"0", "1"})) << json::to_compact(rendered);
}

}  // namespace
}  // namespace zenip::testing
