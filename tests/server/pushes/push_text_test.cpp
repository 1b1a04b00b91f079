// The text typed into an agent's pane: the header, the message lines, the team line
// and the rules of a briefing push, the compact form of one answered questions block,
// and how addressees resolve to agents.
#include <gtest/gtest.h>

#include "server/pushes/push_lines.hpp"
#include "server/pushes/push_text.hpp"
#include "server/pushes/recipients.hpp"

namespace zenip::server::pushes {
namespace {

// Wraps a payload in an event of session s1 and document d1. The session name and the cursor in
// the expected texts don't come from here: both are passed to write_push_text on their own, so seq
// 7 can stand beside "Cursor 12".
model::Event event_of(model::EventPayload payload, std::uint64_t seq = 7) {
  model::Event event;
  event.seq = seq;
  event.session_id = "s1";
  event.document_id = "d1";
  event.payload = std::move(payload);
  return event;
}

// Leaves the title unset, which the push text spells as "conversation without a title"; a test
// that wants a quoted title sets it afterwards. The context page is what produces "context: page
// intro".
model::Comment human_comment(std::string id, std::string body) {
  model::Comment c;
  c.id = std::move(id);
  c.document_id = "d1";
  c.body = std::move(body);
  c.context.push_back(model::ContextPage{"intro"});
  return c;
}

// The third member stays empty, so the entry's text has to be composed from the event itself. An
// entry with that member filled brings its finished line along.
PushEntry added(model::Comment c, std::optional<std::string> note = std::nullopt) {
  return PushEntry{event_of(model::CommentAdded{std::move(c)}), std::move(note), std::nullopt};
}

TEST(PushText, BriefingToTheLeadCarriesTeamAndRules) {
  // Here the agent is the lead with two delegates, and the last argument of write_push_text asks
  // for the briefing. Together they give the `Delegates:` line and the rules; the short form in
  // the next test has neither.
  PushTeam team{{"docs", "tests"}, "lead", true};
  // The body holds a run of spaces and a line break, and both come out as single spaces, because a
  // message has to fit on its one line. A single entry follows the header directly, without a "- "
  // bullet.
  const std::string text = write_push_text("work", 12, {added(human_comment("c1", "Fix   the\nintro"))}, team, true);
  EXPECT_EQ(text,
            "zenip \u00B7 work \u00B7 c1 conversation without a title, context: page intro: Fix the intro\n"
            "  It has no title yet. Once you answered, name it: zenip comment title c1 \"a few words\"\n"
            "Delegates: docs, tests\n\n"
            "Messages that name nobody come only to you, the `Delegates:` line lists who else works here. When one "
            "belongs to a delegate's work, pass it on with `zenip agent forward <id> <name>`; else answer yourself. "
            "Never answer for another agent.\n"
            "Each line is a thread id, its title, \"(may resolve)\" where you may resolve it, and the message. Read "
            "the full threads: zenip comment list --session work\n"
            "Acknowledge anything that takes more than one edit right away with `zenip comment reply <id> \"...\" "
            "--working`, answer with `zenip comment reply <id> \"...\"`. Resolve a thread with `zenip comment "
            "resolve <id>` only where it says you may, and only once its task is done. You are attached, so do not "
            "run `zenip wait`. The next pushes come in the short form, without these rules. Cursor 12.");
}

// Covers the order of the optional parts: title, sender, "(may resolve)", the note in parentheses,
// then the colon and the body. The sender appears because an agent wrote the reply. The quotes
// inside the title are escaped so that its end stays recognisable.
TEST(PushText, ShortFormForADelegateWithNoteAndReply) {
  model::Comment thread = human_comment("c4", "start");
  thread.title = "Say \"hi\"";
  thread.auto_resolve = true;
  model::Reply reply;
  reply.id = "r9";
  reply.author = model::Author::agent;
  reply.collaborator = "lead";
  reply.body = "please take this";
  PushEntry entry{event_of(model::CommentReplied{thread, reply}), "written to you", std::nullopt};
  const std::string text = write_push_text("work", 3, {entry}, PushTeam{{}, "docs", false}, false);
  EXPECT_EQ(text, "zenip \u00B7 work \u00B7 c4 reply in conversation \"Say \\\"hi\\\"\" from lead (may resolve) "
                  "(written to you): please take this");
}

// The limit of five counts conversations only. Of c1 to c7 the first five are written, and the
// page event queued behind them still gets its line. With several entries each one starts on its
// own line with "- ".
TEST(PushText, FiveThreadsAtMostAndOtherKindsStill) {
  std::vector<PushEntry> entries;
  for (int i = 1; i <= 7; ++i) {
    model::Comment c = human_comment("c" + std::to_string(i), "m");
    c.title = "t";
    entries.push_back(added(c));
  }
  // Placed after the threads that are over the limit, so the test would fail if writing stopped at
  // the sixth thread instead of skipping it.
  entries.push_back(PushEntry{event_of(model::PageCreated{"guide", "book/guide.md", "Guide"}), {}, {}});
  const std::string text = write_push_text("work", 1, entries, PushTeam{{}, "a", true}, false);
  EXPECT_NE(text.find("c5 conversation"), std::string::npos);
  EXPECT_EQ(text.find("c6 conversation"), std::string::npos);
  EXPECT_NE(text.find("\n- the human made the page guide \"Guide\" (book/guide.md)"), std::string::npos);
}

// A ready line replaces whatever the event would have said. As the only entry it joins the header,
// so its leading "- " is dropped, and the note goes to the end in parentheses.
TEST(PushText, ReadyLineWithNoteAndKindsWithoutText) {
  PushEntry line{event_of(model::PageEdited{"intro", {}}), "also sent to b, let them answer for themselves",
                 "- you are first in queue review."};
  EXPECT_EQ(write_push_text("work", 1, {line}, PushTeam{{}, "a", false}, false),
            "zenip \u00B7 work \u00B7 you are first in queue review. (also sent to b, let them answer for themselves)");
  // This event yields no text and the entries bring no line, so the push falls back to the number
  // of entries, here 3, rather than ending after the header.
  std::vector<PushEntry> silent(3, PushEntry{event_of(model::PageEdited{"intro", {}}), {}, {}});
  EXPECT_EQ(write_push_text("work", 1, silent, PushTeam{{}, "a", false}, false), "zenip \u00B7 work \u00B7 3 events");
}

// Without a previous id only the title changed, and both titles are quoted. With one, the text
// names the old and the new id and leaves the titles out. The reason then selects the wording:
// none for a renamed file, "moved to docs" for a move by the human, "Moved by status" for a
// sentence about the page itself.
TEST(PushText, PageRenamedForms) {
  struct Case {
    std::optional<std::string> previous, because;
    std::string expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, "the human renamed page b from \"Old\" to \"New\""},
      {"a", std::nullopt, "the human renamed the file of page a: it is b now (b.md). Links and threads moved along."},
      {"a", "moved to docs", "the human moved page a, it is b now (b.md). Links and threads moved along; write it at "
                             "its new path."},
      {"a", "Moved by status", "page a moved to b (b.md) because its Moved by status. Links and threads moved along."},
  };
  for (const auto& c : cases) {
    model::PageRenamed renamed{"b", "b.md", "Old", "New", c.previous, c.because};
    EXPECT_EQ(write_push_text("w", 1, {PushEntry{event_of(renamed), {}, {}}}, PushTeam{}, false),
              "zenip \u00B7 w \u00B7 " + c.expected);
  }
}

// One answered block under a briefing is a whole message of its own: it opens with "zenip:"
// instead of the header with dots, and it carries its own instructions and cursor in place of the
// general rules.
TEST(PushText, CompactFormOfOneAnsweredBlock) {
  model::QuestionsAnswered answered;
  answered.page = "intro";
  // The block has two names with different uses: the text calls it by its id, "choices", while the
  // suggested command needs "q1" for --block.
  answered.block = "q1";
  answered.id = "choices";
  // Decides which conversation the suggested reply command points to, c3 here.
  answered.reply_in = std::string("c3");
  model::Answered a;
  a.id = "color";
  a.question = "Which colour?";
  a.text = "blue";
  answered.answers.push_back(a);
  PushEntry entry{event_of(answered, 40), {}, {}};
  EXPECT_EQ(write_push_text("work", 40, {entry}, PushTeam{{}, "docs", false}, true),
            "zenip: questions answered on session `work`, page intro, block choices.\n"
            "- color, \"Which colour?\": blue\n\n"
            "The answers are in the questions block of the page. Work them into the page, then say what you changed in "
            "your conversation c3, with a reference to the block: `zenip comment reply c3 \"...\" --page intro "
            "--block q1 --reply-to docs`. You are attached, so do not run `zenip wait`. Cursor 40.");
  // Two entries: the general form under the header.
  const std::string two = write_push_text("work", 40, {entry, entry}, PushTeam{{}, "docs", false}, false);
  EXPECT_TRUE(two.starts_with("zenip \u00B7 work \u00B7 questions answered on page intro, block choices"));
}

// These questions stand in a message instead of on a page, so thread and message are set while
// page and block stay empty. The place is then described by the conversation and the message.
TEST(PushText, AnswersInAnAgentsMessageNameTheConversationAndTheMessage) {
  model::QuestionsAnswered answered;
  answered.id = "fragen";
  answered.thread = std::string("c1");
  answered.message = std::string("c1");
  model::Answered a;
  a.id = "color";
  a.question = "Which colour?";
  a.text = "blue";
  answered.answers.push_back(a);
  PushEntry entry{event_of(answered, 7), {}, {}};
  const std::string text = write_push_text("work", 7, {entry}, PushTeam{{}, "docs", true}, true);
  EXPECT_TRUE(text.starts_with("zenip: questions answered on session `work`, conversation c1, your message c1, block "
                               "fragen.\n- color, \"Which colour?\": blue\n"))
      << text;
  // The closing backtick and full stop belong to the match: a --page, --block or --reply-to after
  // the quoted text would make this fail.
  EXPECT_NE(text.find("`zenip comment reply c1 \"...\"`."), std::string::npos) << text;
  // The entry above holds its own copy of the payload, so a new one is built for the changed flag
  // to show. It turns "questions answered" into "answers changed".
  answered.again = true;
  EXPECT_TRUE(write_push_text("work", 7, {PushEntry{event_of(answered, 7), {}, {}}}, PushTeam{{}, "docs", true}, true)
                  .starts_with("zenip: answers changed on session `work`, conversation c1"));
}

// Both lists are cut, at different lengths: a conflict shows five pairs of sides and an excerpt
// six lines. The closing advice has to survive the cut, since it tells the agent what to do next.
TEST(PushText, ConflictsAndExcerptsAreCut) {
  model::EditConflict conflict;
  conflict.page = "intro";
  conflict.path = "book/intro.md";
  // Seven pairs numbered from 0, so "human 4" is the fifth and last one written and "human 5" the
  // first one left out. The first text of a pair is the side labelled "theirs, kept".
  for (int i = 0; i < 7; ++i) conflict.conflicts.push_back({"human " + std::to_string(i), "agent"});
  const std::string text = write_push_text("w", 1, {PushEntry{event_of(conflict), {}, {}}}, PushTeam{}, false);
  EXPECT_NE(text.find("theirs, kept: human 4"), std::string::npos);
  EXPECT_EQ(text.find("human 5"), std::string::npos);
  EXPECT_TRUE(text.ends_with("  Read the page again before your next edit and build on the human's version."));

  model::Reference ref;
  ref.n = 1;
  model::AnchorSource source;
  source.start_line = 1;
  source.end_line = 9;
  // Nine lines; the final line break does not count as a tenth. One line for the reference itself,
  // six of the excerpt and one for the remaining 3 make the 8 lines expected below.
  source.excerpt = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
  ref.anchor = source;
  ref.file = model::FileRef{"/repo", "other", "src/a.cpp", std::nullopt};
  std::vector<std::string> lines;
  reference_lines({ref}, lines);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "      | 1");
  EXPECT_EQ(lines[7], "      | \u2026 3 more lines");
}

// A file a checkout changed after the server wrote it: the agent reads why nothing of
// the server's was put back, and no merge's sides.
TEST(PushText, AnEditNotMergedBackSaysWhy) {
  model::EditConflict kept_out;
  kept_out.page = "intro";
  kept_out.path = "book/intro.md";
  // A pair of sides is present although the text must not print it. So the check for "theirs"
  // shows that the reason displaces the sides, not merely that there were none.
  kept_out.conflicts.push_back({"[A](docs/a.md)\n", "[A](a.md)\n"});
  kept_out.not_merged_back = "the repository's HEAD moved since zenip wrote the file";
  const std::string text = write_push_text("w", 1, {PushEntry{event_of(kept_out), {}, {}}}, PushTeam{}, false);
  EXPECT_NE(text.find("page intro (book/intro.md) changed on disk, and the repository's HEAD moved since zenip "
                      "wrote the file."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("theirs"), std::string::npos) << text;
}

// Whitespace of any kind shrinks to one space and disappears at both ends. Text beyond 140
// characters is cut there, and "..." is added on top of the 140.
TEST(PushText, SqueezeCountsCharacters) {
  EXPECT_EQ(squeeze_text("  a \t b\n\nc  "), "a b c");
  const std::string long_text(150, 'x');
  EXPECT_EQ(squeeze_text(long_text), std::string(140, 'x') + "...");
  std::string umlauts;
  // Each umlaut takes two bytes in UTF-8, so 141 of them are 282 bytes and the 140 kept ones are
  // 280. A cut by bytes would stop after 70 characters.
  for (int i = 0; i < 141; ++i) umlauts += "\u00FC";
  EXPECT_EQ(squeeze_text(umlauts), umlauts.substr(0, 280) + "...");
}

// The channel is what makes an agent reachable for a push. Without one, a message addressed to it
// goes to its parent, as the recipients test shows.
model::Collaborator agent(std::string name, model::Role role, std::optional<std::string> parent, bool channel) {
  model::Collaborator c;
  c.name = std::move(name);
  c.role = role;
  c.parent = std::move(parent);
  if (channel) c.channel = model::Notifier{};
  return c;
}

// The team is a small tree: docs, explore and gone hang below lead, explore by way of docs. Only
// lead and docs have a channel, so messages to the other two have to climb to the parent.
TEST(Recipients, NamesResolveToAgentsWithAChannel) {
  model::Session session;
  session.collaborators = {agent("lead", model::Role::lead, {}, true), agent("docs", model::Role::delegate, "lead", true),
                           agent("explore", model::Role::subagent, "docs", false),
                           agent("gone", model::Role::delegate, "lead", false)};
  // Having a time here at all is what marks the agent as ended; its value appears in no expected
  // text. It leads to the words "which has ended" in the note to the parent.
  session.collaborators[3].left_at = time::Timestamp{};

  // A message that names nobody goes to the lead. It needs no explanation there, so by_default
  // suppresses the note.
  auto by_default = resolve_recipients(session, {}, std::nullopt);
  ASSERT_EQ(by_default.size(), 1u);
  EXPECT_TRUE(by_default[0].by_default);
  EXPECT_EQ(delivery_note_lines(by_default[0]), std::nullopt);
  EXPECT_TRUE(resolve_recipients(session, {}, "lead").empty());  // the lead wrote it itself
  EXPECT_TRUE(resolve_recipients(session, {"lead"}, "lead").empty());
  // An unknown name is dropped and does not fall back to the lead. Only an empty list of
  // addressees does that.
  EXPECT_TRUE(resolve_recipients(session, {"nobody"}, std::nullopt).empty());

  auto named = resolve_recipients(session, {"docs", "docs", "explore", "gone"}, "x");
  ASSERT_EQ(named.size(), 2u);  // docs once (explore's parent is docs too); gone goes to lead
  EXPECT_EQ(named[0].name, "docs");
  // The note lists the other addressees as they were written, not the agents that received the
  // message for them: it says "gone" although lead got that copy. As docs was named itself,
  // nothing says that it also stands in for explore.
  EXPECT_EQ(delivery_note_lines(named[0]), "also sent to explore, gone, let them answer for themselves");
  EXPECT_EQ(named[1].name, "lead");
  EXPECT_EQ(named[1].meant_for, "gone");
  EXPECT_EQ(delivery_note_lines(named[1]),
            "meant for gone, which has ended; it came to you as the agent that started it; also sent to docs, "
            "explore, let them answer for themselves");
  auto only = resolve_recipients(session, {"docs"}, std::nullopt);
  EXPECT_EQ(delivery_note_lines(only[0]), "written to you");
}

// Each line function handles its own kinds of event and returns an empty string for the rest, so
// an empty result means that the event has no line of this sort.
TEST(PushLines, QueueAndWatch) {
  model::QueueFirst first{"review", "docs", std::nullopt, {}, std::nullopt};
  EXPECT_EQ(queue_push_line(first),
            "- you are first in queue review. It is your turn now: go ahead, and run `zenip queue done review` when you "
            "are through, or `zenip queue back review` if you cannot use your turn now. Nobody waits behind you.");
  model::WatchFired fired;
  fired.watch = "w1";
  fired.what = "block b2";
  fired.document = "d1";
  // The mixed line endings matter: the carriage return is removed, every line of the diff is
  // indented by two spaces, and the last line break adds no empty line.
  fired.diff = "-a\r\n+b\n";
  fired.ended = true;
  EXPECT_EQ(watch_push_line(fired), "- w1 block b2 in d1 changed, the watch ended (--once):\n  -a\n  +b");
  // The diff and the ended flag are still set from the case before. Removal takes precedence: the
  // diff is left out, and the line ends without "(--once)".
  fired.removed = true;
  EXPECT_EQ(watch_push_line(fired), "- w1 block b2 in d1 is gone, the watch ended");
  EXPECT_EQ(watch_push_line(first), "");
}


// The start is fixed and the end is derived from it, so the expected duration depends on the
// seconds argument alone and not on the clock.
model::ProgressRun ended_run(model::RunState state, std::int64_t seconds) {
  model::ProgressRun run;
  run.id = "e2e";
  run.state = state;
  run.started_at = time::Timestamp::from_unix(1'000'000);
  run.ended_at = time::Timestamp::from_unix(1'000'000 + seconds);
  return run;
}

// Durations are minutes and seconds without hours: 125 seconds read 2:05, 4500 read 75:00 and 9
// read 0:09. A passed run gets a single line, while a failed one adds its failures and the
// commands for reading the log.
TEST(PushLines, AnEndedRun) {
  EXPECT_EQ(progress_push_line(model::ProgressEnded{ended_run(model::RunState::passed, 125), std::nullopt}),
            "- progress e2e passed after 2:05.");

  model::ProgressRun failed = ended_run(model::RunState::failed, 4500);
  failed.thread = "c4";
  failed.exit = -1;
  failed.message = "3 tests failed";
  // The counts are summed over the steps: 10 passed and 7 failed come from the first, 1 skipped
  // from the second.
  failed.steps.resize(2);
  failed.steps[0].passed = 10;
  failed.steps[0].failed = 7;
  failed.steps[0].total = 17;
  failed.steps[1].skipped = 1;  // no total: the counts go without "of",
  failed.steps[1].expected = 4;  // also with the last run's count to go by
  // Seven failures, of which five are named and the rest counted as "and 2 more". Only the first
  // has a file and an excerpt, so the others show that a bare name stands without separator or
  // colon.
  for (int i = 1; i <= 7; ++i) {
    model::ProgressFailure f;
    f.name = "case " + std::to_string(i);
    if (i == 1) f.file = "math.test.js";
    if (i == 1) f.excerpt = "\n   \n  expected 1, got 2  \nat line 4";
    failed.failures.push_back(f);
  }
  EXPECT_EQ(progress_push_line(model::ProgressEnded{failed, std::nullopt}),
            "- progress e2e (thread c4) failed after 75:00, exit code -1: 10 passed, 7 failed, 1 skipped. 3 tests "
            "failed.\n"
            "  \u2715 math.test.js \u203A case 1: expected 1, got 2\n"
            "  \u2715 case 2\n  \u2715 case 3\n  \u2715 case 4\n  \u2715 case 5\n"
            "  \u2026 and 2 more\n"
            "  `zenip progress log e2e --failed` prints the failures with their output, `zenip progress log e2e --tail "
            "200` the last lines.");

  model::ProgressRun stopped = ended_run(model::RunState::stopped, 9);
  // The run's own message is not searched for who stopped it: without a name in the event the line
  // says "someone", even though this text mentions the human.
  stopped.message = "stopped by the human";
  EXPECT_TRUE(progress_push_line(model::ProgressEnded{stopped, std::nullopt})
                  .starts_with("- progress e2e was stopped by someone after 0:09.\n"));
  EXPECT_TRUE(progress_push_line(model::ProgressEnded{stopped, "the human"})
                  .starts_with("- progress e2e was stopped by the human after 0:09.\n"));
  EXPECT_EQ(progress_push_line(model::QueueFirst{}), "");
}

// The delegate has no channel in either variant. The flag changes only whether its parent can be
// reached, which decides whether a permission line exists at all.
model::Session team_with_delegate(bool parent_has_channel) {
  model::Session session;
  model::Collaborator lead;
  lead.name = "lead";
  if (parent_has_channel) lead.channel = model::Notifier{};
  model::Collaborator docs;
  docs.name = "docs";
  docs.role = model::Role::delegate;
  docs.parent = "lead";
  session.collaborators = {lead, docs};
  return session;
}

// The request has no decision yet and therefore counts as open. Tests for a decided one add it
// themselves.
model::PermissionRequest bash_request(std::string collaborator, std::optional<std::string> summary) {
  model::PermissionRequest request;
  request.id = "p3";
  request.collaborator = std::move(collaborator);
  request.tool = "Bash";
  request.summary = std::move(summary);
  return request;
}

// The result is a pair, the agent to tell and the line for it. The delegate that asked is not the
// one told; its parent is, so that it knows why the work stands still and leaves the answer to the
// human.
TEST(PushLines, ADelegatesPermissionGoesToItsParent) {
  const model::Session session = team_with_delegate(true);
  auto asked = permission_push_line(model::PermissionRequested{bash_request("docs", "rm -rf build")}, session);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->first, "lead");
  EXPECT_EQ(asked->second,
            "- docs, your delegate, asks the human for a permission (p3): Bash `rm -rf build`. Do not answer it, not by "
            "keys to its pane either; it waits until the human decides in zenip. Say in its thread what it waits on if "
            "that helps.");

  // Who decided picks the sentence, and the behaviour then tells allowed from denied for the human
  // and the terminal. A reason given with a denial follows the colon, its whitespace squeezed to
  // single spaces.
  struct Case {
    model::DecidedBy by;
    model::Behavior behavior;
    std::optional<std::string> message;
    std::string line;
  };
  const std::vector<Case> cases{
      {model::DecidedBy::human, model::Behavior::allow, std::nullopt,
       "- the human allowed docs Bash `rm -rf build` (p3, allow); it goes on."},
      {model::DecidedBy::human, model::Behavior::deny, "not   the\nbuild folder",
       "- the human denied docs Bash `rm -rf build` (p3): not the build folder."},
      {model::DecidedBy::expired, model::Behavior::deny, std::nullopt,
       "- nobody decided docs's request Bash `rm -rf build` (p3) in time; it was denied."},
      {model::DecidedBy::withdrawn, model::Behavior::deny, std::nullopt,
       "- docs stopped waiting on Bash `rm -rf build` (p3)."},
      {model::DecidedBy::terminal, model::Behavior::allow, std::nullopt,
       "- the human allowed docs Bash `rm -rf build` (p3) in its terminal; it goes on."},
      {model::DecidedBy::terminal, model::Behavior::deny, std::nullopt,
       "- the human denied docs Bash `rm -rf build` (p3) in its terminal, or stopped it there."},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so no decision or message carries over from the case before.
    model::PermissionRequest request = bash_request("docs", "rm -rf build");
    model::PermissionDecision decision;
    decision.by = c.by;
    decision.behavior = c.behavior;
    decision.message = c.message;
    request.decision = decision;
    auto decided = permission_push_line(model::PermissionDecided{request}, session);
    ASSERT_TRUE(decided) << c.line;
    EXPECT_EQ(decided->second, c.line);
  }
  // An open request's decided event, a lead's request and a parent without a channel push nothing.
  EXPECT_FALSE(permission_push_line(model::PermissionDecided{bash_request("docs", std::nullopt)}, session));
  EXPECT_FALSE(permission_push_line(model::PermissionRequested{bash_request("lead", std::nullopt)}, session));
  EXPECT_FALSE(permission_push_line(model::PermissionRequested{bash_request("docs", std::nullopt)},
                                    team_with_delegate(false)));
}

// Without a summary the tool's name stands alone. The ellipsis inside the backticks marks that
// something was left out, whether further lines or the end of a long one.
TEST(PushLines, APermissionRequestIsDescribedByItsFirstLine) {
  EXPECT_EQ(describe_permission_request(bash_request("docs", std::nullopt)), "Bash");
  EXPECT_EQ(describe_permission_request(bash_request("docs", "make\r\nmake install")), "Bash `make\u2026`");
  const std::string long_line(100, 'a');
  // 200 characters on one line, of which 120 stay: all 100 of the first letter and 20 of the
  // second.
  const std::string accented = long_line + std::string(100, 'b');
  EXPECT_EQ(describe_permission_request(bash_request("docs", accented)),
            "Bash `" + long_line + std::string(20, 'b') + "\u2026`");
  // Characters, not bytes: 120 of them are kept whole.
  std::string wide;
  // One character over the limit, so exactly one is dropped. At two bytes each, a limit counted in
  // bytes would keep only 60.
  for (int i = 0; i < 121; ++i) wide += "\u00E9";
  std::string kept;
  for (int i = 0; i < 120; ++i) kept += "\u00E9";
  EXPECT_EQ(describe_permission_request(bash_request("docs", wide)), "Bash `" + kept + "\u2026`");
}

}  // namespace
}  // namespace zenip::server::pushes
