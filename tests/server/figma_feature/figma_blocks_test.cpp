// Figma blocks of a real server's pages: drawn from the pulled files alone, their layers
// with `layers`, a changed figma.toml seen on the next read, and the font route.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/fs.hpp"
#include "core/process.hpp"
#include "core/json.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Each test runs a real server process over a temporary home that holds copies of the Figma and
// book fixtures. SetUp opens the book once and keeps the document id and the port from that
// answer; the line client and the HTTP helper need them for later calls. Most tests read the
// block's `plugin` value from `page.get` or `message.blocks` and compare its data and diagnostics,
// while the font route is asked over HTTP. The pulled files belong to the test's own home, so a
// test may rewrite or remove them while the server runs.
const stdfs::path figma_fixtures = stdfs::path(ZENIP_FIXTURES_DIR) / "figma";

// The returned reference points into `reply`, so a caller that passes a temporary has to copy the
// result in the same statement, as the `const auto` callers do. ADD_FAILURE prints the reply but
// does not return, so the lookup below it still runs.
const json::value& result_of(const json::value& reply) {
  if (!reply.as_object().contains("result")) ADD_FAILURE() << json::to_compact(reply);
  return reply.as_object().at("result");
}

class FigmaBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(home() / "figma");
    // The target directory exists already, so the copy puts the contents of `pulled` straight into
    // it rather than a `pulled` folder; tests then find `figma/AbC123` there.
    stdfs::copy(figma_fixtures / "pulled", home() / "figma", stdfs::copy_options::recursive);
    stdfs::copy(figma_fixtures / "book", book(), stdfs::copy_options::recursive);
    stdfs::create_directories(dir_.path() / "user" / "fonts");
    fs::write_file_atomic(dir_.path() / "user" / "fonts" / "Inter.ttf", "font bytes");
    // The fakes' directory comes first so that its programs win over the system's by name; the
    // inherited PATH stays behind it for everything else.
    const std::string path = (stdfs::path(ZENIP_FAKES_DIR) / "figma-curl").string() + ":" + std::getenv("PATH");
    server_ = std::make_unique<ServerProcess>(
        home(), std::map<std::string, std::string>{{"HOME", (dir_.path() / "user").string()},
                                                   {"PATH", path},
                                                   {"FAKE_CURL_LOG", curl_log().string()},
                                                   {"FIGMA_TOKEN", "figd-secret"}});
    // A fatal failure in SetUp makes gtest skip the test body, so no test talks to a server that
    // never came up.
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(home()));
    const auto opened = result_of(client_->call("document.open", json::object{{"path", book().string()}}));
    document_ = std::string(opened.at("id").as_string());
    const std::string url(opened.at("url").as_string());
    port_ = static_cast<std::uint16_t>(std::stoul(url.substr(url.rfind(':') + 1, url.rfind("/d/") - url.rfind(':') - 1)));
  }
  stdfs::path home() const { return dir_.path() / "home"; }
  stdfs::path book() const { return dir_.path() / "book"; }
  stdfs::path curl_log() const { return dir_.path() / "curl.log"; }

  // Returns a copy of the first figma plugin value on the page, since `page` dies with the call.
  // With no such block the test is marked failed and the caller gets a JSON null.
  json::value figma_block(bool layers = false) {
    const auto page = result_of(
        client_->call("page.get", json::object{{"document", document_}, {"page", "page"}, {"layers", layers}}));
    for (const auto& block : page.at("blocks").as_array()) {
      const auto* plugin = block.as_object().if_contains("plugin");
      if (plugin && plugin->at("plugin").as_string() == "figma") return *plugin;
    }
    ADD_FAILURE() << json::to_compact(page);
    return nullptr;
  }

  // The status and body of a GET, through the system's curl.
  std::pair<std::string, std::string> get(const std::string& target) {
    process::Command command;
    // The absolute path keeps this request away from any `curl` found through PATH. `-w` appends a
    // newline and the status after the body.
    command.argv = {"/usr/bin/curl", "-s", "-w", "\n%{http_code}", "http://127.0.0.1:" + std::to_string(port_) + target};
    command.timeout = std::chrono::seconds(20);
    const auto result = process::run(command);
    // The last newline is the one `-w` added, so a body with newlines of its own stays whole:
    // `font bytes\n200` splits into `200` and `font bytes`.
    const auto newline = result.stdout_text.rfind('\n');
    return {result.stdout_text.substr(newline + 1), result.stdout_text.substr(0, newline)};
  }

  // Declared first and so destroyed last, after the client and the server that work inside this
  // directory.
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
  std::string document_;
  std::uint16_t port_ = 0;
};

// Keeps the order of the diagnostics, which the tests compare too; a plugin value without the list
// gives an empty vector.
std::vector<std::string> messages_of(const json::value& plugin) {
  std::vector<std::string> out;
  if (const auto* list = plugin.as_object().if_contains("diagnostics")) {
    for (const auto& d : list->as_array()) out.emplace_back(d.at("message").as_string());
  }
  return out;
}

TEST_F(FigmaBlocks, PageGetDrawsTheBlockFromThePulledFilesWithoutTheNetwork) {
  const auto plugin = figma_block();
  EXPECT_NE(plugin.at("html").as_string().find("src=\"data:image/svg+xml;base64,"), std::string::npos);
  const auto& data = plugin.at("data");
  EXPECT_EQ(json::to_compact(data.at("modes")), R"([{"collection":"Theme","mode":"Dark"}])");
  // The Dark value of the token; a block in a message that picks no mode gets `#0000ff` for the
  // same token.
  EXPECT_EQ(data.at("tokens").at("--color-primary").at("value").as_string(), "#ff8000");
  EXPECT_EQ(data.at("tokens").at("--color/overlay").at("value").as_string(), "rgba(255, 128, 0, 0.25)");
  EXPECT_EQ(data.at("tokens").at("--space/gap").at("value").as_string(), "1.235px");
  EXPECT_EQ(data.at("tokens").at("--font/weight").at("value").as_string(), "600");
  EXPECT_EQ(data.at("textStyles").as_array().size(), 1u);
  EXPECT_EQ(data.at("fonts").at(0).at("url").as_string(), "/api/figma/AbC123/font/0");
  // Four complaints, in this order, and the block is drawn all the same: a bad setting, token or
  // font costs only itself.
  EXPECT_EQ(messages_of(plugin), (std::vector<std::string>{
                                     "`oops` is no `key: value`",
                                     "`nonsense` is no collection of the Figma file; with modes to pick: Theme",
                                     "a token is not in the variables of Kit: --missing/one",
                                     "the font file of Missing is missing: /nonexistent/Missing.ttf",
                                 }));
  EXPECT_FALSE(plugin.as_object().contains("parts"));
  EXPECT_FALSE(stdfs::exists(curl_log()));

  const auto with_layers = figma_block(true);
  std::vector<std::string> keys;
  for (const auto& part : with_layers.at("parts").as_array()) keys.emplace_back(part.at("key").as_string());
  // Siblings of one name are told apart by a count from 1, while a name that stands alone, such as
  // `Card`, gets no number.
  EXPECT_EQ(keys, (std::vector<std::string>{"Card", "Card/Button[1]", "Card/Button[2]"}));
}

TEST_F(FigmaBlocks, AConversationOnALayerNamedByItsNodeIdTakesTheLayersKey) {
  const auto page = result_of(client_->call("page.get", json::object{{"document", document_}, {"page", "page"}}));
  std::string key;
  for (const auto& block : page.at("blocks").as_array()) {
    const auto* plugin = block.as_object().if_contains("plugin");
    if (plugin && plugin->at("plugin").as_string() == "figma") key = std::string(block.at("key").as_string());
  }
  ASSERT_FALSE(key.empty());
  struct Case {
    const char* part;
    const char* stored;
  };
  // A node id written with a dash is stored as the layer's key, a key stays as it is, and an id
  // that names no layer is kept as sent because the author is `user`.
  const Case cases[] = {{"1-2", "Card"}, {"Card/Button[2]", "Card/Button[2]"}, {"9:9", "9:9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const auto added = result_of(client_->call(
        "comment.add", json::object{{"document", document_},
                                    {"page", "page"},
                                    {"body", "Look here"},
                                    {"author", "user"},
                                    {"anchor", json::object{{"type", "block"}, {"block", key}, {"part", c.part}}}}));
    EXPECT_EQ(added.at("refs").at(0).at("anchor").at("part").as_string(), c.stored) << json::to_compact(added);
  }
}

TEST_F(FigmaBlocks, AMessagesFigmaBlockIsDrawnFromTheBooksFolder) {
  const auto added = result_of(client_->call(
      "comment.add", json::object{{"document", document_},
                                  {"page", "page"},
                                  {"body", "Like this?\n\n```figma\nsrc: html/card.html\n```\n\n```figma\nsrc: /etc/passwd\n```\n"},
                                  {"author", "agent"}}));
  const std::string id(added.at("id").as_string());
  // The id of the new comment also names its opening message, so it is passed for both.
  const auto blocks = result_of(client_->call("message.blocks", json::object{{"comment", id}, {"message", id}}));
  ASSERT_EQ(blocks.as_array().size(), 2u) << json::to_compact(blocks);
  const auto& drawn = blocks.at(0).at("plugin");
  EXPECT_EQ(drawn.at("data").at("tokens").at("--color-primary").at("value").as_string(), "#0000ff");  // Light, figma.toml's mode
  // The absolute path is refused in the second block's own diagnostics, and the first block is
  // still drawn.
  EXPECT_EQ(messages_of(blocks.at(1).at("plugin")), std::vector<std::string>{"/etc/passwd does not exist next to this page"});
}

TEST_F(FigmaBlocks, AChangedSettingsFileShowsOnTheNextReadAndAnUnpulledFileSaysHowToPull) {
  EXPECT_EQ(figma_block().at("data").at("file").at("name").as_string(), "Kit");
  const auto toml = home() / "figma" / "AbC123" / "figma.toml";
  fs::write_file_atomic(toml, "name = \"Kit Two\"\n");
  // A rewrite right after the copy could carry the same timestamp where the file system's clock is
  // coarse; two seconds more make the change visible by time.
  stdfs::last_write_time(toml, stdfs::last_write_time(toml) + std::chrono::seconds(2));
  EXPECT_EQ(figma_block().at("data").at("file").at("name").as_string(), "Kit Two");

  stdfs::remove_all(home() / "figma" / "AbC123");
  const auto plugin = figma_block();
  // The hint to pull is the second message, as the block has another complaint ahead of it.
  EXPECT_EQ(messages_of(plugin).at(1),
            "the variables of Figma file AbC123 are not pulled yet: zenip figma pull AbC123");
  EXPECT_TRUE(plugin.at("data").at("file").is_null());
}

TEST_F(FigmaBlocks, TheFontRouteServesOnlyFontsOfTheSettings) {
  EXPECT_EQ(get("/api/figma/AbC123/font/0"), (std::pair<std::string, std::string>{"200", "font bytes"}));
  for (const char* target : {"/api/figma/AbC123/font/1", "/api/figma/AbC123/font/2", "/api/figma/%2E%2E/font/0",
                             "/api/figma/Nope/font/0", "/api/figma/AbC123/font/x"}) {
    SCOPED_TRACE(target);
    const auto [status, body] = get(target);
    EXPECT_EQ(status, "404");
    // For `font/1` only the status is checked. A wrong index, an unknown file key and an encoded
    // `..` must all give the same body, so the answer does not tell them apart.
    if (std::string(target) != "/api/figma/AbC123/font/1") {
      EXPECT_EQ(body, "no such font");
    }
  }
}

}  // namespace
}  // namespace zenip::testing
