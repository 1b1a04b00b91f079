// The families `progress`, `queue`, `watch`, `integration` and `http`: what their command
// lines yield and what they are refused for.
#include <gtest/gtest.h>

#include "more_parse_support.hpp"

namespace zenip::cli {
namespace {

using testing::expect_refusals;
using testing::parse_into;
using testing::parse_words;
using Words = std::vector<std::string>;

// A family named without a subcommand answers with its help on stderr and exit code 2. `watch` is
// not in the list because it is a valid line on its own.
TEST(FamiliesParse, BareFamiliesShowTheirHelp) {
  for (const char* family : {"progress", "queue", "integration", "http"}) {
    ParseOutcome outcome = parse_words({family});
    EXPECT_EQ(outcome.exit_code, 2) << family;
    EXPECT_TRUE(outcome.to_stderr) << family;
    // The exit code is not proof of help by itself, so the text must also be free of an error line
    // and carry the usage of this very family.
    EXPECT_EQ(outcome.text.find("error:"), std::string::npos) << outcome.text;
    EXPECT_NE(outcome.text.find("Usage: zenip " + std::string(family)), std::string::npos) << outcome.text;
  }
}

TEST(ProgressParse, Run) {
  // The first `--` ends the options of `progress run`. What follows belongs to the command to be
  // run, so `--watch` lands in `command` and is not refused as an unknown option.
  auto run = parse_into<ProgressCommand, progress::Run>(
      {"progress", "run", "e2e", "--format", "node", "--", "npm", "run", "e2e", "--watch"});
  EXPECT_EQ(run.id, "e2e");
  EXPECT_EQ(run.run.format, "node");
  // Joining the members with || checks in one line that none of them was set. A failure does not
  // say which one was, so look at each when this breaks.
  EXPECT_FALSE(run.run.title || run.run.junit || run.run.thread || run.run.session || run.run.as_name || run.step);
  EXPECT_EQ(run.command, (Words{"npm", "run", "e2e", "--watch"}));

  // Options may come before the id. Just the first `--` is consumed: the second one stays in the
  // command as an ordinary word, giving a, --, b. The format is taken as free text, so even
  // `whatever` parses.
  run = parse_into<ProgressCommand, progress::Run>({"progress", "run", "--step", "0", "-s", "S", "--as", "x", "--junit",
                                                    "build/r", "--format", "whatever", "e2e", "--", "a", "--", "b"});
  // Zero is accepted as a step number and kept as a given value.
  EXPECT_EQ(run.step, 0u);
  EXPECT_EQ(run.run.session, "S");
  EXPECT_EQ(run.run.as_name, "x");
  EXPECT_EQ(run.run.junit, std::filesystem::path("build/r"));
  EXPECT_EQ(run.run.format, "whatever");
  EXPECT_EQ(run.command, (Words{"a", "--", "b"}));
}

TEST(ProgressParse, TheOtherSubcommands) {
  auto pipe = parse_into<ProgressCommand, progress::Pipe>({"progress", "pipe", "e2e"});
  // No --format was given, so this is the default for `pipe`.
  EXPECT_EQ(pipe.run.format, "lines");
  // Under `start`, --step takes a text and may be repeated, and the order on the line is kept.
  // Under `run` and `pipe` the same option takes one number.
  auto start = parse_into<ProgressCommand, progress::Start>(
      {"progress", "start", "rel", "--step", "build", "--step", "test", "--step", "ship", "--thread", "c1"});
  EXPECT_EQ(start.steps, (Words{"build", "test", "ship"}));
  EXPECT_EQ(start.thread, "c1");
  EXPECT_EQ((parse_into<ProgressCommand, progress::Step>({"progress", "step", "rel", "2"}).step), 2u);
  // A leading plus sign is allowed in a number, while the refusals below show that a minus sign is
  // not.
  EXPECT_EQ((parse_into<ProgressCommand, progress::Step>({"progress", "step", "rel", "+2"}).step), 2u);
  EXPECT_FALSE((parse_into<ProgressCommand, progress::Fail>({"progress", "fail", "rel"}).message.has_value()));
  EXPECT_EQ((parse_into<ProgressCommand, progress::Fail>({"progress", "fail", "rel", "it broke"}).message), "it broke");
  // `show` works without an id. An id with a slash, as in the next check, stays one string and is
  // not split by the parser.
  EXPECT_FALSE((parse_into<ProgressCommand, progress::Show>({"progress", "show"}).id.has_value()));
  EXPECT_EQ((parse_into<ProgressCommand, progress::Show>({"progress", "show", "list-marks/e2e"}).id), "list-marks/e2e");
  auto log = parse_into<ProgressCommand, progress::Log>({"progress", "log", "e2e", "--failed", "--tail", "40"});
  EXPECT_TRUE(log.failed);
  EXPECT_EQ(log.tail, 40u);
  // Without --failed and --tail both stay unset, so code that reads the record can tell a missing
  // tail from a number.
  log = parse_into<ProgressCommand, progress::Log>({"progress", "log", "e2e", "--session", "S"});
  EXPECT_FALSE(log.failed || log.tail);
  EXPECT_EQ(log.session, "S");
  EXPECT_EQ((parse_into<ProgressCommand, progress::Done>({"progress", "done", "rel", "--as", "x"}).as_name), "x");
}

TEST(ProgressParse, RefusedLines) {
  // Each row pairs a line with a piece of the expected message. The command after `--` is
  // required, whether the separator is missing or nothing follows it, and words before it are
  // never taken as the command. In `run -- npm test` both words lie behind the separator, which
  // leaves the id missing. An empty --junit counts as no value. The tail 18446744073709551616 is
  // 2^64, one above the largest unsigned 64-bit number, so it fails on size and not on its digits.
  expect_refusals({
      {{"progress", "run", "e2e"}, "<COMMAND>..."},
      {{"progress", "run", "e2e", "--"}, "<COMMAND>..."},
      {{"progress", "run", "e2e", "npm", "test"}, "unexpected argument 'npm'"},
      {{"progress", "run", "e2e", "npm", "--", "test"}, "unexpected argument 'npm'"},
      {{"progress", "run", "--", "npm", "test"}, "<ID>"},
      {{"progress", "run", "e2e", "--title", "a", "--title", "b", "--", "x"}, "cannot be used multiple times"},
      {{"progress", "run", "e2e", "--junit", "", "--", "x"}, "a value is required for '--junit <JUNIT>'"},
      {{"progress", "start", "rel"}, "--step <STEPS>"},
      {{"progress", "start", "rel", "--steps", "a"}, "unexpected argument '--steps'"},
      {{"progress", "step", "rel", "-1"}, "'-1'"},
      {{"progress", "step", "rel", "two"}, "invalid value 'two' for '<STEP>': invalid digit found in string"},
      {{"progress", "step", "rel"}, "<STEP>"},
      {{"progress", "pipe", "e2e", "--step", "x"}, "invalid value 'x' for '--step <STEP>'"},
      {{"progress", "log", "e2e", "--tail", "18446744073709551616"}, "number too large to fit in target type"},
      {{"progress", "log", "e2e", "--failed=yes"}, "--failed"},
      {{"progress", "Run", "e2e"}, "unrecognized subcommand 'Run'"},
      {{"progress", "done"}, "<ID>"},
  });
}

TEST(QueueParse, Subcommands) {
  auto join = parse_into<QueueCommand, queue::Join>({"queue", "join", "merge", "--thread", "c486"});
  EXPECT_EQ(join.name, "merge");
  EXPECT_EQ(join.thread, "c486");
  EXPECT_FALSE(join.session || join.as_name);
  // The option may stand before the name without being mistaken for it: `c486` goes to --thread
  // and `merge` remains the name.
  EXPECT_EQ((parse_into<QueueCommand, queue::Join>({"queue", "join", "--thread", "c486", "merge"}).name), "merge");
  // The name is optional for `show`, whereas `join` refuses a line without one.
  EXPECT_FALSE((parse_into<QueueCommand, queue::Show>({"queue", "show"}).name.has_value()));
  EXPECT_EQ((parse_into<QueueCommand, queue::Show>({"queue", "show", "merge", "-s", "S"}).session), "S");
  auto done = parse_into<QueueCommand, queue::Done>({"queue", "done", "merge", "--session", "S", "--as", "sub"});
  EXPECT_EQ(done.session, "S");
  EXPECT_EQ(done.as_name, "sub");
  EXPECT_EQ((parse_into<QueueCommand, queue::Back>({"queue", "back", "merge"}).name), "merge");
  EXPECT_EQ((parse_into<QueueCommand, queue::Leave>({"queue", "leave", "deploy"}).name), "deploy");
}

TEST(QueueParse, RefusedLines) {
  // Options belong to single subcommands: `done` takes --as but `show` does not, and `join` takes
  // --thread but `leave` does not. Subcommand names are case-sensitive, and `help` is not one of
  // them, although a bare `queue` prints help. An option at the end of the line, such as --session
  // here, lacks its value.
  expect_refusals({
      {{"queue", "join"}, "<NAME>"},
      {{"queue", "show", "--as", "x"}, "unexpected argument '--as'"},
      {{"queue", "leave", "m", "--thread", "c1"}, "unexpected argument '--thread'"},
      {{"queue", "Join", "m"}, "unrecognized subcommand 'Join'"},
      {{"queue", "help"}, "unrecognized subcommand 'help'"},
      {{"queue", "join", "a", "b"}, "unexpected argument 'b'"},
      {{"queue", "join", "a", "--thread", "x", "--thread", "y"}, "cannot be used multiple times"},
      {{"queue", "done", "a", "--session"}, "a value is required for '--session <SESSION>'"},
  });
}

// WatchArgs has two sides: `command` for the subcommands and `add` for a line that names what to
// watch directly. Here `command` has to stay empty and the words have to arrive in `add`.
TEST(WatchParse, AddForm) {
  // The parser accepts `watch` with nothing after it and leaves every checked member empty, so
  // code that uses the record has to deal with a missing document.
  WatchArgs bare = parse_into<WatchArgs>({"watch"});
  EXPECT_FALSE(bare.command.has_value());
  EXPECT_FALSE(bare.add.document || bare.add.page || bare.add.once);

  WatchArgs w = parse_into<WatchArgs>({"watch", "d13", "--page", "arch", "--block", "reihenfolge/2", "--once"});
  EXPECT_FALSE(w.command.has_value());
  EXPECT_EQ(w.add.document, "d13");
  EXPECT_EQ(w.add.page, "arch");
  // The slash and number remain part of the block text; the parser does not take them apart.
  EXPECT_EQ(w.add.block, "reihenfolge/2");
  EXPECT_TRUE(w.add.once);
  // --node is enough by itself here, while --diagram is valid just together with --node, as the
  // next line and the refusals show.
  EXPECT_EQ((parse_into<WatchArgs>({"watch", "modell.mmd", "--node", "Session"}).add.node), "Session");
  EXPECT_EQ((parse_into<WatchArgs>({"watch", "d1", "--diagram", "m.mmd", "--node", "S"}).add.diagram), "m.mmd");
  EXPECT_EQ((parse_into<WatchArgs>({"watch", "d1", "--page", "p", "--property", "Status"}).add.property), "Status");
  EXPECT_EQ((parse_into<WatchArgs>({"watch", "d1", "--as", "sub", "--page", "p"}).add.as_name), "sub");
}

// `list` and `remove` count as subcommands when they come directly after `watch`. Once an option
// of the add form has been read, the same words are documents, so a document with such a name can
// still be watched.
TEST(WatchParse, SubcommandNamesAfterAddArgumentsArePlainWords) {
  WatchArgs w = parse_into<WatchArgs>({"watch", "--page", "p", "list"});
  EXPECT_FALSE(w.command.has_value());
  EXPECT_EQ(w.add.document, "list");
  w = parse_into<WatchArgs>({"watch", "--once", "remove"});
  EXPECT_FALSE(w.command.has_value());
  EXPECT_EQ(w.add.document, "remove");
  // `help` is a document even in first place, because `watch` has no subcommand of that name.
  EXPECT_EQ((parse_into<WatchArgs>({"watch", "help"}).add.document), "help");
}

TEST(WatchParse, Subcommands) {
  WatchArgs list = parse_into<WatchArgs>({"watch", "list"});
  // The assertion must stop the test here, since the next line dereferences the optional.
  ASSERT_TRUE(list.command.has_value());
  auto l = std::get<watch::List>(*list.command);
  EXPECT_FALSE(l.all || l.session || l.as_name);
  // The parsed WatchArgs is a temporary that dies at the end of this statement. The assignment
  // gives `l` its own value before that, so the checks below do not read a dead object.
  l = std::get<watch::List>(*parse_into<WatchArgs>({"watch", "list", "--all", "-s", "S"}).command);
  EXPECT_TRUE(l.all);
  EXPECT_EQ(l.session, "S");
  WatchArgs remove = parse_into<WatchArgs>({"watch", "remove", "w3"});
  EXPECT_EQ(std::get<watch::Remove>(*remove.command).id, "w3");
  // With a subcommand the add side stays empty: `w3` is the id to remove and must not show up as a
  // document too.
  EXPECT_FALSE(remove.add.document.has_value());
}

TEST(WatchParse, RefusedLines) {
  // The first rows check what an option needs: --block and --property need --page, and --diagram
  // needs --node. The next three cover each pair of --block, --property and --node, which exclude
  // one another. In `watch d13 --page p list` the document is already taken, so `list` is one word
  // too many and not a subcommand. After a real `list` the options of the add form are refused,
  // and --all is refused without it.
  expect_refusals({
      {{"watch", "d1", "--block", "k"}, "--page <PAGE>"},
      {{"watch", "d1", "--property", "Status"}, "--page <PAGE>"},
      {{"watch", "d1", "--diagram", "m.mmd"}, "--node <NODE>"},
      {{"watch", "d1", "--page", "p", "--block", "k", "--property", "S"}, "cannot be used with"},
      {{"watch", "d1", "--page", "p", "--node", "n", "--property", "S"}, "cannot be used with"},
      {{"watch", "d1", "--page", "p", "--block", "k", "--node", "n"}, "cannot be used with"},
      {{"watch", "d13", "--page", "p", "list"}, "unexpected argument 'list'"},
      {{"watch", "list", "--page", "p"}, "unexpected argument '--page'"},
      {{"watch", "--all"}, "unexpected argument '--all'"},
      {{"watch", "remove"}, "<ID>"},
      {{"watch", "d1", "d2"}, "unexpected argument 'd2'"},
      {{"watch", "d1", "--once", "--once"}, "cannot be used multiple times"},
      {{"watch", "list", "--all=yes"}, "--all"},
  });
}

TEST(IntegrationParse, Subcommands) {
  auto install = parse_into<IntegrationCommand, integration::Install>({"integration", "install", "claude"});
  EXPECT_EQ(install.agent, IntegrationAgent::Claude);
  EXPECT_FALSE(install.path || install.dry_run || install.yes);
  // The agent may stand between the options, and a relative path is kept as typed, not made
  // absolute. `-y` is the short form of --yes.
  install = parse_into<IntegrationCommand, integration::Install>(
      {"integration", "install", "--path", "rel/plugins", "opencode", "--dry-run", "-y"});
  EXPECT_EQ(install.agent, IntegrationAgent::Opencode);
  EXPECT_EQ(install.path, std::filesystem::path("rel/plugins"));
  EXPECT_TRUE(install.dry_run && install.yes);
  EXPECT_TRUE((parse_into<IntegrationCommand, integration::Install>({"integration", "install", "claude", "--yes"}).yes));
  EXPECT_EQ((parse_into<IntegrationCommand, integration::Uninstall>({"integration", "uninstall", "opencode"}).agent),
            IntegrationAgent::Opencode);
  // Nothing is read from these two results; that the words yield this record type is the whole
  // check.
  parse_into<IntegrationCommand, integration::List>({"integration", "list"});
  parse_into<IntegrationCommand, integration::Detect>({"integration", "detect"});
  // Both spellings give the same kind of value. In `--input=email=x` the first equals sign ends
  // the option name and the rest, `email=x`, is the value. Inputs are stored unsplit, so
  // separating step and value is left to later code.
  auto check = parse_into<IntegrationCommand, integration::Check>(
      {"integration", "check", "jira", "--input", "site=a.example", "--input=email=x"});
  EXPECT_EQ(check.id, "jira");
  EXPECT_EQ(check.inputs, (Words{"site=a.example", "email=x"}));
  // The parser takes any word as an id and does not look it up, unlike the agent of `install`,
  // which must be one of a fixed set.
  EXPECT_EQ((parse_into<IntegrationCommand, integration::Check>({"integration", "check", "nothing"}).id), "nothing");
  // Features are split at commas and also add up over repeated options, so `chips,pull-requests`
  // and `reviews` give three entries in line order.
  auto enable = parse_into<IntegrationCommand, integration::Enable>(
      {"integration", "enable", "github", "--features", "chips,pull-requests", "--features", "reviews"});
  EXPECT_EQ(enable.features, (Words{"chips", "pull-requests", "reviews"}));
  EXPECT_TRUE(enable.inputs.empty());
  EXPECT_TRUE((parse_into<IntegrationCommand, integration::Enable>({"integration", "enable", "x"}).features.empty()));
  EXPECT_EQ((parse_into<IntegrationCommand, integration::Disable>({"integration", "disable", "slack"}).id), "slack");
}

TEST(IntegrationParse, RefusedLines) {
  // Agent names match by exact case, so `Claude` is refused and the message lists the accepted
  // spellings on a second line. `-y` and --yes are one flag, and giving both counts as a repeat.
  // --dry-run belongs to `install` and --features to `enable`, so their neighbours refuse them.
  expect_refusals({
      {{"integration", "install", "Claude"},
       "invalid value 'Claude' for '<AGENT>'\n  [possible values: claude, opencode]"},
      {{"integration", "install", "codex"}, "[possible values: claude, opencode]"},
      {{"integration", "install"}, "<AGENT>"},
      {{"integration", "uninstall", "claude", "--dry-run"}, "unexpected argument '--dry-run'"},
      {{"integration", "install", "claude", "-y", "--yes"}, "cannot be used multiple times"},
      {{"integration", "list", "x"}, "unexpected argument 'x'"},
      {{"integration", "detect", "--all"}, "unexpected argument '--all'"},
      {{"integration", "check", "jira", "--features", "a"}, "unexpected argument '--features'"},
      {{"integration", "disable"}, "<ID>"},
      {{"integration", "enable", "x", "--input"}, "a value is required for '--input <STEP=VALUE>'"},
  });
}

TEST(HttpParse, Subcommands) {
  // The positional words are stored by place as target, second and third. The parser gives them no
  // meaning, so `login` and `r12` end up in the same member.
  auto send = parse_into<HttpCommand, http::Send>({"http", "send", "api.http", "login"});
  EXPECT_EQ(send.target.target, "api.http");
  EXPECT_EQ(send.target.second, "login");
  EXPECT_FALSE(send.target.third || send.env);
  EXPECT_TRUE(send.set.empty() && send.off.empty());
  // Options between the positional words do not disturb their order: c461, r12 and 2 fill the
  // three places. --set may be repeated but is not split at commas, so `b=2,3` stays one entry,
  // unlike the features of `integration enable`.
  send = parse_into<HttpCommand, http::Send>({"http", "send", "--set", "a=1", "c461", "r12", "--off", "X-Debug",
                                              "2", "--set", "b=2,3", "--env", "dev"});
  EXPECT_EQ(send.target.target, "c461");
  EXPECT_EQ(send.target.second, "r12");
  EXPECT_EQ(send.target.third, "2");
  EXPECT_EQ(send.set, (Words{"a=1", "b=2,3"}));
  EXPECT_EQ(send.off, Words{"X-Debug"});
  EXPECT_EQ(send.env, "dev");
  auto run = parse_into<HttpCommand, http::Run>({"http", "run", "page"});
  EXPECT_FALSE(run.target.second || run.env);
  EXPECT_FALSE((parse_into<HttpCommand, http::Last>({"http", "last", "page"}).target.second.has_value()));
}

TEST(HttpParse, RefusedLines) {
  // Three positional words are the limit, so the fourth is refused. --set is not available to
  // `run`, nor --env to `last`, and --env may be given once where --set may repeat.
  expect_refusals({
      {{"http", "send"}, "<TARGET>"},
      {{"http", "send", "a", "b", "c", "d"}, "unexpected argument 'd'"},
      {{"http", "run", "a", "--set", "x=1"}, "unexpected argument '--set'"},
      {{"http", "last", "a", "--env", "dev"}, "unexpected argument '--env'"},
      {{"http", "send", "a", "--env", "x", "--env", "y"}, "cannot be used multiple times"},
      {{"http", "fetch", "a"}, "unrecognized subcommand 'fetch'"},
  });
}

}  // namespace
}  // namespace zenip::cli
