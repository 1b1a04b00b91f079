/*
 * Builds a chain of stores, each one change further than the one before. `mix_base` makes the
 * first, `mix_steps` returns the changes as closures, and `mix_stores` copies the latest store and
 * runs the next closure on the copy. The steps depend on their order: they use ids and positions
 * that earlier steps left behind, so one step moved, added or dropped can change what later ones
 * touch. Each step ends by logging through `mix_log`, which moves the cursor.
 */
#pragma once
// A recorded mix of every kind of change a commit makes to the store, one step per
// journal entry: records added, edited part by part (a reply, a thread's status, a read
// mark, a fold among many, a session's activity, a progress run's lines), removed and
// reordered, the small collections, the event log, the cursor and the counters. Each
// step names the threads it touched, as commits do. The times are fixed, so the stores
// come out the same on every run: a journal written from them once (the fixture of the
// former entry format) still describes them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "server/persist/store.hpp"

namespace zenip::server::persist::testing {

// A change together with what a commit would say about it. The names have to agree with what
// `change` does to the threads; steps that touch only sessions, documents or other collections
// leave both fields at their defaults.
struct MixStep {
  std::string name;
  std::function<void(Store&)> change;
  std::vector<std::string> threads;  // what the commits named
  // For a change to the list of threads as a whole, such as a new order, where no single thread
  // can be named.
  bool all_threads = false;
};

// Seconds counted from one fixed start: the base uses offsets 0 to 30, the steps 101 and up.
inline time::Timestamp mix_time(int seconds) { return time::Timestamp::from_unix(1714557600 + seconds); }

inline model::Reply mix_reply(const std::string& id, int at, const std::string& body) {
  model::Reply reply;
  reply.id = id;
  reply.author = model::Author::agent;
  reply.body = body;
  reply.created_at = mix_time(at);
  return reply;
}

// Every thread belongs to session `s1`, whichever document it is on, and keeps that id even after
// a later step removes the session.
inline model::Comment mix_thread(const std::string& id, const std::string& document, int at) {
  model::Comment thread;
  thread.id = id;
  thread.document_id = document;
  thread.session_id = "s1";
  thread.body = "the first message of " + id;
  thread.created_at = thread.updated_at = mix_time(at);
  return thread;
}

inline model::Session mix_session(const std::string& id, const std::string& name, int at) {
  model::Session session;
  session.id = id;
  session.name = name;
  session.cwd = "/work/" + name;
  session.created_at = session.updated_at = mix_time(at);
  return session;
}

inline model::Document mix_document(const std::string& id, const std::string& title, int at) {
  model::Document document;
  document.id = id;
  document.path = "/work/books/" + title;
  document.title = title;
  document.format = "book";
  document.created_at = document.updated_at = mix_time(at);
  // Twenty pages with two folds each, so that a step changing one fold changes one value among
  // forty.
  for (int page = 0; page < 20; ++page) {
    document.folds["page-" + std::to_string(page)] = {{"Details", true}, {"More", false}};
  }
  return document;
}

// Logs one event for the step (a change that commits logs at least one).
inline void mix_log(Store& store, int at) {
  // The cursor moves first, so the newest event carries the same number as the store's cursor. The
  // payload is the same for every step and says nothing about what the step did.
  ++store.cursor;
  store.events.push_back(model::Event{store.cursor, mix_time(at), std::string("s1"), std::nullopt, model::SessionClosed{}});
}

// The pointer goes into `store.comments`, so adding, removing or swapping threads makes it stale.
// The steps use the result without a null check, so a step may only ask for a thread that exists
// at its place in the order: `c2`, for one, is gone after the eleventh step.
inline model::Comment* mix_find(Store& store, const std::string& id) {
  for (auto& thread : store.comments) {
    if (thread.id == id) return &thread;
  }
  return nullptr;
}

inline Store mix_base() {
  Store store;
  store.sessions = {mix_session("s1", "one", 0), mix_session("s2", "two", 1)};
  store.documents = {mix_document("d1", "guide", 2), mix_document("d2", "notes", 3)};
  for (int i = 1; i <= 4; ++i) {
    // Odd threads go to `d1` and even ones to `d2`.
    model::Comment thread = mix_thread("c" + std::to_string(i), i % 2 ? "d1" : "d2", 10 + i);
    for (int r = 1; r <= 3; ++r) {
      // Reply ids come from thread and place: thread 4, reply 3 gives 4 * 10 + 3 = `r43`, the
      // highest in the base.
      thread.replies.push_back(mix_reply("r" + std::to_string(i * 10 + r), 20 + r, "reply " + std::to_string(r)));
    }
    store.comments.push_back(thread);
  }
  mix_log(store, 30);
  // The 43 matches the last reply id, `r43`, so the first reply a step adds is `r44`.
  store.counters = {2, 2, 4, 43, 0, 0, 0};
  return store;
}

inline std::vector<MixStep> mix_steps() {
  std::vector<MixStep> steps;
  auto add = [&](std::string name, std::function<void(Store&)> change, std::vector<std::string> threads = {},
                 bool all = false) { steps.push_back({std::move(name), std::move(change), std::move(threads), all}); };
  int clock = 100;
  // Called in each closure's capture, so a step's time is set while the list is built, not when
  // the step runs: 101 for the first, 134 for the last. A step put in between shifts the time of
  // all that follow. The closures keep the number by value because `clock` is gone once this
  // function returns.
  auto tick = [&clock] { return ++clock; };

  add("a reply, with the thread's time, revision and status", [t = tick()](Store& s) {
    model::Comment& c = *mix_find(s, "c2");
    // The new reply is 1000 characters long, far larger than the other fields changed with it.
    c.replies.push_back(mix_reply("r44", t, std::string(1000, 'x')));
    c.updated_at = mix_time(t);
    c.revision = 7;
    c.status = model::CommentStatus::pending;
    s.counters.reply = 44;
    mix_log(s, t);
  }, {"c2"});
  add("a second reply to the same thread", [t = tick()](Store& s) {
    model::Comment& c = *mix_find(s, "c2");
    c.replies.push_back(mix_reply("r45", t, "and one more"));
    c.updated_at = mix_time(t);
    c.status = model::CommentStatus::open;
    s.counters.reply = 45;
    mix_log(s, t);
  }, {"c2"});
  // Changes `r12`, the second of three replies, and leaves the thread's own `updated_at` alone.
  add("a reply edited in the middle", [t = tick()](Store& s) {
    model::Comment& c = *mix_find(s, "c1");
    c.replies[1].body = "edited";
    c.replies[1].edited_at = mix_time(t);
    mix_log(s, t);
  }, {"c1"});
  add("a thread resolved", [t = tick()](Store& s) {
    model::Comment& c = *mix_find(s, "c3");
    c.status = model::CommentStatus::resolved;
    c.resolved_at = mix_time(t);
    mix_log(s, t);
  }, {"c3"});
  // The threads are named in the opposite order to the one the store holds them in.
  add("read marks on two threads", [t = tick()](Store& s) {
    mix_find(s, "c1")->seen_at = mix_time(t);
    mix_find(s, "c4")->seen_at = mix_time(t);
    mix_log(s, t);
  }, {"c4", "c1"});
  // Takes an optional value back to unset, the reverse of the step before.
  add("a read mark taken back", [t = tick()](Store& s) {
    mix_find(s, "c4")->seen_at.reset();
    mix_log(s, t);
  }, {"c4"});
  add("a notice and a check-in asked", [t = tick()](Store& s) {
    model::Comment& c = *mix_find(s, "c1");
    model::Notice notice;
    notice.agent = "lead";
    notice.at = mix_time(t);
    c.notices.push_back(notice);
    c.asked.push_back(model::Asked{model::Ask{}, mix_time(t), "lead"});
    mix_log(s, t);
  }, {"c1"});
  add("a thread's last reply removed", [t = tick()](Store& s) {
    mix_find(s, "c4")->replies.pop_back();
    mix_log(s, t);
  }, {"c4"});
  // Removes `r31`, the first of three, so `r32` and `r33` each move down a place.
  add("a reply removed from the middle", [t = tick()](Store& s) {
    auto& replies = mix_find(s, "c3")->replies;
    replies.erase(replies.begin());
    mix_log(s, t);
  }, {"c3"});
  add("a new thread", [t = tick()](Store& s) {
    s.comments.push_back(mix_thread("c5", "d1", t));
    s.counters.comment = 5;
    mix_log(s, t);
  }, {"c5"});
  // The thread is still named although it is no longer in the store afterwards. What remains is
  // `c1`, `c3`, `c4`, `c5`.
  add("a thread removed", [t = tick()](Store& s) {
    std::erase_if(s.comments, [](const auto& c) { return c.id == "c2"; });
    mix_log(s, t);
  }, {"c2"});
  // Gives `c5`, `c3`, `c4`, `c1`. Only positions change, no thread's content, so the step sets
  // `all_threads` instead of naming any.
  add("threads reordered", [t = tick()](Store& s) {
    std::swap(s.comments.front(), s.comments.back());
    mix_log(s, t);
  }, {}, true);
  add("a session's title and an activity", [t = tick()](Store& s) {
    model::Session& session = s.sessions[0];
    session.title = "the tab";
    model::Activity activity;
    activity.document_id = "d1";
    activity.note = "reading the guide";
    activity.since = mix_time(t);
    session.activities.push_back(activity);
    session.updated_at = mix_time(t);
    mix_log(s, t);
  });
  add("a progress run, then its lines", [t = tick()](Store& s) {
    model::ProgressRun run;
    run.id = "run-1";
    run.title = "tests";
    run.started_at = run.updated_at = mix_time(t);
    for (std::uint32_t n = 1; n <= 50; ++n) run.lines.push_back({n, "line " + std::to_string(n), std::nullopt});
    s.sessions[1].progress.push_back(run);
    mix_log(s, t);
  });
  add("a progress run's lines grow", [t = tick()](Store& s) {
    model::ProgressRun& run = s.sessions[1].progress.back();
    for (std::uint32_t n = 51; n <= 60; ++n) run.lines.push_back({n, "line " + std::to_string(n), "pass"});
    run.updated_at = mix_time(t);
    mix_log(s, t);
  });
  // Only sets the watch; the next step fires it and finds it as the first watch of the first
  // session.
  add("a watch set, a watch fired", [t = tick()](Store& s) {
    model::Watch watch;
    watch.id = "w1";
    watch.document_id = "d1";
    watch.created_at = mix_time(t);
    s.sessions[0].watches.push_back(watch);
    s.counters.watch = 1;
    mix_log(s, t);
  });
  add("the watch fires", [t = tick()](Store& s) {
    s.sessions[0].watches[0].fired = 1;
    s.sessions[0].watches[0].fired_at = mix_time(t);
    mix_log(s, t);
  });
  add("a new session", [t = tick()](Store& s) {
    s.sessions.push_back(mix_session("s3", "three", t));
    s.counters.session = 3;
    mix_log(s, t);
  });
  add("a session closed", [t = tick()](Store& s) {
    s.sessions[1].closed = true;
    mix_log(s, t);
  });
  // Removes `s1` with its activity and watch, and `s2` and `s3` move down a place. Steps after
  // this one must count positions anew.
  add("a session removed from the front", [t = tick()](Store& s) {
    s.sessions.erase(s.sessions.begin());
    mix_log(s, t);
  });
  add("sessions reordered", [t = tick()](Store& s) {
    std::swap(s.sessions[0], s.sessions[1]);
    mix_log(s, t);
  });
  add("a fold among many", [t = tick()](Store& s) {
    s.documents[0].folds["page-7"]["Details"] = false;
    mix_log(s, t);
  });
  // One entry goes and one comes, so the number of pages stays at twenty while the keys differ.
  add("a page's folds dropped, another's set", [t = tick()](Store& s) {
    s.documents[0].folds.erase("page-3");
    s.documents[0].folds["page-new"] = {{"Summary", true}};
    mix_log(s, t);
  });
  add("the reading place and a favorite", [t = tick()](Store& s) {
    model::Reading reading;
    reading.page = "page-2";
    s.documents[1].reading = reading;
    s.documents[1].favorites.push_back("page-2");
    s.documents[1].revision = 3;
    s.documents[1].updated_at = mix_time(t);
    mix_log(s, t);
  });
  // Replaces the whole list, `page-2` by `page-9`, at the same length; the reading place stays on
  // `page-2`.
  add("a page renamed in the favorites", [t = tick()](Store& s) {
    s.documents[1].favorites = {"page-9"};
    mix_log(s, t);
  });
  add("a new document, one closed", [t = tick()](Store& s) {
    s.documents.push_back(mix_document("d3", "third", t));
    s.documents[0].closed = true;
    s.counters.document = 3;
    mix_log(s, t);
  });
  // Removes `d2` from between `d1` and `d3`. Thread `c4` still carries its id.
  add("a document removed", [t = tick()](Store& s) {
    s.documents.erase(s.documents.begin() + 1);
    mix_log(s, t);
  });
  add("attachments added", [t = tick()](Store& s) {
    for (int i = 1; i <= 3; ++i) {
      model::Attachment attachment;
      attachment.id = "a" + std::to_string(i);
      attachment.name = "file-" + std::to_string(i) + ".png";
      attachment.path = "0123456789abcdef-" + attachment.name;
      attachment.mime = "image/png";
      attachment.size = 100u * static_cast<std::uint64_t>(i);
      s.attachments.push_back(attachment);
    }
    s.counters.attachment = 3;
    mix_log(s, t);
  });
  // Removes `a2` from the middle; the counter stays at 3, so it does not follow the number of
  // attachments left.
  add("an attachment removed", [t = tick()](Store& s) {
    s.attachments.erase(s.attachments.begin() + 1);
    mix_log(s, t);
  });
  add("drafts, seen blocks and a GitHub draft", [t = tick()](Store& s) {
    s.drafts.push_back(model::QuestionsDraft{"d1", "page-1", "q1", {}, mix_time(t)});
    s.drafts.push_back(model::QuestionsDraft{"d1", "page-2", "q2", {}, mix_time(t)});
    s.questions_seen.push_back(model::QuestionsSeen{"d1", "q1", mix_time(t), std::nullopt});
    model::GithubDraft draft;
    draft.document = "d1";
    draft.comment = "c1";
    draft.body = "on GitHub";
    s.github_drafts.push_back(draft);
    mix_log(s, t);
  });
  // Three kinds of change in one entry: a time edited in place, a record marked as gone but kept,
  // and a collection emptied.
  add("a draft changed, a block gone, the GitHub draft sent", [t = tick()](Store& s) {
    s.drafts[0].updated_at = mix_time(t);
    s.questions_seen[0].gone = mix_time(t);
    s.github_drafts.clear();
    mix_log(s, t);
  });
  add("the hand-back time, the old links and the counters", [t = tick()](Store& s) {
    s.handed_back_at = mix_time(t);
    s.old_links = OldLinks{3, 40};
    s.counters.permission = 9;
    mix_log(s, t);
  });
  // Moves the cursor by ten in one step, so a reader cannot take one event per entry for granted.
  add("many events at once", [t = tick()](Store& s) {
    for (int i = 0; i < 10; ++i) mix_log(s, t);
  });
  // Touches two threads and the sessions and logs two events, as if several commits shared one
  // entry. By now `c1` is the last thread in the list, so it has to be found by id.
  add("a reply, a resolve and a new session in one group", [t = tick()](Store& s) {
    model::Comment& c = *mix_find(s, "c1");
    c.replies.push_back(mix_reply("r46", t, "grouped"));
    c.updated_at = mix_time(t);
    mix_find(s, "c5")->status = model::CommentStatus::resolved;
    s.sessions.push_back(mix_session("s4", "four", t));
    s.counters.reply = 46;
    s.counters.session = 4;
    mix_log(s, t);
    mix_log(s, t);
  }, {"c1", "c5"});
  return steps;
}

// The store after each step, the base first.
inline std::vector<Store> mix_stores() {
  std::vector<Store> stores{mix_base()};
  for (const MixStep& step : mix_steps()) {
    // A full copy, so the change cannot reach the stores already collected. With 34 steps the
    // result has 35 stores, and the store at index n is the one after n steps.
    Store next = stores.back();
    step.change(next);
    stores.push_back(std::move(next));
  }
  return stores;
}

}  // namespace zenip::server::persist::testing
