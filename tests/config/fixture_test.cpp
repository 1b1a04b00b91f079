// A whole config.toml as a person keeps it, read from a real file.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/support.hpp"
#include "core/fs.hpp"

namespace zenip::config::testing {
namespace {

TEST(ConfigFixture, FullFileReadsIntoItsRecord) {
  const std::filesystem::path dir = std::filesystem::path(ZENIP_FIXTURES_DIR) / "config";
  std::string text = fs::read_file(dir / "full.toml");
  std::string expected = fs::read_file(dir / "full.json");
  auto config = try_read_config(text);
  ASSERT_TRUE(config.has_value()) << toml::display(config.error());
  EXPECT_EQ(json::to_pretty(view(*config)) + "\n", expected);
}

}  // namespace
}  // namespace zenip::config::testing
