// The `comment` family: what its command lines yield and what they are refused for.
#include <gtest/gtest.h>

#include "cli/values.hpp"
#include "more_parse_support.hpp"

namespace zenip::cli {
namespace {

using testing::expect_accepted;
using testing::expect_refusals;
using testing::parse_into;
using testing::parse_words;
using Words = std::vector<std::string>;

// The two command words go in front, so callers list only what follows them: `add({"d1", ""})`
// parses `comment add d1 ""`. The list is taken by value because the insertion changes it, and the
// second template argument names the subcommand struct to hand back.
comment::Add add(Words words) {
  words.insert(words.begin(), {"comment", "add"});
  return parse_into<CommentCommand, comment::Add>(words);
}

// Prefixes like `add`, but the first positional here is a comment id such as `c3`, not a document.
comment::Reply reply(Words words) {
  words.insert(words.begin(), {"comment", "reply"});
  return parse_into<CommentCommand, comment::Reply>(words);
}

// `head` is a copy, so a base line shared by many rows stays as it was from one row to the next.
Words with(Words head, const Words& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Both levels only group subcommands. Typed bare they fail with exit code 2 and write to stderr,
// yet the text is plain help, without an `error:` anywhere in it.
TEST(CommentParse, BareLevelsShowTheirHelpAndExitTwo) {
  for (Words words : {Words{"comment"}, Words{"comment", "questions"}}) {
    ParseOutcome outcome = parse_words(words);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_TRUE(outcome.to_stderr);
    EXPECT_EQ(outcome.text.find("error:"), std::string::npos) << outcome.text;
  }
  // One phrase for each level shows that the help belongs to the level typed, not to its parent or
  // to the program.
  EXPECT_NE(parse_words({"comment"}).text.find("Comments and annotations on a document"), std::string::npos);
  EXPECT_NE(parse_words({"comment", "questions"}).text.find("close"), std::string::npos);
}

// Pins the defaults. A body given as an empty word counts as given, while a line that leaves the
// body out is refused for `<BODY>`.
TEST(CommentParse, AddWithNothingButPositionals) {
  comment::Add a = add({"d1", ""});
  EXPECT_EQ(a.document, "d1");
  EXPECT_EQ(a.body, "");
  // Options that may be repeated are gathered in containers, so their absence shows as an empty
  // one, not as a missing value.
  EXPECT_TRUE(a.page.empty() && a.region.empty() && a.attach.empty() && a.to.empty() && a.suggest.empty() &&
              a.embed.empty() && a.progress.empty());
  EXPECT_FALSE(a.excerpt);
  EXPECT_FALSE(a.read_only);
  // The author has a value on every line: `Agent` unless `--author` says otherwise.
  EXPECT_EQ(a.author, Author::Agent);
  // These hold either a value or nothing, which keeps an option left out distinct from one given
  // as an empty string or as zero.
  EXPECT_FALSE(a.diagram || a.block || a.quote || a.part || a.time || a.message || a.file || a.lines || a.root ||
               a.side || a.commit || a.refs || a.node || a.edge || a.line || a.reply_to || a.as_name);
}

TEST(CommentParse, AddAnchorsIntoAPage) {
  // `-p` and `--page` feed one list, so a line may mix them and the pages keep the order typed.
  comment::Add a = add({"d1", "b", "-p", "bilder", "--page", "other", "--block", "bilder/2", "--region",
                        "0.78,0.05,0.22,0.12", "--region", "0.12,0.4"});
  EXPECT_EQ(a.page, (Words{"bilder", "other"}));
  EXPECT_EQ(a.block, "bilder/2");
  // Fatal on purpose: the next lines index into the vector, and a shorter one would be read past
  // its end.
  ASSERT_EQ(a.region.size(), 2u);
  EXPECT_EQ(a.region[0], (Region{0.78, 0.05, 0.22, 0.12}));
  // Two numbers give a position only. Width and height then stay unset and do not become zero, so
  // a point can be told from an area.
  EXPECT_EQ(a.region[1], (Region{0.12, 0.4, std::nullopt, std::nullopt}));

  // `--part` needs `--block`, which on `add` needs `--page`, so the line has to carry the whole
  // chain to be accepted.
  EXPECT_EQ(add({"d", "b", "-p", "p", "--block", "k", "--part", "page:login-fehler"}).part, "page:login-fehler");
  // A quote and a time may stand together on one block, whereas a region clashes with either of
  // them. The empty quote still counts as given.
  comment::Add timed = add({"d", "b", "-p", "p", "--block", "k", "--quote", "", "--time", "1:05-1:12"});
  EXPECT_EQ(timed.quote, "");
  // Clock notation ends up in seconds: `1:05` is 60 + 5 = 65 and `1:12` is 60 + 12 = 72.
  EXPECT_EQ(timed.time, (TimeStretch{65, 72}));
}

TEST(CommentParse, AddPointsAtFilesAndElements) {
  // `--side`, `--commit` and `--excerpt` each need `--lines`, and `--lines` needs `--file`, so
  // none of them could be tried without the others on the line.
  comment::Add a = add({"d", "b", "--file", "src/missing.rs", "--lines", "55-56", "--root", "rel", "--side", "old",
                        "--commit", "abc", "--excerpt", "--refs", "refs.json"});
  // Parsing leaves a relative path as typed. Resolving it against the current directory is the
  // work of `file_target`.
  EXPECT_EQ(a.file, std::filesystem::path("src/missing.rs"));
  EXPECT_EQ(a.lines, (LineRange{55, 56}));
  EXPECT_EQ(a.root, std::filesystem::path("rel"));
  EXPECT_EQ(a.side, Side::Old);
  EXPECT_EQ(a.commit, "abc");
  EXPECT_TRUE(a.excerpt);
  EXPECT_EQ(a.refs, std::filesystem::path("refs.json"));

  // Zero is a real line number here, unlike in `--lines`, where `0` is refused. Together with the
  // next check this covers both ends of the accepted range; one step further, `-1` and
  // `4294967296`, is refused.
  EXPECT_EQ(add({"d", "b", "--line", "0"}).line, 0u);
  EXPECT_EQ(add({"d", "b", "--line", "4294967295"}).line, 4294967295u);
  // The edge is stored as raw text, count included. Its grammar is read by `diagram_anchor`, not
  // by the parser.
  EXPECT_EQ(add({"d", "b", "--edge", "From..To#2"}).edge, "From..To#2");
  EXPECT_EQ(add({"d", "b", "-p", "p", "--diagram", "m.mmd", "--node", "Session"}).node, "Session");
}

TEST(CommentParse, DeliveryOptionsKeepTheirOrderAndValues) {
  Words suggestions = {"--suggest", "1", "--suggest", "2", "--suggest", "3", "--suggest", "4", "--suggest",
                       std::string(61, 'x')};
  // Repeated options are scattered between others on purpose: each list has to collect its values
  // across the gaps, in the order of the command line.
  comment::Add a = add(with({"d", "b", "--to", "A", "-p", "p", "--to", "A", "--to", "B,C", "--embed", "e1",
                             "--read-only", "--embed", "e2", "--progress", "e2e", "--as", "explore", "--author",
                             "user", "--reply-to", "me", "--attach", "a", "--attach", "/b", "--attach", "c"},
                            suggestions));
  // Nothing is merged or split: a name given twice is kept twice, and `B,C` with its comma is one
  // entry. Three uses of `--to` therefore give three entries.
  EXPECT_EQ(a.to, (Words{"A", "A", "B,C"}));
  EXPECT_EQ(a.embed, (Words{"e1", "e2"}));
  EXPECT_TRUE(a.read_only);
  // `--progress` is a list as well, hence the comparison with a list of one word.
  EXPECT_EQ(a.progress, Words{"e2e"});
  EXPECT_EQ(a.as_name, "explore");
  EXPECT_EQ(a.author, Author::User);
  EXPECT_EQ(a.reply_to, "me");
  // Relative and absolute attachments sit side by side just as typed; none is resolved while
  // parsing.
  EXPECT_EQ(a.attach, (std::vector<std::filesystem::path>{"a", "/b", "c"}));
  // Five suggestions, one of them 61 characters long, come through whole, so the parser applies no
  // limit that these would reach.
  ASSERT_EQ(a.suggest.size(), 5u);
  EXPECT_EQ(a.suggest[4].size(), 61u);
  // The flag is accepted ahead of the `--embed` it depends on: the requirement concerns the whole
  // line, not the order. Without any `--embed` it is refused.
  EXPECT_TRUE(add({"d", "b", "--read-only", "--embed", "e"}).read_only);
  EXPECT_EQ(add({"d", "b", "--author", "agent"}).author, Author::Agent);
}

TEST(CommentParse, ReplyStatusOptions) {
  // The three status options do not exclude each other, so one reply may carry them all.
  comment::Reply r = reply({"c3", "b", "--working", "--waiting", "e2e tests", "--until", "run e2e"});
  EXPECT_TRUE(r.working);
  EXPECT_EQ(r.waiting, "e2e tests");
  EXPECT_EQ(r.until, Words{"run e2e"});

  // Durations are stored in seconds. `15m` is 15 * 60 = 900, and a number without a unit counts as
  // minutes, so `90` on the next line gives 90 * 60 = 5400.
  EXPECT_EQ(reply({"c3", "b", "--waiting", "x", "--for", "15m"}).waiting_for, 900u);
  EXPECT_EQ(reply({"c3", "b", "--waiting", "", "--for", "90"}).waiting_for, 5400u);
  // A bare zero is accepted and stays distinct from no `--for` at all, which leaves the field
  // unset. Written with a unit, as `0m`, it is refused.
  EXPECT_EQ(reply({"c3", "b", "--waiting", "x", "--for", "0"}).waiting_for, 0u);
  // Units written together are added: 3600 + 1800 = 5400. With a space between them, as in `1h
  // 30m`, the value is refused.
  EXPECT_EQ(reply({"c3", "b", "--waiting", "x", "--for", "1h30m"}).waiting_for, 5400u);
  // The wording of a condition is not checked while parsing, so `no such form` is stored like any
  // other. `--within` holds one value for the reply, wherever it stands among the conditions: 30 *
  // 60 = 1800.
  comment::Reply wait = reply({"c3", "b", "--until", "pid 4711", "--within", "30m", "--until", "no such form"});
  EXPECT_EQ(wait.within, 1800u);
  EXPECT_EQ(wait.until, (Words{"pid 4711", "no such form"}));
  EXPECT_FALSE(reply({"c3", "b"}).waiting_for.has_value());
}

TEST(CommentParse, ReplyAnchorsFollowItsOwnRules) {
  // Unlike `add`, a reply may name a block without a page, and its region may be combined with a
  // quote.
  comment::Reply r = reply({"c3", "b", "--block", "bilder/2", "--region", "0.5,0.5", "--quote", "w"});
  EXPECT_FALSE(r.page.has_value());
  EXPECT_EQ(r.block, "bilder/2");
  EXPECT_EQ(r.region.size(), 1u);
  // The page is a single value here, not a list, which is why a second `-p` on a reply is refused.
  EXPECT_EQ(reply({"c3", "b", "-p", "a"}).page, "a");
  // `--at` belongs to `reply` but not to `add`, which reports it as an unexpected argument.
  EXPECT_EQ(reply({"c3", "b", "--at", "r5"}).at, "r5");
  EXPECT_EQ(reply({"c3", "b", "--block", "stimmen/3", "--time", "1:05-1:12"}).time, (TimeStretch{65, 72}));
  // Combinations that must stay allowed; only acceptance is checked, not the values. Some are
  // looser than on `add`: a region may stand beside `--part`, which is a conflict there, and a
  // region beside `--node` needs no `--block`. A page may also accompany a message or a file.
  expect_accepted({
      {"comment", "reply", "c", "b", "--diagram", "d"},
      {"comment", "reply", "c", "b", "--region", "0.1,0.1", "--part", "x", "--block", "k"},
      {"comment", "reply", "c", "b", "--node", "n", "--region", "0.5,0.5"},
      {"comment", "reply", "c", "b", "--diagram", "d", "--line", "3"},
      {"comment", "reply", "c", "b", "--message", "r12", "--quote", "w", "--page", "p", "--refs", "r"},
      {"comment", "reply", "c", "b", "--file", "f", "--quote", "w", "--page", "p", "--root", "r"},
  });
}

TEST(CommentParse, TheOtherSubcommands) {
  comment::List all = parse_into<CommentCommand, comment::List>({"comment", "list"});
  EXPECT_FALSE(all.session || all.document || all.page || all.for_name || all.include_resolved);
  // `--for` takes a name here and lands in `for_name`, whereas on `reply` the same option is read
  // as a duration, for which `lead` would be refused.
  comment::List list = parse_into<CommentCommand, comment::List>(
      {"comment", "list", "-s", "S", "--document", "D", "-p", "P", "--include-resolved", "--for", "lead"});
  EXPECT_EQ(list.session, "S");
  EXPECT_EQ(list.document, "D");
  EXPECT_EQ(list.page, "P");
  EXPECT_TRUE(list.include_resolved);
  EXPECT_EQ(list.for_name, "lead");

  comment::Edit edit = parse_into<CommentCommand, comment::Edit>({"comment", "edit", "c1", "new"});
  EXPECT_EQ(edit.body, "new");
  EXPECT_FALSE(edit.reply.has_value());
  EXPECT_EQ(edit.author, Author::Agent);
  // The whole struct is replaced by a second parse, so nothing from the first line can leak into
  // the checks below.
  edit = parse_into<CommentCommand, comment::Edit>({"comment", "edit", "c1", "x", "--reply", "r12", "--author", "user"});
  EXPECT_EQ(edit.reply, "r12");
  EXPECT_EQ(edit.author, Author::User);

  // The extra parentheses are needed: `EXPECT_EQ` is a macro, and without them the comma between
  // the template arguments would split the expression into two macro arguments.
  EXPECT_EQ((parse_into<CommentCommand, comment::Title>({"comment", "title", "c1", ""}).title), "");
  EXPECT_FALSE((parse_into<CommentCommand, comment::Favorite>({"comment", "favorite", "c1"}).off));
  EXPECT_TRUE((parse_into<CommentCommand, comment::Favorite>({"comment", "favorite", "c1", "--off"}).off));

  // The positional sits between options and is still found. Each list keeps its own order, and a
  // name may be both added and removed, as `A` is, without a refusal from the parser.
  comment::Context context = parse_into<CommentCommand, comment::Context>(
      {"comment", "context", "--add", "A", "c1", "--remove", "B", "--add", "C", "--remove", "A"});
  EXPECT_EQ(context.comment, "c1");
  EXPECT_EQ(context.add, (Words{"A", "C"}));
  EXPECT_EQ(context.remove, (Words{"B", "A"}));
  EXPECT_EQ((parse_into<CommentCommand, comment::Resolve>({"comment", "resolve", "c1", "--at", "X"}).at), "X");
  EXPECT_FALSE((parse_into<CommentCommand, comment::Reopen>({"comment", "reopen", "c1"}).at.has_value()));
}

TEST(CommentParse, QuestionsClose) {
  // `questions` is a command group inside `comment`, so the parse gives back the group's own type
  // and `std::get` takes `Close` out of it. It would throw, and so fail the test, if another
  // alternative were held.
  auto close = [](const Words& words) {
    auto q = parse_into<CommentCommand, comment::QuestionsCommand>(with({"comment", "questions", "close"}, words));
    return std::get<comment::questions::Close>(q);
  };
  comment::questions::Close c = close({"c463", "--reason", "settled"});
  EXPECT_EQ(c.target, "c463");
  EXPECT_EQ(c.reason, "settled");
  EXPECT_FALSE(c.message || c.page || c.block);
  // Positionals fill the target and then the message, whatever options stand around them. An empty
  // reason satisfies the required `--reason`; leaving the option out does not.
  c = close({"--reason", "", "c463", "r1944", "--block", "2"});
  EXPECT_EQ(c.message, "r1944");
  EXPECT_EQ(c.block, "2");
  EXPECT_EQ(c.reason, "");
  EXPECT_EQ(close({"d1", "-p", "arch", "--reason", "x"}).page, "arch");
}

TEST(CommentParse, RefusedLines) {
  // These two lists hide the helper functions of the same names inside this test. Here `add` and
  // `reply` are complete, valid lines, to which a row appends the words that break a rule.
  const Words add{"comment", "add", "d", "b"};
  const Words reply{"comment", "reply", "c", "b"};
  const std::string conflict = "cannot be used with";
  const std::string missing = "the following required arguments were not provided";
  // Each row pairs a command line with a fragment of the expected refusal. The conflict rows carry
  // everything the options require, such as `-p p --block k` on `add`, so that the clash is the
  // one rule broken and no missing argument can be reported in its place. Subcommand names are
  // matched by case: `List` is not `list`. A flag takes no value, so `--working=yes` and
  // `--off=true` are refused.
  expect_refusals({
      {{"comment", "List"}, "unrecognized subcommand 'List'"},
      {{"comment", "questions", "Close"}, "unrecognized subcommand 'Close'"},
      {{"comment", "questions", "close", "c1"}, "--reason <REASON>"},
      {{"comment", "questions", "close", "a", "b", "c", "--reason", "r"}, "unexpected argument 'c'"},
      {{"comment", "reply", "c3"}, "<BODY>"},
      {with(add, {"--working"}), "unexpected argument '--working'"},
      {with(add, {"--at", "x"}), "unexpected argument '--at'"},
      // Status options of a reply.
      {with(reply, {"--for", "15m"}), "--waiting <WHAT>"},
      {with(reply, {"--within", "30m"}), "--until <CONDITION>"},
      {with(reply, {"--working", "--working"}), "cannot be used multiple times"},
      {with(reply, {"--waiting", "a", "--waiting", "b"}), "cannot be used multiple times"},
      {with(reply, {"--working=yes"}), "--working"},
      {with(reply, {"--waiting"}), "a value is required for '--waiting <WHAT>'"},
      // Block anchors of `add`.
      {with(add, {"--block", "bilder/2"}), "--page <PAGE>"},
      {with(add, {"--diagram", "x"}), missing},
      {with(add, {"-p", "p", "--part", "x"}), "--block <BLOCK>"},
      {with(add, {"-p", "p", "--region", "0.1,0.1"}), "--block <BLOCK>"},
      {with(add, {"-p", "p", "--time", "4"}), "--block <BLOCK>"},
      {with(add, {"-p", "p", "--block", "k", "--region", "0.1,0.1", "--quote", "q"}), conflict},
      {with(add, {"-p", "p", "--block", "k", "--region", "0.1,0.1", "--part", "x"}), conflict},
      {with(add, {"-p", "p", "--block", "k", "--part", "x", "--quote", "q"}), conflict},
      {with(add, {"-p", "p", "--block", "k", "--time", "4", "--region", "0.1,0.1"}), conflict},
      {with(add, {"-p", "p", "--block", "k", "--block", "j"}), "cannot be used multiple times"},
      // Block anchors of `reply`.
      {with(reply, {"-p", "a", "-p", "b"}), "cannot be used multiple times"},
      {with(reply, {"--part", "x"}), "--block <BLOCK>"},
      {with(reply, {"--time", "4"}), "--block <BLOCK>"},
      {with(reply, {"--block", "k", "--time", "4", "--part", "x"}), conflict},
      {with(reply, {"--block", "k", "--part", "x", "--quote", "q"}), conflict},
      // Element, message and file anchors, alike in both.
      {with(add, {"--file", "f", "--time", "4"}), "--block <BLOCK>"},
      {with(reply, {"--file", "f", "--time", "4"}), "--block <BLOCK>"},
      {with(add, {"--lines", "5"}), "--file <FILE>"},
      {with(reply, {"--root", "r"}), "--file <FILE>"},
      {with(add, {"--file", "f", "--side", "new"}), "--lines <LINES>"},
      {with(reply, {"--file", "f", "--commit", "c"}), "--lines <LINES>"},
      {with(add, {"--file", "f", "--excerpt"}), "--lines <LINES>"},
      {with(add, {"--file", "f", "--lines", "1", "--excerpt", "--excerpt"}), "cannot be used multiple times"},
      {with(add, {"--read-only"}), "--embed <EMBED>"},
      {with(add, {"--as", "a", "--as", "b"}), "cannot be used multiple times"},
      {with(reply, {"--author", "user", "--author", "user"}), "cannot be used multiple times"},
      {with(reply, {"--reply-to", "a", "--reply-to", "b"}), "cannot be used multiple times"},
      {with(add, {"--file", ""}), "a value is required for '--file <FILE>'"},
      // Other subcommands.
      {{"comment", "list", "x"}, "unexpected argument 'x'"},
      {{"comment", "list", "--include-resolved=x"}, "--include-resolved"},
      {{"comment", "list", "-s", "a", "-s", "b"}, "cannot be used multiple times"},
      {{"comment", "edit", "c1"}, "<BODY>"},
      {{"comment", "edit", "c1", "b", "--reply", "r", "--reply", "s"}, "cannot be used multiple times"},
      {{"comment", "favorite", "c1", "--off=true"}, "--off"},
      {{"comment", "title", "c1"}, "<TITLE>"},
      {{"comment", "context", "c1", "--at", "x"}, "unexpected argument '--at'"},
      {{"comment", "resolve", "c1", "--add", "x"}, "unexpected argument '--add'"},
      {{"comment", "resolve", "c1", "--at", "a", "--at", "b"}, "cannot be used multiple times"},
      {{"comment", "resolve"}, "<COMMENT>"},
      {{"comment", "reopen", "c1", "c2"}, "unexpected argument 'c2'"},
  });
}

TEST(CommentParse, ConflictsHoldBothWaysInBothCommands) {
  // The page is part of the base because `--block` and `--diagram` require it on `add`. A reply
  // has no such rule and goes without.
  const Words add{"comment", "add", "d", "b", "-p", "p"};
  const Words reply{"comment", "reply", "c", "b"};
  std::vector<testing::Refusal> refusals;
  for (const Words& base : {add, reply}) {
    // All three elements can share the value `1`: `--line` needs a number and the other two take
    // text, so no invalid value can hide the conflict.
    for (const char* element : {"--node", "--edge", "--line"}) {
      refusals.push_back({with(base, {"--block", "k", element, "1"}), "cannot be used with"});
      // The same pair in reverse order, since a conflict must be found whichever option comes
      // first.
      refusals.push_back({with(base, {element, "1", "--block", "k"}), "cannot be used with"});
      refusals.push_back({with(base, {"--file", "f", element, "1"}), "cannot be used with"});
      refusals.push_back({with(base, {"--message", "m", element, "1"}), "cannot be used with"});
    }
    // Three pairs are enough to set each of node, edge and line against both others.
    refusals.push_back({with(base, {"--node", "n", "--edge", "e"}), "cannot be used with"});
    refusals.push_back({with(base, {"--line", "1", "--node", "n"}), "cannot be used with"});
    refusals.push_back({with(base, {"--edge", "e", "--line", "1"}), "cannot be used with"});
    // Each anchor is valid by itself on both bases, `0,0` being a proper region, so the refusal
    // can come only from what is added to it.
    for (Words anchor : {Words{"--block", "k"}, Words{"--diagram", "d"}, Words{"--block", "k", "--region", "0,0"},
                         Words{"--block", "k", "--part", "x"}}) {
      // The message goes in front of the anchor and the file, on the next line, behind it, so both
      // orders are covered.
      refusals.push_back({with(with(base, {"--message", "m"}), anchor), "cannot be used with"});
      refusals.push_back({with(with(base, anchor), {"--file", "f"}), "cannot be used with"});
    }
    refusals.push_back({with(base, {"--block", "k", "--time", "4", "--message", "m"}), "cannot be used with"});
    refusals.push_back({with(base, {"--file", "f", "--message", "m"}), "cannot be used with"});
  }
  // Each base contributes 12 + 3 + 8 + 2 = 25 lines, so 50 are checked in this call.
  expect_refusals(refusals);
}

// The texts of the value readers, behind the parser's report of an invalid value.
TEST(CommentParse, ValueReadersExplainTheirRefusals) {
  // Both bases already satisfy what the tested options depend on: `--region` and `--time` need the
  // block, `--for` needs `--waiting` and `--within` needs `--until`. What is left to fail is the
  // value itself.
  const Words add{"comment", "add", "d", "b", "-p", "p", "--block", "k"};
  const Words reply{"comment", "reply", "c", "b", "--waiting", "w", "--until", "u"};
  // The parser's report quotes the value as typed, while the reader's own text quotes it trimmed:
  // ` 15M ` becomes `15M`, still refused for its capital unit. A stretch must end after it starts,
  // so `40-40` fails like `48-40`. The `--line` rows use no block, since that would be a conflict,
  // and the `--lines` rows start from a file instead.
  expect_refusals({
      {with(reply, {"--for", "1.5h"}),
       "invalid value '1.5h' for '--for <DURATION>': `1.5h` is no duration; write 15m, 90s or 1h"},
      {with(reply, {"--for", "0m"}), "`0m` is no duration; write 15m, 90s or 1h"},
      {with(reply, {"--within", " 15M "}), "invalid value ' 15M ' for '--within <DURATION>': `15M` is no duration"},
      {with(reply, {"--within", "1h 30m"}), "`1h 30m` is no duration"},
      {with(add, {"--region", "2,0.5"}),
       "invalid value '2,0.5' for '--region <REGION>': `2,0.5` reaches outside the picture: every number is a share "
       "from 0 to 1"},
      {with(add, {"--region", "a,b"}), "expected `x,y` or `x,y,w,h` with numbers, got `a,b`"},
      {with(add, {"--region", "0.1,0.2,0.3"}), "expected `x,y` or `x,y,w,h`, got `0.1,0.2,0.3`"},
      {with(add, {"--time", "48-40"}),
       "invalid value '48-40' for '--time <TIME>': the stretch `48-40` ends before it starts"},
      {with(add, {"--time", "40-40"}), "the stretch `40-40` ends before it starts"},
      {with(add, {"--time", "1:60"}),
       "invalid value '1:60' for '--time <TIME>': expected seconds or `m:ss`, a stretch as `40-48` or `0:40-0:48`, "
       "got `1:60`"},
      {{"comment", "add", "d", "b", "--file", "f", "--lines", "56-55"},
       "invalid value '56-55' for '--lines <LINES>': expected a line like `55` or a range like `55-56`, got `56-55`"},
      {{"comment", "add", "d", "b", "--file", "f", "--lines", "0"}, "got `0`"},
      {{"comment", "add", "d", "b", "--file", "f", "--lines", "1", "--side", "Old"},
       "invalid value 'Old' for '--side <SIDE>'\n  [possible values: old, new]"},
      {{"comment", "edit", "c", "b", "--author", "Agent"},
       "invalid value 'Agent' for '--author <AUTHOR>'\n  [possible values: user, agent]"},
      {{"comment", "add", "d", "b", "--line", "4294967296"},
       "invalid value '4294967296' for '--line <LINE>': 4294967296 is not in 0..=4294967295"},
      {{"comment", "reply", "c", "b", "--line", "-1"}, "-1 is not in 0..=4294967295"},
      {{"comment", "reply", "c", "b", "--line", "x"}, "invalid digit found in string"},
  });
}

}  // namespace
}  // namespace zenip::cli
