// The ask-question hook as Claude Code runs it before AskUserQuestion: the real
// `zenip hook ask-question` against a real server, and without one.
#include <gtest/gtest.h>

#include "hook/ask_question.hpp"
#include "hook/hook_run.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

// Most of these tests feed this one tool call to the real hook and check what it prints: a deny
// whose reason holds a ready command, or nothing at all. The hook finds its server through the
// home directory and the agent through the pane in its environment, so each test sets up those two
// to decide the outcome. The last test skips the process and calls the function that words the
// reason, once for each kind of place.
constexpr std::string_view kAsk = R"j({"tool_name":"AskUserQuestion","session_id":"cc-1","tool_input":{"questions":[
  {"header":"Database","question":"Which database?","options":[{"label":"Postgres (Recommended)"},{"label":"SQLite"}]}]}})j";

// Finding the prefix at offset 0 pins the order of the first keys as well as the decision. Use it
// only on a run that printed a decision, since it parses the output.
std::string reason_of(const HookRun& run) {
  json::value output = json::parse(run.out);
  const auto& specific = output.at("hookSpecificOutput");
  EXPECT_EQ(json::to_compact(specific).find(R"j({"hookEventName":"PreToolUse","permissionDecision":"deny",)j"), 0u);
  return std::string(specific.at("permissionDecisionReason").as_string());
}

TEST(AskQuestionHook, TheLeadIsHandedTheReadyBlockForItsThread) {
  ConversationServer server;
  server.call("comment.add", json::object{{"document", "d1"}, {"body", "Build the plan"}});
  server.call("comment.title", json::object{{"target", "c1"}, {"title", "The plan"}});
  // The comment has to exist first: the lead is written into the stored state as working in thread
  // c1, in the pane that run_hook names by default.
  add_lead_agent(server);
  HookRun run = run_hook(server.home(), "ask-question", kAsk);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.ends_with("}\n")) << run.out;
  const std::string reason = reason_of(run);
  EXPECT_TRUE(reason.starts_with("You work for the zenip session `work` as `lead`.")) << reason;
  EXPECT_NE(reason.find("Ask in conversation c1 \"The plan\", where your task came from, with your questions"),
            std::string::npos)
      << reason;
  // The question's id, database, comes from its header "Database".
  EXPECT_NE(reason.find("zenip comment reply c1 \"$(cat <<'EOF'\n<one sentence on what the answers decide>\n\n"
                        "```questions\nid: fragen\nquestions:\n  - id: database\n"),
            std::string::npos)
      << reason;
  // The "(Recommended)" ending is cut from the label and becomes `recommended: true`; SQLite had
  // no such ending and gets no such line.
  EXPECT_NE(reason.find("      - label: Postgres\n        recommended: true\n      - label: SQLite\n```\nEOF\n)\"\n\n"),
            std::string::npos)
      << reason;
  EXPECT_TRUE(reason.ends_with("see \"Questions in pages\" in zenip's skill.")) << reason;
}

TEST(AskQuestionHook, StaysSilentWhereverItCannotPlaceTheQuestions) {
  ConversationServer server;
  // With a lead in the session, the stranger's silence comes from its unknown pane and not from a
  // session without agents.
  add_lead_agent(server);
  // Another tool, and an agent in a pane no session knows.
  HookRun other_tool = run_hook(server.home(), "ask-question", R"j({"tool_name":"Bash","tool_input":{}})j");
  HookRun stranger = run_hook(server.home(), "ask-question", kAsk, {{"HERDR_PANE_ID", "w9:p9"}});
  for (const HookRun* run : {&other_tool, &stranger}) {
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(run->out, "");
    EXPECT_EQ(run->err, "");
  }
  // Every way of naming no agent the server knows, an empty caller among them.
  for (const char* request : {R"j({"caller":{"pane":"w9:p9"}})j", "{}", "[]", R"j([{}, "", ""])j"}) {
    // An unplaceable caller is an ordinary answer, not an error, even when the parameters are an
    // array.
    EXPECT_EQ(json::to_compact(server.call("questions.place", json::parse(request))), R"j({"handled":false})j")
        << request;
  }
}

TEST(AskQuestionHook, WithoutAServerItPrintsNothingAndStartsNone) {
  TempDir home;
  HookRun run = run_hook(home.path(), "ask-question", kAsk);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // A server running on this home would have left its runtime.json here.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "runtime.json"));
}

TEST(AskQuestionReason, ThePlaceChoosesThePhraseTheCommandAndItsSuffix) {
  struct Case {
    const char* name;
    model::Place place;
    // Fragments the reason must contain. The lead's reply needs no suffix, a subagent adds `--as`
    // with its name, and other agents add `--reply-to`. A thread wins over a document: the first
    // case has both c4 and d1 and replies in c4, while d2 without a thread starts a new comment.
    std::vector<std::string> holds;
  };
  const Case cases[] = {
      {"lead without title", {"work", "lead", true, false, "c4", std::nullopt, "d1"},
       {"Ask in conversation c4, where your task came from,", "zenip comment reply c4 \"$(cat", "EOF\n)\"\n\n"}},
      {"subagent", {"work", "helper", false, true, "c4", "T", "d1"}, {"in conversation c4 \"T\",", "EOF\n)\" --as helper\n"}},
      {"delegate", {"work", "dev", false, false, "c4", "T", "d1"}, {"EOF\n)\" --reply-to dev\n"}},
      {"no thread, no document", {"work", "dev", false, false, std::nullopt, std::nullopt, std::nullopt},
       {"Ask in a conversation of the session,", "zenip comment reply <thread> \"$(cat", "EOF\n)\" --reply-to dev\n"}},
      {"a document", {"work", "lead", true, false, std::nullopt, std::nullopt, "d2"},
       {"Ask in a new conversation about the page it concerns,", "zenip comment add d2 \"$(cat",
        "EOF\n)\" --page <page>\n"}},
  };
  for (const auto& c : cases) {
    // The block is passed with two newlines at its end, and the check below expects the closing
    // fence right after one, so surplus blank lines must be trimmed.
    const std::string reason = hook::ask_question_reason(c.place, "id: fragen\nquestions: []\n\n");
    for (const auto& text : c.holds) EXPECT_NE(reason.find(text), std::string::npos) << c.name << ": " << text << "\n" << reason;
    EXPECT_NE(reason.find("```questions\nid: fragen\nquestions: []\n```\nEOF"), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace zenip::testing
