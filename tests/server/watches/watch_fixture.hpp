#pragma once
// A real book on disk (document d1 of session "work"), agents a (lead, pane w1:p1)
// and b (pane w1:p2), and helpers to add watches, edit files as the human or as an
// agent, and run the watch check, on a fixed clock.
#include <fstream>
#include <string>
#include <vector>

#include "model/events/event.hpp"
#include "server/agent_feature/roster_fixture.hpp"
#include "server/documents/recent_writes.hpp"
#include "server/watches/watch_check.hpp"
#include "server/watches/watches.hpp"

namespace zenip::server::testing {

inline const char* plan_text =
    "---\nStatus: draft\n---\n# Plan\n\nIntro paragraph.\n\n## Steps\n\nFirst step.\n\nSecond step.\n";
inline const char* model_text = "flowchart TD\n  A[Start] --> B[Finish]\n  B --> C[Done]\n  X[Other]\n";

class WatchFixture : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    write("plan.md", plan_text);
    write("diagrams/model.mmd", model_text);
    write("docs/guide.md", "# Guide\n\nSee the flow.\n");
    write("docs/flow.mmd", "flowchart LR\n  P --> Q\n");
    join_session("w1:p1", "a", std::nullopt);
    join_session("w1:p2", "b", "a");
    driver.received();
  }

  std::filesystem::path book() const { return driver.home() / "book"; }
  void write(const std::string& relative, const std::string& text) {
    auto path = book() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  std::string read(const std::string& relative) {
    std::ifstream in(book() / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void join_session(const std::string& at, const std::string& name, std::optional<std::string> parent) {
    model::SessionAttachParams params;
    params.name = name;
    params.parent = std::move(parent);
    attach(at, params);
  }

  model::WatchAddParams target(std::optional<std::string> page, std::optional<std::string> block = std::nullopt) {
    model::WatchAddParams params;
    params.document = "d1";
    params.page = std::move(page);
    params.block = std::move(block);
    params.caller = pane("w1:p1");
    return params;
  }
  model::WatchAddResult add(model::WatchAddParams params) { return handle_watch_add(*driver.state, params); }

  // The human saves the file through the pages; an agent's hook reports its write.
  void human_writes(const std::string& relative, const std::string& text) {
    write(relative, text);
    rehash_watched_file(*driver.state, book() / relative, std::nullopt);
  }
  void agent_writes(const std::string& agent, const std::string& relative, const std::string& text,
                    const std::string& session = "s1") {
    write(relative, text);
    rehash_watched_file(*driver.state, book() / relative, AgentWriter{session, agent});
  }

  // Runs the check of d1; the `watch_fired` events it broadcast.
  std::vector<model::WatchFired> check() {
    driver.received();
    check_watches(*driver.state, "d1");
    std::vector<model::WatchFired> fired;
    for (const auto& event : driver.received()) {
      if (const auto* f = std::get_if<model::WatchFired>(&event.payload)) fired.push_back(*f);
    }
    return fired;
  }

  std::vector<model::Watch> watches() { return session().watches; }
};

}  // namespace zenip::server::testing
