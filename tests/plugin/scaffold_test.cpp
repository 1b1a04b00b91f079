/*
 * Creates plugin folders with scaffold_plugin and checks them from three sides: the answer and the
 * written files, the id and fence as the manifest reader sees them, and the generated server half
 * run by Node, once through PluginHost and once directly over standard input. Failures arrive as
 * thrown Error objects, which failure_of turns into text to compare. The manifest is read back
 * after writing, so a refused id or fence leaves the files in place. The Node tests are skipped
 * where the program isn't found.
 */
#include "plugin/scaffold.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "plugin/host.hpp"
#include "support/scoped.hpp"

namespace zenip::plugin {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// Runs the test body in `dir` as the working folder.
class InFolder {
 public:
  // The old folder is stored before the body changes it. The working folder belongs to the whole
  // process, so no other thread may rely on relative paths while an object of this class lives.
  explicit InFolder(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // The earlier folder must still exist, because current_path throws on failure and a throw out of
  // a destructor ends the process.
  ~InFolder() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

// Returns an empty text when nothing was thrown. Exceptions of other types pass through and fail
// the test in gtest.
std::string failure_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const Error& error) {
    return error.message();
  }
  return "";
}

TEST(Scaffold, WritesFiveFilesAndAnswersWithAbsoluteFolder) {
  TempDir dir;
  // Declared after dir and so destroyed before it: the process has left the temporary folder by
  // the time dir goes away.
  InFolder here(dir.path());
  auto result = scaffold_plugin("docs/tools/cards", std::nullopt, "cards");
  EXPECT_EQ(result.id, "cards");
  EXPECT_EQ(result.fence, "cards");
  // The relative argument comes back in two forms: dir is made absolute, while the entries of
  // files keep the path as it was given.
  EXPECT_EQ(result.dir, dir / "docs" / "tools" / "cards");
  std::vector<std::filesystem::path> files;
  for (const char* name : {"zenip-plugin.toml", "server.mjs", "browser.js", "browser.css", "README.md"})
    files.push_back(std::filesystem::path("docs/tools/cards") / name);
  EXPECT_EQ(result.files, files);
  EXPECT_EQ(result.next,
            "Name the folder in the book's zenip.toml, `plugins = [\"<folder, relative to the book>\"]`, or copy it to "
            "~/.config/zenip/plugins/. Then write a ```cards block into a page.");
  auto manifest = read_plugin_manifest(result.dir);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->manifest.description, "Draws ```cards blocks as cards");
  ASSERT_EQ(manifest->manifest.blocks.size(), 1u);
  EXPECT_EQ(manifest->manifest.blocks[0].example,
            "engine: ein Task, besitzt den Zustand\nrenderer: zeichnet nur, was sich geändert hat\n");
  auto browser = zenip::testing::read_text(result.dir / "browser.js");
  // The class name is built from the id, and the next check makes sure no `__ID__` placeholder was
  // left unfilled.
  EXPECT_NE(browser.find("\"cards-card\""), std::string::npos);
  EXPECT_EQ(browser.find("__ID__"), std::string::npos);
  // The files from the first call make the folder non-empty. The message repeats the relative path
  // as the caller wrote it.
  auto refused = failure_of([&] { scaffold_plugin("docs/tools/cards", std::nullopt, std::nullopt); });
  EXPECT_EQ(refused, "docs/tools/cards exists and is not empty");
}

struct IdCase {
  const char* folder;
  std::optional<std::string> id;
  std::optional<std::string> fence;
  std::string error;  // a text the failure holds; empty: succeeds
  // Left empty in failing rows: scaffold_plugin throws before the lambda reaches the check that
  // reads it.
  std::string expected_id;
};

class ScaffoldIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(ScaffoldIds, TakeTheFolderNameOrTheOptionAndReadTheManifestBack) {
  TempDir dir;
  const auto& param = GetParam();
  std::string error = failure_of([&] {
    auto result = scaffold_plugin(dir / param.folder, param.id, param.fence);
    EXPECT_EQ(result.id, param.expected_id);
    // Without a fence option the fence is the id, so the row for the folder `Cards` expects
    // `cards` for both.
    EXPECT_EQ(result.fence, param.fence.value_or(param.expected_id));
  });
  if (param.error.empty()) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_NE(error.find(param.error), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(dir / param.folder / "README.md"));  // the files stay
  }
}

// A name taken from the folder is put in lower case, so `Cards` works, but `My Cards` becomes `my
// cards` and fails on the space. An id given as an option is not changed, so `Cards` is refused
// there. The quote in the last row's fence ends the text early in the written TOML, so the parser
// reports it instead of the id rule.
INSTANTIATE_TEST_SUITE_P(
    Scaffold, ScaffoldIds,
    ::testing::Values(IdCase{"Cards", std::nullopt, std::nullopt, "", "cards"},
                      IdCase{"My Cards", std::nullopt, std::nullopt, "the id `my cards` must be lower case", ""},
                      IdCase{"x", std::string("Cards"), std::nullopt, "the id `Cards` must be lower case", ""},
                      IdCase{"y", std::string("http"), std::nullopt, "`http` is a built-in plugin", ""},
                      IdCase{"z", std::nullopt, std::string("a\"b"), "zenip-plugin.toml: TOML parse error", ""}));

// An existing folder is accepted as long as it has no entries; a hidden file already counts as
// one.
TEST(Scaffold, FillsAnEmptyFolderAndRefusesOneWithAHiddenFile) {
  TempDir dir;
  std::filesystem::create_directories(dir / "empty");
  EXPECT_EQ(scaffold_plugin(dir / "empty", std::nullopt, std::nullopt).id, "empty");
  write_text(dir / "hidden" / ".keep", "");
  EXPECT_EQ(failure_of([&] { scaffold_plugin(dir / "hidden", std::nullopt, std::nullopt); }),
            (dir / "hidden").string() + " exists and is not empty");
}

// The written server half, run by Node where this computer has it.
class ScaffoldNode : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies below can take `node` for
    // granted.
    if (!process::find_program("node")) GTEST_SKIP() << "node is not installed";
  }
};

TEST_F(ScaffoldNode, TheWrittenServerHalfDrawsCardsThroughTheHost) {
  TempDir dir;
  // Set before the host is created and restored at the end of the test, so the run doesn't use the
  // home folder of whoever starts it.
  ScopedEnv home("ZENIP_HOME", (dir / "home").string());
  auto result = scaffold_plugin(dir / "home" / "plugins" / "cards", std::nullopt, std::nullopt);
  auto entry = read_plugin_manifest(result.dir);
  ASSERT_TRUE(entry);
  PluginHost host(dir / "home" / "logs", dir / "home" / "plugins");
  model::PluginRender block;
  block.plugin = "cards";
  block.lang = "cards";
  block.source = "Engine: one task\n\nno colon here";
  render_plugin_block(block, *entry, host, {"cards", block.source, "", dir.path()}, dir.path());
  ASSERT_FALSE(block.error) << *block.error;
  ASSERT_TRUE(block.data);
  EXPECT_EQ(json::to_compact(*block.data),
            "{\"items\":[{\"key\":\"engine\",\"label\":\"Engine\",\"value\":\"one task\"}]}");
  ASSERT_EQ(block.parts.size(), 1u);
  EXPECT_EQ(block.parts[0].label, "Engine");
  ASSERT_EQ(block.diagnostics.size(), 1u);
  EXPECT_EQ(block.diagnostics[0].message, "expected `name: value`");
  EXPECT_EQ(block.diagnostics[0].line, 3u);
}

TEST_F(ScaffoldNode, TheWrittenServerHalfSkipsNonJsonAndRefusesUnknownMethods) {
  TempDir dir;
  auto result = scaffold_plugin(dir / "cards", std::nullopt, std::nullopt);
  process::Command command;
  command.argv = {"node", "server.mjs"};
  // The script is named relative to the plugin folder, so the command must start there.
  command.cwd = result.dir;
  command.stdin_mode = process::Stdin::text;
  // The first line isn't JSON and must get no answer. The second is answered with its own id, "7",
  // and an error, so the output is exactly one line.
  command.stdin_text = "not json\n{\"id\":\"7\",\"method\":\"stop\"}\n";
  // Bounds the wait should the script keep running after its input has ended.
  command.timeout = std::chrono::seconds(20);
  auto ran = process::run(command);
  EXPECT_EQ(ran.stdout_text, "{\"id\":\"7\",\"error\":{\"code\":\"plugin\",\"message\":\"unknown method stop\"}}\n");
}

}  // namespace
}  // namespace zenip::plugin
