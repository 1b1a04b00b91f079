// A message on a layer of a Figma block, through a real server: the layer is found by
// its key, by the key written with blanks around its slashes, or by a node id that
// ends a nested layer's id path, and the layer's label becomes the excerpt. An agent
// naming no layer, or a node id of two layers, is refused with how to find the right
// one; the human's message keeps what it names.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

const std::string title_label = "Card \u203A Title Container \u203A Title: \"Welcome\"";

class FigmaLayerTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    const json::value page = server_.call("page.get", json::object{{"document", "d1"}, {"page", "page"}});
    for (const auto& block : page.at("blocks").as_array()) {
      const auto* plugin = block.as_object().if_contains("plugin");
      if (plugin && plugin->at("plugin") == "figma") block_ = text_at(block, "key");
    }
    ASSERT_FALSE(block_.empty()) << json::to_compact(page);
  }

  json::value add(const char* author, json::object anchor) {
    anchor["type"] = "block";
    anchor["block"] = block_;
    return server_.reply("comment.add", json::object{{"document", "d1"},
                                                     {"page", "page"},
                                                     {"body", "Look here"},
                                                     {"author", author},
                                                     {"anchor", anchor}});
  }

  ConversationServer server_{"figma/layers"};
  std::string block_;
};

TEST_F(FigmaLayerTargets, APartFindsItsLayerByKeyTrimmedKeyOrNodeIdAndTakesItsLabel) {
  struct Case {
    const char* author;
    json::object anchor;
    const char* part;
    std::string excerpt;
  };
  const Case cases[] = {
      {"agent", {{"part", "Card/Title Container/Title"}}, "Card/Title Container/Title", title_label},
      {"agent", {{"part", " Card / Title Container /Title "}}, "Card/Title Container/Title", title_label},
      {"agent", {{"part", "45654-37957"}}, "Card/Title Container/Title", title_label},
      {"user", {{"part", "45654%3A37957"}}, "Card/Title Container/Title", title_label},
      {"agent",
       {{"part", "I18088:387108;45859:30552"}},
       "Card/Title Container",
       "Card \u203A Title Container: \"Welcome\""},
      // The writer's own excerpt stays; a quoted place is still a layer.
      {"agent", {{"part", "45654:37957"}, {"excerpt", "the heading"}}, "Card/Title Container/Title", "the heading"},
      {"user", {{"part", "45654:37957"}, {"quote", "Welcome"}}, "Card/Title Container/Title", title_label},
      // The human's pages offer only layers there are: what they send is kept.
      {"user", {{"part", "7:8"}}, "7:8", ""},
      {"user", {{"part", "Card/Nothing"}}, "Card/Nothing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(json::to_compact(c.anchor));
    const json::value reply = add(c.author, c.anchor);
    ASSERT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
    const auto& anchor = reply.at("result").at("refs").at(0).at("anchor").as_object();
    EXPECT_EQ(anchor.at("part"), c.part);
    if (c.excerpt.empty()) {
      EXPECT_FALSE(anchor.contains("excerpt")) << json::to_compact(anchor);
    } else {
      ASSERT_TRUE(anchor.contains("excerpt")) << json::to_compact(anchor);
      EXPECT_EQ(anchor.at("excerpt").as_string(), c.excerpt);
    }
  }
}

TEST_F(FigmaLayerTargets, AnAgentNamingNoLayerOrANodeOfTwoLayersIsRefused) {
  const std::string lists = "`zenip page show d1 page --block " + block_ +
                            "` lists its layers, and a Figma node id such as `12:345` names one too";
  struct Case {
    const char* part;
    std::string message;
  };
  const Case cases[] = {
      {"7-8", "node `7-8` is more than one layer of block `" + block_ +
                  "`, name one by its key: `Card/Primary`, `Card/Secondary`"},
      {"Card/Button", "block `" + block_ + "` has no layer `Card/Button`. " + lists},
      {"Card/title", "block `" + block_ + "` has no layer `Card/title`. " + lists +
                         ". Close: `Card/Title Container`, `Card/Title Container/Title`"},
      {"99:1", "block `" + block_ + "` has no layer `99:1`. " + lists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const json::value reply = add("agent", json::object{{"part", c.part}});
    ASSERT_TRUE(reply.as_object().contains("error")) << json::to_compact(reply);
    EXPECT_EQ(reply.at("error").at("message").as_string(), c.message);
  }
  EXPECT_TRUE(server_.call("comment.list", json::object{{"document", "d1"}}).as_array().empty());
}

}  // namespace
}  // namespace zenip::testing
