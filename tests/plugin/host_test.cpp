#include "plugin/host.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/process.hpp"
#include "plugin/registry.hpp"
#include "plugin/server_half.hpp"
#include "plugin_fixture.hpp"
#include "support/scoped.hpp"

namespace zenip::plugin {
namespace {

using testing::recorded_requests;
using testing::write_stand_in_plugin;
using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// Sets the access and modification times to a whole second, so that a file counts as changed
// without an edit or a wait. The nanoseconds are assigned too, because the array starts
// uninitialised.
void bump_time(const std::filesystem::path& path, std::int64_t seconds) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class HostTest : public ::testing::Test {
 protected:
  HostTest() : home_env_("ZENIP_HOME", (dir_ / "home").string()) {
    std::filesystem::create_directories(dir_ / "home");
    write_stand_in_plugin(installed(), "cards");
  }

  std::filesystem::path installed() const { return dir_ / "home" / "plugins" / "cards"; }
  std::filesystem::path book() const { return dir_ / "book"; }

  PluginEntry entry_of(const std::filesystem::path& folder) {
    auto entry = read_plugin_manifest(folder);
    EXPECT_TRUE(entry) << entry.error();
    return *entry;
  }

  // The outcome is reported in `block` itself: `error` on failure, `trust` when the book has to be
  // trusted first, otherwise the drawn content. `folder` chooses the plugin, while the block's
  // `plugin` and `lang` stay `cards` whichever folder is given.
  model::PluginRender render(const std::string& source, const std::filesystem::path& folder) {
    model::PluginRender block;
    block.plugin = "cards";
    block.lang = "cards";
    block.source = source;
    std::filesystem::create_directories(book());
    render_plugin_block(block, entry_of(folder), host_, {"cards", source, "guide", book()}, book());
    return block;
  }
  model::PluginRender render(const std::string& source) { return render(source, installed()); }

  void config(const std::string& text) { write_text(dir_ / "home" / "config.toml", text); }

  // Only for a render meant to time out (a plugin that never answers): every other
  // start and render keeps the shipped limit, which a loaded machine needs. The error
  // text names `answer_limit_seconds`, which stays at the shipped 10.
  void time_out_soon() { host_.answer_limit = std::chrono::milliseconds(400); }
  // Takes the limit from a fresh host instead of repeating a number, so it follows the shipped
  // default.
  void time_out_as_shipped() { host_.answer_limit = PluginHost{}.answer_limit; }

  // Has to stay the first member: the two below are built from its path, and as members are
  // destroyed in reverse order, the host is gone before the folder is.
  TempDir dir_;
  ScopedEnv home_env_;
  PluginHost host_{dir_ / "home" / "logs", dir_ / "home" / "plugins"};
};

// A server half's command takes "~/" from a HOME that is valid Unicode; under any other
// HOME each word stays as written.
TEST(ServerCommand, ATildeSlashTakesOnlyAUnicodeHome) {
  // The replacement applies to arguments as well as to the program; `--root` does not begin with
  // `~/` and passes unchanged.
  const ServerSpec spec{{"~/bin/half", "--root", "~/books"}};
  {
    ScopedEnv home("HOME", "/users/ann");
    EXPECT_EQ(server_command(spec), (std::vector<std::string>{"/users/ann/bin/half", "--root", "/users/ann/books"}));
  }
  ScopedEnv home("HOME", "/users/ann\xFF");
  EXPECT_EQ(server_command(spec), spec.command);
}

TEST_F(HostTest, AnInstalledPluginDrawsItsBlockAfterInitialize) {
  auto block = render("Engine: one task\nRenderer: draws");
  EXPECT_FALSE(block.error) << *block.error;
  EXPECT_EQ(block.html, "<div class=\"cards\"><div data-zenip-part=\"engine\">Engine</div>"
                        "<div data-zenip-part=\"renderer\">Renderer</div></div>");
  ASSERT_EQ(block.parts.size(), 2u);
  EXPECT_EQ(block.parts[0].key, "engine");
  EXPECT_EQ(block.parts[1].label, "Renderer");
  ASSERT_TRUE(block.data);
  EXPECT_EQ(block.data->at("items").as_array().size(), 2u);
  ASSERT_TRUE(block.module);
  EXPECT_TRUE(block.module->starts_with("/plugins/cards/dist/main.js?v=")) << *block.module;
  // One render makes two requests: starting the child sends `initialize` with id 1, and the ids
  // count on within that child, so the render gets 2.
  auto requests = recorded_requests(installed());
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0],
            "{\"id\":\"1\",\"method\":\"initialize\",\"params\":{\"protocol\":1,\"zenip\":\"0.7.1\",\"plugin\":\"cards\"}}");
  EXPECT_EQ(requests[1], "{\"id\":\"2\",\"method\":\"render\",\"params\":{\"lang\":\"cards\",\"source\":\"Engine: one "
                         "task\\nRenderer: draws\",\"page\":\"guide\",\"root\":\"" +
                             book().string() + "\"}}");
  EXPECT_NE(zenip::testing::read_text(dir_ / "home" / "logs" / "plugin-cards.log").find("rendering 2"),
            std::string::npos);
}

TEST_F(HostTest, ACacheHitAsksNoChildAndATouchedFileRestartsTheHalf) {
  // The recorded requests add up over the whole test: `initialize` and `a: 1` make 2, the repeated
  // `a: 1` adds none, `b: 2` adds one in the same child, and after the touch a new `initialize`
  // and render make 5.
  render("a: 1");
  auto first_pid = host_.running_pid("cards");
  ASSERT_TRUE(first_pid);
  auto again = render("a: 1");
  EXPECT_EQ(again.parts.size(), 1u);
  EXPECT_EQ(recorded_requests(installed()).size(), 2u);
  render("b: 2");
  EXPECT_EQ(recorded_requests(installed()).size(), 3u);
  EXPECT_EQ(host_.running_pid("cards"), first_pid);
  // A new time on the manifest is enough to set aside the cached `a: 1` and the running child,
  // though the content is the same. The time lies decades ahead, so it cannot match the one the
  // file got when it was written.
  bump_time(installed() / "zenip-plugin.toml", 4000000000);
  auto after = render("a: 1");
  EXPECT_FALSE(after.error);
  auto requests = recorded_requests(installed());
  ASSERT_EQ(requests.size(), 5u);
  // Index 3 is the first request after the touch; its id is 1 again because numbering starts over
  // with the new child.
  EXPECT_TRUE(requests[3].starts_with("{\"id\":\"1\",\"method\":\"initialize\"")) << requests[3];
  EXPECT_NE(host_.running_pid("cards"), first_pid);
}

struct FailureCase {
  const char* name;
  const char* source;
  std::string error;
  bool kept;       // the server half keeps running
  bool times_out;  // the render waits for an answer that never comes
};

class HostFailures : public HostTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HostFailures, BecomeTheBlocksErrorAndTheNextRenderStartsAfresh) {
  // Gives each case a running child, so that the failure hits a render and not the start, and the
  // start still has the full time limit.
  render("warm: up");
  auto pid = host_.running_pid("cards");
  ASSERT_TRUE(pid);
  if (GetParam().times_out) time_out_soon();
  auto block = render(GetParam().source);
  // Restored before the next render, which may have to start a new child and needs the full limit
  // for it.
  time_out_as_shipped();
  ASSERT_TRUE(block.error);
  EXPECT_EQ(*block.error, GetParam().error);
  EXPECT_FALSE(block.html || block.data || !block.parts.empty());
  // An answer that arrives in the wrong shape leaves the child running. The other failures, an
  // error reply among them, end it, so the next render has to start a new one.
  if (GetParam().kept) {
    EXPECT_EQ(host_.running_pid("cards"), pid);
    return;
  }
  EXPECT_FALSE(host_.running_pid("cards"));
  auto next = render("next: one");
  EXPECT_FALSE(next.error) << *next.error;
  auto requests = recorded_requests(installed());
  ASSERT_GE(requests.size(), 2u);
  // The last two requests are the new child's `initialize` and its render, so the last but one
  // must carry id 1.
  EXPECT_TRUE(requests[requests.size() - 2].starts_with("{\"id\":\"1\",\"method\":\"initialize\""));
}

INSTANTIATE_TEST_SUITE_P(
    Host, HostFailures,
    ::testing::Values(
        FailureCase{"hung", "hang", "plugin `cards` did not answer within 10 seconds", false, true},
        FailureCase{"numeric_id", "numeric-id", "plugin `cards` did not answer within 10 seconds", false, true},
        FailureCase{"error_object", "error-object", "the cards are torn", false, false},
        FailureCase{"error_string", "error-string", "\"torn\"", false, false},
        FailureCase{"error_null", "error-null", "null", false, false},
        FailureCase{"exited", "exit", "the plugin exited", false, false},
        FailureCase{"part_without_label", "bad-shape",
                    "plugin `cards` answered in a shape zenip does not read: missing field `label`", true, false},
        FailureCase{"text_result", "text",
                    "plugin `cards` answered in a shape zenip does not read: invalid type: string "
                    "\"just text\", expected struct Rendered",
                    true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, StartFailuresNameThePlugin) {
  write_text(dir_ / "home" / "plugins" / "gone" / "zenip-plugin.toml",
             "id = \"gone\"\nfences = [\"gone\"]\n[server]\ncommand = [\"/nonexistent/program\"]\n");
  // The block still says `cards`, so the `gone` in the message comes from the manifest. Only the
  // start of the message is compared.
  auto block = render("a: 1", dir_ / "home" / "plugins" / "gone");
  ASSERT_TRUE(block.error);
  EXPECT_TRUE(block.error->starts_with("plugin `gone` could not be started: ")) << *block.error;
  write_stand_in_plugin(dir_ / "home" / "plugins" / "slow", "slow", "slow", "--hang-init");
  time_out_soon();
  auto slow = render("a: 1", dir_ / "home" / "plugins" / "slow");
  // Running out of time during `initialize` has a message of its own, without the seconds that a
  // late render names, and the child is not kept.
  EXPECT_EQ(slow.error, "plugin `slow` did not initialize in time");
  EXPECT_FALSE(host_.running_pid("slow"));
}

TEST_F(HostTest, ABrowserOnlyPluginGetsItsModuleAndStartsNothing) {
  write_text(dir_ / "home" / "plugins" / "ui" / "zenip-plugin.toml", "id = \"ui\"\n[browser]\nmodule = \"ui.js\"\n");
  // Comparing the number of started children before and after shows that a manifest without
  // `[server]` launches no process.
  auto before = process::started_children();
  auto block = render("a: 1", dir_ / "home" / "plugins" / "ui");
  EXPECT_EQ(process::started_children(), before);
  ASSERT_TRUE(block.module);
  EXPECT_TRUE(block.module->starts_with("/plugins/ui/ui.js?v="));
  EXPECT_FALSE(block.error || block.html || block.trust);
}

TEST_F(HostTest, ABookPluginRunsOnlyOnceTrustedOrAllowed) {
  write_stand_in_plugin(book() / "tools" / "cards", "cards");
  const auto folder = book() / "tools" / "cards";
  // A home from before the settings migration (state.json, no marker) gets no wider rule.
  write_text(dir_ / "home" / "state.json", "{}");
  // With no setting made, the block names the book's folder in `trust` and carries nothing else,
  // and the empty record shows that no request reached the plugin.
  auto asked = render("a: 1", folder);
  EXPECT_EQ(asked.trust, book().string());
  EXPECT_FALSE(asked.error || asked.module || asked.html);
  EXPECT_TRUE(recorded_requests(folder).empty());

  // The same host follows the changed settings at the next render, without being rebuilt.
  config("[plugins]\nbook = \"never\"\n");
  auto off = render("a: 1", folder);
  EXPECT_EQ(off.error, "plugins a book brings are off, see Settings \u203a Plugins");
  EXPECT_FALSE(render("a: 1").error);  // an installed plugin still draws

  // The trusted entry is the parent of the book's folder, so trust extends to the folders below an
  // entry.
  config("[plugins]\nbook = \"ask\"\ntrusted = [\"" + dir_.path().string() + "\"]\n");
  auto trusted = render("a: 1", folder);
  EXPECT_FALSE(trusted.trust || trusted.error);
  EXPECT_EQ(trusted.parts.size(), 1u);

  config("[plugins]\nbook = \"ask\"\ntrusted = [\"" + (dir_ / "elsewhere").string() + "\"]\n");
  // The source is one not drawn before, so no result cached while the book was trusted can play a
  // part.
  EXPECT_EQ(render("b: 2", folder).trust, book().string());
  config("[plugins]\nbook = \"always\"\n");
  EXPECT_FALSE(render("b: 2", folder).trust);
}

TEST_F(HostTest, TheCacheEmptiesItselfPastItsBound) {
  // The loop includes the limit itself: with a limit of N it draws N + 1 different sources, which
  // passes the bound by one and, with `initialize`, makes N + 2 requests.
  for (std::size_t n = 0; n <= render_cache_limit; ++n) render("n: " + std::to_string(n));
  const auto asked = recorded_requests(installed()).size();
  ASSERT_EQ(asked, render_cache_limit + 2);  // initialize and one render each
  // The newest source is still cached and adds no request, while `n: 0` was dropped when the bound
  // was passed and has to be asked for again.
  render("n: " + std::to_string(render_cache_limit));
  EXPECT_EQ(recorded_requests(installed()).size(), asked);
  render("n: 0");
  EXPECT_EQ(recorded_requests(installed()).size(), asked + 1);
}

}  // namespace
}  // namespace zenip::plugin
