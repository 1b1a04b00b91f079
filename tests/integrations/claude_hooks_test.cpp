/*
 * Installs and removes the Claude hooks in settings files below temporary folders, then compares
 * both the returned report and the file left on disk. Calls go mainly through install, which joins
 * install_at, a program path and a confirm function that needs no terminal; tests of dry runs and
 * of the dialogue call install_hooks themselves. Repeated calls on one path are deliberate,
 * because the file carries the state from one to the next. The later tests take the parts one at a
 * time: shell quoting, recognising own entries, the question to the user and the paths taken from
 * the environment.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/error.hpp"
#include "core/json.hpp"
#include "integrations/hooks.hpp"
#include "support/scoped.hpp"
#include "support/json_keys.hpp"

namespace zenip::integrations {
namespace {

using zenip::testing::read_text;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// Only written into the commands as text; the tests that use it never start it. Its last part is
// zenip, which matters because own entries are recognised by that word.
const std::string program = "/opt/zenip/bin/zenip";

// The dialogue without a terminal: yes only with --yes.
bool no_terminal(const std::filesystem::path&, const json::value&, bool yes) { return yes; }

// The parameters are yes, then dry_run, while Install takes dry_run first. Both are bool, so a
// mix-up would compile without a warning.
Install install_at(const std::filesystem::path& path, bool yes = true, bool dry_run = false) {
  return Install{Agent::claude, path, dry_run, yes};
}

// Returns the report of install_hooks and lets its errors through. With yes set, no_terminal
// agrees and the change is written.
json::value install(const std::filesystem::path& path, std::string_view prog = program) {
  return install_hooks(install_at(path), prog, no_terminal);
}

using test::keys_of;

// The order counts, as the vectors are compared element by element. It is the order in which
// missing events are added to the settings.
const std::vector<std::string> table_events{"SubagentStart", "SubagentStop", "PermissionRequest", "PreToolUse",
                                            "Stop",          "PostToolUse",  "PostToolUseFailure"};

TEST(ClaudeHooks, MissingFileGetsTheSevenEventsInTableOrderAndNoBackup) {
  TempDir home;
  auto path = home / ".claude/settings.json";
  json::value out = install(path);

  // A change that was written is reported under applied; a dry run or a refusal uses would_change
  // and hint instead.
  EXPECT_EQ(keys_of(out), (std::vector<std::string>{"agent", "path", "changed", "applied"}));
  EXPECT_EQ(out.at("changed"), true);
  json::value settings = json::parse(read_text(path));
  EXPECT_EQ(keys_of(settings), (std::vector<std::string>{"hooks"}));
  EXPECT_EQ(keys_of(settings.at("hooks")), table_events);
  // This entry has a matcher, so it fires for one tool; the permission entry below has none and a
  // far longer timeout.
  EXPECT_EQ(settings.at("hooks").at("PreToolUse"), json::parse(R"([{"hooks":[{"type":"command",
      "command":"/opt/zenip/bin/zenip hook ask-question","timeout":5}],"matcher":"AskUserQuestion"}])"));
  EXPECT_EQ(settings.at("hooks").at("PermissionRequest"), json::parse(R"([{"hooks":[{"type":"command",
      "command":"/opt/zenip/bin/zenip hook permission-request","timeout":90000}]}])"));
  // A failed tool use runs the same command as a successful one, so two events share tool-used.
  EXPECT_EQ(settings.at("hooks").at("PostToolUseFailure").at(0).at("hooks").at(0).at("command"),
            "/opt/zenip/bin/zenip hook tool-used");
  // There were no hooks before, so what was added equals all that the file now holds, and the key
  // remove is left out.
  EXPECT_EQ(out.at("applied").at("add").at("hooks"), settings.at("hooks"));
  EXPECT_FALSE(out.at("applied").as_object().contains("remove"));
  EXPECT_TRUE(read_text(path).ends_with("}\n"));
  // There was no earlier file whose state could be kept.
  EXPECT_FALSE(std::filesystem::exists(home / ".claude/settings.json.before-zenip"));
}

TEST(ClaudeHooks, ForeignSettingsKeepTheirOrderAndTheFirstStateIsBackedUp) {
  TempDir home;
  auto path = home / "settings.json";
  const std::string original = R"({"model":"opus","hooks":{"Stop":[{"hooks":[{"type":"command",
    "command":"notify-send done"}]}],"Notification":[{"hooks":[{"type":"command","command":"say hi"}]}]},
    "theme":"dark"})";
  write_text(path, original);

  ASSERT_EQ(install(path).at("changed"), true);
  json::value settings = json::parse(read_text(path));
  EXPECT_EQ(keys_of(settings), (std::vector<std::string>{"model", "hooks", "theme"}));
  // Keys that exist stay where they are, so Stop remains first although the table has it fifth.
  // The six missing events follow behind in table order.
  EXPECT_EQ(keys_of(settings.at("hooks")),
            (std::vector<std::string>{"Stop", "Notification", "SubagentStart", "SubagentStop", "PermissionRequest",
                                      "PreToolUse", "PostToolUse", "PostToolUseFailure"}));
  const auto& stop = settings.at("hooks").at("Stop").as_array();
  // The own group is appended behind the foreign one; the two are not merged.
  ASSERT_EQ(stop.size(), 2u);
  EXPECT_EQ(stop[0].at("hooks").at(0).at("command"), "notify-send done");
  EXPECT_EQ(stop[1].at("hooks").at(0).at("command"), "/opt/zenip/bin/zenip hook stop");
  // Compared as text, so the backup has to be the file as it was, with its line breaks, and not
  // JSON written anew.
  EXPECT_EQ(read_text(home / "settings.json.before-zenip"), original);

  // A later change (the program moved) leaves the backup as it was.
  ASSERT_EQ(install(path, "/usr/lib/zenip/zenip").at("changed"), true);
  EXPECT_EQ(read_text(home / "settings.json.before-zenip"), original);
}

TEST(ClaudeHooks, SecondInstallChangesNothing) {
  TempDir home;
  auto path = home / "settings.json";
  install(path);
  const std::string before = read_text(path);
  json::value again = install(path);
  // The whole report is compared, which shows that applied is absent when nothing changed. The
  // path is pasted into the JSON text unescaped, which works as long as the temporary folder has
  // no quote or backslash in its name.
  EXPECT_EQ(again, json::parse(R"({"agent":"claude","path":")" + path.string() + R"(","changed":false})"));
  // The file is the same byte for byte, so a second run does not reformat it either.
  EXPECT_EQ(read_text(path), before);
}

TEST(ClaudeHooks, MovedProgramReplacesItsEntriesInOneChange) {
  TempDir home;
  auto path = home / "settings.json";
  install(path, "/old/zenip");
  // The entries of /old/zenip are known as own by their form, not by comparing paths, so this run
  // takes out all seven and adds seven new ones.
  json::value out = install(path);
  // Both references point into out, which has to outlive them.
  const auto& added = out.at("applied").at("add").at("hooks").as_object();
  const auto& removed = out.at("applied").at("remove").at("hooks").as_object();
  EXPECT_EQ(added.size(), 7u);
  EXPECT_EQ(removed.size(), 7u);
  EXPECT_EQ(removed.at("Stop").at(0).at("hooks").at(0).at("command"), "/old/zenip hook stop");
  const std::string text = read_text(path);
  // An old entry left behind would make the event run two commands.
  EXPECT_EQ(text.find("/old/zenip"), std::string::npos);
  EXPECT_NE(text.find("/opt/zenip/bin/zenip hook stop"), std::string::npos);
}

TEST(ClaudeHooks, CleanUpKeepsForeignAndMatchingOwnEntriesAndRemovesStaleOnes) {
  TempDir home;
  auto path = home / "settings.json";
  // Stop: one group with a stale own entry and a foreign one; a file-written entry
  // of the current path; the current stop entry with another timeout and matcher.
  write_text(path, R"({"hooks":{
    "Stop":[{"hooks":[{"type":"command","command":"'/old zenip/zenip' hook stop"},
                      {"type":"command","command":"afplay done.wav"}]},
            {"hooks":[{"type":"command","command":"/opt/zenip/bin/zenip hook stop","timeout":30}],"matcher":"x"}],
    "PostToolUse":[{"hooks":[{"type":"command","command":"/opt/zenip/bin/zenip hook file-written"}]}]}})");
  // Three outcomes in one run. The quoted old path is stale and goes, while its neighbour in the
  // group stays. The entry with the current path and "hook stop" is kept as it is, so no further
  // Stop group is added. The file-written entry has the right program but not the command
  // PostToolUse needs, so tool-used takes its place.
  json::value out = install(path);
  json::value hooks = json::parse(read_text(path)).at("hooks");
  // The kept entry still has the timeout 30 and the matcher "x"; the installer does not reset what
  // someone adjusted.
  EXPECT_EQ(hooks.at("Stop"), json::parse(R"([
      {"hooks":[{"type":"command","command":"afplay done.wav"}]},
      {"hooks":[{"type":"command","command":"/opt/zenip/bin/zenip hook stop","timeout":30}],"matcher":"x"}])"));
  EXPECT_EQ(hooks.at("PostToolUse"), json::parse(R"([{"hooks":[{"type":"command",
      "command":"/opt/zenip/bin/zenip hook tool-used","timeout":5}]}])"));
  // Groups are compared whole: the Stop group that lost its stale entry is a new
  // group, the one it was is gone; the matching own group is in neither.
  const json::value& added = out.at("applied").at("add").at("hooks");
  EXPECT_EQ(added.at("Stop"), json::parse(R"([{"hooks":[{"type":"command","command":"afplay done.wav"}]}])"));
  EXPECT_EQ(added.at("PostToolUse"), hooks.at("PostToolUse"));
  EXPECT_EQ(out.at("applied").at("remove").at("hooks"), json::parse(R"({
      "Stop":[{"hooks":[{"type":"command","command":"'/old zenip/zenip' hook stop"},
                        {"type":"command","command":"afplay done.wav"}]}],
      "PostToolUse":[{"hooks":[{"type":"command","command":"/opt/zenip/bin/zenip hook file-written"}]}]})"));
}

TEST(ClaudeHooks, AnEmptiedEventLosesItsKeyAndTheLastKeyTakesItsPlace) {
  TempDir home;
  auto path = home / "settings.json";
  // The first Stop group loses its only entry and the second is empty from the start, so both go
  // and the key with them.
  write_text(path, R"({"hooks":{"Stop":[{"hooks":[{"command":"/old/zenip hook stop"}]},{"hooks":[]}],
    "Notification":[{"hooks":[{"command":"say hi"}]}],"UserPromptSubmit":[{"hooks":[{"command":"log"}]}]}})");
  install(path);
  // Traced: Stop, Notification, UserPromptSubmit loses Stop and the last key moves into the gap,
  // which gives UserPromptSubmit, Notification. The missing events are then appended in table
  // order, so Stop comes back after PreToolUse.
  EXPECT_EQ(keys_of(json::parse(read_text(path)).at("hooks")),
            (std::vector<std::string>{"UserPromptSubmit", "Notification", "SubagentStart", "SubagentStop",
                                      "PermissionRequest", "PreToolUse", "Stop", "PostToolUse",
                                      "PostToolUseFailure"}));
}

TEST(ClaudeHooks, UnexpectedTypesAreLeftAlone) {
  TempDir home;
  auto path = home / "settings.json";
  // Here hooks is a list where an object is expected. Nothing is changed, not even the entry in it
  // that looks like an own one.
  const std::string original = R"({"hooks":[{"command":"/old/zenip hook stop"}]})";
  write_text(path, original);
  EXPECT_EQ(install(path).at("changed"), false);
  EXPECT_EQ(read_text(path), original);

  write_text(path, R"({"hooks":{"Stop":"not a list"}})");
  ASSERT_EQ(install(path).at("changed"), true);
  json::value hooks = json::parse(read_text(path)).at("hooks");
  EXPECT_EQ(hooks.at("Stop"), "not a list");
  // The text under Stop stays and counts as one key; the six other events are added beside it.
  EXPECT_EQ(hooks.as_object().size(), 7u);
}

TEST(ClaudeHooks, DryRunWinsOverYesAndRefusalExplainsItself) {
  TempDir home;
  auto path = home / "settings.json";
  // Both flags are set, and dry_run wins: the change is described under would_change and no file
  // is made. The hint is null since nobody has to be asked.
  json::value dry = install_hooks(install_at(path, true, true), program, no_terminal);
  EXPECT_EQ(keys_of(dry), (std::vector<std::string>{"agent", "path", "changed", "would_change", "hint"}));
  EXPECT_TRUE(dry.at("hint").is_null());
  EXPECT_EQ(dry.at("would_change").at("add").at("hooks").as_object().size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(path));

  // Without yes the confirm function says no. The hint now tells the user how to get the change
  // written.
  json::value refused = install_hooks(install_at(path, false), program, no_terminal);
  EXPECT_EQ(refused.at("changed"), false);
  EXPECT_EQ(refused.at("hint"), "nothing changed; run it in a terminal to be asked, or pass --yes");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ClaudeHooks, DialogueSeesThePathAndTheChange) {
  TempDir home;
  auto path = home / "settings.json";
  // Stays empty unless the dialogue is called, so the ASSERT below proves the call and makes the
  // dereference valid.
  std::optional<json::value> shown;
  auto confirm = [&](const std::filesystem::path& p, const json::value& change, bool yes) {
    EXPECT_EQ(p, path);
    EXPECT_FALSE(yes);
    shown = change;
    // The flag yes is false, so this return value alone allows the write.
    return true;
  };
  json::value out = install_hooks(install_at(path, false), program, confirm);
  ASSERT_TRUE(shown);
  // The change reported as applied must be the one the user was shown and agreed to.
  EXPECT_EQ(out.at("applied"), *shown);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(ClaudeHooks, CommandQuotingForTheShell) {
  struct Case {
    std::string program;
    std::string command;
  };
  const std::vector<Case> cases{
      {"/opt/zenip/zenip", "/opt/zenip/zenip hook stop"},
      {"/opt/zen ip/zenip", "'/opt/zen ip/zenip' hook stop"},
      {"/opt/it's/zenip", "'/opt/it'\\''s/zenip' hook stop"},
      {"/opt/$(reboot)/zenip", "'/opt/$(reboot)/zenip' hook stop"},
      {"/opt/a;b/zenip", "'/opt/a;b/zenip' hook stop"},
      {"/opt/`id`/zenip", "'/opt/`id`/zenip' hook stop"},
  };
  // Index 4 is the stop entry, so this depends on the order of the table. A plain path stays bare;
  // one with a blank or a character special to the shell is put in single quotes, where nothing is
  // expanded. A quote inside closes the string, adds an escaped quote and opens it again: it's
  // becomes 'it'\''s'.
  for (const auto& c : cases) EXPECT_EQ(hook_command(c.program, claude_hooks[4]), c.command) << c.program;
}

// The commands are run by a shell: a program under a hostile folder name runs as
// itself with "hook <event>", and nothing of its path runs as shell code.
TEST(ClaudeHooks, HostileProgramPathsNeverRunAsShellCode) {
  TempDir dir;
  // Each name would create the file HACKED or break the command apart if the shell read it as
  // code.
  for (std::string folder : {"it's", "a;touch HACKED;b", "$(touch HACKED)", "`touch HACKED`", "x y"}) {
    auto program_file = dir.path() / folder / "zenip";
    auto record = dir / "record";
    // The program writes its arguments to record, each followed by a blank. The expected "hook
    // permission-request " therefore means that exactly these words arrived.
    zenip::testing::write_program(program_file, "#!/bin/sh\nprintf '%s ' \"$@\" > \"" + record.string() + "\"\n");
    std::string command = hook_command(program_file.string(), claude_hooks[2]);
    // Starts in the temporary folder, because touch HACKED uses a relative name and the check
    // below looks there.
    std::string shell = "cd '" + dir.path().string() + "' && " + command;
    ASSERT_EQ(std::system(shell.c_str()), 0) << command;
    EXPECT_EQ(read_text(record), "hook permission-request ") << command;
    EXPECT_FALSE(std::filesystem::exists(dir / "HACKED")) << command;
  }
}

TEST(ClaudeHooks, OwnEntries) {
  struct Case {
    const char* entry;
    bool own;
  };
  // An own entry is an object whose command is a string with zenip, a blank, "hook", a blank and a
  // known event. The name file-written is among the known ones, which is how the clean-up test can
  // remove such an entry. Other programs, unknown events, a missing blank and other JSON types do
  // not match.
  const std::vector<Case> cases{
      {R"({"command":"/opt/zenip hook stop"})", true},
      {R"({"command":"'/a b/zenip' hook tool-used"})", true},
      {R"({"command":"/usr/bin/zenip hook file-written"})", true},
      {R"({"command":"/opt/zenip hook unknown-event"})", false},
      {R"({"command":"/opt/tool hook stop"})", false},
      {R"({"command":"/opt/zenip hookstop"})", false},
      {R"({"command":5})", false},
      {R"("/opt/zenip hook stop")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_own_hook_entry(json::parse(c.entry)), c.own) << c.entry;
  // One own entry among foreign ones is enough, and the command needs no folder in front of zenip.
  EXPECT_TRUE(group_has_own_hook(json::parse(R"({"hooks":[{"command":"x"},{"command":"zenip hook stop"}]})")));
  EXPECT_FALSE(group_has_own_hook(json::parse(R"({"hooks":[]})")));
}

TEST(ClaudeHooks, ProgramWithoutTheWordZenipWritesEntriesNoCleanUpTouches) {
  TempDir home;
  auto path = home / "settings.json";
  ASSERT_EQ(install(path, "/opt/tools/zp").at("changed"), true);
  // The commands for this path are already there, so nothing is added twice.
  EXPECT_EQ(install(path, "/opt/tools/zp").at("changed"), false);
  // Own entries are recognised by the word zenip and not by the program passed in, so even the
  // same path does not remove them.
  EXPECT_EQ(uninstall_hooks(Uninstall{Agent::claude, path}, "/opt/tools/zp").at("changed"), false);
  EXPECT_NE(read_text(path).find("/opt/tools/zp hook stop"), std::string::npos);
}

TEST(ClaudeHooks, UninstallTakesOutOnlyOwnEntries) {
  TempDir home;
  auto path = home / "settings.json";
  write_text(path, R"({"model":"opus","hooks":{"Notification":[{"hooks":[{"command":"say hi"}]}],
    "Stop":[{"hooks":[{"command":"afplay done.wav"}]}]},"theme":"dark"})");
  install(path);
  Uninstall uninstall{Agent::claude, path};
  // The report for a removal has just these three keys and does not list what was taken out.
  EXPECT_EQ(uninstall_hooks(uninstall, program),
            json::parse(R"({"agent":"claude","path":")" + path.string() + R"(","changed":true})"));
  // The foreign Stop group shared its event with an own one and is left alone there, so the key
  // Stop remains. The events that held own groups only are gone with their keys.
  EXPECT_EQ(json::parse(read_text(path)), json::parse(R"({"model":"opus","hooks":{
    "Notification":[{"hooks":[{"command":"say hi"}]}],"Stop":[{"hooks":[{"command":"afplay done.wav"}]}]},
    "theme":"dark"})"));
  // The order of the keys is checked by itself. The six added events stood behind these two, so
  // taking them out moves neither.
  EXPECT_EQ(keys_of(json::parse(read_text(path)).at("hooks")), (std::vector<std::string>{"Notification", "Stop"}));
  EXPECT_EQ(uninstall_hooks(uninstall, program).at("changed"), false);

  // Without the file nothing is read or created.
  Uninstall missing{Agent::claude, home / "none/settings.json"};
  EXPECT_EQ(uninstall_hooks(missing, program).at("changed"), false);
  EXPECT_FALSE(std::filesystem::exists(home / "none"));
}

TEST(ClaudeHooks, SettingsThatAreNoObjectAreLeftAlone) {
  TempDir home;
  auto path = home / "settings.json";
  // The text breaks off after the colon, so it cannot be parsed.
  write_text(path, "{\"hooks\": ");
  try {
    install(path);
    // FAIL leaves the test function; it is reached only if install did not throw.
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().at(0), path.string() + " is no JSON, left alone");
    // The outer message names the file, and the second link carries the cause from below.
    EXPECT_EQ(error.chain().size(), 2u);
  }
  // Valid JSON this time but a list at the top, which gets its own message without a parse error.
  write_text(path, "[1]");
  try {
    install(path);
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), path.string() + " holds no JSON object, left alone");
  }
  EXPECT_EQ(read_text(path), "[1]");
  // The refusal comes before anything is written, and that includes the backup.
  EXPECT_FALSE(std::filesystem::exists(home / "settings.json.before-zenip"));
}

// Failures name the operation and the path. The folders are made unusable in ways
// that hold for root too (a link to nowhere, a file in a folder's place).
TEST(ClaudeHooks, ReadAndWriteFailuresNameThePath) {
  TempDir home;
  // The settings file does not exist, so it reads as empty; its folder cannot be made.
  std::filesystem::create_symlink(home / "nowhere/dir", home / "dangling");
  try {
    install(home / "dangling/settings.json");
    FAIL();
  } catch (const Error& error) {
    // The message names the folder, since making it is the step that failed, and not the settings
    // file.
    EXPECT_EQ(error.chain().at(0), "creating " + (home / "dangling").string());
  }
  // Below a file is no missing file but a failed read: nothing is written.
  write_text(home / "file", "x");
  try {
    install(home / "file/settings.json");
    FAIL();
  } catch (const Error& error) {
    // A path below a regular file gives another error than a missing file, so it must not be
    // treated as empty settings.
    EXPECT_EQ(error.chain().at(0), "reading " + (home / "file/settings.json").string());
  }
  EXPECT_EQ(read_text(home / "file"), "x");
}

// Settings kept elsewhere behind a link stay there, and a file only its owner may
// read (it may hold keys) is not opened to others by the rewrite.
TEST(ClaudeHooks, WritingKeepsALinkAndThePermissions) {
  TempDir home;
  auto real = home / "dotfiles/claude-settings.json";
  write_text(real, R"({"env":{"API_KEY":"secret"}})");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto link = home / ".claude/settings.json";
  // The folder has to exist before a link can be made in it.
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::create_symlink(real, link);

  ASSERT_EQ(install(link).at("changed"), true);
  // Renaming a new file onto this path would put a regular file where the link was and leave the
  // real settings unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(read_text(real).find("hook stop"), std::string::npos);
  // The mask keeps the permission bits, so the comparison is with exactly read and write for the
  // owner.
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The backup lies beside the link, under the path that was passed in, and not in the folder of
  // the real file.
  EXPECT_EQ(read_text(home / ".claude/settings.json.before-zenip"), R"({"env":{"API_KEY":"secret"}})");
}

TEST(Confirm, Answers) {
  // The answer is trimmed and then compared with a fixed list. The trimming also removes the
  // carriage return of a Windows line end and a no-break space, here as its two UTF-8 bytes.
  for (std::string yes : {"y", "Y", "j", " yes ", "ja", "yes\r", "\xC2\xA0y"}) EXPECT_TRUE(accepts_answer(yes)) << yes;
  // Case is not folded: "Y" is accepted, but "Yes" and "J" are not. An empty answer is a no, as
  // the [y/N] of the prompt says.
  for (std::string no : {"Yes", "J", "", "n", "yess", "y y"}) EXPECT_FALSE(accepts_answer(no)) << no;
}

TEST(Confirm, ShowsTheChangeAndReadsOneLine) {
  json::value change = json::parse(R"({"write":"/tmp/x.js"})");
  // The second line would refuse; the answer must come from the first.
  std::istringstream in("y\nn\n");
  std::ostringstream err;
  EXPECT_TRUE(ask_to_confirm("/tmp/x.js", change, in, err));
  // The change is shown indented before the question, and the prompt ends without a line feed so
  // that the answer is typed behind it.
  EXPECT_EQ(err.str(), "zenip changes /tmp/x.js:\n{\n  \"write\": \"/tmp/x.js\"\n}\nWrite it? [y/N] ");

  // The end of the input without any answer is a no, so a closed input never leads to a write.
  std::istringstream empty("");
  EXPECT_FALSE(ask_to_confirm("/tmp/x.js", change, empty, err));
  std::istringstream last_line_without_newline("ja");
  EXPECT_TRUE(ask_to_confirm("/tmp/x.js", change, last_line_without_newline, err));
  // The byte FF cannot occur in UTF-8. Such an answer is an error and not a quiet no.
  std::istringstream bad("y\xFF\n");
  EXPECT_THROW(ask_to_confirm("/tmp/x.js", change, bad, err), Error);
  // With yes set nobody is asked, so this call does not wait for input.
  EXPECT_TRUE(confirm_changes("/tmp/x.js", change, true));
}

TEST(SettingsPaths, FromTheEnvironment) {
  {
    // The variable names the folder itself, so no .claude is put in between.
    zenip::testing::ScopedEnv dir("CLAUDE_CONFIG_DIR", "/cfg/claude");
    EXPECT_EQ(claude_settings_path(), "/cfg/claude/settings.json");
  }
  // A null pointer leaves the variable unset. This holds to the end of the test, so that the paths
  // below come from HOME.
  zenip::testing::ScopedEnv no_dir("CLAUDE_CONFIG_DIR", nullptr);
  {
    zenip::testing::ScopedEnv home("HOME", "/home/ann");
    zenip::testing::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(claude_settings_path(), "/home/ann/.claude/settings.json");
    EXPECT_EQ(opencode_plugins_dir(), "/home/ann/.config/opencode/plugins");
    // Set on top of the unset one above; locals are destroyed in reverse order, so this one is
    // undone first.
    zenip::testing::ScopedEnv xdg_set("XDG_CONFIG_HOME", "/x");
    EXPECT_EQ(opencode_plugins_dir(), "/x/opencode/plugins");
  }
  zenip::testing::ScopedEnv home("HOME", nullptr);
  zenip::testing::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  // EXPECT_THROW checks the type only. The inner try compares the message and throws the error on,
  // so that the macro still sees it.
  EXPECT_THROW(
      {
        try {
          claude_settings_path();
        } catch (const Error& error) {
          EXPECT_EQ(error.message(), "HOME is not set");
          throw;
        }
      },
      Error);
  EXPECT_THROW(opencode_plugins_dir(), Error);
  // Where the path functions throw without HOME, the question whether hooks are installed is
  // answered with no.
  EXPECT_FALSE(hooks_installed(Agent::claude));
  EXPECT_FALSE(hooks_installed(Agent::opencode));
}

TEST(SettingsPaths, Backup) {
  EXPECT_EQ(settings_backup_path("/a/settings.json"), "/a/settings.json.before-zenip");
  EXPECT_EQ(settings_backup_path("/a/conf"), "/a/conf.json.before-zenip");
  // The extension is replaced and not extended, so conf and conf.txt in one folder share the same
  // backup name.
  EXPECT_EQ(settings_backup_path("/a/conf.txt"), "/a/conf.json.before-zenip");
}

TEST(ClaudeHooks, InstalledTestLooksForAnOwnGroupUnderAnyKey) {
  TempDir home;
  zenip::testing::ScopedEnv dir("CLAUDE_CONFIG_DIR", home.path().string());
  EXPECT_FALSE(hooks_installed(Agent::claude));
  // Custom is no event of the table, yet an own group under it counts, because the search covers
  // each key of hooks.
  write_text(home / "settings.json", R"({"hooks":{"Custom":[{"hooks":[{"command":"/x/zenip hook stop"}]}]}})");
  EXPECT_TRUE(hooks_installed(Agent::claude));
  // The word zenip alone is not enough; the command must have the form of a hook call.
  write_text(home / "settings.json", R"({"hooks":{"Stop":[{"hooks":[{"command":"say zenip"}]}]}})");
  EXPECT_FALSE(hooks_installed(Agent::claude));
  // Settings that cannot be parsed give false here, whereas installing into them throws.
  write_text(home / "settings.json", "not json");
  EXPECT_FALSE(hooks_installed(Agent::claude));
}

TEST(IntegrationCommand, ServerOnlyCommandsAreRefused) {
  try {
    // ServerOnly is among the commands this function accepts as a type, but it answers it with an
    // error and does no work.
    install_agent_hooks(ServerOnly{});
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "this command goes through the server");
  }
}

}  // namespace
}  // namespace zenip::integrations
