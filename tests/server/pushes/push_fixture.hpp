#pragma once
// The roster's server state (session "work" s1, document d1, threads c1 and c2) with
// herdr switched on and pointed at the stand-in of tests/fakes/herdr-pane, a scenario
// folder that tells it what each pane answers, and the log of every herdr run.
#include <fstream>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "server/agent_feature/roster_fixture.hpp"
#include "server/pushes/push_entry.hpp"
#include "support/scoped.hpp"

namespace zenip::server::testing {

class PushFixture : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    zenip::testing::write_text(driver.home() / "config.toml",
                               "[herdr]\nenabled = true\npath = \"" + std::string(ZENIP_FAKES_DIR) +
                                   "/herdr-pane/herdr\"\n");
    status("w1:p1", "idle");
  }

  // `herdr agent get <pane>` answers this status from now on.
  void status(const std::string& pane, const std::string& text) { scenario_file(pane + ".status", text); }
  void scenario_file(const std::string& name, const std::string& text) {
    zenip::testing::write_text(scenario_.path() / name, text);
  }
  void drop_scenario_file(const std::string& name) { std::filesystem::remove(scenario_.path() / name); }
  std::string pane_text(const std::string& pane) {
    return zenip::testing::read_text(scenario_.path() / (pane + ".pane"));
  }
  std::filesystem::path scenario_dir() const { return scenario_.path(); }

  // Every herdr run so far, each its arguments.
  std::vector<std::vector<std::string>> herdr_calls() {
    std::vector<std::vector<std::string>> calls;
    std::ifstream in(log_.path() / "herdr.log");
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> args;
      const json::value parsed = json::parse(line);
      for (const auto& arg : parsed.as_array()) args.emplace_back(arg.as_string());
      calls.push_back(std::move(args));
    }
    return calls;
  }
  std::vector<std::string> prompts() {
    std::vector<std::string> texts;
    for (const auto& call : herdr_calls()) {
      if (call.size() == 4 && call[0] == "agent" && call[1] == "prompt") texts.push_back(call[3]);
    }
    return texts;
  }

  // A first message of the human in c1 as the push delivery hands it on.
  pushes::PushEntry human_message(std::uint64_t seq = 7, std::string body = "Please look at the intro") {
    model::Comment c = thread("c1");
    c.body = std::move(body);
    model::Event event;
    event.seq = seq;
    event.session_id = "s1";
    event.document_id = "d1";
    event.payload = model::CommentAdded{c};
    return pushes::PushEntry{event, std::nullopt, std::nullopt};
  }

  model::Notifier channel(const std::string& name = "agent") { return *named(session(), name)->channel; }

 private:
  zenip::testing::TempDir scenario_;
  zenip::testing::TempDir log_;
  zenip::testing::ScopedEnv scenario_env_{"HERDR_SCENARIO", scenario_.path().string()};
  zenip::testing::ScopedEnv log_env_{"HERDR_LOG", (log_.path() / "herdr.log").string()};
  zenip::testing::TempDir user_home_;
  zenip::testing::ScopedEnv home_env_{"HOME", user_home_.path().string()};
};

}  // namespace zenip::server::testing
