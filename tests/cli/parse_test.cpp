// One row per command line: the record it parses into, or the usage error it gets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/cli.hpp"
#include "dump.hpp"

namespace zenip::cli {
namespace {

// A command line without the program's name, and the text its parsed record must be dumped as.
struct Accepted {
  std::vector<std::string> args;
  // Holds every field, also those left at their defaults, so a changed default or a value landing
  // in the wrong field shows up.
  std::string record;
};

using testing::parse;

// Puts the line into failure messages, as parameterized tests are otherwise told apart by number.
// Each word gets a space in front, and no words give an empty text.
std::string joined(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += " " + a;
  return out;
}

// The start of a record with neither root flag given. The trailing space lets a row append its
// command directly; rows that set `--skill` or `--json` spell the whole text out.
const std::string root = "skill=false json=false ";

// Carries no state. The suites below share it, grouped by command.
class AcceptedLine : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedLine, ParsesIntoItsRecord) {
  // Both variables act as fallbacks for options, so a value from the shell would replace the
  // "browser=none" and "port=none" that rows expect.
  unsetenv("ZENIP_BROWSER");
  unsetenv("ZENIP_PORT");
  ParseOutcome outcome = parse(GetParam().args);
  // Stops the row before the record is dereferenced, and prints the usage error that explains the
  // refusal.
  ASSERT_TRUE(outcome.cli.has_value()) << joined(GetParam().args) << "\n" << outcome.text;
  EXPECT_EQ(testing::dump(*outcome.cli), GetParam().record) << joined(GetParam().args);
}

// No words at all is a valid line with no command in its record. `--json` may stand before the
// command, after it or between a family and its subcommand, and sets the same root field each
// time; the rows with `page list` show two of these places. `--skill` does not need to stand
// alone: a command given with it is still parsed and recorded.
INSTANTIATE_TEST_SUITE_P(
    Root, AcceptedLine,
    ::testing::Values(
        Accepted{{}, "skill=false json=false command=none"},
        Accepted{{"--skill"}, "skill=true json=false command=none"},
        Accepted{{"--skill", "--json"}, "skill=true json=true command=none"},
        Accepted{{"--json", "status"}, "skill=false json=true status"},
        Accepted{{"status", "--json"}, "skill=false json=true status"},
        Accepted{{"page", "list", "book", "--json"}, "skill=false json=true page list document=\"book\""},
        Accepted{{"page", "--json", "list", "book"}, "skill=false json=true page list document=\"book\""},
        Accepted{{"--skill", "version"}, "skill=true json=false version"},
        Accepted{{"formats"}, root + "formats"}));

// The two long `open` rows must give one and the same record: short and long options are equal,
// the path may come first or last, and "--format=book" means the same as two words. After "--" a
// word with a dash is a path, so "-odd.md" is taken as it is. Paths are not looked up or tidied,
// and "book/" keeps its slash. The scale is a decimal number: "1.5" stays a fraction, and "2e0" is
// accepted and recorded as 2.
INSTANTIATE_TEST_SUITE_P(
    OpenValidateRender, AcceptedLine,
    ::testing::Values(
        Accepted{{"open", "docs"},
                 root + "open path=\"docs\" session=none title=none format=none kind=none scaffold=false "
                        "no_open=false background=false force=false"},
        Accepted{{"open", "-s", "review", "-t", "Plan", "-f", "book", "-k", "flowchart", "--scaffold", "--force",
                  "plan.md"},
                 root + "open path=\"plan.md\" session=\"review\" title=\"Plan\" format=\"book\" kind=\"flowchart\" "
                        "scaffold=true no_open=false background=false force=true"},
        Accepted{{"open", "plan.md", "--session", "review", "--title", "Plan", "--format=book", "--kind",
                  "flowchart", "--scaffold", "--force"},
                 root + "open path=\"plan.md\" session=\"review\" title=\"Plan\" format=\"book\" kind=\"flowchart\" "
                        "scaffold=true no_open=false background=false force=true"},
        Accepted{{"open", "plan.mmd", "--background"},
                 root + "open path=\"plan.mmd\" session=none title=none format=none kind=none scaffold=false "
                        "no_open=false background=true force=false"},
        Accepted{{"open", "--", "-odd.md"},
                 root + "open path=\"-odd.md\" session=none title=none format=none kind=none scaffold=false "
                        "no_open=false background=false force=false"},
        Accepted{{"validate", "book/"}, root + "validate path=\"book/\" format=none"},
        Accepted{{"validate", "-f", "mermaid", "chart.mmd"}, root + "validate path=\"chart.mmd\" format=\"mermaid\""},
        Accepted{{"render", "flow.mmd"},
                 root + "render path=\"flow.mmd\" out=none image=none scale=1 theme=dark browser=none format=none"},
        Accepted{{"render", "flow.mmd", "-o", "flow.svg", "--as", "svg", "--scale", "2", "--theme", "light", "-f",
                  "mermaid"},
                 root + "render path=\"flow.mmd\" out=\"flow.svg\" image=svg scale=2 theme=light browser=none "
                        "format=\"mermaid\""},
        Accepted{{"render", "a.mmd", "--scale", "1.5", "--as", "png"},
                 root + "render path=\"a.mmd\" out=none image=png scale=1.5 theme=dark browser=none format=none"},
        Accepted{{"render", "a.mmd", "--scale", "2e0"},
                 root + "render path=\"a.mmd\" out=none image=none scale=2 theme=dark browser=none format=none"}));

// A repeated option adds to its list and duplicates stay, so `comment_added` given twice is
// recorded twice. Commas don't split: "a,b", "c" and "d" make three kinds, not four. The timeout
// takes a leading plus and reaches up to 18446744073709551615, the largest unsigned 64-bit number;
// 0 is valid too. An empty label differs from none, and "--label=" says the same as an empty word
// after it. An info entry without "=" passes, as parsing does not look inside it.
INSTANTIATE_TEST_SUITE_P(
    WaitAttachDetachHook, AcceptedLine,
    ::testing::Values(
        Accepted{{"wait"},
                 root + "wait session=none document=none since=none kind=[] timeout=600000 no_announce=false"},
        Accepted{{"wait", "--since", "42", "-k", "comment_added", "-k", "comment_replied"},
                 root + "wait session=none document=none since=42 kind=[\"comment_added\",\"comment_replied\"] "
                        "timeout=600000 no_announce=false"},
        Accepted{{"wait", "-k", "comment_added", "--kind", "comment_added"},
                 root + "wait session=none document=none since=none kind=[\"comment_added\",\"comment_added\"] "
                        "timeout=600000 no_announce=false"},
        Accepted{{"wait", "-s", "review", "-d", "d13", "--timeout", "0", "--no-announce"},
                 root + "wait session=\"review\" document=\"d13\" since=none kind=[] timeout=0 no_announce=true"},
        Accepted{{"wait", "--timeout", "+5"},
                 root + "wait session=none document=none since=none kind=[] timeout=5 no_announce=false"},
        Accepted{{"wait", "--timeout", "18446744073709551615"},
                 root + "wait session=none document=none since=none kind=[] timeout=18446744073709551615 "
                        "no_announce=false"},
        Accepted{{"attach"},
                 root + "attach session=none agent=none kind=[] label=none model=none effort=none info=[] name=none "
                        "parent=none thread=none task=none"},
        Accepted{{"attach", "-s", "s1", "-a", "w1:p2", "--kind", "a,b", "-k", "c", "--kind", "d", "--label", "",
                  "--info", "x=1", "--info", "novalue", "--parent", "lead", "--task", "fix it"},
                 root + "attach session=\"s1\" agent=\"w1:p2\" kind=[\"a,b\",\"c\",\"d\"] label=\"\" model=none "
                        "effort=none info=[\"x=1\",\"novalue\"] name=none parent=\"lead\" thread=none "
                        "task=\"fix it\""},
        Accepted{{"attach", "--label=", "--task", "x"},
                 root + "attach session=none agent=none kind=[] label=\"\" model=none effort=none info=[] name=none "
                        "parent=none thread=none task=\"x\""},
        Accepted{{"detach"}, root + "detach session=none name=none"},
        Accepted{{"detach", "-s", "s3", "--name", "reviewer"}, root + "detach session=\"s3\" name=\"reviewer\""},
        Accepted{{"hook", "stop"}, root + "hook event=stop"},
        Accepted{{"hook", "subagent-start"}, root + "hook event=subagent-start"},
        Accepted{{"hook", "tool-used"}, root + "hook event=tool-used"}));

// The agent's name is an option for `add` but a plain argument for `remove`, `stop`, `set` and
// `controls`; `forward` takes the comment first and the name second. An empty task is recorded as
// "" and not as none, so later code can tell a cleared task from one not given. `set` with nothing
// to change still parses. The worktree stays relative as typed, so turning "../wt" into a full
// path is not a job of the parser.
INSTANTIATE_TEST_SUITE_P(
    Agent, AcceptedLine,
    ::testing::Values(
        Accepted{{"agent", "add", "--name", "rev", "--pane", "w1:p7"},
                 root + "agent add session=none name=\"rev\" pane=\"w1:p7\" task=none thread=none worktree=none "
                        "model=none effort=none"},
        Accepted{{"agent", "add", "-s", "s1", "--name", "rev", "--pane", "w1:p7", "--task", "", "--thread", "c4",
                  "--worktree", "../wt", "--model", "opus", "--effort", "high"},
                 root + "agent add session=\"s1\" name=\"rev\" pane=\"w1:p7\" task=\"\" thread=\"c4\" "
                        "worktree=\"../wt\" model=\"opus\" effort=\"high\""},
        Accepted{{"agent", "list"}, root + "agent list session=none"},
        Accepted{{"agent", "remove", "rev", "-s", "s1"}, root + "agent remove name=\"rev\" session=\"s1\""},
        Accepted{{"agent", "forward", "c42", "rev"}, root + "agent forward comment=\"c42\" name=\"rev\""},
        Accepted{{"agent", "permissions"}, root + "agent permissions session=none"},
        Accepted{{"agent", "stop", "rev", "--thread", "c9"},
                 root + "agent stop name=\"rev\" session=none thread=\"c9\""},
        Accepted{{"agent", "set", "rev"},
                 root + "agent set name=\"rev\" session=none model=none effort=none permission=none thread=none"},
        Accepted{{"agent", "set", "rev", "--permission", "everything", "--model", "x/y"},
                 root + "agent set name=\"rev\" session=none model=\"x/y\" effort=none permission=\"everything\" "
                        "thread=none"},
        Accepted{{"agent", "controls", "rev"}, root + "agent controls name=\"rev\" session=none"}));

// `config set` takes everything behind the key as the value, options included. In "k -p --json"
// both words land in the value and the record still says json=false, although `--json` after other
// commands would set it; this is how a command with its own options can be stored. Keys are not
// checked here, so "no.such.key" parses. For `session brief` a missing text is none and an empty
// one is "", two different requests. An empty session or target is likewise kept rather than
// refused.
INSTANTIATE_TEST_SUITE_P(
    TourConfigSessionDocument, AcceptedLine,
    ::testing::Values(
        Accepted{{"tour", "create"}, root + "tour create"},
        Accepted{{"tour", "reset"}, root + "tour reset"},
        Accepted{{"config", "list"}, root + "config list"},
        Accepted{{"config", "agents"}, root + "config agents"},
        Accepted{{"config", "get", "no.such.key"}, root + "config get key=\"no.such.key\""},
        Accepted{{"config", "unset", "a.b"}, root + "config unset key=\"a.b\""},
        Accepted{{"config", "set", "appearance.page_width", "wide"},
                 root + "config set key=\"appearance.page_width\" value=[\"wide\"]"},
        Accepted{{"config", "set", "agents.claude.command", "claude", "-p", "--system-prompt"},
                 root + "config set key=\"agents.claude.command\" value=[\"claude\",\"-p\",\"--system-prompt\"]"},
        Accepted{{"config", "set", "k", "-p", "--json"}, root + "config set key=\"k\" value=[\"-p\",\"--json\"]"},
        Accepted{{"session", "list"}, root + "session list include_closed=false"},
        Accepted{{"session", "list", "--include-closed"}, root + "session list include_closed=true"},
        Accepted{{"session", "create"}, root + "session create name=none cwd=none brief=none"},
        Accepted{{"session", "create", "work", "--cwd", "rel/dir"},
                 root + "session create name=\"work\" cwd=\"rel/dir\" brief=none"},
        Accepted{{"session", "show", "s1"}, root + "session show target=\"s1\""},
        Accepted{{"session", "brief", "s1"}, root + "session brief target=\"s1\" brief=none"},
        Accepted{{"session", "brief", "s1", ""}, root + "session brief target=\"s1\" brief=\"\""},
        Accepted{{"session", "title", "s1", "New"}, root + "session title target=\"s1\" title=\"New\""},
        Accepted{{"session", "close", "s1"}, root + "session close target=\"s1\""},
        Accepted{{"document", "list"}, root + "document list session=none include_closed=false"},
        Accepted{{"document", "list", "-s", "work", "--include-closed"},
                 root + "document list session=\"work\" include_closed=true"},
        Accepted{{"document", "list", "--session=work"}, root + "document list session=\"work\" include_closed=false"},
        Accepted{{"document", "list", "--session="}, root + "document list session=\"\" include_closed=false"},
        Accepted{{"document", "show", ""}, root + "document show target=\"\""},
        Accepted{{"document", "validate", "d1"}, root + "document validate target=\"d1\""},
        Accepted{{"document", "source", "../a.mmd"}, root + "document source target=\"../a.mmd\""},
        Accepted{{"document", "close", "d1"}, root + "document close target=\"d1\""}));

// `page set` differs from `config set`: an option behind the values is still read as one, so "a
// --list" gives one value and list=true. Values that begin with a dash need "--" in front, and
// from there nothing is an option: "a -- -5 --list" gives the three values "a", "-5" and "--list"
// with list=false, and the "--" itself is dropped. No values at all is valid, with or without
// `--current`. A target folder of "/" is kept as typed, and `folder rename` parses with neither a
// new name nor a title.
INSTANTIATE_TEST_SUITE_P(
    PageFolder, AcceptedLine,
    ::testing::Values(
        Accepted{{"page", "list", "d1"}, root + "page list document=\"d1\""},
        Accepted{{"page", "show", "d1"}, root + "page show document=\"d1\" page=none block=none html=false"},
        Accepted{{"page", "show", "d1", "intro", "--block", "b3", "--html"},
                 root + "page show document=\"d1\" page=\"intro\" block=\"b3\" html=true"},
        Accepted{{"page", "set", "d1", "p", "Status"},
                 root + "page set document=\"d1\" page=\"p\" name=\"Status\" values=[] list=false current=false"},
        Accepted{{"page", "set", "d1", "p", "Tags", "a", "b", "c"},
                 root + "page set document=\"d1\" page=\"p\" name=\"Tags\" values=[\"a\",\"b\",\"c\"] list=false "
                        "current=false"},
        Accepted{{"page", "set", "d1", "p", "Tags", "a", "--list"},
                 root + "page set document=\"d1\" page=\"p\" name=\"Tags\" values=[\"a\"] list=true current=false"},
        Accepted{{"page", "set", "d1", "p", "thread", "--current"},
                 root + "page set document=\"d1\" page=\"p\" name=\"thread\" values=[] list=false current=true"},
        Accepted{{"page", "set", "d1", "p", "Delta", "--", "-5"},
                 root + "page set document=\"d1\" page=\"p\" name=\"Delta\" values=[\"-5\"] list=false "
                        "current=false"},
        Accepted{{"page", "set", "d1", "p", "Delta", "a", "--", "-5", "--list"},
                 root + "page set document=\"d1\" page=\"p\" name=\"Delta\" values=[\"a\",\"-5\",\"--list\"] "
                        "list=false current=false"},
        Accepted{{"page", "unset", "d1", "p", "Status"}, root + "page unset document=\"d1\" page=\"p\" name=\"Status\""},
        Accepted{{"page", "link", "d1", "../AGENTS.md"},
                 root + "page link document=\"d1\" path=\"../AGENTS.md\" title=none parent=none"},
        Accepted{{"page", "unlink", "d1", "changelog-draft"},
                 root + "page unlink document=\"d1\" page=\"changelog-draft\""},
        Accepted{{"page", "move", "d1", "p"}, root + "page move document=\"d1\" page=\"p\" to=none under=none before=none"},
        Accepted{{"page", "move", "d1", "p", "--to", "/", "--before", "q"},
                 root + "page move document=\"d1\" page=\"p\" to=\"/\" under=none before=\"q\""},
        Accepted{{"folder", "create", "d1", "Q4 Planung"},
                 root + "folder create document=\"d1\" title=\"Q4 Planung\" parent=none"},
        Accepted{{"folder", "create", "d1", "Notes", "--in", "plans/q4"},
                 root + "folder create document=\"d1\" title=\"Notes\" parent=\"plans/q4\""},
        Accepted{{"folder", "rename", "d1", "plans"},
                 root + "folder rename document=\"d1\" folder=\"plans\" name=none title=none"},
        Accepted{{"folder", "rename", "d1", "plans", "plans-2", "--title", "Plans"},
                 root + "folder rename document=\"d1\" folder=\"plans\" name=\"plans-2\" title=\"Plans\""},
        Accepted{{"folder", "move", "d1", "plans", "--to", "/"},
                 root + "folder move document=\"d1\" folder=\"plans\" to=\"/\""},
        Accepted{{"folder", "archive", "d1", "old"}, root + "folder archive document=\"d1\" folder=\"old\""},
        Accepted{{"folder", "restore", "d1", "old"}, root + "folder restore document=\"d1\" folder=\"old\""},
        Accepted{{"folder", "favorite", "d1", "plans"}, root + "folder favorite document=\"d1\" folder=\"plans\" off=false"},
        Accepted{{"folder", "favorite", "d1", "plans", "--off"},
                 root + "folder favorite document=\"d1\" folder=\"plans\" off=true"}));

// Task keys keep their order and are not filtered, so the empty one between "plan/3" and "plan/1"
// stays in the list. Search words are not joined or split: three words give three entries, and
// "alpha beta" passed as one argument gives one entry with a space in it. The limit is 10 unless
// given, takes a leading plus, and may be 0. After "--" even `--json` is a search word and leaves
// the root flag alone. Options may come before the arguments, as in the second `view show` row.
INSTANTIATE_TEST_SUITE_P(
    TaskViewSearchReview, AcceptedLine,
    ::testing::Values(
        Accepted{{"task", "list", "d1"}, root + "task list document=\"d1\" page=none"},
        Accepted{{"task", "list", "d1", "plan"}, root + "task list document=\"d1\" page=\"plan\""},
        Accepted{{"task", "check", "d1", "plan", "plan/3", "", "plan/1"},
                 root + "task check document=\"d1\" page=\"plan\" keys=[\"plan/3\",\"\",\"plan/1\"]"},
        Accepted{{"task", "uncheck", "d1", "plan", "plan/3"},
                 root + "task uncheck document=\"d1\" page=\"plan\" keys=[\"plan/3\"]"},
        Accepted{{"view", "show", "d1", "board"}, root + "view show document=\"d1\" page=\"board\" block=none"},
        Accepted{{"view", "show", "--block", "v1", "d1", "board"},
                 root + "view show document=\"d1\" page=\"board\" block=\"v1\""},
        Accepted{{"search", "alpha", "beta", "gamma"},
                 root + "search query=[\"alpha\",\"beta\",\"gamma\"] session=none scope=none limit=10"},
        Accepted{{"search", "alpha beta", "--scope", "all", "--limit", "+5", "--session", "s"},
                 root + "search query=[\"alpha beta\"] session=\"s\" scope=\"all\" limit=5"},
        Accepted{{"search", "open", "--limit", "0"}, root + "search query=[\"open\"] session=none scope=none limit=0"},
        Accepted{{"search", "--", "-x"}, root + "search query=[\"-x\"] session=none scope=none limit=10"},
        Accepted{{"search", "a", "--", "-x", "--json"},
                 root + "search query=[\"a\",\"-x\",\"--json\"] session=none scope=none limit=10"},
        Accepted{{"review", "open", "d1"},
                 root + "review open document=\"d1\" repo=none branch=none base=none parent=none title=none "
                        "thread=none pr=none"},
        Accepted{{"review", "open", "d1", "--pr", "https://x/pull/3", "--repo", "../clone"},
                 root + "review open document=\"d1\" repo=\"../clone\" branch=none base=none parent=none "
                        "title=none thread=none pr=\"https://x/pull/3\""},
        Accepted{{"review", "open", "d1", "--branch", "feat", "--base", "main", "--title", "T"},
                 root + "review open document=\"d1\" repo=none branch=\"feat\" base=\"main\" parent=none "
                        "title=\"T\" thread=none pr=none"},
        Accepted{{"review", "show", "d1", "review-feat"}, root + "review show document=\"d1\" page=\"review-feat\""}));

// `working --done` needs neither document nor note and may still name a session and a helper; both
// stay none in the record. The note is one argument, so a text with spaces has to arrive quoted.
// `export` runs with nothing given. The record has its own fixed order, which is why "--fence
// chart --id chart-kit" is dumped with the id first. The link for `figma pull` is stored whole,
// its query part included, without being taken apart here.
INSTANTIATE_TEST_SUITE_P(
    ExportWorkingPluginFigmaUi, AcceptedLine,
    ::testing::Values(
        Accepted{{"export"}, root + "export document=none session=none out=none include_resolved=false"},
        Accepted{{"export", "d1", "-s", "s1", "-o", "out/c.md", "--include-resolved"},
                 root + "export document=\"d1\" session=\"s1\" out=\"out/c.md\" include_resolved=true"},
        Accepted{{"working", "d13", "Baue Kapitel 4 um"},
                 root + "working document=\"d13\" note=\"Baue Kapitel 4 um\" page=none session=none done=false "
                        "as_name=none"},
        Accepted{{"working", "d13", "note", "-p", "intro", "-s", "s1", "--as", "helper"},
                 root + "working document=\"d13\" note=\"note\" page=\"intro\" session=\"s1\" done=false "
                        "as_name=\"helper\""},
        Accepted{{"working", "--done"},
                 root + "working document=none note=none page=none session=none done=true as_name=none"},
        Accepted{{"working", "--done", "-s", "s1", "--as", "helper"},
                 root + "working document=none note=none page=none session=\"s1\" done=true as_name=\"helper\""},
        Accepted{{"plugin", "list"}, root + "plugin list book=none"},
        Accepted{{"plugin", "list", "docs"}, root + "plugin list book=\"docs\""},
        Accepted{{"plugin", "new", "charts"}, root + "plugin new dir=\"charts\" id=none fence=none"},
        Accepted{{"plugin", "new", "charts", "--fence", "chart", "--id", "chart-kit"},
                 root + "plugin new dir=\"charts\" id=\"chart-kit\" fence=\"chart\""},
        Accepted{{"figma", "pull", "https://www.figma.com/file/AbC/x?node-id=1-2"},
                 root + "figma pull file=\"https://www.figma.com/file/AbC/x?node-id=1-2\""},
        Accepted{{"ui"}, root + "ui session=none document=none print=false"},
        Accepted{{"ui", "-s", "main", "-d", "d13", "--print"}, root + "ui session=\"main\" document=\"d13\" print=true"}));

// The duration is plain text at this stage, so "soon" parses as well as "40m" and judging it is
// left to a later step. A port that was not given is none, which is not the same as 0; 65535 is
// the upper end of the range, being the largest 16-bit number. Naming `claude` twice keeps both
// entries, so code that installs has to cope with repeats. `--print` and `--force` do not exclude
// each other. With no agent named the list is empty, not filled with a default.
INSTANTIATE_TEST_SUITE_P(
    ClockServerSkillCompletion, AcceptedLine,
    ::testing::Values(
        Accepted{{"clock"}, root + "clock"},
        Accepted{{"clock", "advance", "40m"}, root + "clock advance duration=\"40m\""},
        Accepted{{"clock", "advance", "soon"}, root + "clock advance duration=\"soon\""},
        Accepted{{"version"}, root + "version"},
        Accepted{{"server", "run"}, root + "server run port=none"},
        Accepted{{"server", "run", "--port", "0"}, root + "server run port=0"},
        Accepted{{"server", "run", "--port", "65535"}, root + "server run port=65535"},
        Accepted{{"server", "stop"}, root + "server stop"},
        Accepted{{"server", "status"}, root + "server status"},
        Accepted{{"install-skill"}, root + "install-skill agent=[] print=false force=false"},
        Accepted{{"install-skill", "-a", "claude", "--agent", "claude"},
                 root + "install-skill agent=[claude,claude] print=false force=false"},
        Accepted{{"install-skill", "--print", "--force"}, root + "install-skill agent=[] print=true force=true"},
        Accepted{{"completion", "zsh"}, root + "completion shell=zsh"},
        Accepted{{"completion", "powershell"}, root + "completion shell=powershell"}));

}  // namespace
}  // namespace zenip::cli
