#pragma once
// The roster's two sessions and document d1 (of s1), with helpers that call the
// progress operations as the methods do.
#include <algorithm>

#include "server/agent_feature/roster_fixture.hpp"
#include "server/progress_feature/progress_runs.hpp"

namespace zenip::server::testing {

class ProgressFixture : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    attach("w1:p7");  // the agent whose subagents own runs below
    driver.received();
  }

  // The caller: no agent, or the agent in pane w1:p7 acting as the subagent `as`.
  static model::Who who(std::optional<std::string> as = std::nullopt) {
    model::Who w;
    w.session = "s1";
    if (as) {
      w.caller = pane("w1:p7");
      w.as = std::move(as);
    }
    return w;
  }

  StartedRun start(const std::string& id, model::Who w = who(), std::optional<std::uint32_t> pid = std::nullopt,
                   std::vector<std::string> steps = {}) {
    model::Start s;
    s.id = id;
    s.pid = pid;
    s.steps = std::move(steps);
    return handle_progress_start(*driver.state, w, s);
  }

  bool update(const std::string& id, model::Update u = {}, std::string session = "s1") {
    u.id = id;
    model::UpdateParams params;
    params.session = std::move(session);
    params.update = std::move(u);
    return handle_progress_update(*driver.state, params);
  }

  model::ProgressRun end(const std::string& id, model::RunState state, model::Who w = who(),
                         std::optional<std::int32_t> exit = std::nullopt, std::optional<std::string> tail = {}) {
    model::End e;
    e.id = id;
    e.state = state;
    e.exit = exit;
    e.tail = std::move(tail);
    return handle_progress_end(*driver.state, w, e);
  }

  std::vector<model::ProgressRun> runs() { return session().progress; }

  static std::vector<model::ProgressLine> numbered(std::uint32_t from, std::uint32_t to) {
    std::vector<model::ProgressLine> lines;
    for (std::uint32_t n = from; n <= to; ++n) lines.push_back({n, "line " + std::to_string(n), std::nullopt});
    return lines;
  }

  template <class Payload>
  std::size_t count_events(const std::vector<model::Event>& events) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const model::Event& e) {
      return std::holds_alternative<Payload>(e.payload);
    }));
  }
};

}  // namespace zenip::server::testing
