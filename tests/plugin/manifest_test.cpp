/*
 * Writes manifest texts into temporary folders, reads them with read_plugin_manifest and checks
 * what comes back: an entry or one error text. The parameterized half runs one body over a table,
 * so a new rule needs only a new row. The two plain tests after it need a setup the table can't
 * give: a folder without the file, and a folder reached through a symbolic link. A refused
 * manifest is reported with its path in front, while a file that can't be read starts with "cannot
 * read".
 */
#include "plugin/manifest.hpp"

#include <gtest/gtest.h>

#include "support/scoped.hpp"

namespace zenip::plugin {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

struct ManifestCase {
  // Becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique there and hold only letters, digits and underscores, or gtest refuses the suite.
  const char* name;
  std::string text;
  std::string error;  // empty: reads; else a text the error must contain
};

class ManifestCases : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestCases, ReadsOrRefusesWithOneMessage) {
  TempDir dir;
  write_text(dir / "zenip-plugin.toml", GetParam().text);
  auto entry = read_plugin_manifest(dir.path());
  const std::string manifest = (dir.path() / "zenip-plugin.toml").string();
  // An accepting row returns here, because the checks below call error(), which needs an entry
  // that holds no value.
  if (GetParam().error.empty()) {
    ASSERT_TRUE(entry.has_value()) << entry.error();
    EXPECT_EQ(entry->dir, dir.path());
    return;
  }
  ASSERT_FALSE(entry.has_value());
  // The path prefix is checked apart from the row's text, so rows state only the reason and need
  // not know the temporary folder.
  EXPECT_TRUE(entry.error().starts_with(manifest + ": ")) << entry.error();
  EXPECT_NE(entry.error().find(GetParam().error), std::string::npos) << entry.error();
}

// Shared by the rows that break the id rule. Some rows put the quoted id in front of it, which
// pins the sentence from its start.
const std::string id_rule = "must be lower case letters, digits and dashes, starting with a letter";

// Several rows stand in pairs around a limit. 32 letters are read and 33 refused, with the same
// sentence although it names no length. `queue` is refused as built-in but `queues` passes, so the
// whole id is compared. `HTTP` fails for its case, not as a built-in. A command list holding one
// empty text passes, while a list with no element is refused.
INSTANTIATE_TEST_SUITE_P(
    Manifest, ManifestCases,
    ::testing::Values(
        ManifestCase{"only_id", "id = \"cards\"\n", ""},
        ManifestCase{"one_letter", "id = \"c\"\n", ""},
        ManifestCase{"dash_end_and_double", "id = \"a--b-\"\n", ""},
        ManifestCase{"thirty_two", "id = \"" + std::string(32, 'a') + "\"\n", ""},
        ManifestCase{"queues_is_free", "id = \"queues\"\n", ""},
        ManifestCase{"http2_is_free", "id = \"http2\"\n", ""},
        ManifestCase{"command_of_empty_text", "id = \"a\"\n[server]\ncommand = [\"\"]\n", ""},
        ManifestCase{"empty_id", "id = \"\"\n", "the id `` " + id_rule},
        ManifestCase{"thirty_three", "id = \"" + std::string(33, 'a') + "\"\n", id_rule},
        ManifestCase{"dash_first", "id = \"-a\"\n", id_rule},
        ManifestCase{"digit_first", "id = \"1a\"\n", id_rule},
        ManifestCase{"upper_case", "id = \"HTTP\"\n", "the id `HTTP` " + id_rule},
        ManifestCase{"non_ascii", "id = \"caf\xc3\xa9\"\n", id_rule},
        ManifestCase{"builtin", "id = \"queue\"\n", "`queue` is a built-in plugin"},
        ManifestCase{"own_name", "id = \"zenip\"\n", "`zenip` is a built-in plugin"},
        ManifestCase{"empty_command", "id = \"a\"\n[server]\ncommand = []\n", "server.command is empty"},
        ManifestCase{"server_without_command", "id = \"a\"\n[server]\n", "missing field `command`"},
        ManifestCase{"command_as_text", "id = \"a\"\n[server]\ncommand = \"node\"\n", "expected a sequence"},
        ManifestCase{"server_as_text", "id = \"a\"\nserver = \"node\"\n", "expected struct ServerSpec"},
        ManifestCase{"unknown_browser_key", "id = \"a\"\n[browser]\nmodule = \"m.js\"\nscript = \"x\"\n",
                     "unknown field `script`, expected `module` or `style`"},
        ManifestCase{"unknown_top_key", "id = \"a\"\nicon = \"x\"\n", "unknown field `icon`, expected one of `id`"},
        ManifestCase{"block_without_fence", "id = \"a\"\n[[blocks]]\ntitle = \"x\"\n", "missing field `fence`"},
        ManifestCase{"missing_id", "name = \"x\"\n", "missing field `id`"},
        ManifestCase{"not_toml", "id = \n", "TOML parse error"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder itself exists here; only the manifest is absent. The text after the last colon is
// printed on failure but not pinned.
TEST(Manifest, AFolderWithoutTheFileCannotBeRead) {
  TempDir dir;
  auto entry = read_plugin_manifest(dir.path());
  ASSERT_FALSE(entry.has_value());
  EXPECT_TRUE(entry.error().starts_with("cannot read " + (dir.path() / "zenip-plugin.toml").string() + ": "))
      << entry.error();
}

TEST(Manifest, ReadsEveryRecordAndResolvesTheFolder) {
  TempDir dir;
  write_text(dir / "real" / "zenip-plugin.toml",
             "id = \"kanban\"\nname = \"Kanban\"\nversion = \"0.2.0\"\nfences = [\"kanban\", \"board\"]\n"
             "[server]\ncommand = [\"node\", \"server.mjs\"]\n[browser]\nmodule = \"dist/main.js\"\nstyle = \"a.css\"\n"
             "[[blocks]]\nfence = \"kanban\"\nexample = \"todo: x\"\n");
  // The manifest is read through the link, so the given path and the resolved one differ and the
  // check of entry->dir can tell them apart.
  std::filesystem::create_directory_symlink(dir / "real", dir / "link");
  auto entry = read_plugin_manifest(dir / "link");
  ASSERT_TRUE(entry.has_value()) << entry.error();
  EXPECT_EQ(entry->dir, dir / "real");
  EXPECT_EQ(entry->manifest.fences, (std::vector<std::string>{"kanban", "board"}));
  // These presence and size checks are ASSERTs because the lines after them dereference or index
  // the value, which must not happen when it is absent.
  ASSERT_TRUE(entry->manifest.server);
  EXPECT_EQ(entry->manifest.server->command, (std::vector<std::string>{"node", "server.mjs"}));
  ASSERT_TRUE(entry->manifest.browser);
  EXPECT_EQ(entry->manifest.browser->style, "a.css");
  ASSERT_EQ(entry->manifest.blocks.size(), 1u);
  EXPECT_EQ(entry->manifest.blocks[0].example, "todo: x");
}

}  // namespace
}  // namespace zenip::plugin
