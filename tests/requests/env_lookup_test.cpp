/*
 * Checks which value wins when several environment files define the same variable. The data holds
 * a public and a private file, each with a selected environment and a $shared one, and the lookup
 * answers with the value and a flag that is true when it came from the private file.
 */
#include <gtest/gtest.h>

#include "requests/env_lookup.hpp"

namespace zenip::requests {
namespace {

TEST(EnvFileLookup, ScopesInOrder) {
  const EnvFiles files{
      .public_envs = {{"dev", {{"host", "dev.public"}, {"port", "8080"}, {"Case", "upper"}}},
                      {"$shared", {{"host", "shared.public"}, {"agent", "zenip"}, {"token", "public-token"}}}},
      .private_envs = {{"dev", {{"host", "dev.private"}}}, {"$shared", {{"token", "private-token"}}}},
  };
  struct Case {
    std::string name;
    std::optional<std::string> environment;
    std::string variable;
    std::optional<EnvValue> expected;
  };
  // For host under dev, both files have a value and the private one wins with the flag true. Under
  // prod, which no file knows, the same name falls through to shared.public. With no environment
  // selected, port is not found because it exists only under dev.
  const Case cases[] = {
      {"both files under the selected environment", "dev", "host", EnvValue{"dev.private", true}},
      {"selected environment before public shared", "dev", "port", EnvValue{"8080", false}},
      {"falls through to shared", "dev", "agent", EnvValue{"zenip", false}},
      {"private shared before public shared", "dev", "token", EnvValue{"private-token", true}},
      {"unknown environment falls through", "prod", "host", EnvValue{"shared.public", false}},
      {"no environment searches only shared", std::nullopt, "host", EnvValue{"shared.public", false}},
      {"no environment skips environments", std::nullopt, "port", std::nullopt},
      {"names match case and bytes", "dev", "case", std::nullopt},
      {"name found nowhere", "dev", "missing", std::nullopt},
      {"empty name", "dev", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(env_file_lookup(files, c.environment, c.variable), c.expected) << c.name;
  }
}

// An empty or absent side is simply passed over, and the flag still tells which file answered.
TEST(EnvFileLookup, EmptyAndOneSidedFiles) {
  EXPECT_EQ(env_file_lookup(EnvFiles{}, "dev", "host"), std::nullopt);
  const EnvFiles only_private{.public_envs = {}, .private_envs = {{"$shared", {{"key", "s3cret"}}}}};
  EXPECT_EQ(env_file_lookup(only_private, "dev", "key"), (EnvValue{"s3cret", true}));
  const EnvFiles only_public{.public_envs = {{"dev", {{"key", "open"}}}}, .private_envs = {}};
  EXPECT_EQ(env_file_lookup(only_public, "dev", "key"), (EnvValue{"open", false}));
}

}  // namespace
}  // namespace zenip::requests
