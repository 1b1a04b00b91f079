// `zenip install-skill` into a temporary Claude Code folder: first install, nothing to
// do, refreshing an older or damaged skill, and leaving a hand-edited one alone.
#include <gtest/gtest.h>

#include <set>

#include "core/process.hpp"
#include "skill/skill.hpp"
#include "support/scoped.hpp"

namespace zenip::skill {
namespace {

using zenip::testing::read_text;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// What one run of the program left behind. `code` is optional, and an empty one equals no number,
// so a run without an exit code fails a check such as `EXPECT_EQ(left.code, 0)`.
struct Installed {
  std::optional<int> code;
  std::string out, err;
};

// Runs the built program as a child process and hands it the config folder through the child's
// environment, so the environment of the test process stays as it was.
Installed install(const std::filesystem::path& config, std::vector<std::string> extra = {},
                  std::optional<std::string> home = std::nullopt) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "install-skill"};
  for (auto& word : extra) command.argv.push_back(word);
  command.env = {{"CLAUDE_CONFIG_DIR", config.string()}};
  // Three cases: no `home` adds no HOME entry at all, a non-empty one sets it, and an empty string
  // becomes an entry without a value, which the test of the empty config folder uses to get "HOME
  // is not set".
  if (home) command.env["HOME"] = home->empty() ? std::nullopt : home;
  auto result = process::run(command);
  return {result.exit_code, result.stdout_text, result.stderr_text};
}

// The whole standard output expected of an install, since the callers compare with equality: an
// extra line or a changed space fails them. For the folder /tmp/c and "Installed" it gives "claude
// Installed  /tmp/c/skills/zenip/SKILL.md" and a newline.
std::string line(std::string_view status, const std::filesystem::path& config, std::string_view note = "") {
  return "claude   " + std::string(status) + "  " + (config / "skills/zenip/SKILL.md").string() + std::string(note) +
         "\n";
}

// An install leaves SKILL.md and exactly these twenty reference pages, in this order,
// and a check of the install from outside counts them.
TEST(InstallSkill, WritesSkillAndExactlyTheTwentyReferencePages) {
  const std::vector<std::string> expected = {
      "reference/books.md",      "reference/code.md",           "reference/conversations.md",
      "reference/delegates.md",  "reference/diagrams.md",       "reference/editing.md",
      "reference/embeds-views.md", "reference/figma.md",        "reference/findings.md",
      "reference/http.md",       "reference/pictures-media.md", "reference/plugins.md",
      "reference/progress.md",   "reference/properties.md",     "reference/questions.md",
      "reference/queues.md",     "reference/review.md",         "reference/sessions.md",
      "reference/settings.md",   "reference/watch.md",          "SKILL.md"};
  std::vector<std::string> listed;
  for (const auto& file : skill_files()) listed.emplace_back(file.name);
  // Compares vectors, so the order counts here; the check of the folder below compares sets,
  // because a directory is walked in no promised order.
  EXPECT_EQ(listed, expected);
  TempDir config;
  const auto folder = config.path() / "skills/zenip";
  // A page an older zenip wrote and this one does not know goes on install.
  write_text(folder / "reference/hooks.md", "an older page");
  install(config.path());
  std::set<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are skipped, so `reference` itself is not counted, and `generic_string` writes
    // forward slashes on every platform, as the expected names do.
    if (entry.is_regular_file()) written.insert(std::filesystem::relative(entry.path(), folder).generic_string());
  }
  EXPECT_EQ(written, std::set<std::string>(expected.begin(), expected.end()));
}

TEST(InstallSkill, InstallsThenFindsNothingToDo) {
  TempDir config;
  EXPECT_EQ(install(config.path()).out, line("Installed", config.path()));
  const auto folder = config.path() / "skills/zenip";
  EXPECT_TRUE(read_text(folder / "SKILL.md").starts_with("---\nname: zenip\n"));
  for (const auto& file : skill_files()) EXPECT_EQ(read_text(folder / file.name), file.text) << file.name;
  // Twenty reference pages and SKILL.md; a page added or removed changes this number together with
  // the list in the test above.
  EXPECT_EQ(skill_files().size(), 21u);
  EXPECT_EQ(install(config.path()).out, line("Unchanged", config.path()));
}

// The feature list counts the reference pages an install writes, in words.
TEST(InstallSkill, TheFeatureListCountsTheReferencePagesItWrites) {
  TempDir config;
  install(config.path());
  std::size_t pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(config.path() / "skills/zenip/reference")) {
    // The comparison adds 1 for a Markdown file and 0 for anything else.
    pages += entry.path().extension() == ".md";
  }
  const std::vector<std::string> words{"twenty", "twenty-one", "twenty-two", "twenty-three", "twenty-four"};
  // Guards the index `pages - 20` below: 20 pages pick "twenty" and 24 pick the last word. Fewer
  // would wrap the unsigned subtraction and more would read past the end, so a 25th page needs
  // another word first.
  ASSERT_TRUE(pages >= 20 && pages < 20 + words.size()) << pages << " reference pages";
  const std::string features = read_text(std::filesystem::path(ZENIP_SOURCE_DIR) / "docs/features.md");
  std::string flowing;
  for (char c : features) {
    if (c == '\n') c = ' ';
    // Line breaks have become spaces, and a space after a space is dropped, so the sentence is
    // found wherever the document wraps it: "its", a newline, two spaces and "twenty" become "its
    // twenty".
    if (c != ' ' || flowing.empty() || flowing.back() != ' ') flowing += c;
  }
  EXPECT_NE(flowing.find("`SKILL.md` and its " + words[pages - 20] + " reference pages"), std::string::npos)
      << "docs/features.md does not say " << words[pages - 20] << " reference pages";
}

TEST(InstallSkill, RefreshesChangedPagesAndDropsStrayOnes) {
  TempDir config;
  install(config.path());
  const auto folder = config.path() / "skills/zenip";
  write_text(folder / "reference/books.md", "old");
  write_text(folder / "reference/old.md", "gone");
  // Not a Markdown file, so unlike `old.md` it outlives the refresh.
  write_text(folder / "reference/notes.txt", "mine");
  EXPECT_EQ(install(config.path()).out, line("Updated", config.path()));
  EXPECT_NE(read_text(folder / "reference/books.md"), "old");
  EXPECT_FALSE(std::filesystem::exists(folder / "reference/old.md"));
  EXPECT_TRUE(std::filesystem::exists(folder / "reference/notes.txt"));
  // An older version of ours (same front matter start) is rewritten.
  write_text(folder / "SKILL.md", "---\nname: zenip\ndescription: \"old\"\n---\n");
  EXPECT_EQ(install(config.path()).out, line("Updated", config.path()));
}

TEST(InstallSkill, LeavesAHandEditedSkillAloneUnlessForced) {
  TempDir config;
  install(config.path());
  const auto folder = config.path() / "skills/zenip";
  write_text(folder / "SKILL.md", "my own notes");
  // The same kind of edit is overwritten in the refresh test, where SKILL.md still has its own
  // start. Here SKILL.md lacks it, and that holds back the reference pages too.
  write_text(folder / "reference/books.md", "mine too");
  Installed left = install(config.path());
  // Leaving the skill alone is no failure, so the exit code stays 0.
  EXPECT_EQ(left.code, 0);
  EXPECT_EQ(left.out,
            line("Modified", config.path(), "  (left alone, it was edited by hand; use --force to overwrite)"));
  EXPECT_EQ(read_text(folder / "SKILL.md"), "my own notes");
  EXPECT_EQ(read_text(folder / "reference/books.md"), "mine too");
  EXPECT_EQ(install(config.path(), {"--force"}).out, line("Updated", config.path()));
  EXPECT_TRUE(read_text(folder / "SKILL.md").starts_with("---\nname: zenip\n"));
}

TEST(InstallSkill, AnEmptyConfigFolderCountsAsUnset) {
  // The variable is set but empty. The complaint about HOME shows that the program went on to look
  // there instead of taking the empty text as a folder.
  Installed failed = install("", {}, "");
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.err.find("HOME is not set"), std::string::npos);
}

TEST(InstallSkill, PrintWritesNothing) {
  TempDir config;
  Installed printed = install(config.path(), {"--print"});
  EXPECT_TRUE(printed.out.starts_with("---\nname: zenip\n"));
  EXPECT_FALSE(std::filesystem::exists(config.path() / "skills"));
}

TEST(SkillVersion, FollowsTheInstalledTextForClaudeCodeOnly) {
  TempDir config;
  // `install_skill` and `installed_skill_version` run inside the test process here, so the
  // variable has to be set in it, and before the first call.
  zenip::testing::ScopedEnv env("CLAUDE_CONFIG_DIR", config.path().string());
  install_skill(1, false);
  model::AgentIdentity claude;
  claude.kind = "claude";
  auto first = installed_skill_version(claude);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->second.size(), 7u);
  EXPECT_EQ(installed_skill_version(claude), first);
  // One added space is enough for another version, and the next call must see it, so the version
  // follows the file on disk and not the text built into the program.
  write_text(config.path() / "skills/zenip/SKILL.md", read_text(config.path() / "skills/zenip/SKILL.md") + " ");
  EXPECT_NE(installed_skill_version(claude)->second, first->second);
  model::AgentIdentity codex;
  codex.kind = "codex";
  EXPECT_FALSE(installed_skill_version(codex));
  model::AgentIdentity labelled;
  // `kind` is left unset: the label alone is enough to be taken for Claude Code.
  labelled.label = "Claude Code";
  EXPECT_TRUE(installed_skill_version(labelled));
}

TEST(SkillRemoval, KeepsTheFolderWhenTheHumanPutFilesThere) {
  TempDir config;
  zenip::testing::ScopedEnv env("CLAUDE_CONFIG_DIR", config.path().string());
  install_skill(1, false);
  // This file is not part of the skill, so removal takes SKILL.md and the whole `reference` folder
  // but has to keep the folder around it.
  write_text(config.path() / "skills/zenip/mine.txt", "x");
  remove_skill();
  EXPECT_FALSE(std::filesystem::exists(config.path() / "skills/zenip/SKILL.md"));
  EXPECT_FALSE(std::filesystem::exists(config.path() / "skills/zenip/reference"));
  EXPECT_TRUE(std::filesystem::exists(config.path() / "skills/zenip/mine.txt"));
}

}  // namespace
}  // namespace zenip::skill
