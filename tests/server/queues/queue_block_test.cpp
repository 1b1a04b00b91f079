// Queue blocks filled with the live queue: the name and mark as written, quotes and
// at signs dropped, the error of a block without a name, no queue without a session.
#include <gtest/gtest.h>


#include "core/json.hpp"
#include "server/queues/queue_block.hpp"
#include "server/queues/queue_fixture.hpp"
#include "support/patterns.hpp"

namespace zenip::server::testing {
namespace {

class QueueBlocks : public QueueFixture {
 protected:
  model::PluginRender filled(std::string source, std::string document = "d1") {
    model::PluginRender block;
    block.plugin = "queue";
    block.lang = "queue";
    block.source = std::move(source);
    render_queue_block(*driver.state, block, document);
    return block;
  }
  std::string data(std::string source, std::string document = "d1") {
    auto block = filled(std::move(source), std::move(document));
    if (!block.data) return "none: " + block.error.value_or("");
    // The set clock keeps running: times are compared as written, not to the instant.
    return zenip::testing::replace_matches(json::to_compact(*block.data), "\"2026-[-0-9T:.]*Z\"", "\"T\"");
  }
};

TEST_F(QueueBlocks, TheBlockShowsTheLiveQueue) {
  move("a", QueueAction::join);
  move("b", QueueAction::join, "merge", "c1");
  commit_state_events(*driver.state, [](Store& store, ChangeList&) {
    model::Document loose;
    loose.id = "d2";
    loose.format = "book";
    store.documents.push_back(loose);
  });
  struct Case {
    std::string source, document, data;
  };
  const std::vector<Case> cases{
      {"name: merge\nmark: @@b\n", "d1",
       R"({"name":"merge","mark":"b","queue":{"name":"merge","entries":[{"agent":"a","joined_at":"T"},)"
       R"({"agent":"b","thread":"c1","joined_at":"T"}],"first_since":"T"}})"},
      {"name: \"'deploy'\"\n", "d1", R"({"name":"deploy","mark":null,"queue":null})"},
      {"mark: @@@\nname:\nname: 'merge'\n", "d2", R"({"name":"merge","mark":"","queue":null})"},
      {"Name: merge\nmark: a\n", "d1", "none: name the queue, `name: merge`"},
  };
  for (const auto& c : cases) EXPECT_EQ(data(c.source, c.document), c.data) << c.source;
}

}  // namespace
}  // namespace zenip::server::testing
