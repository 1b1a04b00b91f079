// The text typed into an agent's pane: the header, the message lines, the team line
// and the rules of a briefing push, the compact form of one answered questions block,
// and how addressees resolve to agents.
#include <gtest/gtest.h>

#include "server/pushes/push_lines.hpp"
#include "server/pushes/push_text.hpp"
#include "server/pushes/recipients.hpp"

namespace zenip::server::pushes {
namespace {

model::Event event_of(model::EventPayload payload, std::uint64_t seq = 7) {
  model::Event event;
  event.seq = seq;
  event.session_id = "s1";
  event.document_id = "d1";
  event.payload = std::move(payload);
  return event;
}

model::Comment human_comment(std::string id, std::string body) {
  model::Comment c;
  c.id = std::move(id);
  c.document_id = "d1";
  c.body = std::move(body);
  c.context.push_back(model::ContextPage{"intro"});
  return c;
}

PushEntry added(model::Comment c, std::optional<std::string> note = std::nullopt) {
  return PushEntry{event_of(model::CommentAdded{std::move(c)}), std::move(note), std::nullopt};
}

TEST(PushText, BriefingToTheLeadCarriesTeamAndRules) {
  PushTeam team{{"docs", "tests"}, "lead", true};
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

TEST(PushText, FiveThreadsAtMostAndOtherKindsStill) {
  std::vector<PushEntry> entries;
  for (int i = 1; i <= 7; ++i) {
    model::Comment c = human_comment("c" + std::to_string(i), "m");
    c.title = "t";
    entries.push_back(added(c));
  }
  entries.push_back(PushEntry{event_of(model::PageCreated{"guide", "book/guide.md", "Guide"}), {}, {}});
  const std::string text = write_push_text("work", 1, entries, PushTeam{{}, "a", true}, false);
  EXPECT_NE(text.find("c5 conversation"), std::string::npos);
  EXPECT_EQ(text.find("c6 conversation"), std::string::npos);
  EXPECT_NE(text.find("\n- the human made the page guide \"Guide\" (book/guide.md)"), std::string::npos);
}

TEST(PushText, ReadyLineWithNoteAndKindsWithoutText) {
  PushEntry line{event_of(model::PageEdited{"intro", {}}), "also sent to b, let them answer for themselves",
                 "- you are first in queue review."};
  EXPECT_EQ(write_push_text("work", 1, {line}, PushTeam{{}, "a", false}, false),
            "zenip \u00B7 work \u00B7 you are first in queue review. (also sent to b, let them answer for themselves)");
  std::vector<PushEntry> silent(3, PushEntry{event_of(model::PageEdited{"intro", {}}), {}, {}});
  EXPECT_EQ(write_push_text("work", 1, silent, PushTeam{{}, "a", false}, false), "zenip \u00B7 work \u00B7 3 events");
}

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

TEST(PushText, CompactFormOfOneAnsweredBlock) {
  model::QuestionsAnswered answered;
  answered.page = "intro";
  answered.block = "q1";
  answered.id = "choices";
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
  EXPECT_NE(text.find("`zenip comment reply c1 \"...\"`."), std::string::npos) << text;
  answered.again = true;
  EXPECT_TRUE(write_push_text("work", 7, {PushEntry{event_of(answered, 7), {}, {}}}, PushTeam{{}, "docs", true}, true)
                  .starts_with("zenip: answers changed on session `work`, conversation c1"));
}

TEST(PushText, ConflictsAndExcerptsAreCut) {
  model::EditConflict conflict;
  conflict.page = "intro";
  conflict.path = "book/intro.md";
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
  source.excerpt = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
  ref.anchor = source;
  ref.file = model::FileRef{"/repo", "other", "src/a.cpp", std::nullopt};
  std::vector<std::string> lines;
  reference_lines({ref}, lines);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "      | 1");
  EXPECT_EQ(lines[7], "      | \u2026 3 more lines");
}

TEST(PushText, SqueezeCountsCharacters) {
  EXPECT_EQ(squeeze_text("  a \t b\n\nc  "), "a b c");
  const std::string long_text(150, 'x');
  EXPECT_EQ(squeeze_text(long_text), std::string(140, 'x') + "...");
  std::string umlauts;
  for (int i = 0; i < 141; ++i) umlauts += "\u00FC";
  EXPECT_EQ(squeeze_text(umlauts), umlauts.substr(0, 280) + "...");
}

model::Collaborator agent(std::string name, model::Role role, std::optional<std::string> parent, bool channel) {
  model::Collaborator c;
  c.name = std::move(name);
  c.role = role;
  c.parent = std::move(parent);
  if (channel) c.channel = model::Notifier{};
  return c;
}

TEST(Recipients, NamesResolveToAgentsWithAChannel) {
  model::Session session;
  session.collaborators = {agent("lead", model::Role::lead, {}, true), agent("docs", model::Role::delegate, "lead", true),
                           agent("explore", model::Role::subagent, "docs", false),
                           agent("gone", model::Role::delegate, "lead", false)};
  session.collaborators[3].left_at = time::Timestamp{};

  auto by_default = resolve_recipients(session, {}, std::nullopt);
  ASSERT_EQ(by_default.size(), 1u);
  EXPECT_TRUE(by_default[0].by_default);
  EXPECT_EQ(delivery_note_lines(by_default[0]), std::nullopt);
  EXPECT_TRUE(resolve_recipients(session, {}, "lead").empty());  // the lead wrote it itself
  EXPECT_TRUE(resolve_recipients(session, {"lead"}, "lead").empty());
  EXPECT_TRUE(resolve_recipients(session, {"nobody"}, std::nullopt).empty());

  auto named = resolve_recipients(session, {"docs", "docs", "explore", "gone"}, "x");
  ASSERT_EQ(named.size(), 2u);  // docs once (explore's parent is docs too); gone goes to lead
  EXPECT_EQ(named[0].name, "docs");
  EXPECT_EQ(delivery_note_lines(named[0]), "also sent to explore, gone, let them answer for themselves");
  EXPECT_EQ(named[1].name, "lead");
  EXPECT_EQ(named[1].meant_for, "gone");
  EXPECT_EQ(delivery_note_lines(named[1]),
            "meant for gone, which has ended; it came to you as the agent that started it; also sent to docs, "
            "explore, let them answer for themselves");
  auto only = resolve_recipients(session, {"docs"}, std::nullopt);
  EXPECT_EQ(delivery_note_lines(only[0]), "written to you");
}

TEST(PushLines, QueueAndWatch) {
  model::QueueFirst first{"review", "docs", std::nullopt, {}, std::nullopt};
  EXPECT_EQ(queue_push_line(first),
            "- you are first in queue review. It is your turn now: go ahead, and run `zenip queue done review` when you "
            "are through, or `zenip queue back review` if you cannot use your turn now. Nobody waits behind you.");
  model::WatchFired fired;
  fired.watch = "w1";
  fired.what = "block b2";
  fired.document = "d1";
  fired.diff = "-a\r\n+b\n";
  fired.ended = true;
  EXPECT_EQ(watch_push_line(fired), "- w1 block b2 in d1 changed, the watch ended (--once):\n  -a\n  +b");
  fired.removed = true;
  EXPECT_EQ(watch_push_line(fired), "- w1 block b2 in d1 is gone, the watch ended");
  EXPECT_EQ(watch_push_line(first), "");
}

}  // namespace
}  // namespace zenip::server::pushes
