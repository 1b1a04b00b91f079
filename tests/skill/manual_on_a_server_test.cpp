// The manual tried on a real server, as an agent without herdr meets it: the commands
// of "Working without herdr" run as written, in order, on a session like the one the
// section describes; and what the manual says opening a file, the glossary, `wait`,
// reference numbers, `detach`, `comment add --block`, the hooks and `config set` do is
// what they do.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "core/json.hpp"
#include "core/process.hpp"
#include "git/fixture.hpp"
#include "skill/skill.hpp"
#include "skill/skill_markdown.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::skill {
namespace {

namespace fs = std::filesystem;
using zenip::testing::eventually;
using zenip::testing::LineClient;
using zenip::testing::ServerProcess;
using zenip::testing::TempDir;
using zenip::testing::write_text;

std::string manual_page(std::string_view name) {
  for (const auto& file : skill_files()) {
    if (file.name == name) return std::string(file.text);
  }
  ADD_FAILURE() << "the skill has no " << name;
  return {};
}

// The section under `heading` (a whole heading line such as "## Glossary"), up to the
// next heading of its level or above; headings inside fences count too, which the
// manual's sections never hold.
std::string section_of(const std::string& text, const std::string& heading) {
  const auto start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  const std::size_t level = heading.find(' ');
  std::size_t end = start + heading.size() + 2;
  while ((end = text.find("\n#", end)) != std::string::npos) {
    const std::size_t marks = text.find_first_not_of('#', end + 1) - (end + 1);
    if (marks <= level && text[end + 1 + marks] == ' ') break;
    ++end;
  }
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The text with every run of white space as one blank: the manual wraps its lines
// anywhere, a statement is checked whatever the wrapping.
std::string flowing(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool says(std::string_view page, std::string_view statement) {
  for (const auto& file : skill_files()) {
    if (file.name == page) return holds(flowing(file.text), flowing(statement));
  }
  return false;
}

std::string text_of(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  const auto* member = object ? object->if_contains(key) : nullptr;
  return member && member->is_string() ? std::string(member->as_string()) : std::string();
}

struct Ran {
  std::optional<int> code;
  std::string out, err;
  json::value json() const {
    try {
      return json::parse(out);
    } catch (...) {
      ADD_FAILURE() << "no JSON: " << out << err;
      return nullptr;
    }
  }
};

std::string said(const Ran& ran) { return ran.out + ran.err; }

// A repository with the book docs/plan and a branch parser-split, and a server on a home
// of its own that every command below reaches. Commands run as an agent of Claude Code
// outside herdr: no herdr pane, the tool's session `tool-1`.
class ManualOnAServer : public ::testing::Test {
 protected:
  void SetUp() override {
    using zenip::testing::commit_at;
    using zenip::testing::sh;
    fs::create_directories(repo);
    sh(repo, "git init -q -b main");
    write_text(repo / "docs/plan/index.md",
               "# Index\n\nThe reader turns bytes into tokens.\n\nIt skips tabs.\n\nErrors name their line.\n");
    write_text(repo / "src/reader.cpp", "int read();\n");
    sh(repo, "git add -A");
    commit_at(repo, 1, "first");
    sh(repo, "git checkout -q -b parser-split");
    write_text(repo / "src/reader.cpp", "int read();\nint split();\n");
    sh(repo, "git add -A");
    commit_at(repo, 2, "split");
    sh(repo, "git checkout -q main");
    server = std::make_unique<ServerProcess>(home, std::map<std::string, std::string>{{"ZENIP_NO_BROWSER", "1"}},
                                             std::vector<std::string>{"server", "run", "--port", "0"});
    ASSERT_TRUE(server->wait_listening()) << server->log();
    client.emplace(LineClient::to(home));
  }

  Ran zenip(const std::vector<std::string>& words, std::map<std::string, std::optional<std::string>> env = {},
            std::string input = {}, const std::atomic<bool>* cancel = nullptr) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), words.begin(), words.end());
    command.env = {{"ZENIP_HOME", home.string()},      {"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"},
                   {"HERDR_ENV", std::nullopt},        {"HERDR_PANE_ID", std::nullopt},
                   {"CLAUDE_CODE_SESSION_ID", "tool-1"}, {"NO_COLOR", "1"}};
    for (auto& [name, value] : env) command.env[name] = std::move(value);
    command.cwd = repo;
    if (!input.empty()) {
      command.stdin_mode = process::Stdin::text;
      command.stdin_text = std::move(input);
    }
    command.timeout = std::chrono::minutes(2);
    command.cancel = cancel;
    auto result = process::run(command);
    return {result.exit_code, result.stdout_text, result.stderr_text};
  }
  Ran ok(const std::vector<std::string>& words, std::map<std::string, std::optional<std::string>> env = {}) {
    Ran ran = zenip(words, std::move(env));
    EXPECT_EQ(ran.code, 0) << "zenip " << fmt_words(words) << "\n" << said(ran);
    return ran;
  }
  static std::string fmt_words(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) line += word + " ";
    return line;
  }

  // The human, through the server's methods: the result of a call that must not fail.
  json::value human(std::string_view method, const json::value& params) {
    json::value reply = client->call(method, params);
    const auto* result = reply.as_object().if_contains("result");
    if (result == nullptr) ADD_FAILURE() << method << ": " << json::to_compact(reply);
    return result ? *result : json::value();
  }
  std::string human_thread(const std::string& body, const std::string& block = "index/1") {
    auto added = human("comment.add", json::object{{"document", "d1"}, {"page", "index"}, {"body", body},
                                                          {"author", "user"},
                                                          {"anchor", json::object{{"type", "block"}, {"block", block}}}});
    return text_of(added, "id");
  }
  void human_reply(const std::string& thread, const std::string& body) {
    human("comment.reply", json::object{{"comment", thread}, {"body", body}, {"author", "user"}});
  }
  std::uint64_t cursor() { return human("status", nullptr).at("cursor").to_number<std::uint64_t>(); }
  void open_book() { ok({"open", "docs/plan", "--session", "parser-work", "--no-open"}); }

  TempDir dir;
  zenip::testing::GitEnvironment git_env{dir / "user"};
  fs::path repo = dir / "parser";
  fs::path home = dir / "user" / "zenip";
  std::unique_ptr<ServerProcess> server;
  std::optional<LineClient> client;
};

TEST_F(ManualOnAServer, WorkingWithoutHerdrRunsAsWritten) {
  const std::string section = section_of(manual_page("SKILL.md"), "### Working without herdr");
  ASSERT_FALSE(section.empty()) << "SKILL.md has no section \"Working without herdr\"";
  for (const char* taught : {"\"author\": \"user\"", "--kind", "document_changed", "\"auto_resolve\": true",
                             "branch_review_submitted", "zenip review show", "\"status\": \"pending\"", "last hook",
                             "zenip attach --session parser-work --agent"}) {
    EXPECT_TRUE(holds(flowing(section), taught)) << "the section does not say " << taught;
  }
  // The session the section speaks of: the book d1, its review page, the human's
  // thread and more than seven events, so that `--since 7` has something to return.
  open_book();
  ok({"review", "open", "d1", "--branch", "parser-split", "--base", "main"});
  const std::string thread = human_thread("Why does the reader skip tabs?");
  while (cursor() < 8) human_reply(thread, "And spaces?");

  const auto commands = testing::shown_commands(section);
  ASSERT_GE(commands.size(), 6u);
  for (const auto& shown : commands) {
    const bool blocks = shown.words.front() == "wait" &&
                        std::find(shown.words.begin(), shown.words.end(), "--since") == shown.words.end();
    if (!blocks) {
      ok(shown.words);
      continue;
    }
    // A wait from now returns once the human does something.
    auto waited = std::async(std::launch::async, [&] { return zenip(shown.words); });
    EXPECT_TRUE(eventually([&] {
      human_reply(thread, "Still there?");
      return waited.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
    })) << shown.text;
    Ran ran = waited.get();
    EXPECT_EQ(ran.code, 0) << shown.text << "\n" << said(ran);
    EXPECT_FALSE(ran.json().at("events").as_array().empty()) << shown.text;
  }
}

TEST_F(ManualOnAServer, WaitReturnsTheAgentsOwnEventsAndTheAuthorTellsThem) {
  open_book();
  const std::string thread = human_thread("Why does the reader skip tabs?");
  const std::string since = std::to_string(cursor());
  ok({"comment", "reply", thread, "On it.", "--working"});
  write_text(repo / "docs/plan/index.md", "# Index\n\nThe reader turns bytes into tokens, tabs too.\n");
  // What the agent did itself comes back: its reply, and its file as document_changed.
  auto own = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "document_changed"}).json();
  ASSERT_FALSE(own.at("events").as_array().empty());
  auto all = ok({"wait", "--session", "parser-work", "--since", since, "--timeout", "0"}).json();
  bool agent_reply = false;
  for (const auto& event : all.at("events").as_array()) {
    if (text_of(event, "kind") == "comment_replied") agent_reply = text_of(event.at("reply"), "author") == "agent";
  }
  EXPECT_TRUE(agent_reply) << json::to_compact(all);
  // The human's new thread says "user"; --kind leaves the agent's reply out.
  human_thread("And the errors?", "index/2");
  auto added = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "comment_added"}).json();
  ASSERT_EQ(added.at("events").as_array().size(), 1u) << json::to_compact(added);
  EXPECT_EQ(text_of(added.at("events").at(0).at("comment"), "author"), "user");
  EXPECT_TRUE(says("SKILL.md", "`comment` has `\"author\": \"user\"` for the human's"));
}

TEST_F(ManualOnAServer, AThreadSaysWhetherTheAgentMayResolveIt) {
  ASSERT_TRUE(says("SKILL.md", "A thread with `\"auto_resolve\": true` (in the event's `comment`, and in `zenip comment "
                               "list --session parser-work`) may be resolved by you once its task is done; and the "
                               "answer of your `comment reply` then carries a `hint` saying so."));
  open_book();
  const std::string thread = human_thread("Fix the typo.");
  const std::string since = std::to_string(cursor());
  human("comment.auto_resolve", json::object{{"target", thread}, {"on", true}});
  auto updated = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "comment_updated"}).json();
  ASSERT_FALSE(updated.at("events").as_array().empty());
  EXPECT_EQ(updated.at("events").at(0).at("comment").at("auto_resolve"), true);
  EXPECT_TRUE(holds(ok({"comment", "list", "--session", "parser-work"}).out, "\"auto_resolve\": true"));
  auto answered = ok({"comment", "reply", thread, "Fixed."}).json();
  EXPECT_TRUE(holds(text_of(answered, "hint"), "The human allows you to resolve this thread")) << json::to_compact(answered);
}

TEST_F(ManualOnAServer, HeldBackReviewCommentsShowInWaitsAsPending) {
  open_book();
  ok({"review", "open", "d1", "--branch", "parser-split", "--base", "main"});
  const std::string since = std::to_string(cursor());
  human("comment.add", json::object{{"document", "d1"}, {"page", "review-parser-split"}, {"body", "Name the flag."},
                                    {"author", "user"}, {"pending", true}});
  auto seen = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "comment_added"}).json();
  ASSERT_EQ(seen.at("events").as_array().size(), 1u);
  EXPECT_EQ(text_of(seen.at("events").at(0).at("comment"), "status"), "pending");
  human("review.submit_page", json::object{{"document", "d1"}, {"page", "review-parser-split"}});
  auto submitted =
      ok({"wait", "--session", "parser-work", "--since", since, "--kind", "branch_review_submitted"}).json();
  ASSERT_EQ(submitted.at("events").as_array().size(), 1u);
  // It names the review's conversation; the comments' words are not in it.
  const auto& event = submitted.at("events").at(0);
  EXPECT_FALSE(text_of(event, "summary").empty());
  EXPECT_FALSE(holds(json::to_compact(event), "Name the flag.")) << json::to_compact(event);
  EXPECT_TRUE(says("reference/review.md", "`wait` shows each line comment at once as `comment_added` with "
                                          "`\"status\": \"pending\"`"));
}

TEST_F(ManualOnAServer, OneMarkdownFileOpensAsADocumentOfItsOwn) {
  for (const char* page : {"SKILL.md", "reference/books.md", "reference/sessions.md"}) {
    EXPECT_TRUE(says(page, "document of its own")) << page;
    EXPECT_FALSE(says(page, "its book is opened at that page")) << page;
  }
  write_text(repo / "docs/plan/reader.md", "# Reader\n\nReads.\n");
  auto opened = ok({"open", "docs/plan/index.md", "--session", "notes", "--no-open"}).json();
  // The book of that one file, not of its folder.
  EXPECT_EQ(text_of(opened.at("book"), "root"), (repo / "docs/plan/index.md").string());
  EXPECT_EQ(opened.at("book").at("pages").as_array().size(), 1u);
}

TEST_F(ManualOnAServer, TheGlossaryFormShownIsTheOneTheBookReads) {
  const std::string books = manual_page("reference/books.md");
  std::string shown;
  for (const auto& fence : testing::fences(books)) {
    if (fence.info == "markdown" && holds(fence.body, "# Glossary")) shown = fence.body;
  }
  ASSERT_TRUE(holds(shown, "## Token (tokens, tokenizer)")) << shown;
  write_text(repo / "docs/plan/glossary.md", shown);
  open_book();
  // Each spelling in the parentheses finds the one term "Token".
  for (const char* spelling : {"tokens", "tokenizer"}) {
    auto found = ok({"search", spelling, "--session", "parser-work"}).json();
    std::string term;
    for (const auto& hit : found.at("hits").as_array()) {
      if (text_of(hit, "kind") == "glossary") term = text_of(hit, "title");
    }
    EXPECT_EQ(term, "Token") << spelling << ": " << json::to_compact(found);
  }
}

TEST_F(ManualOnAServer, ReplyReferencesAreRenumberedByTheOneRule) {
  ASSERT_TRUE(says("reference/conversations.md", "In a thread that has used 1 to 3, `\"See [1], then [2].\"` with "
                                                 "`--block reader/2` and one entry in `--refs` is stored as \"See [4], "
                                                 "then [5].\""));
  open_book();
  // A thread that has used 1 to 3: the human's reference, a reply of the agent's, and
  // one of the human's the agent cannot know the number of.
  const std::string thread = human_thread("Why?");
  ok({"comment", "reply", thread, "Changed [1].", "--page", "index", "--block", "index/2"});
  human("comment.reply", json::object{{"comment", thread}, {"body", "And here?"}, {"author", "user"}, {"page", "index"},
                                      {"anchor", json::object{{"type", "block"}, {"block", "index/3"}}}});
  write_text(dir / "more.json", R"([{"page": "index", "anchor": {"type": "block", "block": "index/1"}}])");
  auto answer = ok({"comment", "reply", thread, "See [1], then [2].", "--page", "index", "--block", "index/2",
                    "--refs", (dir / "more.json").string()})
                    .json();
  const auto& replies = answer.at("replies").as_array();
  EXPECT_EQ(text_of(replies.at(0), "body"), "Changed [2].");
  EXPECT_EQ(text_of(replies.back(), "body"), "See [4], then [5].") << json::to_compact(answer);
  // An edit of the reply reads its marks by the same rule.
  auto edited = ok({"comment", "edit", thread, "See [2], then [1].", "--reply", text_of(replies.back(), "id")}).json();
  EXPECT_EQ(text_of(edited.at("replies").as_array().back(), "body"), "See [5], then [4].");
}

TEST_F(ManualOnAServer, ACommentOnAMissingBlockIsRefusedWithThePagesKeys) {
  open_book();
  Ran refused = zenip({"comment", "add", "d1", "Look here.", "--page", "index", "--block", "index/9"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(holds(refused.err,
                    "page `index` has no block `index/9`; its blocks are index, index/1, index/2, index/3. "
                    "`zenip page show d1 index` lists them with their text"))
      << said(refused);
  EXPECT_TRUE(says("reference/conversations.md", "is refused with the page's keys (\"page `reader` has no block "
                                                "`reader/9`; its blocks are reader, reader/1, reader/2. `zenip page "
                                                "show d1 reader` lists them with their text\")"));
  ok({"comment", "add", "d1", "Look here.", "--page", "index", "--block", "index/3"});
  // The block goes away later: the thread keeps its block and where it stood, and the
  // page's blocks no longer have it, so the pages can show the thread as left behind.
  write_text(repo / "docs/plan/index.md", "# Index\n\nThe reader turns bytes into tokens.\n");
  EXPECT_TRUE(eventually([&] { return !holds(ok({"page", "show", "d1", "index"}).out, "\"index/3\""); }));
  auto listed = json::to_compact(ok({"comment", "list", "--session", "parser-work"}).json());
  EXPECT_TRUE(holds(listed, R"("anchor":{"type":"block","block":"index/3"},"position":{"block":"index/3")")) << listed;
  EXPECT_TRUE(holds(listed, "\"text\":\"Errors name their line.\"")) << listed;
}

TEST_F(ManualOnAServer, DetachOutsideThePaneWithoutANameFails) {
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead", "--name", "lead"});
  // Another process, of no agent tool: it names nobody, so it fails and the lead stays.
  Ran refused = zenip({"detach"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}});
  EXPECT_EQ(refused.code, 1) << said(refused);
  EXPECT_TRUE(holds(refused.err, "this process is no agent of session `parser-work`: run `zenip detach` inside the "
                                 "agent's pane, or name the agent with --name"))
      << said(refused);
  EXPECT_TRUE(says("reference/sessions.md", "without `--name` it fails with \"this process is no agent of session "
                                           "`parser-work`: run `zenip detach` inside the agent's pane, or name the "
                                           "agent with --name ...\" and nothing changes"));
  // The agent tool that attached finds itself.
  auto left = ok({"detach"}).json();
  EXPECT_TRUE(holds(json::to_compact(left), "\"left_at\"")) << json::to_compact(left);
}

TEST_F(ManualOnAServer, AHookWithNoAttachedAgentLeavesItsReasonInStatus) {
  open_book();
  const std::string request =
      R"({"session_id":"tool-9","tool_name":"Bash","tool_input":{"command":"npm test"},"permission_suggestions":[]})";
  Ran hook = zenip({"hook", "permission-request"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}}, request);
  EXPECT_EQ(hook.code, 0);
  EXPECT_EQ(hook.out, "");  // the tool asks in its own terminal
  auto status = ok({"status", "--json"}).json();
  const auto& unmatched = status.at("unmatched_hook");
  EXPECT_EQ(text_of(unmatched, "event"), "permission-request");
  EXPECT_TRUE(holds(text_of(unmatched, "reason"), "no agent attached to a live session matches the caller (no herdr "
                                                   "pane, agent tool session `tool-9`)"))
      << text_of(unmatched, "reason");
  EXPECT_TRUE(holds(ok({"status"}).out, "last hook    permission-request for Bash `npm test`: "));
  EXPECT_TRUE(holds(server->log(), "permission-request for Bash `npm test`: no agent attached"));
  EXPECT_TRUE(says("reference/settings.md", "`zenip status` (\"last hook\", in JSON `unmatched_hook` with `event`, "
                                           "`at` and `reason`) say why"));
  const std::string question =
      R"({"session_id":"tool-9","tool_name":"AskUserQuestion","tool_input":{"questions":[{"question":"Tabs?",)"
      R"("header":"Tabs","multiSelect":false,"options":[{"label":"Spaces"},{"label":"Errors"}]}]}})";
  Ran asked_here = zenip({"hook", "ask-question"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}}, question);
  EXPECT_EQ(asked_here.out, "");  // the dialog goes on in the terminal
  EXPECT_EQ(text_of(ok({"status", "--json"}).json().at("unmatched_hook"), "event"), "ask-question");

  // An agent that attached from inside its tool is found by the tool's session.
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"}, {{"CLAUDE_CODE_SESSION_ID", "tool-9"}});
  std::atomic<bool> stop{false};
  auto asked = std::async(std::launch::async, [&] {
    return zenip({"hook", "permission-request"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}}, request, &stop);
  });
  EXPECT_TRUE(eventually([&] {
    auto listed = human("permission.list", json::object{{"session", "parser-work"}});
    return holds(json::to_compact(listed), "\"tool\":\"Bash\"");
  }));
  stop = true;
  asked.wait();
}

TEST_F(ManualOnAServer, ConfigSetFromAnAgentZenipCannotTieIsRefused) {
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}});
  Ran refused = zenip({"config", "set", "github.enabled", "true"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(holds(refused.err, "\"code\":\"permission_needed\"")) << said(refused);
  const std::string message(json::parse(refused.err).at("error").at("message").as_string());
  EXPECT_TRUE(says("SKILL.md", "it is refused at once with `permission_needed`: \"" + message + "\"")) << message;
  // Attached from inside the agent tool, the same command files the request and waits.
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  std::atomic<bool> stop{false};
  auto asking = std::async(std::launch::async, [&] {
    return zenip({"config", "set", "github.enabled", "true"}, {}, {}, &stop);
  });
  EXPECT_TRUE(eventually([&] {
    auto listed = human("permission.list", json::object{{"session", "parser-work"}});
    return holds(json::to_compact(listed), "\"tool\":\"zenip config set\"");
  }));
  stop = true;
  asking.wait();
}

TEST_F(ManualOnAServer, TheReferencePagesLieWhereTheManualSays) {
  ASSERT_TRUE(says("SKILL.md", "(under `$CLAUDE_CONFIG_DIR/skills/zenip/` when that is set)"));
  Ran installed = zenip({"install-skill"}, {{"CLAUDE_CONFIG_DIR", (dir / "claude").string()}});
  EXPECT_EQ(installed.code, 0) << said(installed);
  EXPECT_TRUE(fs::exists(dir / "claude/skills/zenip/reference/books.md"));
  EXPECT_TRUE(says("SKILL.md", "`zenip --skill` prints this file alone"));
}

}  // namespace
}  // namespace zenip::skill
