// Each table of config.toml: a text in, the record or the error out.
#include <gtest/gtest.h>

#include "config/support.hpp"

namespace zenip::config::testing {
namespace {

// Runs small texts through outcome and compares the string that comes back, a dump of the record
// or an error with its position and key path. A mismatch prints the text of its case and the list
// goes on, so one run shows every failing case. The tests take the tables in groups and write them
// as headers, dotted keys, inline tables and arrays; an array fills the fields in the order the
// record declares them. Dumps use that same order and leave out absent fields, so they show which
// keys the text really set.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

// Slack and linear share this one-key record, so cases for either table hold for both, and
// messages name the type Switch rather than the table.
TEST(ConfigTables, Switch) {
  // An array may be longer than the record but not shorter: in [true, 5] the 5 is dropped, while
  // [] fails with length 0. A date reaches the record as a map with the single key
  // `$__toml_datetime`, so it is reported as an unknown field and not as a wrong type. A fault
  // inside an array has the element's column but the path of the table: in "slack = [1]" the
  // column is 10 and the path is slack.
  check({
      {"[slack]\n", R"({"agents":{},"slack":{}})"},
      {"[linear]\nenabled = true\n", R"({"agents":{},"linear":{"enabled":true}})"},
      {"linear = { enabled = true }", R"({"agents":{},"linear":{"enabled":true}})"},
      {"linear.enabled = false", R"({"agents":{},"linear":{"enabled":false}})"},
      {"slack = [true]", R"({"agents":{},"slack":{"enabled":true}})"},
      {"slack = [true, 5]", R"({"agents":{},"slack":{"enabled":true}})"},
      {"slack = []", "1:9 invalid length 0, expected struct Switch with 1 element @ slack"},
      {"slack = 'on'", "1:9 invalid type: string \"on\", expected struct Switch @ slack"},
      {"slack = 1", "1:9 invalid type: integer `1`, expected struct Switch @ slack"},
      {"slack = true", "1:9 invalid type: boolean `true`, expected struct Switch @ slack"},
      {"slack = 1979-05-27", "1:9 unknown field `$__toml_datetime`, expected `enabled` @ slack"},
      {"[slack]\nenabled = 'true'\n", "2:11 invalid type: string \"true\", expected a boolean @ slack.enabled"},
      {"[slack]\nenabled = 1\n", "2:11 invalid type: integer `1`, expected a boolean @ slack.enabled"},
      // Capital Z sorts before e: the unknown key is the first fault.
      {"[slack]\nenabled = 1\nZeta = 2\n", "3:1 unknown field `Zeta`, expected `enabled` @ slack"},
      {"[slack]\nEnabled = true\n", "2:1 unknown field `Enabled`, expected `enabled` @ slack"},
      {"[linear]\ntoken = 'x'\n", "2:1 unknown field `token`, expected `enabled` @ linear"},
      {"slack = [1]", "1:10 invalid type: integer `1`, expected a boolean @ slack"},
  });
}

// Strings are taken as written at this level. An unfamiliar theme, a repeated section or an empty
// section name all read without error, so code that uses these values has to cope with them.
TEST(ConfigTables, AppearanceAndConversations) {
  // An empty sections list is kept as [] and differs from an absent key, which leaves the table as
  // {}. The opacity is an 8-bit number: 0 and 255 pass, while 256 and -1 have the right type and
  // are an invalid value. 60.0 is an invalid type even though it is whole, as floats are not
  // converted. A date given where a list is expected is called a map. The conversations array has
  // six good elements and still fails, because the record has seven fields.
  check({
      {"[appearance]\n", R"({"agents":{},"appearance":{}})"},
      {"[appearance]\ntheme = 'solarized'\n", R"({"agents":{},"appearance":{"theme":"solarized"}})"},
      {"[appearance]\nsections = []\n", R"({"agents":{},"appearance":{"sections":[]}})"},
      {"appearance.sections = ['pages', 'pages', '']",
       R"({"agents":{},"appearance":{"sections":["pages","pages",""]}})"},
      {"[appearance]\nmotion = 'reduced'\nglossary = false\npage_progress = true\nfavorite_children = false\n",
       R"({"agents":{},"appearance":{"motion":"reduced","glossary":false,"page_progress":true,"favorite_children":false}})"},
      {"appearance.page_size = 16", "1:24 invalid type: integer `16`, expected a string @ appearance.page_size"},
      {"appearance.glossary = 'true'",
       "1:23 invalid type: string \"true\", expected a boolean @ appearance.glossary"},
      {"appearance.sections = ['a', 1]", "1:29 invalid type: integer `1`, expected a string @ appearance.sections"},
      {"appearance.sections = 'pages'",
       "1:23 invalid type: string \"pages\", expected a sequence @ appearance.sections"},
      {"appearance.sections = { a = 1 }", "1:23 invalid type: map, expected a sequence @ appearance.sections"},
      {"appearance.sections = 1979-05-27", "1:23 invalid type: map, expected a sequence @ appearance.sections"},
      {"[appearance]\nTheme = 'dark'\n",
       "2:1 unknown field `Theme`, expected one of `theme`, `page_font`, `chat_font`, `page_size`, `chat_size`, "
       "`page_width`, `motion`, `glossary`, `page_progress`, `favorite_children`, `sections` @ appearance"},
      {"appearance = 'dark'", "1:14 invalid type: string \"dark\", expected struct Appearance @ appearance"},
      {"[conversations]\n", R"({"agents":{},"conversations":{}})"},
      {"conversations.floating_opacity = 0", R"({"agents":{},"conversations":{"floating_opacity":0}})"},
      {"conversations.floating_opacity = 255", R"({"agents":{},"conversations":{"floating_opacity":255}})"},
      {"conversations.floating_opacity = 256",
       "1:34 invalid value: integer `256`, expected u8 @ conversations.floating_opacity"},
      {"conversations.floating_opacity = -1",
       "1:34 invalid value: integer `-1`, expected u8 @ conversations.floating_opacity"},
      {"conversations.floating_opacity = 60.0",
       "1:34 invalid type: floating point `60.0`, expected u8 @ conversations.floating_opacity"},
      {"conversations.floating_opacity = 60.5",
       "1:34 invalid type: floating point `60.5`, expected u8 @ conversations.floating_opacity"},
      {"conversations.check_in_minutes = [3, 10, 30]",
       "1:34 invalid type: sequence, expected a string @ conversations.check_in_minutes"},
      {"conversations.check_in_minutes = '3 10'", R"({"agents":{},"conversations":{"check_in_minutes":"3 10"}})"},
      {"[conversations]\nunread_dot = 'sometimes'\nauto_send = false\n",
       R"({"agents":{},"conversations":{"auto_send":false,"unread_dot":"sometimes"}})"},
      {"conversations = [true, false, true, 60, 'always', true]",
       "1:17 invalid length 6, expected struct Conversations with 7 elements @ conversations"},
  });
}

// Both tables have optional keys, but editors also holds a map. The kinds map is written as {} in
// a dump even when the text sets only another key of the table.
TEST(ConfigTables, DictationAndEditors) {
  // In array form optional fields still need their place: dictation with seven of eight elements
  // fails, although each of its keys may be absent from a table. Editors accepts two elements of
  // three, because kinds at the end falls back to an empty map, but it refuses one; that message
  // still names the full count of 3. Names inside kinds are free and come out sorted, android
  // before maven. Such a name is part of the key path, so a bad value is reported at
  // editors.kinds.maven.
  check({
      {"[dictation]\n", R"({"agents":{},"dictation":{}})"},
      {"[dictation]\nlanguage = 'fr'\ncleanup = false\ncleanup_agent = ''\n",
       R"({"agents":{},"dictation":{"cleanup":false,"cleanup_agent":"","language":"fr"}})"},
      {"[dictation]\ncleanup = 'yes'\n", "2:11 invalid type: string \"yes\", expected a boolean @ dictation.cleanup"},
      {"[dictation]\nmodel = 'x'\n",
       "2:1 unknown field `model`, expected one of `cleanup`, `cleanup_agent`, `language`, `learn`, `index`, "
       "`index_agent`, `jira_site`, `jev_key` @ dictation"},
      {"dictation = 1979-05-27",
       "1:13 unknown field `$__toml_datetime`, expected one of `cleanup`, `cleanup_agent`, `language`, `learn`, "
       "`index`, `index_agent`, `jira_site`, `jev_key` @ dictation"},
      {"dictation = [true, 'a', 'en', false, true, 'b', 'site', 'k']",
       R"({"agents":{},"dictation":{"cleanup":true,"cleanup_agent":"a","language":"en","learn":false,)"
       R"("index":true,"index_agent":"b","jira_site":"site","jev_key":"k"}})"},
      {"dictation = [true, 'a', 'en', false, true, 'b', 'site']",
       "1:13 invalid length 7, expected struct Dictation with 8 elements @ dictation"},
      {"[editors]\nenabled = true\n", R"({"agents":{},"editors":{"enabled":true,"kinds":{}}})"},
      {"[editors]\nkinds = { maven = 'idea', android = 'studio' }\n",
       R"({"agents":{},"editors":{"kinds":{"android":"studio","maven":"idea"}}})"},
      {"[editors.kinds]\nmaven = 'idea'\n", R"({"agents":{},"editors":{"kinds":{"maven":"idea"}}})"},
      {"[editors.kinds]\nmaven = 1\n", "2:9 invalid type: integer `1`, expected a string @ editors.kinds.maven"},
      {"editors.kinds = ['idea']", "1:17 invalid type: sequence, expected a map @ editors.kinds"},
      {"[editors]\nkind = 'x'\n", "2:1 unknown field `kind`, expected one of `enabled`, `default`, `kinds` @ editors"},
      {"editors.default = 'code'", R"({"agents":{},"editors":{"default":"code","kinds":{}}})"},
      {"editors = [true, 'code']", R"({"agents":{},"editors":{"enabled":true,"default":"code","kinds":{}}})"},
      {"editors = [true, 'code', { go = 'goland' }]",
       R"({"agents":{},"editors":{"enabled":true,"default":"code","kinds":{"go":"goland"}}})"},
      {"editors = [true]", "1:11 invalid length 1, expected struct EditorsConfig with 3 elements @ editors"},
      {"editors = 'code'", "1:11 invalid type: string \"code\", expected struct EditorsConfig @ editors"},
  });
}

// The messages for unknown keys change with the number of fields: two are joined with "or", as for
// privacy, while the four of developer follow "one of".
TEST(ConfigTables, PrivacyAndDeveloper) {
  // TOML's number forms all give plain integers: 0x3c is 3 * 16 + 12 = 60, 0o17 is 8 + 7 = 15, and
  // 0b1_0 is 2 with the underscore dropped. The waits are unsigned 64-bit fields, so -1 is
  // refused, but TOML integers are signed, which makes 9223372036854775807 the largest that can
  // arrive. For a dotted key the column of an unknown field is that of its last part: "developer."
  // has 10 characters, so run_log_mib is reported at 1:11.
  check({
      {"[privacy]\n[developer]\n", R"({"agents":{},"privacy":{},"developer":{}})"},
      {"privacy.external_images = 'never'", R"({"agents":{},"privacy":{"external_images":"never"}})"},
      {"privacy.link_previews = false", R"({"agents":{},"privacy":{"link_previews":false}})"},
      {"privacy.link_previews = 'false'",
       "1:25 invalid type: string \"false\", expected a boolean @ privacy.link_previews"},
      {"developer.permission_wait = 0", R"({"agents":{},"developer":{"permission_wait":0}})"},
      {"developer.permission_wait = -1", "1:29 invalid value: integer `-1`, expected u64 @ developer.permission_wait"},
      {"developer.github_refresh = 0x3c", R"({"agents":{},"developer":{"github_refresh":60}})"},
      {"developer.github_refresh = 0o17", R"({"agents":{},"developer":{"github_refresh":15}})"},
      {"developer.github_refresh = 0b1_0", R"({"agents":{},"developer":{"github_refresh":2}})"},
      {"developer.github_refresh = 9_223_372_036_854_775_807",
       R"({"agents":{},"developer":{"github_refresh":9223372036854775807}})"},
      {"developer.permission_wait = 2.5",
       "1:29 invalid type: floating point `2.5`, expected u64 @ developer.permission_wait"},
      {"developer.permission_wait = '300'",
       "1:29 invalid type: string \"300\", expected u64 @ developer.permission_wait"},
      {"developer.log = 'debug'", R"({"agents":{},"developer":{"log":"debug"}})"},
      {"developer.desktop = false", R"({"agents":{},"developer":{"desktop":false}})"},
      {"[developer]\nlevel = 'x'\n",
       "2:1 unknown field `level`, expected one of `log`, `permission_wait`, `github_refresh`, `desktop` @ developer"},
      {"developer.run_log_mib = 4",
       "1:11 unknown field `run_log_mib`, expected one of `log`, `permission_wait`, `github_refresh`, `desktop` @ developer"},
      {"[privacy]\nimages = 'x'\n", "2:1 unknown field `images`, expected `external_images` or `link_previews` @ privacy"},
      {"privacy = ['load']", "1:11 invalid length 1, expected struct Privacy with 2 elements @ privacy"},
      {"developer = ['info', 1, 2]", "1:13 invalid length 3, expected struct Developer with 4 elements @ developer"},
      {"developer = ['info', 1, 2, false]",
       R"({"agents":{},"developer":{"log":"info","permission_wait":1,"github_refresh":2,"desktop":false}})"},
      {"privacy = 1979-05-27T07:32:00",
       "1:11 unknown field `$__toml_datetime`, expected `external_images` or `link_previews` @ privacy"},
  });
}

// The richest table: a list of records with two required keys, a choice that has a default, and an
// optional string. The cases fix how these behave together, including which of several faults is
// reported first.
TEST(ConfigTables, ProjectRules) {
  const std::string rule = "[[projects.rules]]\nkind = 'a'\nmarker = 'b'\n";
  // The keys stand in the order of the record's fields, which is also the order of the array form:
  // kind, marker, root, contains.
  const std::string rule_keys = "expected one of `kind`, `marker`, `root`, `contains`";
  check({
      {"[projects]\n", R"({"agents":{},"projects":{"rules":[]}})"},
      {"projects.rules = []", R"({"agents":{},"projects":{"rules":[]}})"},
      {"projects = []", R"({"agents":{},"projects":{"rules":[]}})"},
      {"[[projects.rules]]\nkind = 'docs'\nmarker = 'book.toml'\n",
       R"({"agents":{},"projects":{"rules":[{"kind":"docs","marker":"book.toml","root":"nearest"}]}})"},
      {rule + "root = 'outermost'\ncontains = ''\n",
       R"({"agents":{},"projects":{"rules":[{"kind":"a","marker":"b","root":"outermost","contains":""}]}})"},
      {rule + "root = { outermost = {} }\n",
       R"({"agents":{},"projects":{"rules":[{"kind":"a","marker":"b","root":"outermost"}]}})"},
      {rule + "root = { nearest = [] }\n",
       R"({"agents":{},"projects":{"rules":[{"kind":"a","marker":"b","root":"nearest"}]}})"},
      {rule + "[projects.rules.root.outermost]\n",
       R"({"agents":{},"projects":{"rules":[{"kind":"a","marker":"b","root":"outermost"}]}})"},
      {rule + "root = 'Outermost'\n",
       "4:8 unknown variant `Outermost`, expected `nearest` or `outermost` @ projects.rules.root"},
      {rule + "root = { Outermost = {} }\n",
       "4:10 unknown variant `Outermost`, expected `nearest` or `outermost` @ projects.rules.root"},
      {rule + "root = 1\n",
       "4:8 invalid type: integer `1`, expected enum RootChoice (a string or a table) @ projects.rules.root"},
      {rule + "root = ['outermost']\n",
       "4:8 invalid type: sequence, expected enum RootChoice (a string or a table) @ projects.rules.root"},
      {rule + "root = {}\n", "4:8 invalid length 0, expected enum RootChoice with 1 key @ projects.rules.root"},
      {rule + "root = { outermost = {}, nearest = {} }\n",
       "4:8 invalid length 2, expected enum RootChoice with 1 key @ projects.rules.root"},
      {rule + "root = { outermost = 1 }\n",
       "4:22 invalid type: integer `1`, expected an empty table or array @ projects.rules.root"},
      {"projects.rules = [['docs', 'book.toml']]",
       R"({"agents":{},"projects":{"rules":[{"kind":"docs","marker":"book.toml","root":"nearest"}]}})"},
      {"projects.rules = [['docs', 'b', 'outermost', 'x', 'ignored']]",
       R"({"agents":{},"projects":{"rules":[{"kind":"docs","marker":"b","root":"outermost","contains":"x"}]}})"},
      {"projects.rules = [['docs']]", "1:19 invalid length 1, expected struct Rule with 4 elements @ projects.rules"},
      {"projects = [[['docs', 'b']], 'not read']",
       R"({"agents":{},"projects":{"rules":[{"kind":"docs","marker":"b","root":"nearest"}]}})"},
      {"projects.rules = [{ kind = 'x', marker = 'y' }, ['p', 'q']]",
       R"({"agents":{},"projects":{"rules":[{"kind":"x","marker":"y","root":"nearest"},)"
       R"({"kind":"p","marker":"q","root":"nearest"}]}})"},
      // Both required keys absent: `kind` is named, at the rule's table.
      {"[[projects.rules]]\nroot = 'nearest'\n", "1:1 missing field `kind` @ projects.rules"},
      {"[[projects.rules]]\nkind = 'a'\n", "1:1 missing field `marker` @ projects.rules"},
      {"projects.rules = [{ marker = 'm' }]", "1:19 missing field `kind` @ projects.rules"},
      // A present faulty key is reported before an absent required one.
      {"[[projects.rules]]\nroot = 'x'\n",
       "2:8 unknown variant `x`, expected `nearest` or `outermost` @ projects.rules.root"},
      {rule + "note = 'x'\n", "4:1 unknown field `note`, " + rule_keys + " @ projects.rules"},
      // Keys of a rule are read in byte order: `contains` before `kind`.
      {"[[projects.rules]]\nkind = 1\ncontains = 2\n",
       "3:12 invalid type: integer `2`, expected a string @ projects.rules.contains"},
      {rule + "[[projects.rules]]\nkind = 'c'\nmarker = 1\n",
       "6:10 invalid type: integer `1`, expected a string @ projects.rules.marker"},
      {"projects.rules = {}", "1:18 invalid type: map, expected a sequence @ projects.rules"},
      {"projects.rules = [1]", "1:19 invalid type: integer `1`, expected struct Rule @ projects.rules"},
      {"projects.rules = [1979-05-27]",
       "1:19 unknown field `$__toml_datetime`, " + rule_keys + " @ projects.rules"},
      {"projects = 'x'", "1:12 invalid type: string \"x\", expected struct ProjectsConfig @ projects"},
      {"projects = 1979-05-27", "1:12 unknown field `$__toml_datetime`, expected `rules` @ projects"},
      {"[projects]\nrule = []\n", "2:1 unknown field `rule`, expected `rules` @ projects"},
  });
}

// These tables hold switches, sites and hosts for outside services. Reading checks types and key
// names only: nothing here compares a site, host or auth word with a list of known ones.
TEST(ConfigTables, OutsideServices) {
  // Values keep their spaces, as " Bearer " shows, and an empty site stays present as "". The
  // hosts list is optional, so [] appears in the dump while a gitlab table without the key shows
  // no hosts at all. Key names must match exactly: pull-requests is a valid TOML key, so the
  // parser lets it through and the record refuses it. The arrays for figma, confluence and gitlab
  // are each too short and fail, although their elements have the right types.
  check({
      {"[figma]\n", R"({"agents":{},"figma":{}})"},
      {"figma.auth = ' Bearer '", R"({"agents":{},"figma":{"auth":" Bearer "}})"},
      {"figma = [true, 'bearer']", "1:9 invalid length 2, expected struct Figma with 3 elements @ figma"},
      {"figma = [true, 'bearer', 'https://x']",
       R"({"agents":{},"figma":{"enabled":true,"auth":"bearer","file":"https://x"}})"},
      {"gitlab.hosts = []", R"({"agents":{},"gitlab":{"hosts":[]}})"},
      {"[gitlab]\nenabled = true\n", R"({"agents":{},"gitlab":{"enabled":true}})"},
      {"gitlab.hosts = 'gitlab.com'", "1:16 invalid type: string \"gitlab.com\", expected a sequence @ gitlab.hosts"},
      {"gitlab.hosts = ['a', 1]", "1:22 invalid type: integer `1`, expected a string @ gitlab.hosts"},
      {"github.pull-requests = false",
       "1:8 unknown field `pull-requests`, expected one of `enabled`, `chips`, `pull_requests` @ github"},
      {"github = true", "1:10 invalid type: boolean `true`, expected struct Github @ github"},
      {"[github]\nchips = false\npull_requests = false\n",
       R"({"agents":{},"github":{"chips":false,"pull_requests":false}})"},
      {"jira = 1979-05-27", "1:8 unknown field `$__toml_datetime`, expected one of `enabled`, `site`, `chips` @ jira"},
      {"jira.site = ''", R"({"agents":{},"jira":{"site":""}})"},
      {"jira = [true, 'x.atlassian.net', false]",
       R"({"agents":{},"jira":{"enabled":true,"site":"x.atlassian.net","chips":false}})"},
      {"[jira]\nchips = false\nenabled = true\n", R"({"agents":{},"jira":{"enabled":true,"chips":false}})"},
      {"confluence = [true]", "1:14 invalid length 1, expected struct Confluence with 2 elements @ confluence"},
      {"confluence.enabled = 'true'", "1:22 invalid type: string \"true\", expected a boolean @ confluence.enabled"},
      {"gitlab = [false]", "1:10 invalid length 1, expected struct Gitlab with 2 elements @ gitlab"},
  });
}

// A key is known only in its own table: jev_key belongs to dictation and is an unknown field under
// jev, despite the name.
TEST(ConfigTables, ToolsAndPlugins) {
  // The trusted list has no absent state, unlike gitlab's hosts: it is written as [] even for a
  // bare plugins header. Its entries are kept as typed, with the tilde not expanded and duplicates
  // and empty strings left in. In array form ['always'] is enough, as trusted may be left off, but
  // [] is not, since book needs its place. The mode "System" keeps its capital and a path of three
  // blanks stays as it is, so comparing and trimming are left to later code. A third element for
  // herdr is ignored.
  check({
      {"[jev]\n", R"({"agents":{},"jev":{}})"},
      {"jev.enabled = 'true'", "1:15 invalid type: string \"true\", expected a boolean @ jev.enabled"},
      {"jev = { enabled = true, detect = false }", R"({"agents":{},"jev":{"enabled":true,"detect":false}})"},
      {"[jev]\njev_key = 'x'\n", "2:1 unknown field `jev_key`, expected `enabled` or `detect` @ jev"},
      {"jev = [true]", "1:7 invalid length 1, expected struct Jev with 2 elements @ jev"},
      {"jev = 1979-05-27", "1:7 unknown field `$__toml_datetime`, expected `enabled` or `detect` @ jev"},
      {"git.mode = 'System'", R"({"agents":{},"git":{"mode":"System"}})"},
      {"git.path = '   '", R"({"agents":{},"git":{"path":"   "}})"},
      {"git = ['system', '/usr/bin/git']", R"({"agents":{},"git":{"mode":"system","path":"/usr/bin/git"}})"},
      {"git.mode = 1", "1:12 invalid type: integer `1`, expected a string @ git.mode"},
      {"[superwhisper]\nenabled = true\n", R"({"agents":{},"superwhisper":{"enabled":true}})"},
      {"superwhisper = [true]", "1:16 invalid length 1, expected struct Superwhisper with 2 elements @ superwhisper"},
      {"[plugins]\n", R"({"agents":{},"plugins":{"trusted":[]}})"},
      {"plugins.trusted = []", R"({"agents":{},"plugins":{"trusted":[]}})"},
      {"plugins.trusted = ['~/a', '~/a', '']", R"({"agents":{},"plugins":{"trusted":["~/a","~/a",""]}})"},
      {"plugins.trusted = '~/git/project'",
       "1:19 invalid type: string \"~/git/project\", expected a sequence @ plugins.trusted"},
      {"plugins.trusted = ['~/git/project', 1]", "1:37 invalid type: integer `1`, expected a string @ plugins.trusted"},
      {"plugins.book = 'Never'", R"({"agents":{},"plugins":{"book":"Never","trusted":[]}})"},
      {"plugins = ['always']", R"({"agents":{},"plugins":{"book":"always","trusted":[]}})"},
      {"plugins = []", "1:11 invalid length 0, expected struct Plugins with 2 elements @ plugins"},
      {"[herdr]\nPath = 'x'\n", "2:1 unknown field `Path`, expected `enabled` or `path` @ herdr"},
      {"herdr.path = ''", R"({"agents":{},"herdr":{"path":""}})"},
      {"herdr = [true, 'a', 'b']", R"({"agents":{},"herdr":{"enabled":true,"path":"a"}})"},
  });
}

// Two different shapes are set side by side: server is a record with fixed keys, while agents is a
// map whose names the user chooses and whose entries are records with one required key.
TEST(ConfigTables, ServerAndAgents) {
  // Shared by the cases that end in an unknown field, a date among them, so the key order is
  // written down once.
  const std::string server_keys = "expected one of `port`, `open_browser`, `browser`, `open_in`, `start_at_login`";
  // The port is an unsigned 16-bit number, so 0 and 65535 pass, 65536 and -1 are out of range, and
  // 4488.0 has the wrong type. An agent needs the command key, but its list may be empty, and even
  // the empty string is accepted as an agent's name. Names sort by bytes: B comes first as a
  // capital, then a, a-b and b. In [['claude']] the outer array is the agent and the inner one its
  // command. Agents itself cannot be an array, because a map has no field order to fill.
  check({
      {"[server]\n", R"({"agents":{},"server":{}})"},
      {"server.port = 8080", R"({"agents":{},"server":{"port":8080}})"},
      {"server.port = 0", R"({"agents":{},"server":{"port":0}})"},
      {"server.port = 65535", R"({"agents":{},"server":{"port":65535}})"},
      {"server.port = 65536", "1:15 invalid value: integer `65536`, expected u16 @ server.port"},
      {"server.port = -1", "1:15 invalid value: integer `-1`, expected u16 @ server.port"},
      {"server.port = 4488.0", "1:15 invalid type: floating point `4488.0`, expected u16 @ server.port"},
      {"server.port = '4488'", "1:15 invalid type: string \"4488\", expected u16 @ server.port"},
      {"server.port = 1979-05-27", "1:15 invalid type: map, expected u16 @ server.port"},
      {"server.open_browser = 'false'", "1:23 invalid type: string \"false\", expected a boolean @ server.open_browser"},
      {"server.open_browser = false", R"({"agents":{},"server":{"open_browser":false}})"},
      {"server.browser = ''", R"({"agents":{},"server":{"browser":""}})"},
      {"[server]\nhost = 'x'\n", "2:1 unknown field `host`, " + server_keys + " @ server"},
      {"[server]\nPort = 1\n", "2:1 unknown field `Port`, " + server_keys + " @ server"},
      {"server = [4488, true, '', '', false]",
       R"({"agents":{},"server":{"port":4488,"open_browser":true,"browser":"","open_in":"","start_at_login":false}})"},
      {"server = [4488, true, '', '', false, 'sixth']",
       R"({"agents":{},"server":{"port":4488,"open_browser":true,"browser":"","open_in":"","start_at_login":false}})"},
      {"server = [4488]", "1:10 invalid length 1, expected struct Server with 5 elements @ server"},
      {"server = 1979-05-27T07:32:00Z", "1:10 unknown field `$__toml_datetime`, " + server_keys + " @ server"},
      {"agents.a = 1979-05-27", "1:12 unknown field `$__toml_datetime`, expected `command` @ agents.a"},
      {"[agents.a]\n", "1:1 missing field `command` @ agents.a"},
      {"agents.a.command = []", R"({"agents":{"a":{"command":[]}}})"},
      {"agents.a.command = 'claude --print'",
       "1:20 invalid type: string \"claude --print\", expected a sequence @ agents.a.command"},
      {"agents.a.command = ['claude', 1]", "1:31 invalid type: integer `1`, expected a string @ agents.a.command"},
      {"[agents.a]\ncommand = []\nargs = []\n", "3:1 unknown field `args`, expected `command` @ agents.a"},
      {"agents.b.command = ['b']\nagents.a-b.command = ['ab']\nagents.a.command = ['a']\nagents.B.command = ['B']\n",
       R"({"agents":{"B":{"command":["B"]},"a":{"command":["a"]},"a-b":{"command":["ab"]},"b":{"command":["b"]}}})"},
      {"agents = {}", R"({"agents":{}})"},
      {"agents.\"\" = { command = ['x'] }", R"({"agents":{"":{"command":["x"]}}})"},
      {"agents.a = [['claude']]", R"({"agents":{"a":{"command":["claude"]}}})"},
      {"agents.a = [['claude'], 'not read']", R"({"agents":{"a":{"command":["claude"]}}})"},
      {"agents.a = []", "1:12 invalid length 0, expected struct Agent with 1 element @ agents.a"},
      {"agents = []", "1:10 invalid type: sequence, expected a map @ agents"},
      {"agents.a = 'x'", "1:12 invalid type: string \"x\", expected struct Agent @ agents.a"},
  });
}

// Builds an array of the given length with numbered strings and a chosen last element: a count of
// 3 gives ['k0', 'k1', 'x']. The last element is pasted in as TOML source, so a string has to
// bring its own quotes, and "1" becomes an integer.
std::string shortcut_array(int count, std::string_view last = "'x'") {
  std::string text = "shortcuts = [";
  // The comma belongs to the numbered elements, so none is left before the closing bracket. The
  // number in each string is its position from 0, which lets a test see which element landed in
  // which field.
  for (int i = 0; i < count; ++i) text += i + 1 == count ? std::string(last) : "'k" + std::to_string(i) + "', ";
  return text + "]";
}

// The table has 23 fields of the same type, so a swap in their order would raise no type error.
// The array cases at the end catch this by looking at chosen positions.
TEST(ConfigTables, Shortcuts) {
  const std::string keys =
      "expected one of `pick`, `reopen_tab`, `review_target`, `review_next`, `review_previous`, "
      "`review_find_file`, `move_page`, `reveal_page`, `copy_block_link`, `turn_into_text`, "
      "`turn_into_heading_1`, `turn_into_heading_2`, `turn_into_heading_3`, `turn_into_task`, "
      "`turn_into_bullet`, `turn_into_numbered`, `turn_into_toggle`, `turn_into_code`, `turn_into_page`, "
      "`hide_ui`, `focus_all`, `focus_conversation`, `focus_code`";
  // A shortcut is any string, so an empty one and "Hyper+  Backslash" with its two blanks read
  // unchanged. With 22 elements the length is at fault, but if the last one is the number 1, that
  // is reported instead, because elements are read in turn before the end is noticed. Its column
  // follows from the builder: 13 characters of opening, 10 elements of 6 and 11 of 7 make 150, so
  // the last starts at 151.
  check({
      {"[shortcuts]\n", R"({"agents":{},"shortcuts":{}})"},
      {"shortcuts.pick = 'Cmd+KeyP'", R"({"agents":{},"shortcuts":{"pick":"Cmd+KeyP"}})"},
      {"shortcuts.pick = ''", R"({"agents":{},"shortcuts":{"pick":""}})"},
      {"shortcuts.hide_ui = 'Hyper+  Backslash'", R"({"agents":{},"shortcuts":{"hide_ui":"Hyper+  Backslash"}})"},
      {"shortcuts.pick = 1", "1:18 invalid type: integer `1`, expected a string @ shortcuts.pick"},
      {"shortcuts.pick = true", "1:18 invalid type: boolean `true`, expected a string @ shortcuts.pick"},
      {"shortcuts.pick = []", "1:18 invalid type: sequence, expected a string @ shortcuts.pick"},
      {"shortcuts.pick = {}", "1:18 invalid type: map, expected a string @ shortcuts.pick"},
      {"[shortcuts]\nPick = 'x'\n", "2:1 unknown field `Pick`, " + keys + " @ shortcuts"},
      {"shortcuts = 'x'", "1:13 invalid type: string \"x\", expected struct Shortcuts @ shortcuts"},
      {"shortcuts = 2.5", "1:13 invalid type: floating point `2.5`, expected struct Shortcuts @ shortcuts"},
      {"shortcuts = 1979-05-27", "1:13 unknown field `$__toml_datetime`, " + keys + " @ shortcuts"},
      {shortcut_array(22), "1:13 invalid length 22, expected struct Shortcuts with 23 elements @ shortcuts"},
      {shortcut_array(22, "1"), "1:151 invalid type: integer `1`, expected a string @ shortcuts"},
  });
  auto all = read_config(shortcut_array(23));
  // Stops here if the table is absent, since the lines below dereference it.
  ASSERT_TRUE(all.shortcuts.has_value());
  EXPECT_EQ(all.shortcuts->pick, std::optional<std::string>("k0"));
  // hide_ui is the twentieth key in the list above, so it receives k19. A field inserted before it
  // would move this value.
  EXPECT_EQ(all.shortcuts->hide_ui, std::optional<std::string>("k19"));
  EXPECT_EQ(all.shortcuts->focus_code, std::optional<std::string>("x"));
  // One element too many: the numbered strings k0 to k22 fill all 23 fields and the table comes
  // after them. It has the wrong type for a shortcut, yet the read succeeds, which shows that
  // surplus elements are not checked.
  auto longer = read_config(shortcut_array(24, "{ any = 1 }"));
  EXPECT_EQ(longer.shortcuts->focus_code, std::optional<std::string>("k22"));
}

}  // namespace
}  // namespace zenip::config::testing
