// The parameter records of the settings, integration and plugin methods, read from
// both forms a request may use: an object by key, an array by position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "model/settings/settings_params.hpp"
#include "server/api/answer.hpp"

namespace zenip::testing {
namespace {

using model::DisableParams;
using model::EnableParams;
using model::GetParams;
using model::GitCheckParams;
using server::api::read_params;
using model::SetParams;
using model::TrustParams;

// Gives the text of the error that reading `text` into T throws, having checked its code on the
// way. When nothing is thrown it gives "read", which matches none of the expected messages, so a
// record accepted by mistake fails the comparison in the caller.
template <class T>
std::string refusal(std::string_view text) {
  try {
    read_params<T>(json::parse(text));
  } catch (const zenip::Error& error) {
    EXPECT_EQ(error.body()->code, "invalid_params");
    return error.message();
  }
  return "read";
}

TEST(SettingsParams, ReadBothFormsAlike) {
  EXPECT_EQ(read_params<model::GetParams>(json::parse(R"({"key":"git.mode"})")).key, "git.mode");
  EXPECT_EQ(read_params<model::GetParams>(json::parse(R"(["git.mode"])")).key, "git.mode");

  // By place, the order is key, value, caller. The two results are compared as whole records, so a
  // field read into the wrong slot in one form shows up as a difference.
  auto by_key = read_params<model::SetParams>(json::parse(R"({"key":"server.port","value":"4488","caller":{"pane":"w1:p2"}})"));
  auto by_place = read_params<model::SetParams>(json::parse(R"(["server.port","4488",{"pane":"w1:p2"}])"));
  EXPECT_EQ(by_key, by_place);
  EXPECT_EQ(by_key.caller.pane, "w1:p2");
  // Of the three fields, `key` alone is required: a value left out reads as null and a caller left
  // out as a default identity.
  auto bare = read_params<model::SetParams>(json::parse(R"({"key":"server.port"})"));
  EXPECT_TRUE(bare.value.is_null());
  EXPECT_EQ(bare.caller, model::AgentIdentity{});
  // A list value is kept whole for the change to check against the setting's kind.
  EXPECT_EQ(json::to_compact(read_params<model::SetParams>(json::parse(R"(["gitlab.hosts",["a","b"]])")).value),
            R"(["a","b"])");

  // By place, the order is id, features, inputs. The id is enough on its own, as the `github` case
  // below shows with its empty feature list.
  auto enable = read_params<model::EnableParams>(json::parse(R"({"id":"jira","features":["chips"],"inputs":{"site":"x"}})"));
  EXPECT_EQ(enable, read_params<model::EnableParams>(json::parse(R"(["jira",["chips"],{"site":"x"}])")));
  EXPECT_EQ(enable.inputs.at("site"), "x");
  EXPECT_TRUE(read_params<model::EnableParams>(json::parse(R"({"id":"github"})")).features.empty());

  EXPECT_EQ(read_params<model::DisableParams>(json::parse(R"(["jev"])")).id, "jev");
  EXPECT_EQ(read_params<model::TrustParams>(json::parse(R"({"folder":"/books/a"})")).folder, "/books/a");
  EXPECT_EQ(read_params<model::GitCheckParams>(json::parse(R"(["/usr/bin/git"])")).path, "/usr/bin/git");
}

TEST(SettingsParams, RefusalsNameTheRecord) {
  // A fault in one field names the field or the type found there, while a fault in the shape of
  // the whole request names the record: `[]` gives the length 0 against the 1 element expected.
  const std::vector<std::pair<std::string, std::string>> get_cases = {
      {"{}", "missing field `key`"},
      {R"({"key":3})", "invalid type: integer `3`, expected a string"},
      {"[]", "invalid length 0, expected struct GetParams with 1 element"},
      {"3", "invalid type: integer `3`, expected struct GetParams"},
  };
  for (const auto& [text, message] : get_cases) EXPECT_EQ(refusal<model::GetParams>(text), message) << text;
  EXPECT_EQ(refusal<model::EnableParams>(R"({"id":"x","features":"chips"})"),
            "invalid type: string \"chips\", expected a sequence");
  EXPECT_EQ(refusal<model::EnableParams>(R"({"id":"x","inputs":{"site":1}})"), "invalid type: integer `1`, expected a string");
  // The message calls this record CheckParams, not by its C++ name GitCheckParams, so renaming the
  // type must not be assumed to change the text.
  EXPECT_EQ(refusal<model::GitCheckParams>("true"), "invalid type: boolean `true`, expected struct CheckParams");
  // A null given for a required string counts as a wrong type, not as a missing field.
  EXPECT_EQ(refusal<model::TrustParams>(R"({"folder":null})"), "invalid type: null, expected a string");
  EXPECT_EQ(refusal<model::SetParams>(R"({"value":1})"), "missing field `key`");
}

}  // namespace
}  // namespace zenip::testing
