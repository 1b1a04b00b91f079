// The manual tried on a real server, as an agent without herdr meets it: the commands
// of "Working without herdr" run as written, in order, on a session like the one the
// section describes; and what the manual says opening a file, the glossary, `wait`,
// reference numbers, `detach`, `comment add --block`, the hooks and `config set` do is
// what they do.
#include <map>
#include <set>

#include "skill/manual_server.hpp"

namespace stdfs = std::filesystem;

namespace zenip::skill {
namespace {

// The commands come out of the section itself, so an edit of SKILL.md changes what runs here. What
// the test sets up has to match the names written there: session `parser-work`, document `d1`,
// branch `parser-split`.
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
  // The cursor has to reach 8 before the commands run: with it there, a command with `--since 7`
  // finds an event waiting and can run in the foreground like the others.
  const std::string thread = human_thread("Why does the reader skip tabs?");
  while (cursor() < 8) human_reply(thread, "And spaces?");

  const auto commands = testing::shown_commands(section);
  // Guards the loop below: if no command were found in the section, the loop would run nothing and
  // the test would pass without having tried anything.
  ASSERT_GE(commands.size(), 6u);
  for (const auto& shown : commands) {
    // Only a `wait` without `--since` needs help from outside. It counts from the moment it
    // starts, so nothing already on record ends it, and run through `ok` in this thread it would
    // have no human to wake it.
    const bool blocks = shown.words.front() == "wait" &&
                        std::find(shown.words.begin(), shown.words.end(), "--since") == shown.words.end();
    if (!blocks) {
      ok(shown.words);
      continue;
    }
    // A wait from now returns once the human does something.
    auto waited = std::async(std::launch::async, [&] { return zenip(shown.words); });
    // The reply is sent again on each poll, not once: one that lands before the wait has begun
    // listening would not count as new for it. The 100 ms pause gives the wait time to return
    // before the next reply goes out.
    EXPECT_TRUE(eventually([&] {
      human_reply(thread, "Still there?");
      return waited.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
    })) << shown.text;
    // `get` joins the background call inside the same pass of the loop, which the lambda needs: it
    // holds `shown` by reference.
    Ran ran = waited.get();
    EXPECT_EQ(ran.code, 0) << shown.text << "\n" << said(ran);
    // Exit code 0 alone would not show what ended the wait; a non-empty list shows that it was the
    // human's reply.
    EXPECT_FALSE(ran.json().at("events").as_array().empty()) << shown.text;
  }
}

TEST_F(ManualOnAServer, WaitReturnsTheAgentsOwnEventsAndTheAuthorTellsThem) {
  open_book();
  const std::string thread = human_thread("Why does the reader skip tabs?");
  // Taken after the human's thread is made and before the agent acts. The first thread's own
  // `comment_added` therefore lies before `since`, which the count of exactly one further down
  // relies on.
  const std::string since = std::to_string(cursor());
  ok({"comment", "reply", thread, "On it.", "--working"});
  // The file is written directly, not through a zenip command, so its event comes when the server
  // notices the change. That is why the next wait asks for `document_changed` first and without a
  // timeout of 0.
  write_text(repo / "docs/plan/index.md", "# Index\n\nThe reader turns bytes into tokens, tabs too.\n");
  // What the agent did itself comes back: its reply, and its file as document_changed.
  auto own = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "document_changed"}).json();
  ASSERT_FALSE(own.at("events").as_array().empty());
  // By now both the reply and the file change are on record, so a timeout of 0 is enough to
  // collect them together.
  auto all = ok({"wait", "--session", "parser-work", "--since", since, "--timeout", "0"}).json();
  bool agent_reply = false;
  for (const auto& event : all.at("events").as_array()) {
    // The flag is overwritten by each `comment_replied`, which is fine here as one reply is made
    // after `since`. `agent` as its author is what lets a reader of the events tell its own doing
    // from the human's.
    if (text_of(event, "kind") == "comment_replied") agent_reply = text_of(event.at("reply"), "author") == "agent";
  }
  EXPECT_TRUE(agent_reply) << json::to_compact(all);
  // The human's new thread says "user"; --kind leaves the agent's reply out.
  human_thread("And the errors?", "index/2");
  auto added = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "comment_added"}).json();
  // Exactly one: the thread at index/2. The first thread is older than `since`, and the agent's
  // reply is of another kind.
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
  // The human's side goes through `human` with a method name and its parameters, the agent's
  // through `ok` with command words. The switch is turned on after `since` was taken, so the
  // resulting `comment_updated` falls inside the wait.
  human("comment.auto_resolve", json::object{{"target", thread}, {"on", true}});
  auto updated = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "comment_updated"}).json();
  ASSERT_FALSE(updated.at("events").as_array().empty());
  EXPECT_EQ(updated.at("events").at(0).at("comment").at("auto_resolve"), true);
  EXPECT_TRUE(holds(ok({"comment", "list", "--session", "parser-work"}).out, "\"auto_resolve\": true"));
  // The reply has to come after the switch was turned on, as the manual ties the hint to a thread
  // that allows resolving.
  auto answered = ok({"comment", "reply", thread, "Fixed."}).json();
  EXPECT_TRUE(holds(text_of(answered, "hint"), "The human allows you to resolve this thread")) << json::to_compact(answered);
}

TEST_F(ManualOnAServer, HeldBackReviewCommentsShowInWaitsAsPending) {
  open_book();
  ok({"review", "open", "d1", "--branch", "parser-split", "--base", "main"});
  const std::string since = std::to_string(cursor());
  human("comment.add", json::object{{"document", "d1"}, {"page", "review-parser-split"}, {"body", "Name the flag."},
                                    {"author", "user"}, {"pending", true}});
  // This wait stands between the adding and the submission on purpose: it shows that the agent
  // sees the comment while it is still held back. After the submission it would no longer prove
  // that.
  auto seen = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "comment_added"}).json();
  ASSERT_EQ(seen.at("events").as_array().size(), 1u);
  EXPECT_EQ(text_of(seen.at("events").at(0).at("comment"), "status"), "pending");
  human("review.submit_page", json::object{{"document", "d1"}, {"page", "review-parser-split"}});
  // The same `since` serves again. It also covers the earlier `comment_added`, and `--kind` keeps
  // that one out, so the count of one is about submissions.
  auto submitted =
      ok({"wait", "--session", "parser-work", "--since", since, "--kind", "branch_review_submitted"}).json();
  ASSERT_EQ(submitted.at("events").as_array().size(), 1u);
  // It names the review's conversation; the comments' words are not in it.
  const auto& event = submitted.at("events").at(0);
  EXPECT_FALSE(text_of(event, "summary").empty());
  // The comment's body serves as a marker: found anywhere in the compact event, it would mean that
  // the event repeats what was written.
  EXPECT_FALSE(holds(json::to_compact(event), "Name the flag.")) << json::to_compact(event);
  EXPECT_TRUE(says("reference/review.md", "`wait` shows each line comment at once as `comment_added` with "
                                          "`\"status\": \"pending\"`"));
}

TEST_F(ManualOnAServer, OneMarkdownFileOpensAsADocumentOfItsOwn) {
  // The two checks belong together: each page has to state the rule, and must not also carry the
  // sentence that contradicts it.
  for (const char* page : {"SKILL.md", "reference/books.md", "reference/sessions.md"}) {
    EXPECT_TRUE(says(page, "document of its own")) << page;
    EXPECT_FALSE(says(page, "its book is opened at that page")) << page;
  }
  // A second page beside index.md makes the page count below mean something. Had the folder been
  // opened, the book would hold at least index and reader; opened as one file it holds 1.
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
    // The last matching fence wins. If none matches, `shown` stays empty and the assertion after
    // the loop stops the test before anything is written.
    if (fence.info == "markdown" && holds(fence.body, "# Glossary")) shown = fence.body;
  }
  ASSERT_TRUE(holds(shown, "## Token (tokens, tokenizer)")) << shown;
  // The manual's example goes into the book unchanged and before the book is opened, so the
  // searches below test the very text a reader would copy.
  write_text(repo / "docs/plan/glossary.md", shown);
  open_book();
  // Each spelling in the parentheses finds the one term "Token".
  for (const char* spelling : {"tokens", "tokenizer"}) {
    auto found = ok({"search", spelling, "--session", "parser-work"}).json();
    // Declared inside the loop, so a spelling without a glossary hit cannot pass on the term found
    // for the spelling before it.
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
  // The human's thread holds reference 1, so this reply's block becomes reference 2 and its "[1]"
  // is stored as "[2]". The human's reply after it takes 3, which makes 4 the next free number.
  ok({"comment", "reply", thread, "Changed [1].", "--page", "index", "--block", "index/2"});
  human("comment.reply", json::object{{"comment", thread}, {"body", "And here?"}, {"author", "user"}, {"page", "index"},
                                      {"anchor", json::object{{"type", "block"}, {"block", "index/3"}}}});
  write_text(dir / "more.json", R"([{"page": "index", "anchor": {"type": "block", "block": "index/1"}}])");
  // The new reply brings two references: `--block` index/2 comes first and becomes 4, the one
  // entry of more.json becomes 5. Its marks count from 1 within the reply, so [1] turns into [4]
  // and [2] into [5].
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
  // Run with `zenip` and not `ok`, as a refusal is the expected outcome and the test looks at the
  // exit code and standard error itself.
  Ran refused = zenip({"comment", "add", "d1", "Look here.", "--page", "index", "--block", "index/9"});
  EXPECT_EQ(refused.code, 1);
  // The heading has the bare key `index` and the three blocks under it are numbered from 1. The
  // message is compared as a whole, so a change of its wording has to be made here and in the
  // manual's example too.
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
  // The server picks up the rewritten file in its own time. Without this poll the list below could
  // be read while index/3 still exists, and would then say nothing about a block that is gone.
  EXPECT_TRUE(eventually([&] { return !holds(ok({"page", "show", "d1", "index"}).out, "\"index/3\""); }));
  auto listed = json::to_compact(ok({"comment", "list", "--session", "parser-work"}).json());
  // This compares compact JSON as text, so it also depends on the order of the keys: `position`
  // has to follow directly after `anchor`, with `block` first in it.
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
  // The caller is named by `session_id` in the hook's input. With the environment variable taken
  // away, that is where the `tool-9` in the reason below comes from.
  const std::string request =
      R"({"session_id":"tool-9","tool_name":"Bash","tool_input":{"command":"npm test"},"permission_suggestions":[]})";
  Ran hook = zenip({"hook", "permission-request"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}}, request);
  // A hook that finds no agent still ends with 0 and prints nothing. An output here would be taken
  // as an answer, and the tool would not go on to ask by itself.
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
  // The question has replaced the permission request from above: the status holds one unmatched
  // hook, the latest.
  EXPECT_EQ(text_of(ok({"status", "--json"}).json().at("unmatched_hook"), "event"), "ask-question");

  // An agent that attached from inside its tool is found by the tool's session.
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"}, {{"CLAUDE_CODE_SESSION_ID", "tool-9"}});
  // A matched request waits for the human, and nobody answers it here, so the test ends the call
  // through this flag. It is declared before the future because the future's destructor waits for
  // the task, which still reads the flag.
  std::atomic<bool> stop{false};
  auto asked = std::async(std::launch::async, [&] {
    return zenip({"hook", "permission-request"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}}, request, &stop);
  });
  // Stopping is held off until the request is listed for the session; stopped earlier, the call
  // might end before it had filed anything.
  EXPECT_TRUE(eventually([&] {
    auto listed = human("permission.list", json::object{{"session", "parser-work"}});
    return holds(json::to_compact(listed), "\"tool\":\"Bash\"");
  }));
  // The flag has to be set before `wait`, or the test would sit there until the request ended by
  // some other way.
  stop = true;
  asked.wait();
}

// Only a request or a question that no agent matched is the last hook; the hooks that
// only report leave it as it was.
TEST_F(ManualOnAServer, TheLastHookIsTheLastRequestOrQuestionNoAgentMatched) {
  EXPECT_TRUE(says("reference/settings.md",
                   "For a `permission-request` or an `ask-question` that no agent matched, the one the human would "
                   "have answered in zenip, `zenip status` then says why under \"last hook\"; `stop`, `tool-used`, "
                   "`subagent-start` and the other hooks leave \"last hook\" as it was."));
  open_book();
  const std::map<std::string, std::string> reports = {
      {"stop", R"({"session_id":"tool-9","stop_hook_active":false})"},
      {"tool-used", R"({"session_id":"tool-9","tool_name":"Bash","tool_input":{"command":"ls"}})"},
      {"subagent-start", R"({"session_id":"tool-9","agent_id":"a1","agent_type":"Explore"})"},
  };
  // Run twice, in two different states: first with no unmatched hook on record, to show that the
  // reports do not create one, then with one on record, to show that they neither replace nor
  // clear it.
  auto report_all = [&] {
    for (const auto& [event, input] : reports) {
      const Ran hook = zenip({"hook", event}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}}, input);
      EXPECT_EQ(hook.code, 0) << event << said(hook);
    }
  };
  report_all();
  EXPECT_FALSE(ok({"status", "--json"}).json().as_object().contains("unmatched_hook"));
  EXPECT_FALSE(holds(ok({"status"}).out, "last hook")) << "no request or question came yet";

  const std::string request =
      R"({"session_id":"tool-9","tool_name":"Bash","tool_input":{"command":"npm test"},"permission_suggestions":[]})";
  EXPECT_EQ(zenip({"hook", "permission-request"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}}, request).out, "");
  // Kept as a value of its own and not as a reference, since the parsed answer it is taken from is
  // a temporary that is gone after this line.
  const json::value before = ok({"status", "--json"}).json().at("unmatched_hook");
  EXPECT_EQ(text_of(before, "event"), "permission-request");
  report_all();
  // The whole value is compared, not just `event`. As the manual gives it an `at` as well, a hook
  // recorded anew with the same words would still stand out by its time.
  EXPECT_EQ(ok({"status", "--json"}).json().at("unmatched_hook"), before);
}

TEST_F(ManualOnAServer, ConfigSetFromAnAgentZenipCannotTieIsRefused) {
  open_book();
  // The agent is attached, but from a process without a tool session. The refusal below is
  // therefore not about a missing agent, but about zenip being unable to tell that the caller is
  // that agent.
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}});
  Ran refused = zenip({"config", "set", "github.enabled", "true"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(holds(refused.err, "\"code\":\"permission_needed\"")) << said(refused);
  // The sentence is read from the real error and then looked up in SKILL.md, so message and manual
  // have to change together. The error is JSON on standard error, which is why `err` is parsed.
  const std::string message(json::parse(refused.err).at("error").at("message").as_string());
  EXPECT_TRUE(says("SKILL.md", "it is refused at once with `permission_needed`: \"" + message + "\"")) << message;
  // Attached from inside the agent tool, the same command files the request and waits.
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  std::atomic<bool> stop{false};
  // This time the command blocks until the human decides, so it runs in the background. As with
  // the permission hook, the request is awaited in the list first and the call then ended with
  // `stop`.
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

TEST_F(ManualOnAServer, BlockKeysComeFromTheHeadingsNotFromThePageId) {
  EXPECT_FALSE(says("reference/conversations.md", "zenip does not check a `--block` key"));
  for (const char* page : {"SKILL.md", "reference/conversations.md"}) {
    EXPECT_TRUE(says(page, "`--page flow --block flow/2` is refused")) << page;
    EXPECT_TRUE(says(page, "first heading is \"# Request flow\"")) << page;
  }
  // The page the manual speaks of: its id `flow`, its first heading "Request flow".
  write_text(repo / "docs/plan/flow.md",
             "# Request flow\n\nEntries expire after ten minutes.\n\nThe cache is local.\n\n## Errors\n\nErrors name "
             "their line.\n");
  open_book();
  const auto shown = shown_with("reference/conversations.md", "flow");
  ASSERT_GE(shown.size(), 2u);
  for (const auto& command : shown) {
    Ran ran = ok(command.words);
    if (command.words.at(1) == "show") {
      // The number starts again under each heading: the two paragraphs below "Request flow" are
      // request-flow/1 and request-flow/2, while the one below "Errors" is errors/1 and not the
      // third of the page.
      for (const char* key : {"\"request-flow/1\"", "\"request-flow/2\"", "\"errors/1\""}) {
        EXPECT_TRUE(holds(ran.out, key)) << command.text << " lists no " << key;
      }
    }
  }
  // The page id `flow` is right, yet `flow/2` is no key, as the keys are made from "Request flow".
  // The headings themselves count as blocks, hence the five keys in the message.
  Ran refused = zenip({"comment", "add", "d1", "Look.", "--page", "flow", "--block", "flow/2"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(holds(refused.err, "page `flow` has no block `flow/2`; its blocks are request-flow, request-flow/1, "
                                 "request-flow/2, errors, errors/1."))
      << said(refused);
}

TEST_F(ManualOnAServer, TheReviewReplyShownPointsAtTheReviewPage) {
  EXPECT_TRUE(says("reference/review.md", "`--page` alone makes no reference"));
  open_book();
  ok({"review", "open", "d1", "--branch", "parser-split", "--base", "main"});
  const std::string thread = human_thread("Is the split ready?");  // its reference is [1]
  const auto shown = shown_with("reference/review.md", "--page review-parser-split");
  ASSERT_EQ(shown.size(), 1u);
  // `with_ids` puts the thread made here in place of the `c12` the manual writes; the rest of the
  // command runs as shown.
  auto answer = ok(with_ids(shown[0].words, {{"c12", thread}})).json();
  const auto& reply = answer.at("replies").as_array().back();
  ASSERT_EQ(reply.at("refs").as_array().size(), 1u) << json::to_compact(reply);
  const auto& ref = reply.at("refs").at(0);
  EXPECT_EQ(text_of(ref, "page"), "review-parser-split");
  // The anchored block has the same key as the page itself, so the reference points at the review
  // as a whole and not at a line of it.
  EXPECT_EQ(text_of(ref.at("anchor"), "block"), "review-parser-split");
  EXPECT_EQ(ref.at("n"), 2) << "numbered after the thread's own reference";
  // `--page` alone: no reference, and a bare [1] stays the thread's first.
  auto bare = ok({"comment", "reply", thread, "See [1].", "--page", "review-parser-split"}).json();
  const auto& plain = bare.at("replies").as_array().back();
  EXPECT_FALSE(plain.as_object().contains("refs")) << json::to_compact(plain);
  EXPECT_EQ(text_of(plain, "body"), "See [1].");
  EXPECT_TRUE(says("reference/review.md", "links to the thread's first reference"));
}

TEST_F(ManualOnAServer, NumbersAThreadAlreadyUsedStayAsWrittenWithTheHintShown) {
  open_book();
  const std::string thread = human_thread("Why?");  // a thread that has used only [1]
  write_text(dir / "more.json", R"([{"page": "index", "anchor": {"type": "block", "block": "index/1"}}])");
  // Reference 1 is taken, so the two new ones become 2 and 3. The mark [2] is thus already the
  // number of a new reference while [1] is the thread's. In the renumbering test the marks 1 and 2
  // both lie outside the new 4 and 5, and there they are rewritten.
  auto answer = ok({"comment", "reply", thread, "See [1], then [2].", "--page", "index", "--block", "index/2", "--refs",
                    (dir / "more.json").string()})
                    .json();
  const auto& reply = answer.at("replies").as_array().back();
  EXPECT_EQ(text_of(reply, "body"), "See [1], then [2].");
  const std::string hint = text_of(answer, "hint");
  // The hint is checked literally first and then looked up in both pages, so all three places have
  // to carry the same words and numbers.
  EXPECT_EQ(hint, "[1] points at reference 1 of the conversation, your references are [2], [3]. zenip left the "
                  "numbers as you wrote them.");
  EXPECT_TRUE(says("reference/conversations.md", "the answer's `hint` says \"" + hint + "\""));
  EXPECT_TRUE(says("SKILL.md", "the answer's `hint` says \"" + hint + "\""));
}

TEST_F(ManualOnAServer, AnAttachOutsideHerdrSaysItGetsNoPushes) {
  open_book();
  const auto shown = shown_with("SKILL.md", "zenip attach --session parser-work --agent parser-lead");
  ASSERT_EQ(shown.size(), 1u);
  Ran attached = ok(shown[0].words);
  const auto answer = attached.json();
  EXPECT_FALSE(answer.as_object().contains("notifier")) << json::to_compact(answer);
  EXPECT_EQ(text_of(answer.at("collaborators").at(0), "name"), "parser-lead");
  EXPECT_FALSE(answer.at("collaborators").at(0).as_object().contains("channel"));
  // Takes the first line of standard error; without a line break `find` gives `npos` and the whole
  // text is taken. Reading the sentence from the run ties the manual to what `attach` really
  // prints.
  const std::string told = attached.err.substr(0, attached.err.find('\n'));
  EXPECT_TRUE(holds(told, "You run outside herdr")) << attached.err;
  EXPECT_TRUE(says("SKILL.md", "says \"" + told + "\"")) << told;
  // The JSON on standard output holds the agent; the sentence comes on standard error.
  EXPECT_FALSE(holds(attached.out, "You run outside herdr")) << attached.out;
  EXPECT_TRUE(says("SKILL.md", "the answer (the JSON on standard output) shows you under the name `--agent` gave"));
  EXPECT_TRUE(says("SKILL.md", "with no `notifier`, and on standard error `attach` says \"" + told + "\"")) << told;
  const std::string status = ok({"status"}).out;
  const auto at = status.find("outside herdr");
  ASSERT_NE(at, std::string::npos) << status;
  // Cuts from "outside herdr" to the end of that line, and `flowing` evens out the spacing of the
  // columns so that the line can be compared with the sentence in the manual.
  const std::string line = flowing(status.substr(at, status.find('\n', at) - at));
  EXPECT_EQ(line, "outside herdr parser-lead (parser-work): attached, not counted above: no pushes; wait with "
                  "`zenip wait`");
  EXPECT_TRUE(says("SKILL.md", "lists you as \"" + line + "\""));
  // The count above it is of the agents pushed to, and says so: this one is not in it.
  EXPECT_TRUE(holds(status, "\n  attached     0\n")) << status;
  EXPECT_TRUE(says("SKILL.md", "(its \"attached\" counts the agents zenip pushes to)"));
  EXPECT_FALSE(holds(status, "herdr is off")) << status;
}

TEST_F(ManualOnAServer, ASubmissionTellsWhichMessageEachPendingCommentBecame) {
  EXPECT_TRUE(says("reference/review.md", "`moved` maps each such id to the message it became"));
  EXPECT_TRUE(says("SKILL.md", "The event's `moved` maps each old id to its new one"));
  EXPECT_TRUE(says("reference/review.md",
                   "With the submission `wait` also brings a `comment_discarded` from the human for each such "
                   "comment (`c14`): that is the old thread going as its comment became a message of the review, "
                   "not the human taking the comment back."));
  EXPECT_TRUE(says("SKILL.md",
                   "With it `wait` brings a `comment_discarded` from the human for each such comment (`c4`): that "
                   "is the old thread going as its comment became a message, not the human taking the comment "
                   "back."));
  open_book();
  ok({"review", "open", "d1", "--branch", "parser-split", "--base", "main"});
  // Taken before the comments are added, so that one `since` covers the additions, the submission
  // and the discarded threads; `--kind` picks out what each wait is about.
  const std::string since = std::to_string(cursor());
  std::vector<std::string> pending;
  for (const char* body : {"Name the flag.", "Why split here?"}) {
    auto added = human("comment.add", json::object{{"document", "d1"}, {"page", "review-parser-split"}, {"body", body},
                                                   {"author", "user"}, {"pending", true}});
    pending.push_back(text_of(added, "id"));
  }
  human("review.submit_page", json::object{{"document", "d1"}, {"page", "review-parser-split"}});
  auto submitted =
      ok({"wait", "--session", "parser-work", "--since", since, "--kind", "branch_review_submitted"}).json();
  ASSERT_EQ(submitted.at("events").as_array().size(), 1u);
  const auto& event = submitted.at("events").at(0);
  // The event's `summary` is the id of the review's conversation, one of the places a held-back
  // comment may have moved to.
  const std::string conversation = text_of(event, "summary");
  const auto& moved = event.at("moved").as_object();
  // Equal size here and the lookup of each id in the loop together show that `moved` names the
  // held-back comments and nothing else.
  ASSERT_EQ(moved.size(), pending.size()) << json::to_compact(event);
  const std::string listed = json::to_compact(ok({"comment", "list", "--session", "parser-work"}).json());
  for (const auto& old_id : pending) {
    ASSERT_TRUE(moved.contains(old_id)) << old_id << ": " << json::to_compact(event);
    const std::string now(moved.at(old_id).as_string());
    // Each goes where the event says: the conversation itself or one of its messages.
    const bool named = now == conversation || holds(json::to_compact(event.at("messages")), "\"" + now + "\"");
    EXPECT_TRUE(named) << old_id << " -> " << now << ": " << json::to_compact(event);
    EXPECT_TRUE(holds(listed, "\"id\":\"" + now + "\"")) << now;
    EXPECT_FALSE(holds(listed, "\"id\":\"" + old_id + "\"")) << old_id << " still there";
  }
  // The same submission discards each held-back thread, as the human's doing.
  auto discarded = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "comment_discarded"}).json();
  std::set<std::string> gone;
  for (const auto& each : discarded.at("events").as_array()) {
    EXPECT_TRUE(holds(json::to_compact(each), "\"author\":\"user\"")) << json::to_compact(each);
    gone.insert(text_of(each.at("comment"), "id"));
  }
  // Compared as sets, because the order of the events does not matter; equality also shows that no
  // other thread was discarded along the way.
  EXPECT_EQ(gone, std::set<std::string>(pending.begin(), pending.end())) << json::to_compact(discarded);
}

// A run the human stops from the page: the page asks first, and `progress run` ends
// with 137, its command's process tree killed.
TEST_F(ManualOnAServer, AStopFromThePageEndsTheRunWith137) {
  EXPECT_TRUE(says("reference/progress.md",
                   "(the human pressed the run's Stop in the page and confirmed it when the page asked; the "
                   "command's process tree is killed and `progress run` exits with 137)"));
  open_book();
  // The command sleeps for 60 seconds and `progress run` stays until it ends, so it runs in the
  // background while the test plays the page.
  auto run = std::async(std::launch::async, [&] {
    return zenip({"progress", "run", "e2e", "--session", "parser-work", "--", "sh", "-c", "echo started; sleep 60"});
  });
  // The stop must not come before the run is known to the server, so the test first waits until it
  // is listed as running.
  EXPECT_TRUE(eventually([&] {
    return holds(json::to_compact(ok({"progress", "show", "--session", "parser-work", "--json"}).json()),
                 "\"state\":\"running\"");
  }));
  const json::value stopped = page_call("progress.stop", json::object{{"document", "d1"}, {"id", "e2e"}});
  EXPECT_TRUE(stopped.as_object().contains("result")) << json::to_compact(stopped);
  const Ran ended = run.get();
  // By the shell's convention a process killed by a signal is reported as 128 plus its number:
  // SIGKILL is 9, which gives 137.
  EXPECT_EQ(ended.code, 137) << said(ended);
  EXPECT_TRUE(holds(json::to_compact(ok({"progress", "show", "--session", "parser-work", "--json"}).json()),
                    "\"state\":\"stopped\""));
}

TEST_F(ManualOnAServer, TheReviewPageIsNoUncommittedChangeOfTheBranch) {
  EXPECT_TRUE(says("reference/review.md", "The page is a new file of the book: in the book's folder"));
  EXPECT_TRUE(says("reference/review.md", "the review leaves its own page out of `uncommitted`"));
  // The branch under review has to be the one checked out here: the book then lies in the branch's
  // own work tree, and the new review page could be taken for an uncommitted change of it.
  zenip::testing::sh(repo, "git checkout -q parser-split");
  open_book();
  auto opened = ok({"review", "open", "d1", "--branch", "parser-split", "--base", "main"}).json();
  EXPECT_EQ(stdfs::path(text_of(opened, "path")).parent_path(), repo / "docs/plan");
  write_text(repo / "src/reader.cpp", "int read();\nint split();\nint join();\n");
  // The review sees the change of the work tree, and only that.
  std::string uncommitted;
  EXPECT_TRUE(eventually([&] {
    auto shown = ok({"review", "show", "d1", "review-parser-split"}).json();
    // `if_contains` gives null while the review has no such field yet. The text is set anew on
    // each poll, so the check after the loop looks at the same answer that showed reader.cpp.
    const auto* files = shown.as_object().if_contains("uncommitted");
    uncommitted = files ? json::to_compact(*files) : "";
    return holds(uncommitted, "src/reader.cpp");
  })) << "the review never showed the uncommitted src/reader.cpp";
  EXPECT_FALSE(holds(uncommitted, "review-parser-split.md")) << uncommitted;
}

// Every command the conversations page shows in its examples runs as written, in the
// page's order, on a book like the one it speaks of: the ids of its examples (c12,
// r40) are the ones the run made.
TEST_F(ManualOnAServer, TheConversationsPageRunsAsWritten) {
  write_text(repo / "docs/plan/reader.md",
             "# Reader\n\nThe reader turns bytes into tokens.\n\nIt skips tabs.\n\nA bad token stops the run.\n\n"
             "## Errors\n\nErrors name their line.\n");
  write_text(repo / "docs/plan/design/parser.md", "# Parser\n\nIt reads tokens.\n");
  write_text(repo / "docs/plan/flow.md", "# Request flow\n\nEntries expire.\n\nThe cache is local.\n");
  std::string source;
  // A hundred numbered lines, so that an example naming a line or a range up to 100 finds it in
  // the file.
  for (int line = 1; line <= 100; ++line) source += "int line" + std::to_string(line) + ";\n";
  write_text(repo / "src/reader.cpp", source);
  write_text(repo / "build.log", "all passed\n");
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead", "--name", "lead"});
  ok({"agent", "add", "--session", "parser-work", "--name", "parser-tests", "--pane", "w1:p7"});
  ok({"progress", "run", "e2e", "--session", "parser-work", "--", "true"});
  // The thread the examples answer in is c12, on the page reader and the index.
  std::string thread;
  // The manual's id is reached by adding threads until the server hands out c12. This relies on
  // the ids counting up and on c12 not being used yet, so nothing added above may take the count
  // past it.
  while (thread != "c12") {
    thread = text_of(human("comment.add", json::object{{"document", "d1"}, {"page", "reader"}, {"body", "Why tabs?"},
                                                       {"author", "user"}}),
                     "id");
  }
  human("comment.context", json::object{{"comment", "c12"}, {"add", json::array{"index"}}});
  // Starts empty, as c12 is real here. It gains r40 once the first reply has run, so commands that
  // name r40 have to come after that reply on the page.
  std::map<std::string, std::string> ids;
  std::size_t ran = 0;
  for (const auto& shown : testing::shown_commands(manual_page("reference/conversations.md"))) {
    // Shown in fences only: the code spans of the text are parts of commands.
    if (!holds(manual_page("reference/conversations.md"), "\n" + shown.text + "\n")) continue;
    // Closing questions blocks needs blocks to close: the questions page runs them.
    if (shown.words.size() > 2 && shown.words[1] == "questions") continue;
    Ran done = ok(with_ids(shown.words, ids));
    ++ran;
    // The first reply of the agent in c12 is the r40 of the examples after it.
    if (shown.words[1] == "reply" && !ids.contains("r40")) ids["r40"] = text_of(done.json().at("replies").as_array().back(), "id");
  }
  // The loop skips what is not a fence line and the `questions` commands. This lower bound catches
  // the case where the filters, or a change of the page's layout, leave hardly anything to run.
  EXPECT_GE(ran, 20u);
}

// Every command the review page shows for a branch review runs as written, in the
// page's order: the ids and the commit of its examples (c12, c14, 4f2a9c1) are the ones
// the run made. Pull requests need GitHub, waiting on one too: the GitHub tests try
// those.
TEST_F(ManualOnAServer, TheReviewPageRunsAsWrittenForABranch) {
  using zenip::testing::commit_at;
  using zenip::testing::sh;
  std::string header, source;
  for (int line = 1; line <= 20; ++line) header += "int h" + std::to_string(line) + "();\n";
  for (int line = 1; line <= 100; ++line) source += "int line" + std::to_string(line) + ";\n";
  write_text(repo / "src/reader.hpp", header);
  sh(repo, "git add -A");
  commit_at(repo, 3, "header");
  // The branch takes in main first, so that both sides have the same reader.hpp and the later
  // commit on the branch is a change to it and not a new file.
  sh(repo, "git checkout -q parser-split && git merge -q --no-edit main");
  write_text(repo / "src/reader.cpp", source);
  write_text(repo / "src/reader.hpp", header.substr(0, header.find("int h12")) + header.substr(header.find("int h13")));
  sh(repo, "git add -A");
  commit_at(repo, 4, "reader split");
  // Git refuses a second work tree for a branch that is already checked out, so this tree goes
  // back to main before parser-split gets its own directory beside it.
  sh(repo, "git checkout -q main");
  sh(repo, "git worktree add -q ../parser-split parser-split");
  // `--short=7` is a minimum length and the command's output ends in a line break; cutting at 7
  // leaves just the form in which the example commit 4f2a9c1 is written.
  const std::string head = sh(repo, "git rev-parse --short=7 parser-split").substr(0, 7);
  write_text(repo / "docs/plan/reader.md", "# Reader\n\nThe reader turns bytes into tokens.\n");
  open_book();
  std::string thread;
  while (thread != "c14") thread = human_thread("Is the reader right?");
  // The threads need no entry: counting up to c14 has made c12 on the way, so both ids exist as
  // the page writes them. Just the commit has to be replaced.
  const std::map<std::string, std::string> ids{{"4f2a9c1", head}};
  std::size_t ran = 0;
  const std::string page = manual_page("reference/review.md");
  for (const auto& shown : testing::shown_commands(page)) {
    if (!holds(page, "\n" + shown.text + "\n")) continue;  // fence lines only
    if (holds(shown.text, "--pr ") || holds(shown.text, "--until ")) continue;
    ok(with_ids(shown.words, ids));
    ++ran;
  }
  // As on the conversations page, a lower bound, so that skipping the pull request and `--until`
  // commands cannot empty the run unnoticed.
  EXPECT_GE(ran, 7u);
}

TEST_F(ManualOnAServer, TheReferencePagesLieWhereTheManualSays) {
  ASSERT_TRUE(says("SKILL.md", "(under `$CLAUDE_CONFIG_DIR/skills/zenip/` when that is set)"));
  // Points the installation at a folder under the test's own `dir`, so the run does not touch the
  // skills of whoever runs the tests, and it tries the manual's case of the variable being set.
  Ran installed = zenip({"install-skill"}, {{"CLAUDE_CONFIG_DIR", (dir / "claude").string()}});
  EXPECT_EQ(installed.code, 0) << said(installed);
  EXPECT_TRUE(stdfs::exists(dir / "claude/skills/zenip/reference/books.md"));
  EXPECT_TRUE(says("SKILL.md", "`zenip --skill` prints this file alone"));
}

}  // namespace
}  // namespace zenip::skill
