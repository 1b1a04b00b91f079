// Command lines the parser refuses: exit code 2, the message on standard error, with the
// usage of the command at fault.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/cli.hpp"
#include "cli/dump.hpp"

namespace zenip::cli {
namespace {

// One command line and the message it must be refused with. `args` holds the words after the
// program's name, and the message is compared as a whole, so a change of one quote or line break
// in the parser's wording fails the row.
struct Refused {
  std::vector<std::string> args;
  std::string message;  // the text after "error: ", up to the usage
};

using testing::parse;

// Cuts the message out of the full error text, so that a row need not repeat the usage and the
// closing hint. A text without the error line comes back inside a marker, which matches no row and
// shows in the failure what the parser printed instead.
std::string message_of(const std::string& text) {
  const std::string head = "error: ";
  // Searching backwards from position 0 can match at the very start only, which makes this a
  // prefix test.
  if (text.rfind(head, 0) != 0) return "<no error line: " + text + ">";
  // `find` counts from the start of the text, so the head's length is taken off to get a length:
  // in "error: x" followed by the usage, the usage is found at 8, and 8 - 7 leaves the one letter.
  // Without a usage the count stays huge and `substr` runs to the end, so the closing hint stays
  // in the result and the comparison fails.
  return text.substr(head.size(), text.find("\n\nUsage: ") - head.size());
}

// Adds nothing to the fixture: it ties the one test body below to the `Refused` rows, which the
// suites further down supply group by group. Each row runs as a test of its own.
class RefusedLine : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedLine, IsAUsageErrorWithItsMessage) {
  // The environment belongs to the whole process, so a value set in the shell that runs the tests
  // could otherwise reach the parser. With both names removed, the outcome rests on the row's
  // words. They are not put back afterwards.
  unsetenv("ZENIP_BROWSER");
  unsetenv("ZENIP_PORT");
  ParseOutcome outcome = parse(GetParam().args);
  // The checks are EXPECT, not ASSERT, so one run reports a wrong exit code and a wrong message
  // together.
  EXPECT_FALSE(outcome.cli.has_value());
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_TRUE(outcome.to_stderr);
  EXPECT_EQ(message_of(outcome.text), GetParam().message);
  // `message_of` drops what follows the message, so the closing hint needs this check of its own.
  EXPECT_NE(outcome.text.find("\n\nFor more information, try '--help'.\n"), std::string::npos);
}

// Ends in a line break and two spaces, so a row appends the first missing argument directly. A row
// with several puts "\n  " before each further one.
const std::string missing = "the following required arguments were not provided:\n  ";

// The words `wait --kind` takes: every event kind, in the order of the events.
const std::string every_event_kind =
    "session_created, session_updated, session_closed, document_opened, document_changed, document_closed, "
    "comment_added, comment_replied, comment_resolved, comment_updated, comment_discarded, branch_review_submitted, "
    "pull_review_done, review_submitted, listeners_changed, settings_changed, comments_seen, page_edited, "
    "page_created, page_renamed, page_archived, folder_archived, folder_created, folder_moved, diagram_edited, "
    "edit_conflict, questions_answered, permission_requested, permission_decided, agent_done_here, agent_status, "
    "statuses_changed, asked, condition_met, review_changed, queue_first, queue_overdue, watch_fired, "
    "progress_updated, progress_ended, http_sent, http_progress";

// Command names match whole and by case: `op` is not taken for `open`, nor `Status` for `status`.
// A stray word is an unknown subcommand only where a command is expected. After `status`, which
// takes no words, even the real command name `version` is an unexpected argument.
INSTANTIATE_TEST_SUITE_P(
    Root, RefusedLine,
    ::testing::Values(Refused{{"bogus"}, "unrecognized subcommand 'bogus'"},
                      Refused{{"op", "docs"}, "unrecognized subcommand 'op'"},
                      Refused{{"Status"}, "unrecognized subcommand 'Status'"},
                      Refused{{"help"}, "unrecognized subcommand 'help'"},
                      Refused{{"help", "open"}, "unrecognized subcommand 'help'"},
                      Refused{{"--bogus"}, "unexpected argument '--bogus' found"},
                      Refused{{"status", "now"}, "unexpected argument 'now' found"},
                      Refused{{"status", "--skill"}, "unexpected argument '--skill' found"},
                      Refused{{"status", "--version"}, "unexpected argument '--version' found"},
                      Refused{{"version", "now"}, "unexpected argument 'now' found"},
                      Refused{{"status", "version"}, "unexpected argument 'version' found"},
                      Refused{{"formats", "x"}, "unexpected argument 'x' found"}));

// The two orders of `--background` and `--no-open` give one message, so its wording does not
// follow the order typed. Repeats are counted by option and not by spelling: `-s a --session b` is
// `--session` given twice. An empty text counts as no value for `--browser` and for `<PATH>`. The
// placeholder in a message can differ from the flag, as in `--as <IMAGE>`, and choices match whole
// and by case, so neither `li` nor `Dark` is a theme.
INSTANTIATE_TEST_SUITE_P(
    OpenValidateRender, RefusedLine,
    ::testing::Values(
        Refused{{"open"}, missing + "<PATH>"},
        Refused{{"open", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"open", "x", "--no-open", "--background"}, "the argument '--background' cannot be used with '--no-open'"},
        Refused{{"open", "x", "--background", "--no-open"}, "the argument '--background' cannot be used with '--no-open'"},
        Refused{{"open", "x", "--force", "--force"}, "the argument '--force' cannot be used multiple times"},
        Refused{{"open", "x", "-s", "a", "--session", "b"}, "the argument '--session <SESSION>' cannot be used multiple times"},
        Refused{{"open", "--force=yes", "x"}, "unexpected value for '--force': it takes none"},
        Refused{{"open", "x", "--title"}, "a value is required for '--title <TITLE>' but none was supplied"},
        Refused{{"validate", "--session", "x", "chart.mmd"}, "unexpected argument '--session' found"},
        Refused{{"render"}, missing + "<PATH>"},
        Refused{{"render", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"render", "a", "--image", "png"}, "unexpected argument '--image' found"},
        Refused{{"render", "a", "--scale", "two"}, "invalid value 'two' for '--scale <SCALE>': invalid float literal"},
        Refused{{"render", "a", "--as", "PNG"}, "invalid value 'PNG' for '--as <IMAGE>'\n  [possible values: png, svg]"},
        Refused{{"render", "a", "--as", "jpg"}, "invalid value 'jpg' for '--as <IMAGE>'\n  [possible values: png, svg]"},
        Refused{{"render", "a", "--theme", "Dark"},
                "invalid value 'Dark' for '--theme <THEME>'\n  [possible values: dark, light]"},
        Refused{{"render", "a", "--theme", "li"}, "invalid value 'li' for '--theme <THEME>'\n  [possible values: dark, light]"},
        Refused{{"render", "a", "--browser", ""}, "a value is required for '--browser <BROWSER>' but none was supplied"},
        Refused{{"render", ""}, "a value is required for '<PATH>' but none was supplied"}));

// The word after `--since` is taken as its value even with a leading dash, so `-1` fails as a
// number and not as an unknown flag. 18446744073709551616 is 2^64, one past the largest unsigned
// 64-bit value, hence "too large" and not a bad digit. Of two `--kind` values only the bad one is
// named. The possible values are part of the compared text, so adding, removing or reordering an
// event kind or a hook event means changing these rows too.
INSTANTIATE_TEST_SUITE_P(
    WaitAttachDetachHook, RefusedLine,
    ::testing::Values(
        Refused{{"wait", "--since", "-1"}, "invalid value '-1' for '--since <SINCE>': invalid digit found in string"},
        Refused{{"wait", "--timeout", "1.5"}, "invalid value '1.5' for '--timeout <TIMEOUT>': invalid digit found in string"},
        Refused{{"wait", "--timeout", "10s"}, "invalid value '10s' for '--timeout <TIMEOUT>': invalid digit found in string"},
        Refused{{"wait", "--timeout", "18446744073709551616"},
                "invalid value '18446744073709551616' for '--timeout <TIMEOUT>': number too large to fit in target type"},
        Refused{{"wait", "pos"}, "unexpected argument 'pos' found"},
        Refused{{"wait", "--kind", "comment_added", "--kind", "bogus"},
                "invalid value 'bogus' for '--kind <KIND>'\n  [possible values: " + every_event_kind + "]"},
        Refused{{"wait", "-k", "Comment_Added"},
                "invalid value 'Comment_Added' for '--kind <KIND>'\n  [possible values: " + every_event_kind + "]"},
        Refused{{"wait", "--no-announce", "--no-announce"}, "the argument '--no-announce' cannot be used multiple times"},
        Refused{{"attach", "--session", "a", "--session", "b"},
                "the argument '--session <SESSION>' cannot be used multiple times"},
        Refused{{"attach", "--parent"}, "a value is required for '--parent <PARENT>' but none was supplied"},
        Refused{{"attach", "-l", "x"}, "unexpected argument '-l' found"},
        Refused{{"attach", "x"}, "unexpected argument 'x' found"},
        Refused{{"detach", "-n", "reviewer"}, "unexpected argument '-n' found"},
        Refused{{"hook"}, missing + "<EVENT>"},
        Refused{{"hook", "Stop"},
                "invalid value 'Stop' for '<EVENT>'\n  [possible values: subagent-start, subagent-stop, context, "
                "permission-request, permission-ask, ask-question, stop, file-written, tool-used]"},
        Refused{{"hook", "pre-tool-use"},
                "invalid value 'pre-tool-use' for '<EVENT>'\n  [possible values: subagent-start, subagent-stop, "
                "context, permission-request, permission-ask, ask-question, stop, file-written, tool-used]"},
        Refused{{"hook", "stop", "more"}, "unexpected argument 'more' found"}));

// Only what is still missing is listed: with `--name a` given, `--pane <PANE>` stands alone, and
// with neither given both appear, the name first. Positional words fill from the left, so `c42`
// takes the first place of `agent forward` and `<NAME>` remains. `agent add` takes its name
// through the option alone, which makes a bare `rev` unexpected, while `agent remove` takes it as
// a word.
INSTANTIATE_TEST_SUITE_P(
    Agent, RefusedLine,
    ::testing::Values(
        Refused{{"agent", "add", "--name", "a"}, missing + "--pane <PANE>"},
        Refused{{"agent", "add"}, missing + "--name <NAME>\n  --pane <PANE>"},
        Refused{{"agent", "add", "rev", "--pane", "p", "--name", "n"}, "unexpected argument 'rev' found"},
        Refused{{"agent", "add", "--name", "n", "--pane", "p", "--worktree", ""},
                "a value is required for '--worktree <WORKTREE>' but none was supplied"},
        Refused{{"agent", "remove"}, missing + "<NAME>"},
        Refused{{"agent", "forward", "c42"}, missing + "<NAME>"},
        Refused{{"agent", "forward", "c42", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"agent", "forward", "-s", "x", "c", "n"}, "unexpected argument '-s' found"},
        Refused{{"agent", "set", "rev", "--model", "a", "--model", "b"},
                "the argument '--model <MODEL>' cannot be used multiple times"},
        Refused{{"agent", "Add"}, "unrecognized subcommand 'Add'"},
        Refused{{"agent", "perm"}, "unrecognized subcommand 'perm'"}));

// A group called without a subcommand is named in full, as in 'zenip tour', with its subcommands
// in a fixed order, so a new subcommand changes that text. The dots in `<VALUE>...` mark an
// argument that takes several words and belong to the message. `-x` before the key is refused as a
// flag and not stored as a key.
INSTANTIATE_TEST_SUITE_P(
    TourConfigSessionDocument, RefusedLine,
    ::testing::Values(
        Refused{{"tour", "--json"}, "'zenip tour' requires a subcommand but one was not provided\n  [subcommands: create, reset]"},
        Refused{{"tour", "create", "x"}, "unexpected argument 'x' found"},
        Refused{{"config", "set", "k"}, missing + "<VALUE>..."},
        Refused{{"config", "set"}, missing + "<KEY>\n  <VALUE>..."},
        Refused{{"config", "set", "-x", "k", "v"}, "unexpected argument '-x' found"},
        Refused{{"config", "get"}, missing + "<KEY>"},
        Refused{{"config", "get", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"config", "unset", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"config", "list", "extra"}, "unexpected argument 'extra' found"},
        Refused{{"session", "help"}, "unrecognized subcommand 'help'"},
        Refused{{"session", "show"}, missing + "<TARGET>"},
        Refused{{"session", "create", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"session", "brief", "s", "--brief", "x"}, "unexpected argument '--brief' found"},
        Refused{{"session", "title", "s", "t", "u"}, "unexpected argument 'u' found"},
        Refused{{"session", "lis"}, "unrecognized subcommand 'lis'"},
        Refused{{"document", "--json"},
                "'zenip document' requires a subcommand but one was not provided\n  [subcommands: list, show, "
                "validate, source, close]"},
        Refused{{"document", "close", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"document", "list", "--session", "a", "--session", "b"},
                "the argument '--session <SESSION>' cannot be used multiple times"},
        Refused{{"document", "help"}, "unrecognized subcommand 'help'"}));

// A required option is reported like a missing word: `folder move d f` lists `--to <TO>`. In a
// word's place a leading dash makes a flag, so `-5` is unexpected here although an option such as
// `--since` takes `-1` as its value. `page set` takes either values or `--current`, and `task
// check` needs at least one key after the page.
INSTANTIATE_TEST_SUITE_P(
    PageFolderTaskView, RefusedLine,
    ::testing::Values(
        Refused{{"page", "list"}, missing + "<DOCUMENT>"},
        Refused{{"page", "set", "d", "p", "n", "v", "--current"},
                "the argument '--current' cannot be used with '<VALUES>...'"},
        Refused{{"page", "set", "d", "p", "n", "-5"}, "unexpected argument '-5' found"},
        Refused{{"page", "unset", "d", "p"}, missing + "<NAME>"},
        Refused{{"page", "link", "d"}, missing + "<PATH>"},
        Refused{{"page", "unlink", "d"}, missing + "<PAGE>"},
        Refused{{"page", "move", "d", "p", "--to", "a", "--to", "b"}, "the argument '--to <TO>' cannot be used multiple times"},
        Refused{{"page", "list", "--bogus", "d"}, "unexpected argument '--bogus' found"},
        Refused{{"folder", "move", "d", "f"}, missing + "--to <TO>"},
        Refused{{"folder", "archive", "d"}, missing + "<FOLDER>"},
        Refused{{"folder", "restore", "d", "f", "x"}, "unexpected argument 'x' found"},
        Refused{{"folder", "create", "d"}, missing + "<TITLE>"},
        Refused{{"folder", "rename", "d", "f", "--title", "a", "--title", "b"},
                "the argument '--title <TITLE>' cannot be used multiple times"},
        Refused{{"task", "check", "d", "p"}, missing + "<KEYS>..."},
        Refused{{"task", "uncheck", "d", "p"}, missing + "<KEYS>..."},
        Refused{{"task", "list", "d", "p", "x"}, "unexpected argument 'x' found"},
        Refused{{"task", "help"}, "unrecognized subcommand 'help'"},
        Refused{{"view", "show", "d"}, missing + "<PAGE>"},
        Refused{{"view", "list"}, "unrecognized subcommand 'list'"},
        Refused{{"view", "show", "d", "p", "x"}, "unexpected argument 'x' found"}));

// The `--pr` conflicts begin with `--pr` even when `--base` was typed first. With `--done`, a lone
// `d13` is reported as a conflict and not as a missing `<NOTE>`, so the conflict wins over the
// required arguments; with both words given, `<DOCUMENT>` is the one named. An empty `--limit`
// reaches the integer reader and gets its message, unlike an empty `--browser`, which counts as no
// value.
INSTANTIATE_TEST_SUITE_P(
    SearchReviewWorking, RefusedLine,
    ::testing::Values(
        Refused{{"search"}, missing + "<QUERY>..."},
        Refused{{"search", "x", "--scope", "Pages"},
                "invalid value 'Pages' for '--scope <SCOPE>'\n  [possible values: all, pages, conversations, "
                "documents, glossary, nodes]"},
        Refused{{"search", "x", "--limit", "2.5"}, "invalid value '2.5' for '--limit <LIMIT>': invalid digit found in string"},
        Refused{{"search", "x", "--limit", "ten"}, "invalid value 'ten' for '--limit <LIMIT>': invalid digit found in string"},
        Refused{{"search", "x", "--limit", ""}, "invalid value '' for '--limit <LIMIT>': cannot parse integer from empty string"},
        Refused{{"search", "-x"}, "unexpected argument '-x' found"},
        Refused{{"review", "open", "d", "--pr", "l", "--branch", "b"},
                "the argument '--pr <LINK>' cannot be used with '--branch <BRANCH>'"},
        Refused{{"review", "open", "d", "--base", "b", "--pr", "l"},
                "the argument '--pr <LINK>' cannot be used with '--base <BASE>'"},
        Refused{{"review", "open"}, missing + "<DOCUMENT>"},
        Refused{{"review", "open", "d", "e"}, "unexpected argument 'e' found"},
        Refused{{"review", "show", "d"}, missing + "<PAGE>"},
        Refused{{"review", "Open"}, "unrecognized subcommand 'Open'"},
        Refused{{"review", "op"}, "unrecognized subcommand 'op'"},
        Refused{{"working"}, missing + "<DOCUMENT>\n  <NOTE>"},
        Refused{{"working", "d13"}, missing + "<NOTE>"},
        Refused{{"working", "--done", "d13"}, "the argument '--done' cannot be used with '<DOCUMENT>'"},
        Refused{{"working", "d", "n", "--done"}, "the argument '--done' cannot be used with '<DOCUMENT>'"},
        Refused{{"working", "--done", "-p", "x"}, "the argument '--done' cannot be used with '--page <PAGE>'"},
        Refused{{"working", "a", "b", "c"}, "unexpected argument 'c' found"},
        Refused{{"working", "-n", "x"}, "unexpected argument '-n' found"}));

// The port is held to 16 bits: 65536 is one past the end and `-1` lies below it, so both get the
// range message, while `abc` is no number at all. `--since -1` above is a bad digit instead, so
// the two options do not share one wording for negatives. `claude,claude` is compared whole and
// not split at the comma. A short flag is reported under its long name: `-a` appears as `--agent
// <AGENT>`.
INSTANTIATE_TEST_SUITE_P(
    PluginFigmaUiClockServerSkillCompletion, RefusedLine,
    ::testing::Values(
        Refused{{"plugin", "new", "--id", "chart-kit"}, missing + "<DIR>"},
        Refused{{"plugin", "list", "a", "b"}, "unexpected argument 'b' found"},
        Refused{{"plugin", "ls"}, "unrecognized subcommand 'ls'"},
        Refused{{"plugin", "help"}, "unrecognized subcommand 'help'"},
        Refused{{"figma", "pull"}, missing + "<FILE>"},
        Refused{{"ui", "x"}, "unexpected argument 'x' found"},
        Refused{{"ui", "--print=yes"}, "unexpected value for '--print': it takes none"},
        Refused{{"ui", "-s"}, "a value is required for '--session <SESSION>' but none was supplied"},
        Refused{{"clock", "advance"}, missing + "<DURATION>"},
        Refused{{"clock", "advance", "1m", "2m"}, "unexpected argument '2m' found"},
        Refused{{"clock", "show"}, "unrecognized subcommand 'show'"},
        Refused{{"server", "run", "--port", "65536"}, "invalid value '65536' for '--port <PORT>': 65536 is not in 0..=65535"},
        Refused{{"server", "run", "--port", "-1"}, "invalid value '-1' for '--port <PORT>': -1 is not in 0..=65535"},
        Refused{{"server", "run", "--port", "abc"}, "invalid value 'abc' for '--port <PORT>': invalid digit found in string"},
        Refused{{"server", "stop", "now"}, "unexpected argument 'now' found"},
        Refused{{"server", "restart"}, "unrecognized subcommand 'restart'"},
        Refused{{"install-skill", "--agent", "Claude"}, "invalid value 'Claude' for '--agent <AGENT>'\n  [possible values: claude]"},
        Refused{{"install-skill", "-a", "opencode"}, "invalid value 'opencode' for '--agent <AGENT>'\n  [possible values: claude]"},
        Refused{{"install-skill", "--agent", "claude,claude"},
                "invalid value 'claude,claude' for '--agent <AGENT>'\n  [possible values: claude]"},
        Refused{{"install-skill", "x"}, "unexpected argument 'x' found"},
        Refused{{"install-skill", "--print", "--print"}, "the argument '--print' cannot be used multiple times"},
        Refused{{"completion"}, missing + "<SHELL>"},
        Refused{{"completion", "ZSH"},
                "invalid value 'ZSH' for '<SHELL>'\n  [possible values: bash, elvish, fish, powershell, zsh]"},
        Refused{{"completion", "pwsh"},
                "invalid value 'pwsh' for '<SHELL>'\n  [possible values: bash, elvish, fish, powershell, zsh]"},
        Refused{{"completion", "zsh", "bash"}, "unexpected argument 'bash' found"}));

// Compares the entire text, since the rows above look at the message and the closing hint but not
// at the usage between them. The usage is that of `agent add`, not of `agent` or `zenip`, and it
// shows both required options although only `--pane` is missing.
TEST(UsageError, ShowsTheUsageOfTheCommandAtFault) {
  ParseOutcome outcome = parse({"agent", "add", "--name", "a"});
  EXPECT_EQ(outcome.text,
            "error: the following required arguments were not provided:\n  --pane <PANE>\n\n"
            "Usage: zenip agent add [OPTIONS] --name <NAME> --pane <PANE>\n\n"
            "For more information, try '--help'.\n");
}

TEST(UsageError, InvalidUtf8InTextIsRefusedButNotInAPath) {
  // The byte 0xff occurs nowhere in valid UTF-8. A session target is text, so the line is refused,
  // with a message that names no argument.
  EXPECT_EQ(message_of(parse({"session", "show", "\xff"}).text),
            "invalid UTF-8 was detected in one or more arguments");
  // File names on Linux are bytes and need not be UTF-8, so the same byte must pass in a path. The
  // dot also ends the hex escape: a letter from a to f or a digit there would be read as part of
  // it.
  EXPECT_TRUE(parse({"open", "\xff.md"}).cli.has_value());
}

}  // namespace
}  // namespace zenip::cli
