// The words the served first frame lays the top bar's badges out in, worked out from the
// state as the pages' first answers hold it: what waits, the agents present, and the
// conversations about the page or the whole book.
#include <gtest/gtest.h>

#include <string>

#include "server/http/top_bar_badges.hpp"
#include "server/state/commit.hpp"
#include "support/front_server.hpp"

namespace zenip::server::http::testing {
namespace {

model::Comment thread(std::string id, std::vector<model::ContextEntry> context, model::CommentStatus status = model::CommentStatus::open,
                      model::Author author = model::Author::user) {
  model::Comment made;
  made.id = std::move(id);
  made.document_id = "d1";
  made.context = std::move(context);
  made.status = status;
  made.author = author;
  made.body = "A word.";
  return made;
}

TEST(TopBarBadges, SayWhatThePagesBadgesWillSayBesideAPage) {
  FrontServer server;
  model::Document book;
  book.id = "d1";
  book.path = server.home() / "book";
  book.title = "Book";
  book.format = "book";
  model::Session session;
  session.id = "s1";
  model::Collaborator lead;
  lead.name = "lead";
  model::Collaborator gone;
  gone.name = "gone";
  gone.left_at = time::Timestamp{};
  session.collaborators = {lead, gone};
  model::PermissionRequest open;
  open.id = "p1";
  model::PermissionRequest settled;
  settled.id = "p2";
  settled.decision = model::PermissionDecision{};
  session.permissions = {open, settled};
  commit_state_events(*server.state, [&](Store& store, ChangeList&) {
    store.documents.push_back(book);
    // About the page: the human's open thread, an agent's not yet read and a message
    // still waiting to be sent; about the whole book, a settled one; about another page,
    // one the button beside this page does not count.
    store.comments.push_back(thread("c1", {model::ContextPage{"index"}}));
    store.comments.push_back(thread("c2", {model::ContextPage{"index"}}, model::CommentStatus::open, model::Author::agent));
    store.comments.push_back(thread("c3", {model::ContextPage{"index"}}, model::CommentStatus::pending));
    store.comments.push_back(thread("c4", {}, model::CommentStatus::resolved));
    store.comments.push_back(thread("c5", {model::ContextPage{"other"}}));
  });
  const auto words = bar_badge_words(*server.state, book, session, "index", 2);
  // The request not decided and the two questions blocks.
  EXPECT_EQ(words.waiting, "Waiting for you (3)");
  EXPECT_EQ(words.agents, "Agents (1)");
  EXPECT_TRUE(words.conversations.starts_with("Conversations 2 · 1 unread")) << words.conversations;
  EXPECT_TRUE(words.unread);
  // Beside a page no conversation is about, of a document without a session: only the
  // whole book's, nothing waiting, no agents.
  const auto bare = bar_badge_words(*server.state, book, std::nullopt, "elsewhere", 0);
  EXPECT_EQ(bare, (BarBadgeWords{"", "", "Conversations 0", false}));
  session.closed = true;
  EXPECT_EQ(bar_badge_words(*server.state, book, session, "elsewhere", 0).agents, "");
}

}  // namespace
}  // namespace zenip::server::http::testing
