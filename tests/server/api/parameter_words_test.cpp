// The words a refused parameter record names, through the server's dispatcher: a key
// that holds a file-system path expects "path string", a count or position kept as an
// unsigned size "usize", and a text with a default refuses null like any other wrong
// kind. One row per method family that reads such a key, in the object form and in the
// array form, with the exact message of the `invalid_params` answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

struct Refused {
  const char* method;
  const char* params;  // JSON text
  const char* message;
};

TEST(ParameterWords, EachFamilyNamesWhatItsKeysTake) {
  ConversationServer server;
  const std::vector<Refused> cases{
      // sessions and documents
      {"session.create", R"({"name":"s","cwd":5})", "invalid type: integer `5`, expected path string"},
      {"session.create", R"(["s",true])", "invalid type: boolean `true`, expected path string"},
      {"document.open", R"({"path":5})", "invalid type: integer `5`, expected path string"},
      {"document.open", R"([5])", "invalid type: integer `5`, expected path string"},
      // The system would end the path at its NUL: "/a" would be opened.
      {"document.open", R"({"path":"/a\u0000b.md"})",
       "invalid value: string \"/a\\0b.md\", expected a path without NUL characters"},
      {"start.create", R"({"place":5,"name":"n"})", "invalid type: integer `5`, expected path string"},
      {"diagram.validate", R"({"path":5})", "invalid type: integer `5`, expected path string"},
      // search
      {"search", R"({"query":"x","limit":-1})", "invalid value: integer `-1`, expected usize"},
      {"search", R"({"query":"x","limit":2.5})", "invalid type: floating point `2.5`, expected usize"},
      {"search", R"(["x",null,null,null,"3"])", "invalid type: string \"3\", expected usize"},
      // a book's resources
      {"resource.text", R"({"document":"d1","index":-1})", "invalid value: integer `-1`, expected usize"},
      {"resource.text", R"({"document":"d1","index":1.5})", "invalid type: floating point `1.5`, expected usize"},
      {"resource.open", R"({"document":"d1","index":null})", "invalid type: null, expected usize"},
      {"resource.write", R"(["d1","1","text","v"])", "invalid type: string \"1\", expected usize"},
      {"resource.edit", R"({"document":"d1","index":true,"edit":true})", "invalid type: boolean `true`, expected usize"},
      // a message's blocks
      {"message.block_update", R"({"comment":"c1","message":"c1","lang":"x","index":-1})",
       "invalid value: integer `-1`, expected usize"},
      {"message.block_update", R"(["c1","c1","x",null,null,"b","s"])", "invalid type: null, expected usize"},
      {"questions.answer", R"({"comment":"c1","message":"c1","block":-1})", "invalid value: integer `-1`, expected usize"},
      // page structure
      {"page.browse", R"({"document":"d1","dir":5})", "invalid type: integer `5`, expected path string"},
      {"page.browse", R"(["d1",false])", "invalid type: boolean `false`, expected path string"},
      {"page.subpage", R"({"document":"d1","parent":"index","title":"T","quote":null})",
       "invalid type: null, expected a string"},
      {"page.subpage", R"(["d1","index","t2",null])", "invalid type: null, expected a string"},
      {"page.unlink", R"({"document":"d1","page":"p","path":5})", "invalid type: integer `5`, expected path string"},
      // peeks and attachments
      {"peek.file", R"({"root":5,"path":"/a"})", "invalid type: integer `5`, expected path string"},
      {"attachment.add", R"({"path":5})", "invalid type: integer `5`, expected path string"},
      // agents and reviews
      {"agent.add", R"({"name":"w","agent":{},"worktree":5})", "invalid type: integer `5`, expected path string"},
      {"review.open", R"({"document":"d1","repo":5})", "invalid type: integer `5`, expected path string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.params);
    json::object error = server.error(c.method, json::parse(c.params));
    EXPECT_EQ(error.at("code"), "invalid_params");
    EXPECT_EQ(error.at("message"), c.message);
  }
}

// What the same keys take: an absent default text, a null optional count and path.
TEST(ParameterWords, TheSameKeysReadTheirValues) {
  ConversationServer server;
  const json::value made = server.call("page.subpage", json::parse(R"({"document":"d1","parent":"index","title":"Ohne Zitat"})"));
  EXPECT_FALSE(made.at("page").as_string().empty());
  EXPECT_TRUE(server.call("search", json::parse(R"({"query":"x","limit":null})")).is_object());
  EXPECT_TRUE(server.call("page.browse", json::parse(R"({"document":"d1","dir":null})")).is_object());
}

}  // namespace
}  // namespace zenip::testing
