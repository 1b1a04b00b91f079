// What the agent control reads from a pane, and the arguments of a Claude Code restart.
#include <gtest/gtest.h>

#include "server/control/catalog.hpp"
#include "server/control/pane_switch.hpp"
#include "server/control/screen_readers.hpp"

namespace zenip::server::control {
namespace {

// An empty field and no field are different answers: the first gives an empty string, the second
// nullopt, so a caller can tell a clear prompt from a screen without one.
TEST(ScreenReaders, InputFieldAndAnswers) {
  EXPECT_EQ(claude_input_text("x\n─────\n❯\n─────\n"), "");
  EXPECT_EQ(claude_input_text("─────\n ❯ hi\n─────\n"), std::nullopt);  // a space before the prompt
  // With two framed fields on the screen the lower one counts, and its closing rule may be
  // indented, although the prompt itself may not.
  EXPECT_EQ(claude_input_text("─────\n❯ old\n─────\n─────\n❯ /model\n  ─────\n"), "/model");
  const std::string answers = "❯ /model\n  ⎿  first\n❯ /model\n\n  ⎿  Set model to Opus\n";
  // The answer belongs to the last echo of the command, so "first" is passed over. A blank line
  // between echo and answer is allowed, while other text in between, as in the next case, cuts the
  // link.
  EXPECT_EQ(claude_command_answer(answers, "/model"), "Set model to Opus");
  EXPECT_EQ(claude_command_answer("❯ /model\nother text\n  ⎿  late\n", "/model"), std::nullopt);
}

TEST(ScreenReaders, PermissionModes) {
  EXPECT_EQ(claude_permission_mode("⏵⏵ accept edits on (shift+tab to cycle)"), "edits");
  EXPECT_EQ(claude_permission_mode("⏸ plan mode on"), "plan");
  EXPECT_EQ(claude_permission_mode("bypass permissions on"), "full");
  // A screen that names no mode reads as supervised instead of as unknown.
  EXPECT_EQ(claude_permission_mode("nothing here"), "supervised");
}

TEST(ScreenReaders, PickerRowsAndEfforts) {
  // Rows 2, 3 and 4 count, the last one despite its scroll arrow. "-1. x" has a sign and "1.x"
  // lacks the space after the dot, so both are dropped. A name ends before the check mark or the
  // wide gap, which keeps the description out of it.
  const std::string picker =
      "Select model\n❯ 2. Sonnet ✔   Sonnet 5.5 for everyday tasks\n   3. Haiku\n-1. x\n1.x\n ↓ 4. Fable\n"
      "  High effort (default)\n";
  EXPECT_EQ(claude_picker_entries(picker),
            (std::vector<PickerEntry>{{2, "Sonnet", true}, {3, "Haiku", false}, {4, "Fable", false}}));
  EXPECT_EQ(claude_picker_effort(picker), "high");
  // The marker's column picks the word below it. "medium" covers columns 6 to 11 and "high" starts
  // at 15, so column 8 means medium and column 15 high. A marker over no word gives nullopt, not
  // the nearest level.
  EXPECT_EQ(claude_slider_effort("        ▲\nlow   medium   high   xhigh   max\n"), "medium");
  EXPECT_EQ(claude_slider_effort("               ▲\nlow   medium   high   xhigh   max\n"), "high");
  EXPECT_EQ(claude_slider_effort("▲\n   low   medium\n"), std::nullopt);
  // The title and the Yes row alone are not enough for a dialog here; the next case, with an
  // indented row and the sentence about re-reading the history, is one.
  EXPECT_EQ(claude_switch_dialog("Switch model?\n❯ 1. Yes, switch to Haiku\n"), SwitchDialog::no_dialog);
  EXPECT_EQ(claude_switch_dialog("Switch model?\n  ❯ 1. Yes, switch to Haiku\nthe full history gets re-read"),
            SwitchDialog::confirm_reread);
  EXPECT_EQ(claude_switch_dialog("A PreModelSwitch hook asked you to confirm"), SwitchDialog::hook_asks);
  EXPECT_TRUE(claude_picker_open("  Select model  \n", "/model"));
  EXPECT_TRUE(claude_picker_open("Enter to confirm, s for this session only", "/effort"));
}

TEST(RestartArguments, TheOldLineWithoutWhatTheRestartReplaces) {
  struct Case {
    std::vector<std::string> old;
    model::Settings settings;
    std::vector<std::string> expected;
  };
  // In the first case "--model opus" goes as a pair, "--resume=abc" and "-c" go singly, and
  // "--verbose" stays ahead of the new arguments. The old model is dropped even though the
  // settings name none. A trailing "--model" without a value must not read past the end. Full
  // access reuses the skip flag if the old line has it and otherwise adds the allow flag.
  const Case cases[] = {
      {{"--model", "opus", "--resume=abc", "-c", "--verbose"}, {std::nullopt, "high", std::nullopt},
       {"--verbose", "--resume", "s1", "--effort", "high"}},
      {{"--verbose", "--model"}, {}, {"--verbose", "--resume", "s1"}},
      {{"--model=opus", "--verbose"}, {}, {"--verbose", "--resume", "s1"}},
      {{"--dangerously-skip-permissions"}, {std::nullopt, std::nullopt, "full"},
       {"--dangerously-skip-permissions", "--resume", "s1", "--permission-mode", "bypassPermissions"}},
      {{}, {std::nullopt, std::nullopt, "full"},
       {"--resume", "s1", "--allow-dangerously-skip-permissions", "--permission-mode", "bypassPermissions"}},
      // Leaving full access drops both flags that skip every permission.
      {{"--allow-dangerously-skip-permissions", "--dangerously-skip-permissions", "--permission-mode",
        "bypassPermissions"},
       {std::nullopt, std::nullopt, "supervised"},
       {"--resume", "s1", "--permission-mode", "manual"}},
      {{"a b"}, {"opus", std::nullopt, "edits"}, {"a b", "--resume", "s1", "--model", "opus", "--permission-mode",
                                                   "acceptEdits"}},
  };
  // The whole vector is compared, so the order counts: kept arguments, the session, then model,
  // effort and permission mode.
  for (const auto& c : cases) EXPECT_EQ(restart_arguments(c.old, "s1", c.settings), c.expected);
}

TEST(AgentCatalog, LabelsAndOpencodeListing) {
  EXPECT_EQ(option_label("xhigh"), "Extra High");
  EXPECT_EQ(option_label("default"), "Default");
  // The first letter takes two bytes here, so upper-casing a single byte would not do.
  EXPECT_EQ(option_label("émile"), "Émile");
  // The full upper case, as a page title takes it: the sharp s becomes two letters.
  EXPECT_EQ(option_label("\xC3\x9F" "e"), "SSe");
  EXPECT_EQ(option_label(""), "");
  // The listing mixes line endings, and the indented brace inside b/two must not end its object
  // early.
  auto models = parse_opencode_models(
      "a/one\r\n{\r\n  \"name\": \"One\",\r\n  \"variants\": {\"low\": {}, \"high\": {}, \"max\": {}}\r\n}\r\n"
      "b/two\n{ \"nested\": {\n  }\n}\n");
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].name, "One");
  // Variants come back sorted by name, not in the listed order low, high, max.
  EXPECT_EQ(models[0].variants, (std::vector<std::string>{"high", "low", "max"}));
  // Without a name in its object a model shows its id.
  EXPECT_EQ(models[1].name, "b/two");
  EXPECT_TRUE(agent_catalog({"codex"}, {}).empty());
  auto both = agent_catalog({"opencode", "claude"}, models);
  ASSERT_EQ(both.size(), 2u);
  // Claude comes first although opencode was asked for first.
  EXPECT_EQ(both[0].id, "claude");
  EXPECT_EQ(both[1].models.size(), 2u);
}

}  // namespace
}  // namespace zenip::server::control

namespace zenip::server::control {
namespace {

TEST(ScreenReaders, OpencodesModelAndVariant) {
  // The lists run in parallel by index. The first name is a prefix of the second, so taking the
  // first name that fits would report a/s4 for a screen that shows 4.5.
  const std::vector<std::string> ids = {"a/s4", "a/s45"}, names = {"Claude Sonnet 4", "Claude Sonnet 4.5"};
  const std::vector<std::vector<std::string>> variants = {{"high"}, {"high", "max"}};
  auto shown = opencode_model_and_variant("title\n┃  Build · Claude Sonnet 4.5 · high\n", ids, names, variants);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->model, "a/s45");
  EXPECT_EQ(shown->effort, "high");
  // "low" is no variant of a/s45, so the model is still recognised and the effort falls back to
  // "default".
  EXPECT_EQ(opencode_model_and_variant("Build · Claude Sonnet 4.5 · low", ids, names, variants)->effort, "default");
  EXPECT_EQ(opencode_model_and_variant("Build · Claude Sonnet 4", ids, names, variants)->model, "a/s4");
  EXPECT_EQ(opencode_model_and_variant("Build · GPT 5", ids, names, variants), std::nullopt);
  EXPECT_EQ(opencode_model_and_variant("Build · Claude Sonnet 4", {}, {}, {}), std::nullopt);
}

}  // namespace
}  // namespace zenip::server::control
