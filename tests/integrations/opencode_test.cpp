/*
 * Exercises the opencode plugin from three sides: quoting text as a JavaScript string, installing
 * and removing zenip.js in a plugin folder, and running the finished plugin under Node. The
 * install tests take opencode_plugin_text for the same program path as the expected file content,
 * while a separate test looks into that text itself. Consent comes from a callback that hands back
 * the yes flag, so the tests need no terminal.
 */
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "integrations/hooks.hpp"
#include "integrations/opencode_plugin.hpp"
#include "support/scoped.hpp"

namespace zenip::integrations {
namespace {

using zenip::testing::read_text;
using zenip::testing::TempDir;

// The dialogue without a terminal: yes only with --yes.
bool answers_yes_flag(const std::filesystem::path&, const json::value&, bool yes) { return yes; }

TEST(OpencodePlugin, StringLiteral) {
  struct Case {
    std::string text;
    std::string literal;
  };
  const std::vector<Case> cases{
      {"/usr/local/bin/zenip", R"("/usr/local/bin/zenip")"},
      {R"(C:\Program Files\zenip.exe)", R"("C:\\Program Files\\zenip.exe")"},
      {"a\"b", R"("a\"b")"},
      {"t\tr\rn\n", R"("t\tr\rn\n")"},
      {std::string("n\0x", 3), R"("n\0x")"},
      {std::string("n\0" "1", 3), R"("n\u{0}1")"},
      {"\x7f\xC2\x85", R"("\u{7f}\u{85}")"},
      {"e\xCC\x81", R"("e\u{301}")"},              // combining acute accent
      {"zero\xE2\x80\x8Bwidth", R"("zero\u{200b}width")"},
      {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5", "\"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\""},  // letters stay
      {"it's $HOME", R"("it's $HOME")"},
  };
  for (const auto& c : cases) EXPECT_EQ(js_string_literal(c.text), c.literal) << c.text;
}

TEST(OpencodePlugin, TextHoldsTheProgramOnceAndIsStable) {
  std::string text = opencode_plugin_text("/opt/zen ip/zenip");
  // The install tests compare the file with a fresh call, so the text must depend on nothing but
  // the program path.
  EXPECT_EQ(text, opencode_plugin_text("/opt/zen ip/zenip"));
  EXPECT_NE(text.find("\nconst ZENIP = \"/opt/zen ip/zenip\";\n"), std::string::npos);
  EXPECT_EQ(text.find("@ZENIP_PROGRAM@"), std::string::npos);
  EXPECT_NE(text.find("export const ZenipPlugin = async"), std::string::npos);
  EXPECT_NE(opencode_plugin_text("/a/zenip"), text);
}

TEST(OpencodeInstall, WritesTheSameBytesEveryTimeAndUninstalls) {
  TempDir dir;
  auto folder = dir / "plugins";
  auto file = folder / "zenip.js";
  // The last two flags are dry run and yes: this is a real run that has consent.
  Install install{Agent::opencode, folder, false, true};
  json::value first = install_hooks(install, "/opt/zenip", answers_yes_flag);
  EXPECT_EQ(first, json::parse(R"({"agent":"opencode","path":")" + file.string() + R"(","changed":true})"));
  EXPECT_EQ(read_text(file), opencode_plugin_text("/opt/zenip"));

  // Installing over identical content is reported as no change, so the command can be repeated
  // freely.
  EXPECT_EQ(install_hooks(install, "/opt/zenip", answers_yes_flag).at("changed"), false);
  // Changed by hand: put back as it was, with no backup of the hand-made file.
  zenip::testing::write_text(file, "// mine\n");
  EXPECT_EQ(install_hooks(install, "/opt/zenip", answers_yes_flag).at("changed"), true);
  EXPECT_EQ(read_text(file), opencode_plugin_text("/opt/zenip"));
  // Counts the folder's entries. One means that zenip.js stands alone, with no backup or temporary
  // file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  Uninstall uninstall{Agent::opencode, folder};
  EXPECT_EQ(uninstall_hooks(uninstall, "/opt/zenip").at("changed"), true);
  EXPECT_FALSE(std::filesystem::exists(file));
  // Removing what is already gone is an ordinary reply, not an error.
  EXPECT_EQ(uninstall_hooks(uninstall, "/opt/zenip").at("changed"), false);
}

TEST(OpencodeInstall, DryRunAndRefusalReportTheFileWithoutHint) {
  TempDir dir;
  auto folder = dir / "plugins";
  // The first pass is a dry run with consent, the second a real run without it. Both must give the
  // same reply and leave the disk alone.
  for (bool dry_run : {true, false}) {
    Install install{Agent::opencode, folder, dry_run, dry_run};
    json::value out = install_hooks(install, "/opt/zenip", answers_yes_flag);
    EXPECT_EQ(out, json::parse(R"({"agent":"opencode","path":")" + (folder / "zenip.js").string() +
                               R"(","changed":false,"would_change":{"write":")" + (folder / "zenip.js").string() +
                               R"("}})"));
  }
  // Even the plugin folder may be created only once the write is agreed to.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(OpencodeInstall, FolderInThePlaceOfTheFileIsNotRemoved) {
  TempDir dir;
  // A folder with something in it makes a plain removal fail, while a recursive one would succeed
  // and lose `inner`; the last check tells the two apart.
  std::filesystem::create_directories(dir / "zenip.js/inner");
  try {
    uninstall_hooks(Uninstall{Agent::opencode, dir.path()}, "/opt/zenip");
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().at(0), "removing " + (dir / "zenip.js").string());
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "zenip.js/inner"));
}

TEST(OpencodeInstall, InstalledOnlyForARegularFileInTheDefaultFolder) {
  TempDir dir;
  // hooks_installed takes no folder, so the default one is moved into the temporary folder through
  // the environment.
  zenip::testing::ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().string());
  auto folder = dir / "opencode/plugins";
  EXPECT_FALSE(hooks_installed(Agent::opencode));
  std::filesystem::create_directories(folder / "zenip.js");
  EXPECT_FALSE(hooks_installed(Agent::opencode));
  std::filesystem::remove(folder / "zenip.js");
  zenip::testing::write_text(dir / "elsewhere.js", "x");
  // The link leads to a regular file, yet it must not count: the entry itself is judged, not its
  // target.
  std::filesystem::create_symlink(dir / "elsewhere.js", folder / "zenip.js");
  EXPECT_FALSE(hooks_installed(Agent::opencode));
  std::filesystem::remove(folder / "zenip.js");
  // With nullopt for the folder, the install goes to the default one, where hooks_installed looks.
  install_hooks(Install{Agent::opencode, std::nullopt, false, true}, "/opt/zenip", answers_yes_flag);
  EXPECT_TRUE(hooks_installed(Agent::opencode));
}

// The plugin's behaviour inside opencode, driven by Node with a stand-in zenip that
// logs each hook run and answers from the environment.
TEST(OpencodePlugin, BehavesAsOpencodeExpects) {
  if (!process::find_program("node")) GTEST_SKIP() << "node is not installed; the plugin's behaviour is not checked";
  TempDir dir;
  auto log = dir / "hook.log";
  auto fake = dir / "fake zenip";
  // The log line is written before any answer, so a run that is cut short while sleeping is still
  // recorded. `exec` puts the sleep in the shell's own process, so ending that process leaves no
  // sleeping child behind.
  zenip::testing::write_program(fake, "#!/bin/sh\n"
                               "input=$(cat)\n"
                               "printf '%s %s\\n' \"$2\" \"$input\" >> '" + log.string() + "'\n"
                               "case \"$2\" in\n"
                               "  stop) printf '%s' \"$FAKE_STOP_ANSWER\" ;;\n"
                               "  permission-ask) [ -n \"$FAKE_PERMISSION_SLEEP\" ] && exec sleep \"$FAKE_PERMISSION_SLEEP\"\n"
                               "    printf '%s' \"$FAKE_PERMISSION_ANSWER\" ;;\n"
                               "esac\n");
  auto plugin = dir / "zenip.js";
  zenip::testing::write_text(plugin, opencode_plugin_text(fake.string()));
  // Node before 22 does not guess a `.js` file's module type from its `export`s: the
  // package file beside it says the plugin is a module, as on every Node.
  zenip::testing::write_text(dir / "package.json", "{\"type\": \"module\"}\n");

  process::Command node;
  node.argv = {"node", std::string(ZENIP_FIXTURES_DIR) + "/integration/plugin_driver.mjs", plugin.string(),
               log.string()};
  node.timeout = std::chrono::seconds(60);
  process::Result result = process::run(node);
  EXPECT_EQ(result.exit_code, 0) << result.stdout_text << result.stderr_text;
  EXPECT_EQ(result.stdout_text, "plugin ok\n") << result.stderr_text;
}

}  // namespace
}  // namespace zenip::integrations
