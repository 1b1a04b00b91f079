#pragma once
// Session "work" (s1) with agents a (its lead, pane w1:p1), b and c (delegates of a,
// panes w1:p2 and w1:p3), on a fixed clock; helpers to move in queues and read the
// `queue_first` events a move broadcast.
#include <string>
#include <vector>

#include "model/events/event.hpp"
#include "server/agent_feature/roster_fixture.hpp"
#include "server/queues/queue_times.hpp"
#include "server/queues/queues.hpp"

namespace zenip::server::testing {

class QueueFixture : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    join_session("w1:p1", "a", std::nullopt);
    join_session("w1:p2", "b", "a");
    join_session("w1:p3", "c", "a");
    driver.received();
  }

  void join_session(const std::string& at, const std::string& name, std::optional<std::string> parent) {
    model::SessionAttachParams params;
    params.name = name;
    params.parent = std::move(parent);
    attach(at, params);
  }

  static std::string pane_of(const std::string& agent) {
    return agent == "a" ? "w1:p1" : agent == "b" ? "w1:p2" : agent == "c" ? "w1:p3" : "w9:p9";
  }

  model::QueueMoveResult move(const std::string& agent, QueueAction action, std::string name = "merge",
                              std::optional<std::string> thread = std::nullopt) {
    QueueMove m;
    m.name = std::move(name);
    m.action = action;
    m.thread = std::move(thread);
    m.caller = pane(pane_of(agent));
    if (agent == "stranger") m.session = "work";  // two sessions are live: name it
    return handle_queue_move(*driver.state, m);
  }

  // The agents of the queue, in order; empty when the session has no such queue.
  std::vector<std::string> line(const std::string& name = "merge") {
    std::vector<std::string> agents;
    for (const auto& q : session().queues) {
      if (q.name != name) continue;
      for (const auto& e : q.entries) agents.push_back(e.agent);
    }
    return agents;
  }

  // The `queue_first` events broadcast since the last call (other events dropped).
  std::vector<model::QueueFirst> firsts() {
    std::vector<model::QueueFirst> out;
    for (const auto& event : driver.received()) {
      if (const auto* first = std::get_if<model::QueueFirst>(&event.payload)) out.push_back(*first);
    }
    return out;
  }
};

}  // namespace zenip::server::testing
