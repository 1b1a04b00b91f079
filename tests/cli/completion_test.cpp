// The completion scripts load in their shells and complete names and options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/cli.hpp"
#include "core/process.hpp"

namespace zenip::cli {
namespace {

namespace stdfs = std::filesystem;

// Gives each test a directory for the generated script. The bash, zsh and fish tests start those
// shells for real, so they must be installed where the tests run.
class CompletionScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart, and the test name keeps apart the tests
    // within one process.
    dir_ = stdfs::temp_directory_path() / ("zenip-completion-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::create_directories(dir_);
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  // The stream is a temporary, closed at the end of its statement, so the script is fully on disk
  // before a shell is told to read it.
  stdfs::path write(Shell shell, const std::string& name) {
    stdfs::path path = dir_ / name;
    std::ofstream(path) << completion_script(build_cli(), shell);
    return path;
  }

  static process::Result run(std::vector<std::string> argv) {
    process::Command command;
    command.argv = std::move(argv);
    // Keeps a shell that waits for input from blocking the whole test run.
    command.timeout = std::chrono::seconds(30);
    return process::run(command);
  }

  // What bash completes for the words, the last one being completed.
  std::string bash_complete(const stdfs::path& script, const std::string& words) {
    // Imitates what bash sets up when Tab is pressed. For `zenip pa`, `COMP_WORDS` has two entries
    // and `COMP_CWORD` is 1, the index of the last. `words` is pasted in as shell source, so `''`
    // stands for an empty word. The candidates are printed joined by spaces, hence a lone newline
    // when there are none.
    auto result = run({"bash", "-c",
                       "source '" + script.string() + "'; COMP_WORDS=(" + words +
                           "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zenip; echo \"${COMPREPLY[*]}\""});
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    return result.stdout_text;
  }

  stdfs::path dir_;
};

TEST_F(CompletionScript, BashLoadsAndCompletesCommandsOptionsAndValues) {
  stdfs::path script = write(Shell::Bash, "zenip.bash");
  // `-n` makes the shell read the script without running it, so a syntax error shows up apart from
  // wrong candidates.
  EXPECT_EQ(run({"bash", "-n", script.string()}).exit_code, 0);
  EXPECT_EQ(bash_complete(script, "zenip pa"), "page\n");
  EXPECT_EQ(bash_complete(script, "zenip ho"), "\n");  // `hook` is hidden
  EXPECT_EQ(bash_complete(script, "zenip render --th"), "--theme\n");
  EXPECT_EQ(bash_complete(script, "zenip render --theme ''"), "dark light\n");
  // An option ahead of the subcommand must not keep `page` from being recognised.
  EXPECT_EQ(bash_complete(script, "zenip --json page s"), "show set\n");
  EXPECT_EQ(bash_complete(script, "zenip page show d1 --"), "--block --html --json --help\n");
  EXPECT_EQ(bash_complete(script, "zenip completion ''"), "bash elvish fish powershell zsh\n");
  // The value of `-s` is skipped: `page` there is a session, not the subcommand.
  EXPECT_EQ(bash_complete(script, "zenip open -s page --sc"), "--scaffold\n");
}

TEST_F(CompletionScript, ZshLoadsAndOffersTheSubcommandsOfTheCommandTyped) {
  stdfs::path script = write(Shell::Zsh, "_zenip");
  EXPECT_EQ(run({"zsh", "-n", script.string()}).exit_code, 0);
  // The completion system's functions replaced by ones that print what they are given.
  stdfs::path driver = dir_ / "driver.zsh";
  // The stubs are defined before the script is sourced, so they are in place when it runs.
  // `_describe` and `compadd` receive the name of an array, and `${(P)arr}` expands the array of
  // that name. `CURRENT` counts from one in zsh, so `$#words` points at the last word.
  std::ofstream(driver) << "compdef() {}\n"
                           "_describe() { local arr=$4; print -l -- ${(P)arr} }\n"
                           "compadd() { local arr=$2; print -l -- ${(P)arr} }\n"
                           "_files() { print FILES }\n"
                           "source " + script.string() + "\n"
                           "words=(\"$@\"); CURRENT=$#words\n"
                           "_zenip\n";
  auto complete = [&](std::vector<std::string> words) {
    // Each word is its own argument, so an empty last word reaches the driver intact through
    // `"$@"`.
    std::vector<std::string> argv{"zsh", driver.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return run(argv).stdout_text;
  };
  EXPECT_EQ(complete({"zenip", "tour", ""}),
            "create:Write the tour when there is none, and print where it is. A tour that is there stays as it is, "
            "with its ticked tasks\nreset:Write the tour anew, from its first page, whatever was there\n");
  EXPECT_EQ(complete({"zenip", "render", "--theme", ""}), "dark\nlight\n");
  // With nothing typed after `open`, the script turns to file names, seen here as the stub's
  // marker.
  EXPECT_EQ(complete({"zenip", "open", ""}), "FILES\n");
}

TEST_F(CompletionScript, FishLoadsAndCompletes) {
  stdfs::path script = write(Shell::Fish, "zenip.fish");
  EXPECT_EQ(run({"fish", "-n", script.string()}).exit_code, 0);
  // Fish answers `complete -C` by printing the candidates itself, so no stubs are needed. A tab
  // separates each candidate from its description, and both themes carry the help of their option.
  auto result = run({"fish", "-c", "source " + script.string() + "; complete -C 'zenip pa'; complete -C 'zenip render --theme '"});
  EXPECT_EQ(result.stdout_text,
            "page\tThe pages of a book, cut into the blocks comments anchor to, and their properties\n"
            "dark\tWeb UI theme to draw in\nlight\tWeb UI theme to draw in\n");
}

// Starts neither shell; it only searches the generated text, so it runs without them.
TEST(CompletionScripts, ElvishAndPowershellCoverEveryVisibleCommand) {
  CommandDef root = build_cli();
  std::string elvish = completion_script(root, Shell::Elvish);
  std::string powershell = completion_script(root, Shell::Powershell);
  for (const CommandDef& sub : root.subcommands) {
    // The space and quote after the name make the match exact, so a longer name with the same
    // beginning cannot pass for this one.
    bool listed = elvish.find("cand " + sub.name + " '") != std::string::npos;
    // Checked in both directions: a visible command must be listed and a hidden one must not be.
    EXPECT_EQ(listed, !sub.hidden) << sub.name;
    EXPECT_EQ(powershell.find("[CompletionResult]::new('" + sub.name + "'") != std::string::npos, !sub.hidden) << sub.name;
  }
  // Nested commands are keyed by their whole path, joined with semicolons.
  EXPECT_NE(elvish.find("&'zenip;page;show'= {"), std::string::npos);
  EXPECT_NE(powershell.find("'zenip;page;show' {"), std::string::npos);
  // A quote inside a help text is doubled.
  EXPECT_NE(elvish.find("'Print the agent skill''s SKILL.md to stdout and exit'"), std::string::npos);
}

}  // namespace
}  // namespace zenip::cli
