// The notifier's tick on waiting replies in a running server: the first condition of
// a reply to come true is marked met, the thread updated, and the waiting agent told
// once; a later message of the agent's in the thread ends the wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/fs.hpp"

#include "server/waits_feature/waits_fixture.hpp"

namespace zenip::testing {
namespace {

class MetConditions : public WaitsServer {
 protected:
  // The stand-in herdr, whose log of `agent get` probes shows each notifier tick.
  void prepare(std::map<std::string, std::string>& env) override {
    std::filesystem::create_directories(dir_.path() / "scenario");
    std::ofstream(dir_.path() / "scenario" / "w1:p1.status") << "idle";
    std::ofstream(home() / "config.toml") << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR
                                          << "/herdr-pane/herdr\"\n";
    env["HERDR_SCENARIO"] = (dir_.path() / "scenario").string();
    env["HERDR_LOG"] = herdr_log().string();
  }
  std::filesystem::path herdr_log() const { return dir_.path() / "herdr.log"; }
  std::size_t probes() {
    std::size_t count = 0;
    std::ifstream in(herdr_log());
    for (std::string line; std::getline(in, line);) {
      const json::value call = json::parse_or_null(line);
      if (call.is_array() && call.as_array().size() >= 2 && call.at(1) == "get") ++count;
    }
    return count;
  }
  // Waits until a whole tick has run after this call: each tick probes the pane before
  // it checks the waits, so the second probe from now closes a tick that began after it.
  void let_a_tick_pass() {
    const std::size_t before = probes();
    ASSERT_TRUE(eventually([&] { return probes() >= before + 2; })) << "the notifier stopped ticking";
  }
  json::value agent_reply(json::array until) {
    return call("comment.reply", params({{"comment", "c1"}, {"body", "waiting"}, {"until", until},
                                         {"agent", lead_identity()}}));
  }
  json::array until_of(std::size_t reply) {
    json::value list = call("comment.list", params({{"document", "d1"}}));
    for (const auto& thread : list.as_array()) {
      if (thread.at("id") == "c1") return thread.at("replies").at(reply).at("until").as_array();
    }
    return {};
  }
};

TEST_F(MetConditions, OnlyTheFirstConditionToComeTrueIsRecordedAndPushed) {
  call("comment.add", params({{"document", "d1"}, {"body", "Deploy?"}, {"author", "user"}}));
  json::value replied = agent_reply(json::array{"time 10m", "time 5m", "reply"});
  EXPECT_EQ(replied.at("replies").at(0).at("collaborator"), "claude");
  // Both times have come by the next tick: only the first in order is recorded.
  advance("11m");
  ASSERT_TRUE(eventually([&] { return !events_of("condition_met").empty(); }));
  json::array until = until_of(0);
  EXPECT_EQ(until[0].at("met"), "it turned 18:10");
  EXPECT_TRUE(until[0].at("met_at").as_string().starts_with("2026-12-17T18:10:00")) << until[0];
  EXPECT_FALSE(until[1].as_object().contains("met"));
  auto met = events_of("condition_met");
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0].at("to"), "claude");
  EXPECT_EQ(met[0].at("thread"), "c1");
  EXPECT_EQ(met[0].at("what"), "it turned 18:10");
  EXPECT_FALSE(events_of("comment_updated").empty());
  // Nothing more is recorded on later ticks.
  let_a_tick_pass();
  EXPECT_EQ(events_of("condition_met").size(), 1u);
}

TEST_F(MetConditions, TheHumanWritingMeetsAReplyCondition) {
  call("comment.add", params({{"document", "d1"}, {"body", "Deploy?"}, {"author", "user"}}));
  agent_reply(json::array{"reply"});
  call("comment.add", params({{"document", "d1"}, {"body", "another thread"}, {"author", "user"}}));
  // The human's answer in the wait's own thread meets it (the command-line test of the
  // pushes shows that); a reply elsewhere does not count.
  call("comment.reply", params({{"comment", "c2"}, {"body", "elsewhere"}, {"author", "user"}}));
  let_a_tick_pass();
  EXPECT_TRUE(events_of("condition_met").empty());
  EXPECT_FALSE(until_of(0)[0].as_object().contains("met"));
}

// Editors and fs.writeFile rewrite a file in place: truncated, then written. The server
// may read the page between the two; the wait still sees its final text.
TEST_F(MetConditions, APageRewrittenInPlaceMeetsItsPropertyCondition) {
  const auto page = book() / "task.md";
  write_text(page, "---\nstatus: Open\n---\n# Task\n");
  ASSERT_TRUE(eventually([&] { return !events_of("document_changed").empty(); }));
  call("comment.add", params({{"document", "d1"}, {"body", "Done yet?"}, {"author", "user"}}));
  agent_reply(json::array{"task status=Done"});
  const std::size_t seen = events_of("document_changed").size();
  zenip::fs::OwnedFd file(::open(page.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  ASSERT_TRUE(file);
  // The pause: the server has read the emptied page before the new text comes.
  ASSERT_TRUE(eventually([&] { return events_of("document_changed").size() > seen; }));
  ASSERT_EQ(zenip::fs::write_all(file.get(), "---\nstatus: Done\n---\n# Task\n"), 0);
  file.reset();
  ASSERT_TRUE(eventually([&] { return !events_of("condition_met").empty(); }));
  EXPECT_EQ(events_of("condition_met")[0].at("what"), "status of task became Done");
}

}  // namespace
}  // namespace zenip::testing
