/*
 * Seeds a server state for the agent tests and gives them short ways to act on it and read it.
 * SetUp fixes the clock and commits the records as one state change; tests then call `attach` or
 * the handlers themselves. `session` and `thread` return copies made under the store's lock, so a
 * test has to read again after each change. `failure` turns a thrown Error into text that can be
 * compared.
 */
#pragma once
// A server state on a temporary home with two live sessions ("work" s1 and "other"
// s2), a document d1 of s1 and threads c1 (of s1) and c2 (of s2), on a fixed clock.
#include <string>

#include "core/error.hpp"
#include "model/agents/agent_params.hpp"
#include "server/agent_feature/attach.hpp"
#include "server/state/clock.hpp"
#include "server/threads/thread_store.hpp"
#include "server/state/state_driver.hpp"

namespace zenip::server::testing {

inline model::AgentIdentity pane(std::string id) {
  model::AgentIdentity identity;
  identity.pane = std::move(id);
  return identity;
}

class RosterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    set_clock_override("2026-12-17T09:00:00Z");
    commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
      for (auto [id, name] : {std::pair{"s1", "work"}, std::pair{"s2", "other"}}) {
        model::Session session;
        session.id = id;
        session.name = name;
        store.sessions.push_back(session);
      }
      model::Document document;
      document.id = "d1";
      document.path = driver.home() / "book";
      document.title = "Book";
      document.format = "book";
      document.session_id = "s1";
      store.documents.push_back(document);
      for (auto [id, session] : {std::pair{"c1", "s1"}, std::pair{"c2", "s2"}}) {
        model::Comment thread;
        thread.id = id;
        // c2 hangs on d1, a document of s1, while its own session is s2. A check of whose thread
        // it is must therefore read the thread's session and not its document's.
        thread.document_id = "d1";
        thread.session_id = session;
        thread.body = "Please look at the intro";
        store.comments.push_back(thread);
      }
      // The ids s1 and s2 were written by hand, so the counter is set to match them.
      store.counters.session = 2;
    });
    driver.received();
  }
  // The override outlives the fixture object, so it is taken back for the tests that follow.
  void TearDown() override { set_clock_override(std::nullopt); }

  // `zenip attach --agent <pane>` with these extras.
  SessionResult attach(const std::string& at, model::SessionAttachParams params = {}) {
    params.agent = at;
    // A pane that the test put into `params` itself is kept.
    if (!params.agent_info.pane) params.agent_info.pane = at;
    return handle_session_attach(*driver.state, "work", attach_request(params, server_now()));
  }

  model::Session session(const std::string& id = "s1") {
    auto store = driver.state->lock_store();
    // The id must exist, as the result is dereferenced unchecked.
    return *session_in_store(*store, id);
  }
  model::Comment thread(const std::string& id) {
    auto store = driver.state->lock_store();
    return *thread_in_store(*store, id);
  }
  // Skips ended records, so a name used again finds the active agent. The pointer leads into `s`,
  // which must outlive it.
  const model::Collaborator* named(const model::Session& s, const std::string& name) {
    for (const auto& c : s.collaborators) {
      if (c.name == name && !c.left_at) return &c;
    }
    return nullptr;
  }

  template <class Fn>
  std::string failure(Fn&& fn) {
    try {
      fn();
    } catch (const Error& error) {
      // With a body the text is "code: message", otherwise the message alone. Exceptions that are
      // not an Error pass through to the test.
      return error.body() ? error.body()->code + ": " + error.message() : error.message();
    }
    return "no failure";
  }

  StateDriver driver;
};

}  // namespace zenip::server::testing
