// Conversations against a real server: starting, answering, changing, resolving,
// taking back, listing and marking threads over the socket and /api/rpc, with the
// events they log and what survives a restart.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// A comment with the human as author. It always names a page, `index` unless the test picks
// another, so the thread's context is never empty.
json::value human_comment(std::string_view body, std::string_view page = "index") {
  return params({{"document", "d1"}, {"body", json::value(body)}, {"page", json::value(page)}, {"author", "user"}});
}

// Leaves `author` out, which the server reads as the agent, and names no page, so the thread
// starts with an empty context.
json::value agent_comment(std::string_view body) { return params({{"document", "d1"}, {"body", json::value(body)}}); }

// The kinds of the logged events after `since`, in order.
std::vector<std::string> logged_kinds(ConversationServer& server, std::uint64_t since) {
  // With a timeout of 0 the call answers at once with what is logged already, so a test that
  // expects fewer events fails instead of hanging. Take `since` from `cursor` before the action
  // under test, or its events are missed.
  json::value answer =
      server.call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}));
  std::vector<std::string> kinds;
  const json::array& events = answer.as_object().at("events").as_array();
  for (const auto& event : events) {
    kinds.emplace_back(event.as_object().at("kind").as_string());
  }
  return kinds;
}

// The current position in the event log. Tests use it in two ways: as the start for
// `logged_kinds`, and by comparing two readings to show that a call logged nothing.
std::uint64_t cursor(ConversationServer& server) {
  return server.call("status", nullptr).as_object().at("cursor").to_number<std::uint64_t>();
}

// Runs in two halves around the second `start()`: the first looks at what an add answers, the
// second at what the restarted server still knows.
TEST(Conversations, AddAnswersTheThreadWithItsAddressAndSurvivesARestart) {
  ConversationServer server;
  const std::uint64_t before = cursor(server);
  json::value added = server.call("comment.add", human_comment("  Is this right?  "));
  EXPECT_EQ(text_at(added, "id"), "c1");
  // The white space around the text is cut before it is stored, which the listing after the
  // restart confirms.
  EXPECT_EQ(text_at(added, "body"), "Is this right?");
  EXPECT_EQ(text_at(added, "status"), "open");
  EXPECT_EQ(text_at(added, "session_id"), "s1");
  EXPECT_EQ(json::to_compact(added.at("context")), R"([{"page":"index"}])");
  EXPECT_EQ(text_at(added, "seen_at"), text_at(added, "created_at"));  // the human has seen their own words
  EXPECT_TRUE(text_at(added, "url").ends_with("/d/d1/c/c1")) << added;
  // A hint comes only with calls that have something to point out, so a plain add must not carry
  // the key at all.
  EXPECT_FALSE(added.as_object().contains("hint"));
  EXPECT_EQ(logged_kinds(server, before), std::vector<std::string>{"comment_added"});

  // The counterpart of the human's comment: without a page the context is an empty list, and
  // `seen_at` is missing because the human has not read it yet.
  json::value agent = server.call("comment.add", agent_comment("From the agent"));
  EXPECT_EQ(text_at(agent, "id"), "c2");
  EXPECT_EQ(text_at(agent, "author"), "agent");
  EXPECT_FALSE(agent.as_object().contains("seen_at"));
  EXPECT_EQ(json::to_compact(agent.at("context")), "[]");

  // Starting again replaces the running server but keeps its home, so what is listed next comes
  // from storage.
  server.start();
  json::value listed = server.call("comment.list", params({}));
  // An assertion that stops the test, since the lines below index into the list.
  ASSERT_EQ(listed.as_array().size(), 2u);
  EXPECT_EQ(text_at(listed.at(0), "body"), "Is this right?");
  // The address belongs to the answer of the add. A listing leaves it out.
  EXPECT_FALSE(listed.at(0).as_object().contains("url"));
  EXPECT_EQ(text_at(server.call("comment.add", agent_comment("Third")), "id"), "c3");  // the counter survives
}

// All refusals run against one server without a reset in between. That is what gives the end of
// the test its meaning: after ten table cases and the refused embed, the list is still empty and
// the next comment gets c1.
TEST(Conversations, AddRefusesWhatCannotBeAMessage) {
  ConversationServer server;
  struct Case {
    const char* name;
    json::value params;
    // Null for the case whose message is only checked by its beginning.
    const char* message;
  };
  // The limits are tested one step over: five suggestions where four fit, and 61 characters where
  // 60 are allowed. Each case is otherwise a valid comment, so the message it gets can only come
  // from the one thing its name says.
  const std::vector<Case> cases = {
      {"unknown document", params({{"document", "d9"}, {"body", "x"}}), "unknown document `d9`"},
      {"only white space", params({{"document", "d1"}, {"body", " \n\t "}}), "comment body is empty"},
      {"unknown attachment", params({{"document", "d1"}, {"body", "x"}, {"attachments", json::array{"a4"}}}),
       "unknown attachment `a4`, upload it first"},
      {"human suggests", params({{"document", "d1"}, {"body", "x"}, {"author", "user"},
                                 {"suggestions", json::array{"yes"}}}),
       "only an agent suggests answers"},
      {"five suggestions", params({{"document", "d1"}, {"body", "x"}, {"suggestions", json::array{"a", "b", "c", "d", "e"}}}),
       "5 suggestions, at most 4 fit above the reply box"},
      {"empty suggestion", params({{"document", "d1"}, {"body", "x"}, {"suggestions", json::array{"  "}}}),
       "a suggestion is empty"},
      {"long suggestion",
       params({{"document", "d1"}, {"body", "x"}, {"suggestions", json::array{json::value(std::string(61, 'y'))}}}),
       "suggestion \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\" has 61 characters, at most 60"},
      {"archived page", params({{"document", "d1"}, {"body", "x"}, {"pages", json::array{"archive/2026/old"}}}),
       "the page is archived and takes no comments"},
      {"addressee without agents", params({{"document", "d1"}, {"body", "x"}, {"to", json::array{"codex"}}}),
       "no agent named `codex` works on session `work`; active: none"},
      {"unreadable questions block",
       params({{"document", "d1"}, {"body", "Ask:\n\n```questions\nid: q\n```\n"}}),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json::object error = server.error("comment.add", c.params);
    // The code is the same for every case, an unknown document included. `comment.list` answers
    // `not_found` for that.
    EXPECT_EQ(error.at("code").as_string(), "invalid_request");
    std::string message(error.at("message").as_string());
    if (c.message != nullptr) {
      EXPECT_EQ(message, c.message);
    } else {
      // What follows "line" is the detail of why the block does not read, and it is left open so
      // that its wording can change without breaking this test.
      EXPECT_TRUE(message.starts_with("the questions block q does not read, line")) << message;
    }
  }
  const std::string embed = "See:\n\n```embed\nsrc: index.md#nowhere\n```\n";
  std::string refused(server.error("comment.add", params({{"document", "d1"}, {"body", json::value(embed)}}))
                          .at("message")
                          .as_string());
  // Beginning and end are checked apart, because the reason between them is about the missing
  // heading and is not fixed here.
  EXPECT_TRUE(refused.starts_with("the embed block on line 3: ")) << refused;
  EXPECT_TRUE(refused.ends_with("In a message `src` counts from the book's folder.")) << refused;
  // Nothing was stored and no number was used up.
  EXPECT_EQ(server.call("comment.list", params({})).as_array().size(), 0u);
  EXPECT_EQ(text_at(server.call("comment.add", agent_comment("ok")), "id"), "c1");
  // The human's pages write no embed blocks that need checking.
  EXPECT_EQ(text_at(server.call("comment.add", params({{"document", "d1"}, {"body", json::value(embed)}, {"author", "user"}})), "id"),
            "c2");
}

// The three threads matter by number: c1 has the repeated page, c2 is the human's with an open
// page, c3 is the agent's. The context calls at the end work on c2.
TEST(Conversations, ContextKeepsEachPageOnceAndAHumanOpenPageOnlyWhenUnchosen) {
  ConversationServer server;
  json::value twice = server.call(
      "comment.add", params({{"document", "d1"}, {"body", "x"}, {"page", "index"}, {"pages", json::array{"docs/spec", "index"}}}));
  // `page` comes first, then `pages` in their order, and a repeat is dropped: index, then
  // docs/spec, index gives index, docs/spec.
  EXPECT_EQ(json::to_compact(twice.at("context")), R"([{"page":"index"},{"page":"docs/spec"}])");
  json::value open = server.call("comment.add", params({{"document", "d1"}, {"body", "x"}, {"page", "index"},
                                                        {"author", "user"}, {"open_page", true}}));
  EXPECT_EQ(text_at(open, "open_page"), "index");
  // The same request without the human as author: it is accepted, but `open_page` has no effect.
  json::value agent = server.call("comment.add", params({{"document", "d1"}, {"body", "x"}, {"page", "index"}, {"open_page", true}}));
  EXPECT_FALSE(agent.as_object().contains("open_page"));
  // The context call chooses the pages: the open page is no longer a guess.
  json::value changed = server.call("comment.context", params({{"comment", "c2"}, {"add", json::array{"docs/spec", "docs/spec"}},
                                                               {"remove", json::array{"index"}}}));
  // c2 began with index. Adding docs/spec twice puts it in once, and removing index leaves
  // docs/spec alone.
  EXPECT_EQ(json::to_compact(changed.at("context")), R"([{"page":"docs/spec"}])");
  EXPECT_FALSE(changed.as_object().contains("open_page"));
  EXPECT_EQ(server.error("comment.context", params({{"comment", "c2"}, {"add", json::array{"nope"}}})).at("message"),
            "the book has no page `nope`");
}

// The order of the two replies matters: the agent's has to come first, while the thread is still
// resolved, as the human's reply opens it again.
TEST(Conversations, ReplyOfTheHumanReopensAResolvedThreadAndAnAgentsDoesNot) {
  ConversationServer server;
  server.call("comment.add", human_comment("Please fix"));
  json::value resolved = server.call("comment.resolve", params({{"target", "c1"}}));
  EXPECT_EQ(text_at(resolved, "status"), "resolved");
  // Equal stamps mean that one reading of the clock goes into both fields. Two readings could
  // differ and make this fail.
  EXPECT_EQ(text_at(resolved, "resolved_at"), text_at(resolved, "updated_at"));

  json::value agent = server.call("comment.reply", params({{"comment", "c1"}, {"body", "Done."}}));
  EXPECT_EQ(text_at(agent, "status"), "resolved");
  EXPECT_EQ(text_at(agent.at("replies").at(0), "id"), "r1");

  // Read after the agent's reply, so that its own `comment_replied` stays out of the list compared
  // below.
  const std::uint64_t before = cursor(server);
  json::value human = server.call("comment.reply", params({{"comment", "c1"}, {"body", "Not quite"}, {"author", "user"},
                                                           {"working", true}}));
  EXPECT_EQ(text_at(human, "status"), "open");
  EXPECT_FALSE(human.as_object().contains("resolved_at"));
  EXPECT_FALSE(human.at("replies").at(1).as_object().contains("working"));  // the human does not work on it
  // Reopening logs the kind `comment_resolved` too, and it comes before the reply that caused it.
  // The parentheses around the vector keep the macro from splitting it at the comma.
  EXPECT_EQ(logged_kinds(server, before), (std::vector<std::string>{"comment_resolved", "comment_replied"}));

  // An `at` does not make the reply fail. It is stored as usual and the answer carries a hint.
  json::value hinted = server.call("comment.reply", params({{"comment", "c1"}, {"body", "see"}, {"at", "x"}}));
  EXPECT_EQ(text_at(hinted, "hint"),
            "--at is gone: the answer stands in the conversation. Point at the lines with --file and --lines.");
}

// c1 is an ordinary thread and c2 a pending one. None of the refused replies may be stored: the
// human's reply at the end must be the only one in c1, which its count of 1 shows.
TEST(Conversations, ReplyRefusals) {
  ConversationServer server;
  server.call("comment.add", human_comment("On a page"));
  server.call("comment.add", params({{"document", "d1"}, {"body", "pending"}, {"author", "user"}, {"pending", true}}));
  struct Case {
    const char* name;
    json::value params;
    const char* message;
  };
  // In the last case "time 10m" is a condition the server can check and "soon" is not. One bad
  // entry refuses the whole reply, and the message names that entry.
  const std::vector<Case> cases = {
      {"unknown thread", params({{"comment", "c9"}, {"body", "x"}}), "unknown comment `c9`"},
      {"pending thread", params({{"comment", "c2"}, {"body", "x"}}),
       "`c2` waits for its review to be submitted and takes no replies yet"},
      {"empty", params({{"comment", "c1"}, {"body", "  "}}), "reply body is empty"},
      {"marks without a picture", params({{"comment", "c1"}, {"body", "x"}, {"regions", json::array{json::object{{"x", 0.5}, {"y", 0.5}}}}}),
       "conversation c1 points at no picture, a reply cannot add marks to it"},
      {"wait conditions", params({{"comment", "c1"}, {"body", "x"}, {"until", json::array{"time 10m", "soon"}}}),
       "zenip cannot check `soon`; --until takes `queue <name>`, `run <id>`, `pid <number>`, `main has <branch>`, "
       "`pr <number> merged|approved|checks`, `time 17:45` or `time 20m`, `answers <page> <block>`, "
       "`<page> <property>=<value>`, `reply <thread>`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(server.error("comment.reply", c.params).at("message").as_string(), c.message);
  }
  // Written while the server runs and without a restart, so the flag has to take effect on the
  // next call. The condition sent then is the one the table above showed to be readable, so only
  // the flag can refuse it.
  write_text(server.home() / "config.toml", "[flags]\nwait_conditions = false\n");
  EXPECT_EQ(server.error("comment.reply", params({{"comment", "c1"}, {"body", "x"}, {"until", json::array{"time 10m"}}}))
                .at("message"),
            "--until belongs to the experimental feature \"Wait conditions\", which is off; `zenip config set "
            "flags.wait_conditions true` turns it on");
  // The human's `until` is no condition and no error.
  EXPECT_EQ(server.call("comment.reply", params({{"comment", "c1"}, {"body", "x"}, {"author", "user"},
                                                 {"until", json::array{"time 10m"}}})).at("replies").as_array().size(),
            1u);
}

// The thread has one message of each side, c1 by the human and r1 by the agent, so that both
// directions of the author check can be tried.
TEST(Conversations, EditTitleAndTheirRefusals) {
  ConversationServer server;
  server.call("comment.add", human_comment("Frist"));
  server.call("comment.reply", params({{"comment", "c1"}, {"body", "agent words"}}));
  // No `author` means the agent is asking, and c1 is the human's.
  json::object mismatch = server.error("comment.edit", params({{"comment", "c1"}, {"body", "First"}}));
  EXPECT_EQ(mismatch.at("code"), "invalid_request");
  EXPECT_EQ(mismatch.at("message"), "only its author changes a message; this one is by the human");
  EXPECT_EQ(server.error("comment.edit", params({{"comment", "c1"}, {"reply", "r1"}, {"body", "x"}, {"author", "user"}}))
                .at("message"),
            "only its author changes a message; this one is by the agent");
  // The thread c9 does not exist either. That the answer speaks of the text fixes the order: the
  // new text is checked before the thread is looked up.
  EXPECT_EQ(server.error("comment.edit", params({{"comment", "c9"}, {"body", " \n "}})).at("message"),
            "the new text is empty");
  EXPECT_EQ(server.error("comment.edit", params({{"comment", "c1"}, {"reply", "r7"}, {"body", "x"}})).at("message"),
            "`c1` has no reply `r7`");

  json::value edited = server.call("comment.edit", params({{"comment", "c1"}, {"body", " First "}, {"author", "user"}}));
  EXPECT_EQ(text_at(edited, "body"), "First");
  EXPECT_EQ(text_at(edited, "edited_at"), text_at(edited, "updated_at"));
  // Editing a reply marks the reply as edited and moves the thread's `updated_at`, but leaves the
  // thread's own `edited_at` alone, as that one speaks of the first message.
  json::value reply_edit = server.call("comment.edit", params({{"comment", "c1"}, {"reply", "r1"}, {"body", "better"}}));
  EXPECT_EQ(text_at(reply_edit.at("replies").at(0), "body"), "better");
  EXPECT_EQ(text_at(reply_edit.at("replies").at(0), "edited_at"), text_at(reply_edit, "updated_at"));
  EXPECT_EQ(text_at(reply_edit, "edited_at"), text_at(edited, "edited_at"));  // the first message keeps its mark

  // `stored` is empty where the title is taken away, and then the key must be missing from the
  // thread.
  struct TitleCase {
    json::value title;
    std::optional<std::string> stored;
  };
  // Each run of white space becomes one space and the ends are cut, so line break and tab vanish
  // from the first title. A title of nothing but white space counts as none, just like null.
  const std::vector<TitleCase> titles = {
      {"  The   plan \n for\tnow ", "The plan for now"}, {"   ", std::nullopt}, {nullptr, std::nullopt}};
  for (const auto& c : titles) {
    SCOPED_TRACE(json::to_compact(c.title));
    // Gives the thread a title first. Without it the last two cases would pass even if the call
    // removed nothing.
    server.call("comment.title", params({{"target", "c1"}, {"title", "something"}}));
    json::value titled = server.call("comment.title", params({{"target", "c1"}, {"title", c.title}}));
    if (c.stored) {
      EXPECT_EQ(text_at(titled, "title"), *c.stored);
    } else {
      EXPECT_FALSE(titled.as_object().contains("title"));
    }
  }
  EXPECT_EQ(server.error("comment.title", params({{"target", "c5"}, {"title", "x"}})).at("code"), "not_found");
}

// c1 is open and c2 pending for the whole test. Reopening an open thread is no error, and the
// cursor is read after that call so it does not count below.
TEST(Conversations, ResolveReopenAndThePlaceThatChangesNothing) {
  ConversationServer server;
  server.call("comment.add", human_comment("One"));
  server.call("comment.add", params({{"document", "d1"}, {"body", "pending"}, {"author", "user"}, {"pending", true}}));
  json::value reopened = server.call("comment.reopen", params({{"target", "c1"}}));
  EXPECT_EQ(text_at(reopened, "status"), "open");

  const std::uint64_t before = cursor(server);
  for (const char* method : {"comment.resolve", "comment.reopen"}) {
    SCOPED_TRACE(method);
    // With `at` in the call the thread is answered unchanged: even a resolve leaves it open, and
    // only the hint says so.
    json::value same = server.call(method, params({{"target", "c1"}, {"at", ""}}));
    EXPECT_EQ(text_at(same, "status"), "open");
    // Checks the hint by its length alone, for both methods. Whoever rewords it has to adjust this
    // number.
    EXPECT_EQ(text_at(same, "hint").size(), 179u);
    // With `at`, an unknown thread is an `invalid_request`. Without it, the same thread is
    // `not_found`, as the end of this test shows.
    EXPECT_EQ(server.error(method, params({{"target", "c7"}, {"at", "x"}})).at("code"), "invalid_request");
    json::object pending = server.error(method, params({{"target", "c2"}}));
    EXPECT_EQ(pending.at("code"), "not_found");
    EXPECT_EQ(pending.at("message"), "`c2` waits for its review to be submitted; it is neither open nor resolved yet");
  }
  EXPECT_EQ(cursor(server), before);  // nothing logged
  EXPECT_EQ(server.error("comment.resolve", params({{"target", "c7"}})).at("code"), "not_found");
}

// c1 has been sent and c2 is held. The favorite is set on c2 because discarding has to clear it
// along with the thread.
TEST(Conversations, DiscardTakesBackOnlyAPendingThreadAndItsFavorite) {
  ConversationServer server;
  server.call("comment.add", human_comment("Sent"));
  server.call("comment.add", params({{"document", "d1"}, {"body", "held"}, {"author", "user"}, {"pending", true}}));
  EXPECT_EQ(server.error("comment.discard", params({{"comment", "c1"}})).at("message"),
            "`c1` went out already; only a comment of a review not submitted yet is taken back");
  server.call("comment.favorite", params({{"comment", "c2"}, {"favorite", true}}));
  const std::uint64_t after_first = cursor(server);
  server.call("comment.favorite", params({{"comment", "c2"}, {"favorite", true}}));  // no change, no event
  EXPECT_EQ(cursor(server), after_first);
  // A document without favorites may leave the key out, so a missing list is read as "[]" and
  // compares equal to an empty one.
  auto favorites = [&] {
    json::value view = server.call("document.get", params({{"target", "d1"}}));
    const json::value* list = view.as_object().if_contains("favorites");
    return list == nullptr ? std::string("[]") : json::to_compact(*list);
  };
  // A thread stands among the document's favorites as its number with a "#" in front.
  EXPECT_EQ(favorites(), R"(["#c2"])");

  const std::uint64_t before = cursor(server);
  json::value discarded = server.call("comment.discard", params({{"comment", "c2"}}));
  // The answer is the thread that was taken back. It has no address, since there is nothing left
  // to open.
  EXPECT_EQ(text_at(discarded, "id"), "c2");
  EXPECT_FALSE(discarded.as_object().contains("url"));
  // The favorite goes first, which logs a change of the document, and then the thread. Readers of
  // the log see the two in this order.
  EXPECT_EQ(logged_kinds(server, before), (std::vector<std::string>{"document_changed", "comment_discarded"}));
  EXPECT_EQ(favorites(), "[]");
  EXPECT_EQ(server.error("comment.discard", params({{"comment", "c2"}})).at("message"), "unknown comment `c2`");
}

// The two switches are stored the opposite way round: check-ins are on unless `no_check_ins` is
// there, auto-resolve is off unless `auto_resolve` is there. Turning check-ins on therefore
// removes a key. `on` has no default, and a call without it fails as `invalid_params`.
TEST(Conversations, SwitchesOfTheHuman) {
  ConversationServer server;
  server.call("comment.add", human_comment("One"));
  EXPECT_TRUE(server.call("comment.check_ins", params({{"target", "c1"}, {"on", false}})).at("no_check_ins").as_bool());
  EXPECT_FALSE(server.call("comment.check_ins", params({{"target", "c1"}, {"on", true}})).as_object().contains("no_check_ins"));
  EXPECT_TRUE(server.call("comment.auto_resolve", params({{"target", "c1"}, {"on", true}})).at("auto_resolve").as_bool());
  EXPECT_EQ(server.error("comment.auto_resolve", params({{"target", "c1"}})).at("code"), "invalid_params");
}

// The set-up covers each filter: c1 on index, c2 on docs/spec, c3 without a page and resolved, c4
// pending. c4 appears in none of the lists, not even with the resolved ones.
TEST(Conversations, ListFiltersAndTheLead) {
  ConversationServer server;
  server.call("comment.add", human_comment("on index"));
  server.call("comment.add", human_comment("on spec", "docs/spec"));
  server.call("comment.add", agent_comment("whole book"));
  server.call("comment.add", params({{"document", "d1"}, {"body", "pending"}, {"author", "user"}, {"pending", true}}));
  server.call("comment.resolve", params({{"target", "c3"}}));
  auto ids = [&](const json::value& list_params) {
    std::vector<std::string> out;
    json::value list = server.call("comment.list", list_params);
    for (const auto& thread : list.as_array()) out.push_back(text_at(thread, "id"));
    return out;
  };
  EXPECT_EQ(ids(params({})), (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(ids(params({{"include_resolved", true}})), (std::vector<std::string>{"c1", "c2", "c3"}));
  EXPECT_EQ(ids(params({{"page", "docs/spec"}})), std::vector<std::string>{"c2"});
  // `document` takes the path of the book as well as its id.
  EXPECT_EQ(ids(params({{"session", "work"}, {"document", json::value(server.book().string())}})),
            (std::vector<std::string>{"c1", "c2"}));
  // The order is session, document, page, as declared in the record. Null skips a place.
  EXPECT_EQ(ids(json::array{nullptr, nullptr, "index"}), std::vector<std::string>{"c1"});  // by position
  EXPECT_EQ(ids(params({{"for", "claude"}})), std::vector<std::string>{});  // no agent leads the session
  json::object unknown = server.error("comment.list", params({{"document", "d8"}}));
  EXPECT_EQ(unknown.at("code"), "not_found");
  EXPECT_EQ(unknown.at("message"), "unknown document `d8`");
  EXPECT_EQ(server.error("comment.list", params({{"session", "nope"}})).at("message"), "unknown session `nope`");
  // Leaving the switch out means false, but null is refused.
  EXPECT_EQ(server.error("comment.list", params({{"include_resolved", nullptr}})).at("code"), "invalid_params");
}

// The calls build on each other: c1 gets a mark at the server's present, about 09:00, and the
// later calls with earlier times must leave it there while c2 still has none.
TEST(Conversations, SeenMovesForwardOnlyAndCutsTheFutureToThePresent) {
  ConversationServer server;
  server.call("comment.add", agent_comment("one"));
  server.call("comment.add", agent_comment("two"));
  const std::uint64_t before = cursor(server);
  // c9 does not exist and is passed over without an error, so one entry comes back for the two
  // asked for.
  json::value future = server.call("comment.seen", params({{"comments", json::array{"c1", "c9"}}, {"until", "2030-01-01T00:00:00Z"}}));
  ASSERT_EQ(future.at("seen").as_array().size(), 1u);
  const std::string stored = text_at(future.at("seen").at(0), "seen_at");
  // The year 2030 became the server's own time. Only the hour is compared, as the clock may have
  // moved on by some seconds.
  EXPECT_TRUE(stored.starts_with("2026-12-17T09:")) << stored;
  // 08:00 at +01:00 is 07:00 UTC, before the mark c1 has. The answer lists only marks that moved,
  // so it is empty.
  json::value earlier = server.call("comment.seen", params({{"comments", json::array{"c1"}}, {"until", "2026-12-17T08:00:00+01:00"}}));
  EXPECT_EQ(earlier.at("seen").as_array().size(), 0u);  // never moves back
  // Naming a document takes in its other threads too, although `comments` lists just c1. 08:30 is
  // too early for c1 but is the first mark for c2.
  json::value whole = server.call("comment.seen", params({{"document", "d1"}, {"comments", json::array{"c1"}},
                                                          {"until", "2026-12-17T08:30:00Z"}}));
  ASSERT_EQ(whole.at("seen").as_array().size(), 1u);  // the whole document; c1 is later already
  EXPECT_EQ(text_at(whole.at("seen").at(0), "comment"), "c2");
  EXPECT_EQ(text_at(whole.at("seen").at(0), "seen_at"), "2026-12-17T08:30:00Z");
  EXPECT_EQ(server.error("comment.seen", params({{"until", "tomorrow"}})).at("code"), "invalid_params");
  EXPECT_EQ(cursor(server), before);  // read marks reach the pages but never the log
  server.start();
  // The second entry is c2, and its mark was written to storage although no event was logged for
  // it.
  json::value kept = server.call("comment.list", params({}));
  EXPECT_EQ(text_at(kept.at(1), "seen_at"), "2026-12-17T08:30:00Z");
}

// Two connections at once: the agent waits on the socket while the human's comment arrives over
// HTTP.
TEST(Conversations, AnAgentWaitingWakesOnTheHumansCommentOverHttp) {
  ConversationServer server;
  // Read before the wait is sent. If the comment is logged before the server gets to the wait, it
  // still lies after `since` and is delivered, so the test does not depend on which comes first.
  const std::uint64_t since = cursor(server);
  LineClient agent = LineClient::to(server.home());
  // Requests on the socket end with a line break. The minute is only the upper limit: the wait
  // answers as soon as an event of the asked kind is there.
  agent.send(json::to_compact(json::object{
                 {"id", "1"},
                 {"method", "events.wait"},
                 {"params", params({{"since", since}, {"kinds", json::array{"comment_added"}}, {"timeout_ms", 60000}})}}) +
             "\n");
  json::value added = server.rpc(json::object{{"method", "comment.add"}, {"params", human_comment("Hello agent")}});
  ASSERT_TRUE(added.as_object().contains("result")) << added;
  json::value woke = reply_of(agent.read_line());
  const auto& events = woke.at("result").at("events").as_array();
  ASSERT_EQ(events.size(), 1u) << woke;
  EXPECT_EQ(text_at(events.at(0), "kind"), "comment_added");
  EXPECT_EQ(text_at(events.at(0).at("comment"), "body"), "Hello agent");
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// The document here is the diagram file itself and not a book, so its id is taken from the answer
// of the open call instead of being d1.
TEST(Conversations, ADiagramOpenedOnItsOwnIsTheContextOfItsThreads) {
  ConversationServer server;
  write_text(server.dir() / "flow.mmd", "flowchart LR\n  A --> B\n");
  json::value opened = server.call("document.open", params({{"path", json::value((server.dir() / "flow.mmd").string())},
                                                            {"session", "work"}}));
  const std::string id = text_at(opened, "id");
  json::value added = server.call("comment.add", params({{"document", json::value(id)}, {"body", "This arrow?"}}));
  // The comment named neither page nor diagram; the context comes from the document.
  EXPECT_EQ(json::to_compact(added.at("context")), R"([{"diagram":"flow.mmd"}])");
  json::value replied = server.call("comment.reply", params({{"comment", "c1"}, {"body", "Yes"}, {"author", "user"}}));
  EXPECT_EQ(replied.at("replies").as_array().size(), 1u);
  EXPECT_EQ(server.error("comment.context", params({{"comment", "c1"}, {"add", json::array{"index"}}})).at("message"),
            "a diagram has no pages to add");
  // Adding a page is refused, but removing one that was never there is accepted and changes
  // nothing, so the diagram stays in the context.
  json::value removed = server.call("comment.context", params({{"comment", "c1"}, {"remove", json::array{"index"}}}));
  EXPECT_EQ(json::to_compact(removed.at("context")), R"([{"diagram":"flow.mmd"}])");
  const std::string markdown = text_at(server.call("comment.export", params({{"document", json::value(id)}})), "markdown");
  // The heading is built from number, status and the comment's text, and the line below it names
  // the diagram where a book's thread would name its pages.
  EXPECT_NE(markdown.find("## c1 · open · This arrow?\n\nAbout diagram flow.mmd.\n\n"), std::string::npos) << markdown;
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// After the empty export there are three threads: c1 open, c2 resolved, c3 pending. The count in
// `threads` and the one in the header line have to agree with what is written out.
TEST(Conversations, ExportNamesThreadsAndCountsThem) {
  ConversationServer server;
  json::value empty = server.call("comment.export", params({{"session", "work"}}));
  EXPECT_EQ(empty.at("threads").to_number<std::uint64_t>(), 0u);
  // Only the end is compared, from the counts on. The export time is the test server's clock, not
  // the real one.
  EXPECT_TRUE(text_at(empty, "markdown").ends_with(" · 0 open, 0 resolved · exported 2026-12-17 09:00 UTC\n\nNo threads.\n\n"))
      << empty;

  // 61 characters are one more than a heading holds: it shows the first 60 and "...", while the
  // message below keeps all 61. The label of the agent appears in brackets after "Agent".
  server.call("comment.add", params({{"document", "d1"}, {"body", json::value(std::string(61, 'x'))},
                                     {"pages", json::array{"index", "docs/spec"}},
                                     {"agent", json::object{{"label", "Codex"}}}}));
  server.call("comment.add", params({{"document", "d1"}, {"body", "resolved one"}, {"author", "user"}}));
  server.call("comment.add", params({{"document", "d1"}, {"body", "pending"}, {"author", "user"}, {"pending", true}}));
  server.call("comment.resolve", params({{"target", "c2"}}));
  json::value open = server.call("comment.export", params({{"document", "d1"}}));
  EXPECT_EQ(open.at("threads").to_number<std::uint64_t>(), 1u);
  const std::string markdown = text_at(open, "markdown");
  // c2 is resolved but was not asked for, so the header says 0 resolved: it counts the exported
  // threads, not all there are.
  EXPECT_NE(markdown.find(" · 1 open, 0 resolved · "), std::string::npos) << markdown;
  EXPECT_NE(markdown.find("## c1 · open · " + std::string(60, 'x') + "...\n\nAbout pages index, docs/spec.\n\n**Agent "
                          "(Codex):** " + std::string(61, 'x') + "\n\n"),
            std::string::npos)
      << markdown;
  json::value all = server.call("comment.export", params({{"include_resolved", true}}));
  EXPECT_EQ(all.at("threads").to_number<std::uint64_t>(), 2u);
  // The word would show up through the body of c3 as well as through its status, so its absence
  // proves that the thread is left out even when resolved ones are included.
  EXPECT_EQ(text_at(all, "markdown").find("pending"), std::string::npos);
  EXPECT_EQ(server.error("comment.export", params({{"session", "gone"}})).at("code"), "not_found");
  EXPECT_EQ(server.error("comment.export", params({{"document", "d5"}})).at("message"), "unknown document `d5`");
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// Besides the pending flag, this covers two borders of a session: its auto-resolve switch reaches
// only the human's threads, and a document opened without a session belongs to none.
TEST(Conversations, AnAgentsCommentIsNeverHeldForAReview) {
  ConversationServer server;
  server.call("session.auto_resolve", params({{"target", "work"}, {"on", true}}));
  // The flag is accepted and ignored for an agent, so the thread is open at once.
  json::value agent = server.call("comment.add", params({{"document", "d1"}, {"body", "x"}, {"pending", true}}));
  EXPECT_EQ(text_at(agent, "status"), "open");
  EXPECT_FALSE(agent.as_object().contains("auto_resolve"));
  json::value human = server.call("comment.add", params({{"document", "d1"}, {"body", "x"}, {"author", "user"}}));
  EXPECT_TRUE(human.at("auto_resolve").as_bool());

  write_text(server.dir() / "alone.mmd", "flowchart LR\n  A --> B\n");
  // No `session` in the call, unlike the diagram opened in the test further up.
  json::value alone = server.call("document.open", params({{"path", json::value((server.dir() / "alone.mmd").string())}}));
  // `reply` hands back the whole answer, so the error is read from under its own key. Addressing
  // an agent needs a session to look for it in.
  json::value refused = server.reply("comment.add", params({{"document", alone.at("id")}, {"body", "x"},
                                                            {"to", json::array{"claude"}}}));
  EXPECT_EQ(refused.at("error").at("message"), "--to needs a document that belongs to a session");
  json::value outside = server.call("comment.add", params({{"document", alone.at("id")}, {"body", "x"}}));
  EXPECT_FALSE(outside.as_object().contains("session_id"));
  // The agent's and the human's threads on d1. The one on the lone diagram has no session and is
  // not listed.
  EXPECT_EQ(server.call("comment.list", params({{"session", "work"}})).as_array().size(), 2u);
}

}  // namespace
}  // namespace zenip::testing
