/*
 * Checks how a path leads to a project root and kind. folder_chain lists the folders from the path
 * upwards, project_kinds gives the kinds in order with configured rules merged in, and
 * project_root_of lets the kinds look at the chain: the outermost root found wins, and the order
 * of kinds settles a tie. The trees are real files in temporary folders, mostly closed off by a
 * `.git` so that nothing above them takes part.
 */
#include <gtest/gtest.h>

#include "config/config.hpp"
#include "support/scoped.hpp"
#include "project/project.hpp"

namespace zenip::project {
namespace {

using zenip::testing::TempDir;

// `folders` is for entries that must be directories, such as one named pyproject.toml that must
// not pass for the marker file.
struct Layout {
  std::vector<std::pair<std::string, std::string>> files{};  // relative path, content
  std::vector<std::string> folders{};
};

// Many layouts name files in folders that are not listed, so this relies on write_text creating
// the parent folders.
void build(const TempDir& dir, const Layout& layout) {
  for (const auto& [path, content] : layout.files) zenip::testing::write_text(dir / path, content);
  for (const auto& folder : layout.folders) std::filesystem::create_directories(dir / folder);
}

// Each case is a small tree in a folder that is a repository (".git"), so the chain
// ends there; `at` is the path asked about, `root` the expected root ("" for the
// repository's top).
struct Case {
  std::string name;
  Layout layout;
  std::string at;
  std::string root;
  std::string kind;
};

TEST(ProjectRoot, Kinds) {
  const std::string workspace = "[workspace]\nmembers = [\"crates/a\"]\n";
  // Two choices are at work in the cases. Each kind first picks its own root: cargo takes a
  // `[workspace]` folder above the member crates/a, but without one the nearest Cargo.toml, so
  // tools/x rather than tools. Then the kinds are compared: package.json at the top beats
  // native/Cargo.toml because its root lies further out, although rust comes earlier in the list.
  // Only when both markers share a folder does that order decide, and rust wins.
  const std::vector<Case> cases{
      {"cargo workspace above its member",
       {{{"Cargo.toml", workspace}, {"crates/a/Cargo.toml", "[package]\n"}, {"crates/a/src/lib.rs", ""}}},
       "crates/a/src/lib.rs", "", "rust"},
      {"cargo package without a workspace: the nearest",
       {{{"tools/x/Cargo.toml", "[package]\n"}, {"tools/Cargo.toml", "[package]\n"}, {"tools/x/main.rs", ""}}},
       "tools/x/main.rs", "tools/x", "rust"},
      {"node at the top lies outside the cargo package: the outermost root wins",
       {{{"package.json", "{\"name\":\"x\"}"}, {"native/Cargo.toml", "[package]\n"}, {"native/lib.rs", ""}}},
       "native/lib.rs", "", "node"},
      {"same root: rust comes before node",
       {{{"Cargo.toml", "[package]\n"}, {"package.json", "{}"}, {"src/a.rs", ""}}},
       "src/a.rs", "", "rust"},
      {"gradle with an android module in a direct subfolder",
       {{{"settings.gradle.kts", ""}, {"app/build.gradle.kts", "plugins {}\n  android {\n}\n"}, {"app/src/A.kt", ""}}},
       "app/src/A.kt", "", "android"},
      {"gradle without android",
       {{{"settings.gradle.kts", ""}, {"lib/build.gradle.kts", "plugins { java }\n"}, {"lib/A.java", ""}}},
       "lib/A.java", "", "gradle"},
      {"settings.gradle above settings.gradle.kts: the deeper one",
       {{{"settings.gradle", ""}, {"inner/settings.gradle.kts", ""}, {"inner/src/A.kt", ""}}},
       "inner/src/A.kt", "inner", "gradle"},
      {"android marker in a folder of the chain inside the root",
       {{{"settings.gradle", ""}, {"a/b/build.gradle", "apply plugin: 'com.android.application'\n"}, {"a/b/c/F.java", ""}}},
       "a/b/c/F.java", "", "android"},
      {"pnpm workspace above a package.json with workspaces",
       {{{"pnpm-workspace.yaml", ""}, {"web/package.json", "{\"workspaces\":[\"p/*\"]}"},
         {"web/p/q/package.json", "{}"}, {"web/p/q/i.ts", ""}}},
       "web/p/q/i.ts", "", "node"},
      {"package.json with workspaces above pnpm: the workspaces folder",
       {{{"package.json", "{\"workspaces\":[\"web\"]}"}, {"web/pnpm-workspace.yaml", ""}, {"web/x/i.ts", ""}}},
       "web/x/i.ts", "", "node"},
      {"node without workspaces: the nearest package.json",
       {{{"a/package.json", "{\"name\":\"workspaces-demo\"}"}, {"a/b/package.json", "{}"}, {"a/b/i.js", ""}}},
       "a/b/i.js", "a/b", "node"},
      {"go.work is the outermost, above go.mod",
       {{{"go.work", ""}, {"svc/go.mod", ""}, {"svc/main.go", ""}}}, "svc/main.go", "", "go"},
      {"go.mod alone: the nearest",
       {{{"go.mod", ""}, {"svc/go.mod", ""}, {"svc/main.go", ""}}}, "svc/main.go", "svc", "go"},
      {"maven: the outermost pom.xml",
       {{{"sub/pom.xml", ""}, {"sub/mod/pom.xml", ""}, {"sub/mod/A.java", ""}}}, "sub/mod/A.java", "sub", "maven"},
      {"python: pyproject.toml below setup.py wins",
       {{{"setup.py", ""}, {"pkg/pyproject.toml", ""}, {"pkg/m.py", ""}}}, "pkg/m.py", "pkg", "python"},
      {"a folder named like a marker does not count",
       {{{"x/y.py", ""}}, {"x/pyproject.toml"}}, "x/y.py", "", "other"},
      {"a folder asked about is its own start",
       {{{"svc/go.mod", ""}}}, "svc", "svc", "go"},
      {"nothing matches: the repository's top",
       {{{"docs/readme.md", ""}}}, "docs/readme.md", "", "other"},
  };
  // Without configured rules this is the built-in list, which the cases can share because it does
  // not depend on the tree.
  const std::vector<ProjectKind> kinds = project_kinds(std::nullopt);
  for (const auto& c : cases) {
    TempDir dir;
    // Without this the chain would climb past the temporary folder, and the cases expecting
    // "other" at the top would get the file system's root instead.
    std::filesystem::create_directories(dir / ".git");
    build(dir, c.layout);
    Project project = project_root_of(kinds, dir / c.at);
    // The empty root is handled apart because joining an empty path adds a trailing separator, and
    // std::filesystem::path treats the result as a different path.
    EXPECT_EQ(project.root, c.root.empty() ? dir.path() : dir / c.root) << c.name;
    EXPECT_EQ(project.kind, c.kind) << c.name;
  }
}

TEST(ProjectRoot, ChainEndsAtARepositoryEvenWhenGitIsAFile) {
  TempDir dir;
  // This workspace lies above the repository `wt`. If the chain went on past `wt/.git`, it would
  // become the root in place of wt/pkg.
  zenip::testing::write_text(dir / "Cargo.toml", "[workspace]\n");
  zenip::testing::write_text(dir / "wt/.git", "gitdir: /elsewhere\n");
  zenip::testing::write_text(dir / "wt/pkg/Cargo.toml", "[package]\n");
  zenip::testing::write_text(dir / "wt/pkg/lib.rs", "");
  FolderChain chain = folder_chain(dir / "wt/pkg/lib.rs", std::nullopt);
  // The order is deepest first. The file itself is left out, and the folder that holds `.git` is
  // still part of the chain.
  EXPECT_EQ(chain.folders(), (std::vector<std::filesystem::path>{dir / "wt/pkg", dir / "wt"}));
  EXPECT_EQ(project_root_of(project_kinds(std::nullopt), dir / "wt/pkg/lib.rs"), (Project{dir / "wt/pkg", "rust"}));

  // The second argument is a folder to stop at, and it is included. Starting at that very folder
  // gives a chain of one, even though no repository begins there.
  FolderChain stopped = folder_chain(dir / "wt/pkg", dir / "wt/pkg");
  EXPECT_EQ(stopped.folders(), (std::vector<std::filesystem::path>{dir / "wt/pkg"}));
}

// Holds only where no folder above the temporary one has a `.git` or a marker file, since the
// chain climbs all the way up.
TEST(ProjectRoot, OutsideAnyRepositoryTheTopOfTheFileSystem) {
  TempDir dir;
  zenip::testing::write_text(dir / "notes.txt", "");
  Project project = project_root_of(project_kinds(std::nullopt), dir / "notes.txt");
  EXPECT_EQ(project.root, std::filesystem::path("/"));
  EXPECT_EQ(project.kind, "other");
}

std::vector<std::string> names(const std::vector<ProjectKind>& kinds) {
  std::vector<std::string> out;
  for (const auto& kind : kinds) out.push_back(kind.name);
  return out;
}

TEST(ProjectRules, TakeTheirPlaceOrComeLast) {
  // One rule reuses a built-in name and the other brings a new one. The first takes over rust's
  // slot at the front, which matters because order settles ties; bazel is appended after maven.
  config::Config config = config::read_config(R"(
[[projects.rules]]
kind = "bazel"
marker = "WORKSPACE"
[[projects.rules]]
kind = "rust"
marker = "Cargo.lock"
)");
  auto kinds = project_kinds(config.projects);
  EXPECT_EQ(names(kinds), (std::vector<std::string>{"rust", "gradle", "node", "python", "go", "maven", "bazel"}));
  // The name alone could not show the replacement, as both versions are called rust.
  EXPECT_FALSE(kinds[0].builtin);

  // The rule in rust's place: Cargo.toml alone no longer makes a rust project.
  TempDir dir;
  std::filesystem::create_directories(dir / ".git");
  zenip::testing::write_text(dir / "a/Cargo.toml", "[package]\n");
  zenip::testing::write_text(dir / "a/lib.rs", "");
  EXPECT_EQ(project_root_of(kinds, dir / "a/lib.rs").kind, "other");
  zenip::testing::write_text(dir / "a/Cargo.lock", "");
  EXPECT_EQ(project_root_of(kinds, dir / "a/lib.rs"), (Project{dir / "a", "rust"}));
}

TEST(ProjectRules, NearestOutermostAndContains) {
  TempDir dir;
  std::filesystem::create_directories(dir / ".git");
  zenip::testing::write_text(dir / "BUILD.cfg", "kind = top\n");
  zenip::testing::write_text(dir / "m/BUILD.cfg", "kind = module\n");
  zenip::testing::write_text(dir / "m/n/BUILD.cfg", "kind = leaf\n");
  zenip::testing::write_text(dir / "m/n/f.txt", "");
  // Kind and marker stay fixed, so the cases differ only in which folder is chosen and what text
  // the marker must contain.
  auto rule = [](config::RootChoice root, std::optional<std::string> contains) {
    return config::Rule{"cfg", "BUILD.cfg", root, std::move(contains)};
  };
  struct RuleCase {
    config::Rule rule;
    // nullopt means that the rule finds nothing, while "" means that it finds the repository's
    // top.
    std::optional<std::string> root;
  };
  // The text condition filters first, then nearest or outermost picks among the folders left. The
  // chain is m/n (leaf), m (module), top. "module" leaves only m, so nearest gives m although m/n
  // is closer. "kind = " is in all three files, so outermost gives the top. "leaf" leaves only
  // m/n, which is then the outermost as well.
  const std::vector<RuleCase> cases{
      {rule(config::RootChoice::nearest, std::nullopt), "m/n"},
      {rule(config::RootChoice::outermost, std::nullopt), ""},
      {rule(config::RootChoice::nearest, "module"), "m"},
      {rule(config::RootChoice::outermost, "kind = "), ""},
      {rule(config::RootChoice::outermost, "leaf"), "m/n"},
      {rule(config::RootChoice::nearest, ""), "m/n"},  // an empty text is no condition
      {rule(config::RootChoice::nearest, "absent"), std::nullopt},
  };
  FolderChain chain = folder_chain(dir / "m/n/f.txt", std::nullopt);
  for (const auto& c : cases) {
    ProjectKind kind{"cfg", std::nullopt, c.rule};
    auto found = kind.detect(chain);
    std::string label = (c.rule.root == config::RootChoice::nearest ? "nearest " : "outermost ") +
                        c.rule.contains.value_or("(none)");
    // This has to be an ASSERT: the block below dereferences c.root whenever something was found,
    // which is valid only if both agree.
    ASSERT_EQ(found.has_value(), c.root.has_value()) << label;
    if (found) {
      EXPECT_EQ(found->root, c.root->empty() ? dir.path() : dir / *c.root) << label;
      EXPECT_EQ(found->kind, "cfg");
    }
  }
}

TEST(ProjectRules, LoadedFromConfigToml) {
  TempDir dir;
  // load_project reads config.toml from this folder, so the user's own settings stay out of the
  // test.
  zenip::testing::ScopedEnv home("ZENIP_HOME", dir.path().string());
  zenip::testing::write_text(dir / "config.toml", "[[projects.rules]]\nkind = \"deno\"\nmarker = \"deno.json\"\n");
  EXPECT_EQ(names(load_project()).back(), "deno");
  // A damaged file costs only the rules.
  zenip::testing::write_text(dir / "config.toml", "[[projects.rules]\n");
  // The table header lacks a bracket, so the file cannot be parsed. The built-in kinds still come
  // back in order, without an exception and without the deno rule loaded before.
  EXPECT_EQ(names(load_project()), (std::vector<std::string>{"rust", "gradle", "node", "python", "go", "maven"}));
}

TEST(AndroidMarker, Texts) {
  struct MarkerCase {
    std::string text;
    bool android;
  };
  // Two things count: a plugin name such as com.android.application or android.library, and an
  // `android {` block with only white space before it on its line. `// android {` fails because of
  // the slashes in front, `androidx { }` because the word goes on.
  const std::vector<MarkerCase> cases{
      {"plugins { id(\"com.android.application\") }", true},
      {"alias(libs.plugins.android.library)", true},
      {"android {\n}", true},
      {"x\r\n\t  android{\r\n}", true},
      {"// android {", false},
      {"androidx { }", false},
      {"plugins { java }", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_android_marker(c.text), c.android) << c.text;
}

// Whole components are compared: /a/bc begins with the characters of /a/b but lies in another
// folder. A path counts as starting with itself.
TEST(PathStartsWith, ByComponents) {
  EXPECT_TRUE(path_starts_with("/a/b", "/a/b"));
  EXPECT_TRUE(path_starts_with("/a/b/c", "/a"));
  EXPECT_FALSE(path_starts_with("/a/bc", "/a/b"));
  EXPECT_FALSE(path_starts_with("/a", "/a/b"));
}

}  // namespace
}  // namespace zenip::project
