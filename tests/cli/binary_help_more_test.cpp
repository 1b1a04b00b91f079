// The real program: help pages, completion scripts and exit statuses of the families
// `comment`, `integration`, `http`, `watch`, `queue` and `progress`.
#include <gtest/gtest.h>

#include <chrono>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/eventually.hpp"
#include "support/leftover_sweep.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip {
namespace {

// `home`: a home folder of the test's own, for a command that may reach (and so start)
// a server; nothing: a command that must not get that far.
process::Result run_zenip(const std::vector<std::string>& args, const testing::TempDir* home = nullptr) {
  // The program's path comes first and the arguments follow as separate entries, so no shell
  // splits or expands them. A command that hangs is ended by the timeout instead of holding up the
  // whole run.
  std::vector<std::string> argv{std::string(ZENIP_BINARY)};
  argv.insert(argv.end(), args.begin(), args.end());
  process::Command command{.argv = argv, .timeout = std::chrono::seconds(30)};
  if (home != nullptr) {
    // Both the program's own folder and the user's home lie inside the temporary folder. The two
    // variables set to nullopt carry no value, so an address or port from the surrounding shell
    // does not lead the command to some other server.
    command.env["ZENIP_HOME"] = (*home / "zenip").string();
    command.env["HOME"] = (*home / "user").string();
    command.env["ZENIP_URL"] = std::nullopt;
    command.env["ZENIP_PORT"] = std::nullopt;
    command.env["ZENIP_NO_DESKTOP"] = "1";
    command.cwd = home->path();
  }
  return process::run(command);
}

// Stops the server a command started in the background in `home`, and waits for its end,
// which must be a good one (server_harness).
class BackgroundServerStop {
 public:
  // The adoption happens on construction, so this object must exist before the first command that
  // may start a server.
  explicit BackgroundServerStop(const testing::TempDir& home) : home_(home) { testing::adopt_background_servers(); }
  ~BackgroundServerStop() {
    // The stop command runs with the same home as the commands before it, since that is how it
    // finds their server. A failed stop is reported as a test failure with its error text.
    testing::stop_background_server(home_ / "zenip", [&] {
      process::Result stop = run_zenip({"server", "stop"}, &home_);
      EXPECT_EQ(stop.exit_code, 0) << stop.stderr_text;
    });
  }
  BackgroundServerStop(const BackgroundServerStop&) = delete;
  BackgroundServerStop& operator=(const BackgroundServerStop&) = delete;

 private:
  // Held by reference, so the folder has to outlive this object. Declare the TempDir first: locals
  // are destroyed in reverse order, and the server is then stopped while its folder still exists.
  const testing::TempDir& home_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(BinaryHelpMore, RootHelpAndCompletionListTheFamilies) {
  process::Result help = run_zenip({"--help"});
  ASSERT_EQ(help.exit_code, 0) << help.stderr_text;
  // The position of the family found last. Each name must be found beyond it, which checks the
  // order as well as the presence.
  std::size_t last = 0;
  // In the order of the tree, each after the one before it.
  for (const char* name : {"  agent", "  integration", "  review", "  comment", "  export", "  http", "  working",
                           "  watch", "  queue", "  progress", "  plugin"}) {
    // The line break before the name and the space after it tie the match to a whole name at the
    // start of a listing line. The same word inside a description does not count.
    std::size_t at = help.stdout_text.find(std::string("\n") + name + " ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << help.stdout_text;
    EXPECT_GT(at, last) << name;
    last = at;
  }
  for (const char* shell : {"bash", "zsh", "fish", "elvish", "powershell"}) {
    process::Result script = run_zenip({"completion", shell});
    ASSERT_EQ(script.exit_code, 0) << shell;
    // Flags are named without their dashes, because the shells write them differently: fish, for
    // one, takes a long flag as a bare word after -l.
    for (const char* word : {"integration", "comment", "http", "watch", "queue", "progress", "include-resolved",
                             "reply-to", "dry-run"}) {
      EXPECT_TRUE(contains(script.stdout_text, word)) << shell << " lacks " << word;
    }
  }
}

TEST(BinaryHelpMore, CommentAddHelp) {
  process::Result help = run_zenip({"comment", "add", "--help"});
  ASSERT_EQ(help.exit_code, 0) << help.stderr_text;
  const std::string& out = help.stdout_text;
  for (const char* text : {
           "Start a conversation. Its context is the pages you name, or the whole book without any; the anchor flags "
           "give the message reference [1]",
           "Usage: zenip comment add [OPTIONS] <DOCUMENT> <BODY>",
           "-p, --page <PAGE>",
           "A page of the book the conversation is about. Repeatable; the anchor flags point into the first",
           "--region <REGION>",
           "A JSON file with more references, a list of `{\"page\", \"anchor\", \"diagram\"?, \"n\"?}`",
           "\"Ja, einbauen\"",
           "--as <AS_NAME>",
           "--author <AUTHOR>",
           "[default: agent]",
           "user",
       }) {
    EXPECT_TRUE(contains(out, text)) << text << "\n" << out;
  }
  // Flags that this help must not show. The space in "--at " matters: without it the search would
  // hit "--attach", which belongs here.
  EXPECT_FALSE(contains(out, "--working"));
  EXPECT_FALSE(contains(out, "--at "));
  // find gives the first occurrence, so these four lines hold the order in which the flags first
  // appear. Moving an option in the command's definition shows up here.
  EXPECT_LT(out.find("-p, --page"), out.find("--diagram"));
  EXPECT_LT(out.find("--excerpt"), out.find("--attach"));
  EXPECT_LT(out.find("--refs"), out.find("--node"));
  EXPECT_LT(out.find("--as <AS_NAME>"), out.find("--author"));
  // A "<" after the flag would mean that it takes a value; it is a plain switch.
  EXPECT_FALSE(contains(out, "--read-only <"));
}

TEST(BinaryHelpMore, ReplyHelpHidesAt) {
  process::Result help = run_zenip({"comment", "reply", "-h"});
  ASSERT_EQ(help.exit_code, 0);
  EXPECT_TRUE(contains(help.stdout_text, "--for <DURATION>"));
  EXPECT_TRUE(contains(help.stdout_text, "An English phrase after \"<you> waits for\": `e2e tests`"));
  // Again with the space, so only the flag itself counts and not a longer one that begins the same
  // way.
  EXPECT_FALSE(contains(help.stdout_text, "--at "));
  EXPECT_FALSE(contains(help.stdout_text, "Gone:"));
  process::Result resolve = run_zenip({"comment", "resolve", "--help"});
  EXPECT_TRUE(contains(resolve.stdout_text, "<COMMENT>"));
  // Here without the space, which is stricter: no flag beginning with "--at" may appear for
  // resolve at all.
  EXPECT_FALSE(contains(resolve.stdout_text, "--at"));
}

// The integration family's help, word for word, and its line in the root listing.
TEST(BinaryHelpMore, IntegrationHelpTexts) {
  // Only the family page ends with this block. The install page spells out its own, because its
  // longer flags push the descriptions into another column.
  const std::string options =
      "Options:\n"
      "      --json  Machine readable output, also for the commands that print a summary\n"
      "  -h, --help  Print help\n";
  const std::string family =
      "Hooks and plugins that tell zenip when an agent starts a subagent\n"
      "\n"
      "Usage: zenip integration [OPTIONS] <COMMAND>\n"
      "\n"
      "Commands:\n"
      "  install    Write the hooks into Claude Code's settings, or the plugin into opencode's plugin folder. Shows "
      "what it changes first and asks\n"
      "  uninstall  Take them out again\n"
      "  list       Every integration and agent: on or off, and ready\n"
      "  detect     The coding agents and herdr on this computer, with where each lies, its version, whether it is "
      "signed in and whether zenip is connected to it. Asks only the programs, nothing goes off this computer\n"
      "  check      Run the checks of an integration's setup, in order, up to the first that fails: github, gitlab, "
      "jira, confluence, linear, slack, figma, jev, superwhisper, claude-hooks, opencode, herdr, editors, or an agent: "
      "agent-claude, agent-codex, agent-opencode\n"
      "  enable     Run the checks and turn it on when all pass. One that sends anything off this computer waits for "
      "the human's permission\n"
      "  disable    Turn it off, and take out what zenip wrote for it\n"
      "\n" +
      options;
  const std::string install =
      "Write the hooks into Claude Code's settings, or the plugin into opencode's plugin folder. Shows what it "
      "changes first and asks\n"
      "\n"
      "Usage: zenip integration install [OPTIONS] <AGENT>\n"
      "\n"
      "Arguments:\n"
      "  <AGENT>  [possible values: claude, opencode]\n"
      "\n"
      "Options:\n"
      "      --path <PATH>  The settings file or plugin folder, when not the default\n"
      "      --dry-run      Only show what it would change\n"
      "  -y, --yes          Change it without asking. Without a terminal to ask in, nothing is changed unless this "
      "is given\n"
      "      --json         Machine readable output, also for the commands that print a summary\n"
      "  -h, --help         Print help\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // -h and --help must give the same page. With an agent already named, --help still only prints
  // the page and installs nothing.
  const Case cases[] = {
      {{"integration", "--help"}, family},
      {{"integration", "-h"}, family},
      {{"integration", "install", "--help"}, install},
      {{"integration", "install", "claude", "--help"}, install},
  };
  for (const auto& c : cases) {
    process::Result help = run_zenip(c.args);
    ASSERT_EQ(help.exit_code, 0) << help.stderr_text;
    // Compared as a whole, so a changed space, line break or wording in the help has to be changed
    // here too.
    EXPECT_EQ(help.stdout_text, c.out);
  }
  process::Result root = run_zenip({"--help"});
  EXPECT_TRUE(contains(root.stdout_text,
                       "\n  integration    Hooks and plugins that tell zenip when an agent starts a subagent\n"))
      << root.stdout_text;
}

// attach has its about and no long about: what the hooks and herdr bring is told by
// attach itself when it runs (its hints), not by its help.
TEST(BinaryHelpMore, AttachHelpIsItsAboutAlone) {
  process::Result help = run_zenip({"attach", "--help"});
  ASSERT_EQ(help.exit_code, 0) << help.stderr_text;
  // The usage line must follow the about after one empty line; a longer description placed between
  // them would break the match.
  EXPECT_TRUE(help.stdout_text.starts_with("Be pushed what the human does, instead of waiting for it\n\nUsage: zenip attach"))
      << help.stdout_text;
}

TEST(BinaryHelpMore, ProgressRunUsageNamesTheSeparator) {
  process::Result help = run_zenip({"progress", "run", "--help"});
  ASSERT_EQ(help.exit_code, 0);
  // The separator is required, not just shown: `progress run e2e npm` without it is refused as a
  // usage error in the next test.
  EXPECT_TRUE(contains(help.stdout_text, "-- <COMMAND>...")) << help.stdout_text;
}

TEST(BinaryHelpMore, UsageErrorsExitTwoAndCommandsFailHonestly) {
  // Code 2 stands for arguments the parser refuses, code 1 for a command that was understood and
  // then failed.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string text;  // in standard error
  };
  // Some flags need a partner, and the message names the missing one: --for asks for --waiting,
  // and --block asks for --page. The others lack a subcommand, carry an argument too many or give
  // a value outside the listed ones.
  const Case cases[] = {
      {{"comment"}, 2, "Usage: zenip comment"},
      {{"comment", "reply", "c1", "b", "--for", "15m"}, 2, "--waiting <WHAT>"},
      {{"progress", "run", "e2e", "npm"}, 2, "unexpected argument 'npm'"},
      {{"integration", "install", "codex"}, 2, "[possible values: claude, opencode]"},
      {{"watch", "d1", "--block", "k"}, 2, "--page <PAGE>"},
      {{"http"}, 2, "Usage: zenip http"},
      // `working` reaches the server, which knows no such document.
      {{"working", "d1", "the intro"}, 1, "unknown document `d1`"},
      // A step input without "=" fails before any server is reached.
      {{"integration", "enable", "github", "--input", "token"}, 1, R"(--input takes STEP=VALUE, not \"token\")"},
  };
  // `working` starts a server in the background: in this test's home, stopped at its end.
  testing::TempDir home;
  // Declared after home so that it is destroyed first: the server ends before its folder is
  // removed.
  BackgroundServerStop stop_server(home);
  for (const Case& c : cases) {
    // Every case gets the home, even those that should end in the parser. If one got further than
    // expected, the server it started would still lie in this test's folder and be stopped with
    // it.
    process::Result result = run_zenip(c.args, &home);
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    EXPECT_EQ(result.exit_code, c.code) << line << "\n" << result.stderr_text;
    // The raw stream is searched, without parsing it. That is why the last case has backslashes
    // before its quotes: the message is printed inside a JSON string, where quotes are escaped.
    EXPECT_TRUE(contains(result.stderr_text, c.text)) << line << "\n" << result.stderr_text;
    // Standard output stays empty on failure, so a script reading it never takes an error for a
    // result.
    EXPECT_TRUE(result.stdout_text.empty()) << line;
  }
}

}  // namespace
}  // namespace zenip
