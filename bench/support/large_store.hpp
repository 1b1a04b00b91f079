/*
 * Builds a server store in memory from loop indices alone, with no clock or randomness, so
 * repeated calls yield the same data. Sessions, documents and comments refer to one another by
 * one-based text ids computed with modulo. The event log is derived from the finished comments,
 * and the cursor and counters are then set by hand to match the loop bounds.
 */
#pragma once
// The large store of the store benchmarks: 10,000 conversations of three replies each
// with references and attachments, 5,000 logged events (each a conversation added),
// 50 sessions and 200 documents, about 25 MB of state.json. Header only: each
// benchmark is one program built from one source file.
#include <cstdint>
#include <string>

#include "core/time.hpp"
#include "model/events/event_comment.hpp"
#include "server/state/store.hpp"

namespace zenip::bench {

// Counts from a fixed base time, so timestamps don't depend on when the benchmark runs.
inline time::Timestamp at(int seconds) { return time::Timestamp::from_unix(1714557600 + seconds); }

inline model::Reference reference(std::uint32_t n) {
  model::Reference ref;
  ref.n = n;
  ref.page = "guide/install";
  model::AnchorBlock block;
  block.block = "p-" + std::to_string(n);
  block.quote = "the words the human selected on the page";
  ref.anchor = block;
  return ref;
}

inline server::Store large_store() {
  server::Store store;
  for (int s = 0; s < 50; ++s) {
    model::Session session;
    session.id = "s" + std::to_string(s + 1);
    session.name = "session " + std::to_string(s);
    session.cwd = "/work/repo-" + std::to_string(s);
    session.created_at = session.updated_at = at(s);
    store.sessions.push_back(session);
  }
  for (int d = 0; d < 200; ++d) {
    model::Document document;
    document.id = "d" + std::to_string(d + 1);
    document.path = "/work/repo/docs/book-" + std::to_string(d);
    document.title = "Book " + std::to_string(d);
    document.format = "book";
    // Comments use the same modulo 50, and 200 is a multiple of 50, so a comment's session is also
    // its document's: c = 257 gives d58 and s8, and d58 belongs to s8.
    document.session_id = "s" + std::to_string(d % 50 + 1);
    document.created_at = document.updated_at = at(d);
    store.documents.push_back(document);
  }
  for (int c = 0; c < 10000; ++c) {
    model::Comment comment;
    comment.id = "c" + std::to_string(c + 1);
    comment.document_id = "d" + std::to_string(c % 200 + 1);
    comment.session_id = "s" + std::to_string(c % 50 + 1);
    comment.context = {model::ContextPage{"guide/install"}};
    comment.refs = {reference(1)};
    comment.body = "Could this paragraph say which version of the tool it needs? \"Install\" alone is vague.";
    comment.created_at = comment.updated_at = at(c);
    for (int r = 0; r < 3; ++r) {
      model::Reply reply;
      // Ids run on across comments: c = 2, r = 1 gives r8, and the last is r30000.
      reply.id = "r" + std::to_string(c * 3 + r + 1);
      reply.author = r % 2 ? model::Author::user : model::Author::agent;
      reply.body = "Done: the page now names version 2.4 and links the release notes [2].";
      reply.created_at = at(c + r);
      // The comment itself holds reference 1, so its replies take 2, 3 and 4.
      reply.refs = {reference(static_cast<std::uint32_t>(r + 2))};
      comment.replies.push_back(reply);
    }
    if (c % 10 == 0) {
      model::Attachment attachment;
      attachment.id = "a" + std::to_string(c / 10 + 1);
      attachment.name = "screen.png";
      attachment.path = "/home/u/.config/zenip/attachments/0123456789abcdef-screen.png";
      attachment.mime = "image/png";
      attachment.size = 123456;
      comment.attachments.push_back(attachment);
      // The same attachment goes into both the comment and the store's own list, under one id.
      store.attachments.push_back(attachment);
    }
    store.comments.push_back(comment);
  }
  for (int e = 0; e < 5000; ++e) {
    model::Event event;
    event.seq = static_cast<std::uint64_t>(e + 1);
    event.ts = at(e);
    event.session_id = "s1";
    event.document_id = "d1";
    // Needs the comment loop to have run. The reduction works on a copy, so the stored comment
    // keeps its full content.
    model::Comment copy = store.comments[static_cast<std::size_t>(e)];
    model::reduce_for_log(copy);
    event.payload = model::CommentAdded{copy};
    store.events.push_back(event);
  }
  // Equals the seq of the last event; change it together with the event loop.
  store.cursor = 5000;
  // The first five values match the highest id numbers given above to sessions, documents,
  // comments, replies and attachments, so a changed loop bound must be carried over here.
  store.counters = {50, 200, 10000, 30000, 1000, 0, 0};
  return store;
}

}  // namespace zenip::bench
